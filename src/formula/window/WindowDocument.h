#pragma once
// A formula window's document as a file: a new document, opening and saving
// one, the start-up document, and the include files whose formulas every
// document sees (read anew with each new or opened document, calculated,
// never shown), with the document's path, whether it is saved, and the keys
// the last read of each include file gave its formulas. An operation holds
// the window lock throughout and shows its message boxes after leaving it;
// callers must not hold the lock.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formula/document/ArchivedFormula.h"
#include "formula/document/DocumentFile.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowCompanions.h"
#include "platform/AtomicFile.h"
#include "platform/Thread.h"

namespace tq {

class WindowDocument {
public:
    // The texts of the message boxes.
    static constexpr std::int32_t kOpenFailedText = 61203;
    static constexpr std::int32_t kSaveFailedText = 226;
    // Followed by ": " and the system's reason, or the text that the path
    // names no regular file.
    static constexpr std::int32_t kOpenFailedBecauseText = 61204;
    static constexpr std::int32_t kNotRegularFileText = 61205;
    static constexpr std::int32_t kTooLargeText = 61206;
    // Followed by the document's path.
    static constexpr std::int32_t kChangedOnDiskText = 61207;
    // Followed by the include file's path, and ": " and the reason when
    // there is one (as after 61204).
    static constexpr std::int32_t kIncludeFailedText = 257;
    // Followed by the path of a shipped values document that does not read.
    static constexpr std::int32_t kShippedValuesFailedText = 258;

    // The window must outlive the document.
    explicit WindowDocument(FormulaWindowState& window) : window_(window) {}
    // A write under way ends first.
    virtual ~WindowDocument();
    WindowDocument(const WindowDocument&) = delete;
    WindowDocument& operator=(const WindowDocument&) = delete;

    // One empty formula with the caret in it; no history, no path; the
    // engine forgets the old document and the include files are read again.
    void NewDocument();
    // Reads the file whole before anything of the current document changes;
    // a file that does not read leaves the document, its path and history
    // as they were (message 61203; 61204 with the system's reason, or that
    // the path names no regular file or one too large to be a document).
    bool OpenDocument(const std::u16string& path);
    // ".tqx" is appended to `path` when it occurs nowhere in it (a
    // case-sensitive search). The file is replaced as one step: a failure
    // leaves it as it was (message 226 with the system's reason) and the
    // document modified.
    // Waits for the write to end.
    bool SaveDocument(std::u16string& path);
    bool SaveToCurrentFile();
    // The same save with the window held only while the document is copied:
    // the copy is written on a thread of its own, and FinishWrite ends the
    // save on the window's thread (the screen's WriteEnded brings it
    // there). False when nothing is being written (the copy failed, its
    // message shown). A save or a new or opened document waits for the
    // write under way first.
    bool StartSave(std::u16string& path);
    // Waits for the write under way, then: on success the path and the
    // file's stamp are the document's, and the document counts as saved when
    // it has not changed since it was copied; on failure message 226 as a
    // save shows it. True when no write was under way or it succeeded.
    bool FinishWrite();
    bool IsWriting() const { return write_ != nullptr; }
    // Before a save over the document's own file: whether the file changed
    // on disk since the document last read or wrote it (another program,
    // another instance); then the user is asked whether to save over it.
    // kSaveAnyway when it did not change.
    MessageBoxes::OverwriteAnswer ConfirmOverwrite();
    // The given path, else with LoadLastDocument on the last document the
    // profile names, else a new document; a new one too when the open fails.
    // Always true.
    bool OpenInitialDocument(const std::u16string& path);
    // Replaces the include formulas by those of every include file in use
    // other than `documentPath`, in order; the first that fails stops the
    // list (message 257 and its path). A shipped values document is read
    // where its name leads (ShippedValues.h): one that is missing or not a
    // regular file is left out quietly, one that does not read is left out with message 258 the
    // first time only, and the list goes on.
    void LoadIncludeFiles(const std::u16string& documentPath);
    // Appends the file's formulas as include formulas, calculated, and keeps
    // their keys under the path; false, keeping none, when it does not read.
    bool LoadIncludeFile(const std::u16string& path);

