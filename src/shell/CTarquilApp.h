#pragma once
// The program: start-up (resource library, options profile, one instance per
// user, options, the main frame with its first document, shown as the
// options and the autorun switch say), the relay of one message to every
// formula window, and the tear-down, which records the last document for the
// next start. The program's event loop ends when a close of the main frame is
// accepted, never merely because no window shows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/window_ui/CSingleFormulaFrame.h"
#include "platform/SingleInstance.h"
#include "settings/CSettings.h"
#include "shell/CMainFrame.h"
#include "shell/DocumentHandover.h"
#include "shell/StartupServices.h"

namespace tq {

class TerminationSignals;

class CTarquilApp final : public FormulaWindowsMessenger {
public:
    // The texts start-up shows.
    static constexpr std::int32_t kNoInstanceToTakeItText = 276;
    static constexpr std::int32_t kInstanceUnansweredText = 61310;
    static constexpr std::int32_t kNoSingleInstanceText = 61311;
    static constexpr std::int32_t kFrameFailedText = 302;
    static constexpr std::int32_t kFileFailedText = 61203;

    enum class Outcome : std::uint8_t {
        kRun,      // the event loop runs
        kEnd,      // ends with status 0: handed over, or autorun without a tray
        kFailure,  // ends with status 1; what failed has been shown
    };
    static int ExitStatus(Outcome outcome) { return outcome == Outcome::kFailure ? 1 : 0; }

    explicit CTarquilApp(
        std::unique_ptr<StartupServices> services = std::make_unique<StartupServices>());
    // The tear-down, when start-up got as far as the window.
    ~CTarquilApp() override;
    CTarquilApp(const CTarquilApp&) = delete;
    CTarquilApp& operator=(const CTarquilApp&) = delete;

    // `parameters`: the command line after the program's name.
    Outcome InitInstance(const std::vector<std::u16string>& parameters);

    // SIGTERM and SIGINT end the program as an accepted close does, without
    // a question, and the event loop with status 0.
    void EndOnTerminationSignals();
    // The end of the desktop session: the close without a question.
    void EndSession();

    // Null before start-up.
    CMainFrame* GetMainWindow() const { return mainWindow_.get(); }
    // Null before start-up.
    CSingleFormulaFrame* GetSingleFormulaFrame() const { return singleFormula_.get(); }
    // Null unless start-up got as far as the instance check.
    const SingleInstance* GetInstance() const { return instance_.get(); }
    const DocumentHandover& GetHandover() const { return handover_; }

    // Handled at once by the main formula window, then by the single-formula
    // window when there is one; 0.
    LParam SendToFormulaWindows(WindowMessageId message, WParam wParam, LParam lParam) override;
    // Posted to the main formula window, then to the single-formula window.
    void PostToFormulaWindows(WindowMessageId message, WParam wParam, LParam lParam) override;

private:
    // The second start's part: hands the path over, or says why it cannot.
    Outcome HandOver(const std::u16string& path);
    bool BuildWindows();
    void ShowWindows(bool autorun);
    void ShowStop(std::int32_t textId);
    void ShowWarning(std::int32_t textId);
    void ExitInstance();

    std::unique_ptr<StartupServices> services_;
    // Before the instance, whose receiver fills it.
    DocumentHandover handover_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<TerminationSignals> signals_;
    // The application's own hold on the options, from start-up to the end.
    std::optional<SettingsRef> settings_;
    std::unique_ptr<CMainFrame> mainWindow_;
    // Made after the main window, which it shares the engine with, and gone
    // before it.
    std::unique_ptr<CSingleFormulaFrame> singleFormula_;
};

}  // namespace tq
