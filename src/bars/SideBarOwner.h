#pragma once
// What the tasks and user-symbols bars need of the frame they sit in: the
// focus given back to its view, its messages posted, and its main formula
// window's document and state.

#include "platform/WindowMessageTable.h"

namespace tq {

// To the frame: the tasks bar's chosen task is to open; 0, 0.
inline constexpr WindowMessageId WM_OPEN_TASK = MessageInRange(MessageRange::kBars, 0);
// To the frame: the user-symbols bar's chosen symbol is to be inserted; 0, 0.
inline constexpr WindowMessageId WM_INSERT_USER_SYMBOL = MessageInRange(MessageRange::kBars, 1);

class FormulaWindowState;
class WindowDocument;

class SideBarOwner {
public:
    virtual ~SideBarOwner() = default;
    // The keyboard focus to the main formula window.
    virtual void FocusView() = 0;
    // Handled once the event loop comes round (WM_OPEN_TASK,
    // WM_INSERT_USER_SYMBOL).
    virtual void PostBarMessage(WindowMessageId id) = 0;
    virtual WindowDocument& GetBarDocument() = 0;
    virtual FormulaWindowState& GetBarWindow() = 0;
};

}  // namespace tq
