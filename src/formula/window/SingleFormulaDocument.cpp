/*
 * Keeps the window's document at one formula under a fixed key and moves it between window and
 * file. Load tries Open and falls back to New; both build the new tree before Replace discards the
 * old document, so an unreadable file leaves the window untouched. Save writes the window's first
 * formula, and the history is marked saved after a replacement or a successful write.
 */
#include "formula/window/SingleFormulaDocument.h"

#include <string>
#include <system_error>

#include "formula/document/DocumentArchive.h"
#include "formula/document/DocumentFile.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "platform/SystemFolders.h"

namespace tq {

std::optional<std::filesystem::path> SingleFormulaDocument::DefaultPath() {
    const auto folder = UserDataFolder();
    if (!folder)
        return std::nullopt;
    return *folder / "Tarquil" / std::filesystem::path(std::u16string(kFileName));
}

// Runs under the caller's window lock. The caret's stop and the undo history are cleared before
// the document, so that neither outlives the formula it refers to.
void SingleFormulaDocument::Replace(std::unique_ptr<CFormulaTree> formula) {
    CFormulaCaret& caret = window_.GetCaret();
    caret.ClearCurrentStop();
    window_.GetHistory().Clear();
    window_.ClearDocument();
    // The reference is taken before the move empties the pointer; the tree lives on in the window.
    CFormulaTree& added = *formula;
    window_.AppendFormula(std::move(formula));
    CaretSnapshot snapshot;
    snapshot.SetToFormulaStart(&added);
    added.RelayoutToSnapshot(snapshot, RelayoutReason::Calculate);
    // Last, so that the replacement itself does not count as an unsaved change.
    window_.GetHistory().MarkSaved();
}

bool SingleFormulaDocument::Open(const std::filesystem::path& path) {
    CriticalSectionGuard guard(window_.GetLock());
    auto read = ReadDocumentFile(
        path, [this] { return std::make_unique<CFormulaTree>(&window_, kSingleFormulaKey); });
    if (!read || read->empty())
        return false;
    // This leaves a null pointer at index 0, so the loop below starts at 1.
    std::unique_ptr<CFormulaTree> first = std::move(read->front());
    // The rest were never shown: they go without withdrawing anything.
    for (std::size_t i = 1; i < read->size(); ++i)
        (*read)[i]->SetVisible(0);
    Replace(std::move(first));
    return true;
}

void SingleFormulaDocument::New() {
    CriticalSectionGuard guard(window_.GetLock());
    auto formula = std::make_unique<CFormulaTree>(&window_, kSingleFormulaKey);
    CFormulaNode* root = formula->CreateRoot(NODE_TYPE_ROOT);
    NodeRow& row = *root->GetRows().GetAt(0);
    row.DeleteAll();
    row.Append(formula->CreateNode(root, NODE_TYPE_EDIT_STRING, root->GetSizeLevel()));
    Replace(std::move(formula));
}

// False means only that no file was read: the window has a formula either way.
bool SingleFormulaDocument::Load(const std::optional<std::filesystem::path>& path) {
    if (path && Open(*path))
        return true;
    New();
    return false;
}

bool SingleFormulaDocument::Save(const std::filesystem::path& path) {
    bool saved = false;
    // Preset so that a missing formula or an exception, which never assign it, still give the
    // message a reason.
    std::error_code error = std::make_error_code(std::errc::io_error);
    {
        CriticalSectionGuard guard(window_.GetLock());
        const CFormulaTree* formula = window_.GetFormula(0);
        if (formula && formula->GetRoot()) {
            try {
                std::error_code made;
                // The outcome in made is not read: if the folder is still missing, the write below
                // fails with its own error.
                std::filesystem::create_directories(path.parent_path(), made);
                const CFormulaTree* formulas[] = {formula};
                error = WriteFileAtomically(path, WriteDocument(formulas), writeFault_);
                saved = !error;
            } catch (const std::exception&) {
                saved = false;
            }
        }
        // Still under the lock of the write, so no edit made under that lock can slip in between
        // and be marked as saved.
        if (saved)
            window_.GetHistory().MarkSaved();
    }
    if (!saved) {
        const std::string reason = error.message();
        window_.GetMessageBoxes().Show({kSaveFailedText,
                                        strings_->GetString(kSaveFailedText) + u": " +
                                            std::u16string(reason.begin(), reason.end()),
                                        WindowMessageBox::Icon::kNone});
    }
    return saved;
}

}  // namespace tq
