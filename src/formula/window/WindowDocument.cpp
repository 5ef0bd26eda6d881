/*
 * Moves a formula window's document between memory and disk, and rebuilds the engine and the
 * include formulas when the document is replaced. Replacing or saving first settles the write
 * under way, then works under the window lock while gathering message boxes, and shows them once
 * the lock is free. A save copies the formulas' saved forms under the lock and hands them to a
 * thread; FinishWrite joins that thread and takes over its outcome. The path and the file stamp
 * change together, so both describe the file last read or written.
 */
#include "formula/window/WindowDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "formula/document/ArchivedFormula.h"
#include "formula/document/DocumentArchive.h"
#include "formula/document/DocumentFile.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "platform/Profile.h"
#include "platform/StartupSteps.h"
#include "platform/WaitCursor.h"
#include "settings/ShippedValues.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

constexpr std::u16string_view kDocumentExtension = u".tqx";

}  // namespace

// Joins without finishing: no outcome is taken over and no box is shown. The writing thread uses
// this object and its Write, so neither may go while it runs. A derived class that overrides
// WriteEnded has to call JoinWrite in its own destructor, as its part of the object is gone by the
// time this one runs.
WindowDocument::~WindowDocument() {
    JoinWrite();
}

void WindowDocument::NewDocument() {
    FinishWrite();
    Messages messages;
    {
        CriticalSectionGuard guard(window_.GetLock());
        WaitCursor wait;
        MakeNew(messages);
    }
    ShowAll(messages);
}

bool WindowDocument::OpenDocument(const std::u16string& path) {
    FinishWrite();
    Messages messages;
    bool opened = false;
    {
        CriticalSectionGuard guard(window_.GetLock());
        WaitCursor wait;
        opened = Open(path, messages);
    }
    ShowAll(messages);
    return opened;
}

// Start reports a copy that failed and FinishWrite a write that failed, so false means that a box
// has been shown. The caller finds the name, with the extension if one was appended, in `path`.
bool WindowDocument::SaveDocument(std::u16string& path) {
    return Start(path, false) && FinishWrite();
}

bool WindowDocument::StartSave(std::u16string& path) {
    return Start(path, true);
}

bool WindowDocument::Start(std::u16string& path, bool background) {
    // A second save waits for the first: the two never race to the file.
    FinishWrite();
    Messages messages;
    bool started = false;
    {
        CriticalSectionGuard guard(window_.GetLock());
        WaitCursor wait;
        started = Save(path, background, messages);
    }
    ShowAll(messages);
    return started;
}

void WindowDocument::JoinWrite() {
    if (write_)
        write_->thread.Join();
}

bool WindowDocument::FinishWrite() {
    if (!write_)
        return true;
    write_->thread.Join();
    // Emptied before the rest runs, so that IsWriting is already false in ShowDocument and
    // Written, and a save begun from Written finds no write to wait for.
    const std::unique_ptr<Write> write = std::move(write_);
    const bool saved = !write->error;
    Messages messages;
    {
        CriticalSectionGuard guard(window_.GetLock());
        // The formulas unchanged since the copy keep the forms written.
        write->deferred.reset();
        if (saved) {
            path_ = write->path;
            stamp_ = StampOf(write->path);
            // An edit made while the copy was written is not in the file.
            if (window_.GetHistory().GetChangeCount() == write->changes)
                window_.GetHistory().MarkSaved();
        }
        ShowDocument(Change::kSaved);
    }
    if (!saved)
        messages.push_back(SaveFailure(write->path, write->error));
    ShowAll(messages);
    if (write->background)
        Written(saved);
    return saved;
}
bool WindowDocument::SaveToCurrentFile() {
    // A copy, because Save may append to the string it is given, and a save may change path_ only
    // once its write has succeeded.
    std::u16string path = path_;
    return SaveDocument(path);
}

MessageBoxes::OverwriteAnswer WindowDocument::ConfirmOverwrite() {
    if (path_.empty() || !stamp_)
        return MessageBoxes::OverwriteAnswer::kSaveAnyway;
    const std::optional<FileStamp> now = StampOf(path_);
    // A file removed meanwhile loses nothing by the save.
    if (!now || *now == *stamp_)
        return MessageBoxes::OverwriteAnswer::kSaveAnyway;
    return window_.GetMessageBoxes().AskOverwrite(Box(kChangedOnDiskText, path_));
}

// Follows symbolic links, as stat does. A failure of stat gives no value, so a missing file and
// one that cannot be reached look alike. A file swapped in by renaming usually has another inode,
// so it differs from the old one even when size and time agree.
std::optional<WindowDocument::FileStamp> WindowDocument::StampOf(const std::u16string& path) {
    struct stat status {};
    if (::stat(std::filesystem::path(path).c_str(), &status) != 0)
        return std::nullopt;
    return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec,
                     status.st_mtim.tv_nsec};
}

