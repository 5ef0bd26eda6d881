#include "shell/CTarquilApp.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <filesystem>
#include <ios>

#include "formula/window/WindowDocument.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "platform/ApplicationServices.h"
#include "platform/Profile.h"
#include "platform/StartupSteps.h"
#include "platform/TerminationSignals.h"
#include "resources/CStringTable.h"
#include "shell/CAppCommandLineInfo.h"
#include "shell/FormulaCompanions.h"
#include "shell/QtMessageBoxes.h"
#include "units_ui/QtUnitChoice.h"

namespace tq {

namespace {

// A relative path names a file of the folder the program started in, which
// is neither where the next start looks for the last document nor where a
// running instance would look for it.
std::u16string AbsolutePath(const std::u16string& path) {
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.u16string();
}

// Marks the end of the first paint of the widget it watches: the pass of the
// event loop after that paint.
class FirstPaintMark final : public QObject {
public:
    explicit FirstPaintMark(QWidget& watched) : QObject(&watched) {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] { MarkStartupStep(StartupStep::kPainted); });
        }
        return false;
    }
};

}  // namespace

CTarquilApp::CTarquilApp(std::unique_ptr<StartupServices> services)
    : services_(std::move(services)) {}

CTarquilApp::~CTarquilApp() {
    ExitInstance();
}

CTarquilApp::Outcome CTarquilApp::InitInstance(const std::vector<std::u16string>& parameters) {
    if (!StartApplicationServices(services_->GetInstallFolder(), Profile::DefaultFile())) {
        services_->ShowStopMessage(kResourceFileError);
        return Outcome::kFailure;
    }
    // A frame hidden in the tray keeps the program running, and the
    // single-formula frame's close only hides it: the program ends when the
    // main frame's close is accepted.
    QApplication::setQuitOnLastWindowClosed(false);
    CAppCommandLineInfo commandLine;
    commandLine.ParseCommandLine(parameters);
    const std::u16string path = AbsolutePath(commandLine.fileName);

    std::shared_ptr<const UserIds> ids = services_->GetUserIds();
    instance_ = std::make_unique<SingleInstance>(tq::InstanceFolder(*ids), ids);
    const SingleInstance::Role role = instance_->Claim();
    if (role == SingleInstance::Role::kSecond)
        return HandOver(path);
    if (role == SingleInstance::Role::kUnanswered) {
        ShowStop(kInstanceUnansweredText);
        return Outcome::kFailure;
    }
    instance_->SetReceiver([this](std::u16string handed) { handover_.Arrive(std::move(handed)); });

    settings_.emplace();
    MarkStartupStep(StartupStep::kResources);
    // Started with the session only to sit in the tray: without one there is
    // nothing to show.
    if (commandLine.autorun && ((*settings_)->TrayIcon == 0 || !services_->IsTrayAvailable()))
        return Outcome::kEnd;
    // A later start cannot find this one and opens a window of its own.
    if (role == SingleInstance::Role::kAlone)
        ShowWarning(kNoSingleInstanceText);
    if (!BuildWindows())
        return Outcome::kFailure;

    mainWindow_->OpenStartupDocument(path);
    if (!path.empty())
        (*settings_)->AddRecentFile(path);
    ShowWindows(commandLine.autorun);
    mainWindow_->StartUpdates();
    handover_.SetFrame(mainWindow_.get());
    return Outcome::kRun;
}

CTarquilApp::Outcome CTarquilApp::HandOver(const std::u16string& path) {
    if (path.empty() || !instance_->Send(path)) {
        ShowStop(kNoInstanceToTakeItText);
        return Outcome::kFailure;
    }
    return Outcome::kEnd;
}

