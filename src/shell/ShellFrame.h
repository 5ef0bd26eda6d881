#pragma once
// What start-up, a second start's hand-over and the end of the desktop
// session ask of the program's top-level window, whichever class it is.

#include <string>

namespace tq {

class ShellFrame {
public:
    virtual ~ShellFrame() = default;
    // Brought to the front (shown when hidden), then as the open command
    // does: a changed document offered for saving, the file opened and added
    // to the recent files, the title.
    virtual void OpenHandedOverDocument(const std::u16string& absolutePath) = 0;
    // Saves what an accepted close saves and closes, asking nothing.
    virtual void CloseWithoutPrompt() = 0;
};

}  // namespace tq