    // Empty for a new document.
    const std::u16string& GetPath() const { return path_; }
    bool IsModified() const { return window_.IsModified(); }
    // The keys of the formulas the last read of the path gave (the
    // linked-document cache); empty when none.
    std::vector<std::int32_t> GetLinkedKeys(const std::u16string& path) const;

    // For tests: failures injected into the saves' file replacement.
    void SetWriteFault(AtomicWriteFault fault) { writeFault_ = std::move(fault); }

protected:
    enum class Change : std::uint8_t { kReplaced, kSaved };
    // After the document was replaced (new or opened: from the top) or saved
    // (in place): the window on the screen places its formulas, updates its
    // scroll bars, scrolls to the caret and redraws. Under the window lock.
    virtual void ShowDocument(Change) {}
    // On the writing thread, as a StartSave's write has ended: FinishWrite is
    // to run on the window's thread soon. The caller of a waiting save runs
    // it itself.
    virtual void WriteEnded() {}
    // After FinishWrite of a StartSave's write, on the window's thread.
    virtual void Written(bool /*saved*/) {}
    // Waits for the writing thread without finishing the save (a screen's
    // document going away).
    void JoinWrite();

private:
    using Messages = std::vector<WindowMessageBox>;

    // The operations' bodies, under the window lock, gathering their
    // message boxes.
    void MakeNew(Messages& messages);
    bool Open(const std::u16string& path, Messages& messages);
    // The copy taken and its write started; false (its message gathered)
    // when the copy failed.
    bool Save(std::u16string& path, bool background, Messages& messages);
    void LoadIncludes(const std::u16string& documentPath, Messages& messages);
    bool LoadInclude(const std::u16string& path, DocumentReadFailure* failure = nullptr);
    // Why a file did not read, as a message says it after ": "; empty when
    // its bytes are no document.
    std::u16string FailureReason(const DocumentReadFailure& failure);
    // What a failed open or save says: the text, the reason, then on a line
    // of its own the file's path.
    WindowMessageBox OpenFailure(const std::u16string& path, const DocumentReadFailure& failure);
    WindowMessageBox SaveFailure(const std::u16string& path, const std::error_code& reason);
    // The old document's history, suggestions, formulas and engine records
    // go; the include files are read again, `documentPath` skipped.
    void ForgetDocument(const std::u16string& documentPath, Messages& messages);
    WindowMessageBox Box(std::int32_t stringId, std::u16string suffix = {},
                         WindowMessageBox::Icon icon = WindowMessageBox::Icon::kNone);
    void ShowAll(const Messages& messages);

    // What tells a file's version apart: its identity, size and change time.
    struct FileStamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> StampOf(const std::u16string& path);

    FormulaWindowState& window_;
    std::u16string path_;
    // The document file as the last open or save left it.
    std::optional<FileStamp> stamp_;
    std::map<std::u16string, std::vector<std::int32_t>> linked_;
    // The shipped documents already reported as not reading.
    std::set<std::u16string> reportedShipped_;
    AtomicWriteFault writeFault_;
    StringTableRef strings_;
    // A save being written: the copy's path, the history's change count
    // when it was taken, whether it started on its own (StartSave), the
    // formulas whose forms the thread writes, the outcome the thread leaves.
    struct Write {
        std::u16string path;
        std::uint64_t changes = 0;
        bool background = false;
        // Let go after the thread is joined (declared before it).
        std::unique_ptr<DeferredForms> deferred;
        std::error_code error;
        Thread thread;
    };
    std::unique_ptr<Write> write_;
    bool Start(std::u16string& path, bool background);
};

}  // namespace tq
