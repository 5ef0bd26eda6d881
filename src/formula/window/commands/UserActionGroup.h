#pragma once
// The undo group of one user action, for the action's whole scope. An action
// may open a group (the deletion of selected formulas, the first step of a
// bracket pair or a function) and then stop before a last step closes it: an
// insertion that does not apply, a step that declines. When the action ends,
// a group still open is closed, so that what was done stays one undo step, or
// rolled back, so that nothing of it stays; either way the next keystroke
// starts a group of its own.

#include <cstdint>

#include "formula/window/commands/CCommandHistory.h"

namespace tq {

class UserActionGroup {
public:
    enum class Unfinished : std::uint8_t { Close, RollBack };

    explicit UserActionGroup(CCommandHistory& history, Unfinished unfinished = Unfinished::Close)
        : history_(history), unfinished_(unfinished) {}
    ~UserActionGroup() {
        if (!history_.IsGroupOpen())
            return;
        if (unfinished_ == Unfinished::RollBack)
            history_.RollbackOpenGroup();
        else
            history_.EndGroup();
    }
    UserActionGroup(const UserActionGroup&) = delete;
    UserActionGroup& operator=(const UserActionGroup&) = delete;

    // From here on a stop half-way takes back the whole action.
    void RollBackUnfinished() { unfinished_ = Unfinished::RollBack; }

private:
    CCommandHistory& history_;
    Unfinished unfinished_;
};

}  // namespace tq