bool WindowDocument::OpenInitialDocument(const std::u16string& path) {
    FinishWrite();
    std::u16string start = path;
    if (start.empty() && window_.GetSettings()->LoadLastDocument)
        start = Profile::Application()->GetString(u"Profile", u"LastFileName");
    Messages messages;
    {
        CriticalSectionGuard guard(window_.GetLock());
        WaitCursor wait;
        // A failed open leaves its message in the list, so the user sees why the window came up
        // with a new document.
        if (start.empty() || !Open(start, messages)) {
            path_.clear();
            MakeNew(messages);
        }
    }
    ShowAll(messages);
    return true;
}

void WindowDocument::LoadIncludeFiles(const std::u16string& documentPath) {
    Messages messages;
    {
        CriticalSectionGuard guard(window_.GetLock());
        LoadIncludes(documentPath, messages);
    }
    ShowAll(messages);
}

bool WindowDocument::LoadIncludeFile(const std::u16string& path) {
    CriticalSectionGuard guard(window_.GetLock());
    return LoadInclude(path);
}

std::vector<std::int32_t> WindowDocument::GetLinkedKeys(const std::u16string& path) const {
    // Looked up with find, since operator[] would add an empty entry for a path that was not read.
    // The keys are returned as a copy, which a later read of the file does not change.
    const auto found = linked_.find(path);
    return found == linked_.end() ? std::vector<std::int32_t>{} : found->second;
}

void WindowDocument::MakeNew(Messages& messages) {
    // The empty path stands for no document, so no named include file is skipped as being the
    // document itself.
    ForgetDocument({}, messages);
    auto tree = std::make_unique<CFormulaTree>(&window_, false);
    CFormulaTree& formula = *tree;
    window_.AppendFormula(std::move(tree));
    CFormulaNode* root = formula.CreateRoot(NODE_TYPE_ROOT);
    NodeRow& row = *root->GetRows().GetAt(0);
    row.DeleteAll();
    auto placeholder = formula.CreateNode(root, NODE_TYPE_EDIT_STRING, root->GetSizeLevel());
    // The raw pointer stays good after the move into the row, which passes on ownership and leaves
    // the node where it is.
    const CFormulaNode* text = placeholder.get();
    row.Append(std::move(placeholder));
    CaretSnapshot snapshot;
    snapshot.Set(&formula, text, 0, 0, CARET_BEFORE, -1, 0);
    formula.RelayoutToSnapshot(snapshot, RelayoutReason::Calculate);
    path_.clear();
    stamp_.reset();
    window_.GetHistory().MarkSaved();
    ShowDocument(Change::kReplaced);
}

bool WindowDocument::Open(const std::u16string& path, Messages& messages) {
    // The keys of the document to be: the old one goes before they are used.
    std::int32_t count = 0;
    // Hands out the keys 2, 3 and so on up to kLastDocumentKey, and then 1, so a document can hold
    // kLastDocumentKey formulas before the factory throws. Three formulas get 2, 3 and 4, and
    // ContinueKeysAfter below is told 4. In a full document count + 1 would pass the last key, so
    // the min there holds it to kLastDocumentKey.
    const FormulaFactory make = [&] {
        if (count >= kLastDocumentKey)
            throw NoFreeFormulaKey();
        ++count;
        const std::int32_t key = count < kLastDocumentKey ? count + 1 : 1;
        return std::make_unique<CFormulaTree>(&window_, key);
    };
    // Taken before the read: a change while it reads counts as a change.
    const std::optional<FileStamp> stamp = StampOf(path);
    DocumentReadFailure failure;
    // Formulas whose bytes vouch for them are built as they are reached. The
    // bytes show a result as one just read and calculated at once shows it:
    // without automatic calculation, a formula read now would show another.
    const FormulaBuilding building =
        window_.GetSettings()->AutoCalc ? FormulaBuilding::kDeferred : FormulaBuilding::kAtOnce;
    auto read = ReadDocumentFile(std::filesystem::path(path), make, &failure, building);
    if (!read) {
        messages.push_back(OpenFailure(path, failure));
        return false;
    }
    MarkStartupStep(StartupStep::kRead);
    // The old document goes only now that the read has succeeded, and before the new formulas are
    // appended, as both may use the same keys. The include formulas are calculated in here, so
    // their definitions are in the engine before the first formula is calculated.
    ForgetDocument(path, messages);
    window_.AppendFormulas(std::move(*read));
    window_.ContinueKeysAfter(std::min(count + 1, kLastDocumentKey));
    CFormulaCaret& caret = window_.GetCaret();
    caret.ClearCurrentStop();
    CFormulaTree& first = *window_.GetFormula(0);
    CaretSnapshot snapshot;
    snapshot.SetToFormulaStart(&first);
    first.RelayoutToSnapshot(snapshot, RelayoutReason::Calculate);
    // The rest is laid out and calculated as the view reaches it and, from
    // the top, while the person works (FormulaWindowState::LayOutPending).
    window_.MarkLayoutsPending(1);
    path_ = path;
    stamp_ = stamp;
    window_.GetHistory().MarkSaved();
    ShowDocument(Change::kReplaced);
    return true;
}

