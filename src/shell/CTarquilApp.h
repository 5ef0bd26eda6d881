#pragma once
// The program: start-up (resource library, options profile, options, the
// main frame with its first document, shown with the focus in the formula
// window), the relay of one message to every formula window, and the
// tear-down, which records the last document for the next start. The
// program's event loop ends when a close of the main frame is accepted,
// never merely because no window shows.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/window/CSingleFormulaFrame.h"
#include "settings/CSettings.h"
#include "shell/CMainFrame.h"

namespace tq {

class CTarquilApp final : public FormulaWindowsMessenger {
public:
    CTarquilApp() = default;
    // The tear-down, when start-up got as far as the window.
    ~CTarquilApp() override;
    CTarquilApp(const CTarquilApp&) = delete;
    CTarquilApp& operator=(const CTarquilApp&) = delete;

    // `parameters`: the command line after the program's name. False when
    // the program must end; what failed has been shown.
    bool InitInstance(const std::vector<std::u16string>& parameters);
    // Replaces the tray icon of the main frame InitInstance makes (tests give
    // a fake); before InitInstance.
    void SetTrayIcon(std::unique_ptr<TrayIcon> tray) { tray_ = std::move(tray); }

    // Null before start-up.
    CMainFrame* GetMainWindow() const { return mainWindow_.get(); }
    // Null before start-up.
    CSingleFormulaFrame* GetSingleFormulaFrame() const { return singleFormula_.get(); }

    // Handled at once by the main formula window, then by the single-formula
    // window when there is one; 0.
    LParam SendToFormulaWindows(std::uint32_t message, WParam wParam, LParam lParam) override;

private:
    void ExitInstance();

    // The application's own hold on the options, from start-up to the end.
    std::optional<SettingsRef> settings_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<CMainFrame> mainWindow_;
    // Made after the main window, which it shares the engine with, and gone
    // before it.
    std::unique_ptr<CSingleFormulaFrame> singleFormula_;
};

}  // namespace tq
