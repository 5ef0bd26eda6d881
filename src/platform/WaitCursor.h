#pragma once
// Shows the busy cursor over the application for the guard's scope: a long
// search under a lock says so on the screen. Guards nest; the cursor goes
// back when the outermost one ends. Without a GUI application (tests, tools)
// a guard does nothing. GUI thread only.

namespace tq {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Whether this guard changed the cursor.
    bool IsShown() const { return shown_; }

private:
    bool shown_ = false;
};

}  // namespace tq