bool WindowDocument::Save(std::u16string& path, bool background, Messages& messages) {
    // The search covers the whole string and heeds case: a.tqx.bak stays as it is, while a.TQX
    // becomes a.TQX.tqx.
    if (path.find(kDocumentExtension) == std::u16string::npos)
        path += kDocumentExtension;
    std::error_code error;
    std::vector<std::shared_ptr<const ArchivedFormula>> formulas;
    std::unique_ptr<DeferredForms> deferred;
    // Where the forms written later belong: with formulas 1 and 3 of five waiting, this holds 1
    // and 3, formulas[1] and formulas[3] stay null, and the thread fills them from Form(0) and
    // Form(1).
    std::vector<std::size_t> deferredAt;
    try {
        // The copy: each formula's saved form as it stands, shared with the
        // formula, which writes a new one once it changes; only the formulas
        // changed since the last save are written here. A formula still
        // waiting for its first layout is written on the writing thread,
        // unless it changes first (DeferredForms).
        const auto count = static_cast<std::size_t>(window_.GetFormulaCount());
        formulas.resize(count);
        std::vector<CFormulaTree*> waiting;
        for (std::size_t i = 0; i < count; ++i) {
            CFormulaTree& formula = *window_.GetFormula(static_cast<std::int32_t>(i));
            if (formula.IsLayoutPending() && !formula.GetSavedForm()) {
                waiting.push_back(&formula);
                deferredAt.push_back(i);
            } else {
                formulas[i] = ArchiveFormula(formula);
            }
        }
        deferred = std::make_unique<DeferredForms>(waiting);
    } catch (const std::bad_alloc&) {
        // Nothing was written: the old file stands.
        error = std::make_error_code(std::errc::not_enough_memory);
    } catch (const std::exception&) {
        error = std::make_error_code(std::errc::io_error);
    }
    if (error) {
        ShowDocument(Change::kSaved);
        messages.push_back(SaveFailure(path, error));
        return false;
    }
    auto write = std::make_unique<Write>();
    write->path = path;
    // Read under the same lock as the copy, so it names exactly the state copied; FinishWrite
    // compares it to tell whether an edit came later.
    write->changes = window_.GetHistory().GetChangeCount();
    write->background = background;
    write->deferred = std::move(deferred);
    // Refers to the Write on the heap, which stays put when its owner is moved into write_. The
    // thread works through this reference and does not touch write_ itself.
    Write& target = *write;
    // Start has finished the write before, so no Write with a running thread is replaced here.
    write_ = std::move(write);
    target.thread = Thread([this, &target, formulas = std::move(formulas),
                            deferredAt = std::move(deferredAt), fault = writeFault_]() mutable {
        // An exception would not reach the thread that joins, so a failure is left in target.error
        // for FinishWrite to report.
        try {
            target.deferred->WriteAll();
            for (std::size_t i = 0; i < deferredAt.size(); ++i)
                formulas[deferredAt[i]] = target.deferred->Form(i);
            const std::vector<std::uint8_t> bytes = WriteDocument(formulas);
            target.error = WriteFileAtomically(std::filesystem::path(target.path), bytes, fault);
        } catch (const std::bad_alloc&) {
            target.error = std::make_error_code(std::errc::not_enough_memory);
        } catch (const std::exception&) {
            target.error = std::make_error_code(std::errc::io_error);
        }
        // Comes last, when the error is settled, since WriteEnded is the sign that FinishWrite may
        // run.
        if (target.background)
            WriteEnded();
    });
    return true;
}

