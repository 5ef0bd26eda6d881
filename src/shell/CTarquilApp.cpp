#include "shell/CTarquilApp.h"

#include <QApplication>
#include <QMessageBox>
#include <filesystem>

#include "platform/ApplicationServices.h"
#include "platform/Profile.h"
#include "platform/SystemFolders.h"
#include "shell/CAppCommandLineInfo.h"
#include "shell/ProgramTitle.h"
#include "shell/QtMessageBoxes.h"

namespace tq {

namespace {

// A relative path names a file of the folder the program started in, which
// is not where the next start looks for the last document.
std::u16string AbsolutePath(const std::u16string& path) {
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.u16string();
}

}  // namespace

CTarquilApp::~CTarquilApp() {
    ExitInstance();
}

bool CTarquilApp::InitInstance(const std::vector<std::u16string>& parameters) {
    if (!StartApplicationServices(ProgramFolder(), Profile::DefaultFile())) {
        QMessageBox::critical(nullptr, QString::fromStdU16String(kProgramName),
                              QString::fromStdU16String(kResourceFileError));
        return false;
    }
    settings_.emplace();
    // A frame hidden in the tray keeps the program running, and the
    // single-formula frame's close only hides it: the program ends when the
    // main frame's close is accepted.
    QApplication::setQuitOnLastWindowClosed(false);
    mainWindow_ = std::make_unique<CMainFrame>(std::move(tray_));
    // Not quit(), which would close the other windows first: the
    // single-formula frame's state is kept as it stands.
    mainWindow_->SetClosedHandler([] { QCoreApplication::exit(0); });
    mainWindow_->GetFormulaWindow().GetState().SetApplication(this);
    singleFormula_ = std::make_unique<CSingleFormulaFrame>();
    CSingleFormulaWnd& single = singleFormula_->GetFormulaWindow();
    single.GetState().SetApplication(this);
    single.GetState().SetMessageBoxes(std::make_unique<QtMessageBoxes>(*singleFormula_));
    singleFormula_->Initialize();
    mainWindow_->SetSingleFormulaFrame(singleFormula_.get());

    CAppCommandLineInfo commandLine;
    commandLine.ParseCommandLine(parameters);
    const std::u16string path = AbsolutePath(commandLine.fileName);
    mainWindow_->OpenStartupDocument(path);
    if (!path.empty())
        (*settings_)->AddRecentFile(path);

    // Before the main window, which then takes the focus.
    if ((*settings_)->ShowSingleFormulaWnd != 0)
        singleFormula_->ShowFrame();
    mainWindow_->show();
    mainWindow_->activateWindow();
    mainWindow_->GetFormulaWindow().setFocus();
    return true;
}

void CTarquilApp::ExitInstance() {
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

LParam CTarquilApp::SendToFormulaWindows(std::uint32_t message, WParam wParam, LParam lParam) {
    const WindowMessage sent{message, wParam, lParam};
    if (mainWindow_)
        mainWindow_->GetFormulaWindow().SendWindowMessage(sent);
    if (singleFormula_)
        singleFormula_->GetFormulaWindow().SendWindowMessage(sent);
    return 0;
}

}  // namespace tq