bool CTarquilApp::BuildWindows() {
    try {
        mainWindow_ = services_->MakeFrame();
        // Not quit(), which would close the other windows first: the
        // single-formula frame's state is kept as it stands.
        mainWindow_->SetClosedHandler([] { QCoreApplication::exit(0); });
        mainWindow_->GetFormulaWindow().GetState().SetApplication(this);
        GiveCompanions(mainWindow_->GetFormulaWindow());
        singleFormula_ = std::make_unique<CSingleFormulaFrame>();
        CSingleFormulaWnd& single = singleFormula_->GetFormulaWindow();
        single.GetState().SetApplication(this);
        GiveCompanions(single);
        InstallUnitChoice(mainWindow_->GetFormulaWindow());
        InstallUnitChoice(single);
        single.GetState().SetMessageBoxes(std::make_unique<QtMessageBoxes>(*singleFormula_));
        singleFormula_->Initialize();
        mainWindow_->SetSingleFormulaFrame(singleFormula_.get());
        return true;
    } catch (const std::filesystem::filesystem_error&) {
        ShowStop(kFileFailedText);
    } catch (const std::ios_base::failure&) {
        ShowStop(kFileFailedText);
    } catch (...) {
        ShowStop(kFrameFailedText);
    }
    // Nothing half-built is torn down as if it had run.
    singleFormula_.reset();
    mainWindow_.reset();
    return false;
}

void CTarquilApp::ShowWindows(bool autorun) {
    CSettings& settings = **settings_;
    if (settings.ShowSingleFormulaWnd != 0)
        singleFormula_->ShowFrame();
    if (autorun)
        return;  // only the tray icon and the single formula
    // Hidden in the tray only when there is a tray to restore it from.
    const bool inTray = settings.TrayIcon != 0 && services_->IsTrayAvailable();
    if (settings.ShowMainWnd == 0 && inTray)
        return;
    if (StartupStepsWanted())
        new FirstPaintMark(mainWindow_->GetFormulaWindow());  // owned by the window
    mainWindow_->show();
    MarkStartupStep(StartupStep::kShown);
    // After the single-formula window, so that the main window has the focus.
    mainWindow_->activateWindow();
    mainWindow_->GetFormulaWindow().setFocus();
}

void CTarquilApp::ShowStop(std::int32_t textId) {
    services_->ShowStopMessage(StringTableRef()->GetString(textId));
}

void CTarquilApp::ShowWarning(std::int32_t textId) {
    services_->ShowWarningMessage(StringTableRef()->GetString(textId));
}

void CTarquilApp::EndOnTerminationSignals() {
    signals_ = std::make_unique<TerminationSignals>([this](int) { EndSession(); });
}

void CTarquilApp::EndSession() {
    if (mainWindow_)
        mainWindow_->CloseWithoutPrompt();
    QCoreApplication::exit(0);
}

void CTarquilApp::ExitInstance() {
    handover_.SetFrame(nullptr);
    instance_.reset();
    if (singleFormula_) {
        (*settings_)->ShowSingleFormulaWnd = singleFormula_->isVisible() ? 1 : 0;
        singleFormula_->SaveAtExit();
        if (mainWindow_)
            mainWindow_->SetSingleFormulaFrame(nullptr);
        singleFormula_.reset();
    }
    if (mainWindow_) {
        Profile::Application()->WriteString(u"Profile", u"LastFileName",
                                            mainWindow_->GetDocument().GetPath());
        // Its formula window releases the engine, joining the worker.
        mainWindow_.reset();
    }
    // The last hold on the options saves them.
    settings_.reset();
}

LParam CTarquilApp::SendToFormulaWindows(WindowMessageId message, WParam wParam, LParam lParam) {
    const WindowMessage sent{message, wParam, lParam};
    if (mainWindow_)
        mainWindow_->GetFormulaWindow().SendWindowMessage(sent);
    if (singleFormula_)
        singleFormula_->GetFormulaWindow().SendWindowMessage(sent);
    return 0;
}

void CTarquilApp::PostToFormulaWindows(WindowMessageId message, WParam wParam, LParam lParam) {
    if (mainWindow_)
        PostWindowMessage(mainWindow_->GetFormulaWindow().GetMessageHandle(), message, wParam,
                          lParam);
    if (singleFormula_)
        PostWindowMessage(singleFormula_->GetFormulaWindow().GetMessageHandle(), message, wParam,
                          lParam);
}

}  // namespace tq
