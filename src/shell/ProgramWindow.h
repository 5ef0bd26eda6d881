#pragma once
// The program's top-level window until the main frame with its bars replaces
// it: titled with the program's name (and the document's), one formula window
// filling it and holding the focus, and the document commands on their keys:
// Ctrl+N new, Ctrl+O open, Ctrl+S save, Ctrl+Shift+S save as.

#include <QKeySequence>
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>

#include "formula/window/CFormulaWnd.h"
#include "formula/window/WindowDocument.h"
#include "resources/CStringTable.h"
#include "settings/CSettings.h"
#include "shell/DocumentDialogs.h"
#include "shell/ShellFrame.h"

namespace tq {

class CSingleFormulaFrame;

class ProgramWindow : public QMainWindow, public ShellFrame {
public:
    // The text of the question whether to save a changed document.
    static constexpr std::int32_t kSavePromptText = 225;

    ProgramWindow();
    ~ProgramWindow() override;
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    CFormulaWnd& GetFormulaWindow() { return formula_; }
    WindowDocument& GetDocument() { return *document_; }
    // The single-formula frame, calculated again after New and Open; null
    // takes it back.
    void SetSingleFormulaFrame(CSingleFormulaFrame* frame) { singleFormula_ = frame; }
    // Replaces what answers the commands' questions (tests give a fake).
    void SetDocumentDialogs(std::unique_ptr<DocumentDialogs> dialogs);

    // The document given, else the last one when the options say so, else a
    // new one (also when the open fails); then the title.
    void OpenStartupDocument(const std::u16string& path);

    // The document commands, each asking what it needs. New and open first
    // offer a changed document for saving; save asks for a path when the
    // document has none or lies in a data folder, save as always.
    void OnDocNew();
    void OnDocOpen();
    void OnDocSave();
    void OnDocSaveAs();

    void OpenHandedOverDocument(const std::u16string& absolutePath) override;
    void CloseWithoutPrompt() override;

protected:
    // A changed document is offered for saving first; Cancel, or a save that
    // fails, keeps the window open. An accepted close records whether the
    // window was shown.
    void closeEvent(QCloseEvent* event) override;

private:
    void AddCommand(const QKeySequence& keys, void (ProgramWindow::*command)());
    // False when the command that asks must stop.
    bool SaveChangesFirst();
    bool SaveDocument(bool forceDialog);
    // False only when the chosen file did not open.
    bool OpenDocumentDialog();
    // The documents folder until a dialog has been used, then where the
    // dialogs last were.
    std::u16string InitialFolder() const;
    void UpdateTitle();

    SettingsRef settings_;
    StringTableRef strings_;
    CFormulaWnd formula_;
    // After the window whose state it edits, and gone before it.
    std::unique_ptr<WindowDocument> document_;
    std::unique_ptr<DocumentDialogs> dialogs_;
    CSingleFormulaFrame* singleFormula_ = nullptr;
    bool closingWithoutPrompt_ = false;
};

}  // namespace tq