void WindowDocument::LoadIncludes(const std::u16string& documentPath, Messages& messages) {
    window_.ClearIncludeFormulas();
    // Every include formula has gone, so have the keys of every file read.
    linked_.clear();
    const CSettings& settings = *window_.GetSettings();
    // Copies: a file read may not change the list it is read from.
    const std::vector<std::u16string> files = settings.IncludeFiles;
    const std::vector<std::int32_t> used = settings.UseIncludeFiles;
    const std::filesystem::path installValues =
        std::filesystem::path(Utf16ToUtf8(settings.InstallDir)) / "values";
    const std::optional<std::filesystem::path> userValues = UserValuesFolder();
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The two lists run side by side, and a file without an entry counts as not in use: three
        // files with the flags 1 and 0 leave just the first to be read.
        if (i >= used.size() || used[i] == 0)
            continue;
        if (!IsShippedValuesName(files[i])) {
            if (files[i] == documentPath)
                continue;
            DocumentReadFailure failure;
            if (!LoadInclude(files[i], &failure)) {
                const std::u16string reason = FailureReason(failure);
                messages.push_back(Box(kIncludeFailedText,
                                       reason.empty() ? files[i] : files[i] + u": " + reason,
                                       WindowMessageBox::Icon::kHand));
                return;
            }
            continue;
        }
        // Only a regular file is opened: a named pipe would block the read.
        const auto file = IncludeFilePath(files[i], installValues, userValues);
        std::error_code error;
        // With the error argument a failed check does not throw but counts as no regular file.
        if (!file || !std::filesystem::is_regular_file(*file, error))
            continue;
        const std::u16string path = Utf8ToUtf16(file->string());
        if (path == documentPath || LoadInclude(path))
            continue;
        // insert reports true only for a new name. The set is kept from one document to the next,
        // so opening another does not bring the box back.
        if (reportedShipped_.insert(files[i]).second)
            messages.push_back(Box(kShippedValuesFailedText, path, WindowMessageBox::Icon::kHand));
    }
}

bool WindowDocument::LoadInclude(const std::u16string& path, DocumentReadFailure* failure) {
    // Makes the entry when there is none. A reference into a std::map stays valid while others are
    // added, and clearing the list first means that a failed read leaves no stale keys.
    std::vector<std::int32_t>& keys = linked_[path];
    keys.clear();
    std::optional<std::vector<std::unique_ptr<CFormulaTree>>> read;
    {
        // The update agent replaces data files under this lock.
        MainFrameLockGuard frame(window_.GetMainFrameLock());
        read = ReadDocumentFile(
            path, [this] { return std::make_unique<CFormulaTree>(&window_, true); }, failure);
    }
    if (!read)
        return false;
    for (auto& formula : *read) {
        keys.push_back(formula->GetKey());
        CFormulaTree& calculated = *formula;
        window_.AppendIncludeFormula(std::move(formula));
        // Their definitions reach the engine; they are never laid out.
        calculated.Calculate();
    }
    return true;
}

void WindowDocument::ForgetDocument(const std::u16string& documentPath, Messages& messages) {
    window_.RemoveUserSuggestions();
    // The engine first: the old formulas then withdraw nothing one by one.
    window_.ResetEngine();
    window_.GetHistory().Clear();
    window_.ClearDocument();
    // Comes after the reset, which would otherwise drop what these formulas give the engine, and
    // before the units are valued, so that the include files' definitions are there by then.
    LoadIncludes(documentPath, messages);
    window_.GetEngine().RecomputeBuiltinUnits();
    window_.GetEngine().ValueUserUnits();
    MarkStartupStep(StartupStep::kUnits);
}

namespace {

std::u16string Reason(const std::error_code& error) {
    const std::string text = error.message();
    return std::u16string(text.begin(), text.end());
}

}  // namespace

std::u16string WindowDocument::FailureReason(const DocumentReadFailure& failure) {
    if (failure.system)
        return Reason(failure.system);
    if (failure.notRegularFile)
        return strings_->GetString(kNotRegularFileText);
    if (failure.tooLarge)
        return strings_->GetString(kTooLargeText);
    return {};
}

WindowMessageBox WindowDocument::OpenFailure(const std::u16string& path,
                                             const DocumentReadFailure& failure) {
    const std::u16string file = u"\n" + path;
    const std::u16string reason = FailureReason(failure);
    return reason.empty() ? Box(kOpenFailedText, file)
                          : Box(kOpenFailedBecauseText, u": " + reason + file);
}

WindowMessageBox WindowDocument::SaveFailure(const std::u16string& path,
                                             const std::error_code& reason) {
    return Box(kSaveFailedText, u": " + Reason(reason) + u"\n" + path);
}

WindowMessageBox WindowDocument::Box(std::int32_t stringId, std::u16string suffix,
                                     WindowMessageBox::Icon icon) {
    return {stringId, strings_->GetString(stringId) + suffix, icon};
}

// Shows the boxes in the order gathered: after a start-up open that fails, its box comes before
// those of the include files read for the new document.
void WindowDocument::ShowAll(const Messages& messages) {
    for (const WindowMessageBox& box : messages)
        window_.GetMessageBoxes().Show(box);
}

}  // namespace tq
