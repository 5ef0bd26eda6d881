/*
 * Binds the document commands to keys and carries each through the same path: a handler asks
 * through dialogs_ what it needs, document_ does the file work on the state of formula_, and then
 * settings_ and the title follow. SaveChangesFirst stands before whatever would drop the current
 * document, and its false ends the command. ScreenDocument closes the loop, putting a replaced
 * document on the screen and telling the window to recalculate.
 */
#include "shell/ProgramWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <functional>

#include "formula/window/CSingleFormulaFrame.h"
#include "shell/ProgramTitle.h"
#include "shell/QtDocumentDialogs.h"
#include "shell/QtMessageBoxes.h"

namespace tq {

namespace {

// The document as the window on the screen shows it: a new or opened one
// from the top, a saved one where it stands.
class ScreenDocument final : public WindowDocument {
public:
    ScreenDocument(CFormulaWnd& window, std::function<void()> replaced)
        : WindowDocument(window.GetState()), window_(window), replaced_(std::move(replaced)) {}

protected:
    // Scrolling to the top comes before the window shows the document, so a replaced one does not
    // appear at the old offset. The callback comes last, when the new document is already shown.
    void ShowDocument(Change change) override {
        if (change == Change::kReplaced) {
            FormulaPlacement& placement = window_.GetPlacement();
            placement.ScrollVertically(ScrollAction::Track, 0);
            placement.ScrollHorizontally(ScrollAction::Track, 0);
        }
        window_.ShowDocument();
        if (change == Change::kReplaced)
            replaced_();
    }

private:
    CFormulaWnd& window_;
    std::function<void()> replaced_;
};

}  // namespace

ProgramWindow::ProgramWindow()
    : document_(std::make_unique<ScreenDocument>(formula_,
                                                 [this] {
                                                     // New and open reset the
                                                     // engine it shares.
                                                     if (singleFormula_)
                                                         singleFormula_->Recalculate();
                                                 })),
      dialogs_(std::make_unique<QtDocumentDialogs>(*this)) {
    setCentralWidget(&formula_);
    formula_.GetState().SetMessageBoxes(std::make_unique<QtMessageBoxes>(*this));
    setWindowTitle(QString::fromStdU16String(kProgramName));
    // The title's mark follows every change, undo and save.
    formula_.GetState().GetHistory().SetModifiedListener([this](bool) { UpdateTitle(); });
    AddCommand(QKeySequence(Qt::CTRL | Qt::Key_N), &ProgramWindow::OnDocNew);
    AddCommand(QKeySequence(Qt::CTRL | Qt::Key_O), &ProgramWindow::OnDocOpen);
    AddCommand(QKeySequence(Qt::CTRL | Qt::Key_S), &ProgramWindow::OnDocSave);
    AddCommand(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &ProgramWindow::OnDocSaveAs);
    formula_.setFocus();
}

ProgramWindow::~ProgramWindow() {
    // The listener reads document_ through UpdateTitle, and document_ is destroyed before
    // formula_, which holds the history. Left in place, it could run on a document already gone.
    formula_.GetState().GetHistory().SetModifiedListener({});
    // The formula window is a member: it leaves the main window's children
    // before the main window would delete it.
    takeCentralWidget();
}

void ProgramWindow::AddCommand(const QKeySequence& keys, void (ProgramWindow::*command)()) {
    // The window owns the action; its keys act wherever the focus is in it.
    addAction(QString(), keys, this, [this, command] { (this->*command)(); });
}

void ProgramWindow::SetDocumentDialogs(std::unique_ptr<DocumentDialogs> dialogs) {
    dialogs_ = std::move(dialogs);
}

void ProgramWindow::OpenStartupDocument(const std::u16string& path) {
    document_->OpenInitialDocument(path);
    UpdateTitle();
}

void ProgramWindow::OnDocNew() {
    if (!SaveChangesFirst())
        return;
    document_->NewDocument();
    UpdateTitle();
}

void ProgramWindow::OnDocOpen() {
    formula_.GetState().HideSuggestions();
    if (!SaveChangesFirst())
        return;
    OpenDocumentDialog();
    // Also after a cancelled dialog or a failed open, since the save offered first may have given
    // the old document a path.
    UpdateTitle();
}

void ProgramWindow::OnDocSave() {
    formula_.GetState().HideSuggestions();
    // Read before saving, because the save can change the path. The path recorded below is read
    // afterwards, so it is the one chosen.
    const bool inDataFolder = settings_->IsInDataFolders(document_->GetPath());
    if (!SaveDocument(inDataFolder))
        return;
    settings_->AddRecentFile(document_->GetPath());
    UpdateTitle();
}

void ProgramWindow::OnDocSaveAs() {
    formula_.GetState().HideSuggestions();
    if (!SaveDocument(true))
        return;
    settings_->AddRecentFile(document_->GetPath());
    UpdateTitle();
}

void ProgramWindow::OpenHandedOverDocument(const std::u16string& absolutePath) {
    formula_.GetState().HideSuggestions();
    // Before the save prompt, which then shows over it.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    // A refused prompt or a failed open leaves the recent files alone.
    if (SaveChangesFirst() && document_->OpenDocument(absolutePath))
        settings_->AddRecentFile(absolutePath);
    UpdateTitle();
}

void ProgramWindow::CloseWithoutPrompt() {
    // Set before close(), which delivers closeEvent before it returns.
    closingWithoutPrompt_ = true;
    close();
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
    if (!closingWithoutPrompt_ && !SaveChangesFirst()) {
        event->ignore();
        return;
    }
    // Qt hides the window only after the event is accepted, so this still tells whether it was on
    // the screen. A cancelled close never gets here.
    settings_->ShowMainWnd = isVisible() ? 1 : 0;
    event->accept();
}

bool ProgramWindow::SaveChangesFirst() {
    if (!document_->IsModified())
        return true;
    switch (dialogs_->AskSaveChanges(strings_->GetString(kSavePromptText))) {
        case DocumentDialogs::SaveAnswer::kYes:
            // A cancelled path dialog or a failed save gives false as well, so the command stops
            // and the changes stay in the window.
            return SaveDocument(false);
        case DocumentDialogs::SaveAnswer::kNo:
            return true;
        case DocumentDialogs::SaveAnswer::kCancel:
            break;
    }
    return false;
}

bool ProgramWindow::SaveDocument(bool forceDialog) {
    if (!document_->GetPath().empty() && !forceDialog)
        return document_->SaveToCurrentFile();
    // Taken before the flag is cleared, as InitialFolder reads that flag. Here it is cleared even
    // if the dialog is then cancelled; OpenDocumentDialog clears it only after a file has opened.
    const std::u16string folder = InitialFolder();
    settings_->BrowseFromDocumentsFolder = 0;
    std::optional<std::u16string> path = dialogs_->AskSavePath(folder);
    if (!path)
        return false;
    return document_->SaveDocument(*path);
}

bool ProgramWindow::OpenDocumentDialog() {
    const std::optional<std::u16string> path = dialogs_->AskOpenPath(InitialFolder());
    // Cancelling counts as success: no chosen file failed to open.
    if (!path)
        return true;
    if (!document_->OpenDocument(*path))
        return false;
    settings_->AddRecentFile(*path);
    settings_->BrowseFromDocumentsFolder = 0;
    return true;
}

std::u16string ProgramWindow::InitialFolder() const {
    return settings_->BrowseFromDocumentsFolder ? settings_->DocumentsFolder : std::u16string();
}

void ProgramWindow::UpdateTitle() {
    setWindowTitle(
        QString::fromStdU16String(DocumentTitle(document_->GetPath(), document_->IsModified())));
}

}  // namespace tq
