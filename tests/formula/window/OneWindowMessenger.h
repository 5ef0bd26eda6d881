#pragma once
// Stands for the application in window tests: every message a formula asks
// to send to all formula windows goes to the one window, as a posted event.

#include "formula/nodes/FormulaWindowsMessenger.h"
#include "platform/WindowMessages.h"

namespace tq::test {

class OneWindowMessenger final : public FormulaWindowsMessenger {
public:
    explicit OneWindowMessenger(WindowHandle window) : window_(window) {}
    LParam SendToFormulaWindows(WindowMessageId message, WParam wParam, LParam lParam) override {
        PostWindowMessage(window_, message, wParam, lParam);
        return 0;
    }

private:
    WindowHandle window_;
};

}  // namespace tq::test
