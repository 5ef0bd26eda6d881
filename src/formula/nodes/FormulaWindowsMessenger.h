#pragma once
// What the formula model needs of the application: one message sent to every
// formula window (the main one and, when it exists, the single-formula
// window). The application shell implements it; a formula's relayout uses it
// so that both windows restyle after a definition may have changed a name.

#include <cstdint>

#include "platform/WindowMessages.h"

namespace tq {

// wParam and lParam 0: every formula of the window re-applies its styles.
inline constexpr WindowMessageId WM_FORMULA_RESTYLE =
    MessageInRange(MessageRange::kFormulaWindows, 0);

class FormulaWindowsMessenger {
public:
    virtual ~FormulaWindowsMessenger() = default;

    // Sends to the main formula window, then to the single-formula window
    // when there is one; the result of the last send.
    virtual LParam SendToFormulaWindows(WindowMessageId message, WParam wParam, LParam lParam) = 0;
    // The same, handled once the event loop turns: for a caller holding one
    // window's lock, which must not take another window's (the windows would
    // take each other's locks in both orders). Stand-ins send.
    virtual void PostToFormulaWindows(WindowMessageId message, WParam wParam, LParam lParam) {
        SendToFormulaWindows(message, wParam, lParam);
    }
};

}  // namespace tq
