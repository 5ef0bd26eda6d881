// A window's document as a file: new, open and save with what they leave of
// the old document (history, path, saved state, engine records, suggestions),
// files that do not read, the include files and the start-up document. Files
// live in a temporary folder; only the message boxes are faked.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/CCalcEngine.h"
#include "formula/document/DocumentArchive.h"
#include "formula/window/WindowDocument.h"
#include "formula/window/WindowFixture.h"
#include "platform/Profile.h"
#include "suggest/CSuggestionList.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Icon = WindowMessageBox::Icon;

// Keeps every box shown, and whether the window lock was free then (tried
// from another thread: the lock is re-entrant).
class RecordingBoxes final : public MessageBoxes {
public:
    // Both arguments are kept by reference, so the vector and the lock must outlive this object.
    // The fixture owns the vector and reads the boxes from it directly.
    RecordingBoxes(std::vector<WindowMessageBox>& shown, CriticalSection& lock)
        : shown_(shown), lock_(lock) {}
    void Show(const WindowMessageBox& box) override {
        bool free = false;
        // The helper thread is joined before Show goes on, so writing the local flag by reference
        // is sound and its value is settled when the check below reads it. The thread that took
        // the lock also gives it back.
        std::thread([&] {
            free = lock_.TryEnter();
            if (free)
                lock_.Leave();
        }).join();
        // A non-fatal check: the box is still recorded when the lock was held, so the test's
        // comparison of messages stays meaningful.
        EXPECT_TRUE(free) << "a message box under the window lock";
        shown_.push_back(box);
    }

private:
    std::vector<WindowMessageBox>& shown_;
    CriticalSection& lock_;
};

// Counts its holds; the update agent's lock.
class CountingFrameLock final : public MainFrameLock {
public:
    // Entries and exits are counted apart, so a hold that is never given back shows as two
    // different numbers.
    void Enter() override { ++entered; }
    void Leave() override { ++left; }
    std::int32_t entered = 0;
    std::int32_t left = 0;
};

// A file that cannot be opened gives no bytes rather than an error. A comparison with a non-empty
// copy then fails, which is how a lost file shows up in the tests below.
Bytes FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncating lets a test reuse one path for contents of different lengths without bytes of a
// longer earlier content staying at the end.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::u16string Wide(const fs::path& path) {
    return path.u16string();
}

class WindowDocumentTest : public test::WindowFixture {
protected:
    WindowDocumentTest() {
        // Runs in the constructor's body, after the members exist, because the boxes keep a
        // reference to shown_.
        window_.SetMessageBoxes(std::make_unique<RecordingBoxes>(shown_, window_.GetLock()));
    }

    // A file of one-text formulas, written through a save of this window.
    fs::path SavedFile(const std::string& name, std::initializer_list<std::u16string_view> texts) {
        // Replaces the window's current document and leaves the saved one in its place. A test
        // therefore makes its files first and sets up the document it wants to watch afterwards.
        window_.ClearDocument();
        Document(texts);
        std::u16string path = Wide(dir_.Path() / name);
        // SaveDocument may extend the string it is given, so the path returned is the one really
        // written. The check is an EXPECT because a fatal assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(document_.SaveDocument(path));
        return fs::path(path);
    }
    // Everything a failed operation must leave as it was.
    struct Snapshot {
        std::vector<std::u16string> texts;
        std::vector<std::int32_t> keys;
        std::u16string path;
        bool modified;
        std::int32_t groups;
        // Compares every member, so a single EXPECT_EQ covers texts, keys, path, saved state and
        // the number of history groups.
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Now() {
        // Taken by value from the live window, so a snapshot stays as it was while the document
        // goes on changing.
        return {Texts(), Keys(), document_.GetPath(), document_.IsModified(),
                window_.GetHistory().GetGroupCount()};
    }
    // One undoable command: a formula inserted after the first.
    void Change() {
        // The caret is placed first because the insertion depends on where it stands. A failed
        // assertion here ends only this helper, not the test that called it.
        PlaceCaret(0, CARET_IN_TEXT, 1);
        ASSERT_TRUE(window_.GetHistory().InsertFormula(true));
        ASSERT_TRUE(document_.IsModified());
    }
    // An opened document changed by one command.
    void OpenAndChange(const fs::path& file) {
        ASSERT_TRUE(document_.OpenDocument(Wide(file)));
        Change();
    }
    // One formula holding only the empty text.
    bool IsNewDocument() const {
        // The count is checked before formula 0 is fetched, and below the row's count before its
        // first node, so neither access can run past the end.
        if (window_.GetFormulaCount() != 1)
            return false;
        const NodeRow& row = *Formula(0).GetRoot()->GetRows().GetAt(0);
        return row.GetCount() == 1 && row.GetAt(0)->GetType() == NODE_TYPE_EDIT_STRING &&
               row.GetAt(0)->IsEmptyPlaceholder();
    }
    // The cast is to a reference, so an engine of another type throws std::bad_cast instead of
    // giving a null to be missed.
    CCalcEngine& Engine() { return dynamic_cast<CCalcEngine&>(window_.GetEngine()); }
    void UseIncludeFiles(const std::vector<fs::path>& files, std::vector<std::int32_t> used = {}) {
        // Fills two parallel lists: entry i of UseIncludeFiles says whether file i is read. With
        // no flags given, each file gets 1. Only the settings change here; the files are read when
        // a document is next made or opened.
        services_.settings->IncludeFiles.clear();
        for (const fs::path& file : files)
            services_.settings->IncludeFiles.push_back(Wide(file));
        if (used.empty())
            used.assign(files.size(), 1);
        services_.settings->UseIncludeFiles = used;
    }
    WindowMessageBox Box(std::int32_t id, const fs::path& path = {}, Icon icon = Icon::kNone) {
        return {id, strings_->GetString(id) + Wide(path), icon};
    }
    // The text, ": " and the reason, and the file's path on a line of its own.
    WindowMessageBox Because(std::int32_t id, std::u16string_view reason, const fs::path& file) {
        // For example, id 226 with the reason "Input/output error" gives string 226, then ":
        // Input/output error", a line break and the path.
        return {id, strings_->GetString(id) + u": " + std::u16string(reason) + u"\n" + Wide(file),
                Icon::kNone};
    }
    // A document that is none: the text and the file's path.
    WindowMessageBox NotADocument(const fs::path& file) {
        return {61203, strings_->GetString(61203) + u"\n" + Wide(file), Icon::kNone};
    }
    // The include file's message: the path, ": " and the reason.
    WindowMessageBox IncludeFailed(const fs::path& path, std::u16string_view reason) {
        // Differs from the document's own failures in two ways: the path stands before the reason
        // on the same line, and the icon is kHand instead of kNone.
        return {257, strings_->GetString(257) + Wide(path) + u": " + std::u16string(reason),
                Icon::kHand};
    }
    // Hands over the boxes shown since the last call and leaves the list empty, so each check sees
    // only the messages of its own step.
    std::vector<WindowMessageBox> TakeShown() { return std::exchange(shown_, {}); }

    // The order of these members matters when they are destroyed, which happens in reverse. The
    // document goes first, and while it waits for a write the folder and the list of boxes still
    // exist.
    test::TempDir dir_;
    std::vector<WindowMessageBox> shown_;
    WindowDocument document_{window_};
    StringTableRef strings_;
};

TEST_F(WindowDocumentTest, ANewDocumentIsOneEmptyFormulaWithTheCaretInItAndNoHistory) {
    Document({u"ab", u"cd"});
    // Gives the old document a history entry and the modified state, so the checks below show a
    // real reset and not values that were never set.
    Change();

    document_.NewDocument();

    EXPECT_TRUE(IsNewDocument());
    // Key 2 is the first a fresh document hands out; the one formula gets it although the two old
    // formulas and the inserted one had used up keys before.
    EXPECT_EQ(Keys(), std::vector<std::int32_t>{2}) << "keys start again";
    EXPECT_EQ(Caret().formula, 0);
    EXPECT_FALSE(window_.GetHistory().CanUndo());
    EXPECT_FALSE(document_.IsModified());
    EXPECT_TRUE(document_.GetPath().empty());
    EXPECT_TRUE(TakeShown().empty());
}

// The name passed to the save, and the name the file must then have on disk.
struct SaveCase {
    const char* given;
    const char* written;
};
// The three cases mark the edges of the rule: a bare name gets the extension, a name with ".tqx"
// in its middle is left alone, and the comparison is case-sensitive, so "doc.TQX" still gets one.
constexpr SaveCase kSaveCases[] = {
    {"doc", "doc.tqx"}, {"a.tqx.bak", "a.tqx.bak"}, {"doc.TQX", "doc.TQX.tqx"}};

// The parameter is an index into kSaveCases rather than the case itself.
class SaveExtensionTest : public WindowDocumentTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SaveExtensionTest, SaveAppendsTheExtensionOnlyWhereNoneIsWrittenAsIs) {
    const SaveCase& c = kSaveCases[GetParam()];
    SCOPED_TRACE(c.given);
    window_.ClearDocument();
    Document({u"ab", u"cd"});
    Change();
    // Not const: the save writes the extended name back into this string, and the test checks it
    // there.
    std::u16string path = Wide(dir_.Path() / c.given);

    ASSERT_TRUE(document_.SaveDocument(path));

    EXPECT_EQ(path, Wide(dir_.Path() / c.written)) << "the caller's string";
    EXPECT_EQ(document_.GetPath(), path);
    EXPECT_FALSE(document_.IsModified());
    EXPECT_TRUE(fs::exists(dir_.Path() / c.written));
    // Catches an extension added twice, such as "doc.tqx.tqx" for the first case.
    EXPECT_FALSE(fs::exists(dir_.Path() / (std::string(c.written) + ".tqx")));
    EXPECT_TRUE(TakeShown().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, SaveExtensionTest, test::Rows(kSaveCases),
                         test::RowNames(kSaveCases,
                                        [](const SaveCase& c) { return std::string(c.given); }));

TEST_F(WindowDocumentTest, WhatIsSavedOpensAsItWasWithKeysOfItsOwn) {
    const fs::path file = SavedFile("round.tqx", {u"ab", u"cd", u"ef"});
    const Bytes saved = FileBytes(file);
    // Empties the window first, so the texts checked below can only have come from the file.
    document_.NewDocument();

    ASSERT_TRUE(document_.OpenDocument(Wide(file)));

    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"cd", u"ef"}));
    // Three formulas take keys 2, 3 and 4, numbered afresh on reading; the next key asked for is
    // then 5.
    EXPECT_EQ(Keys(), (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(window_.NewFormulaKey(false), 5) << "the counter goes on after the formulas read";
    EXPECT_EQ(document_.GetPath(), Wide(file));
    EXPECT_FALSE(document_.IsModified());
    EXPECT_FALSE(window_.GetHistory().CanUndo());
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 0})) << "at the start of the first formula";

    // Saving what was just read must give the same bytes, so nothing the writer puts in the file
    // is lost or altered by a round trip.
    ASSERT_TRUE(document_.SaveToCurrentFile());
    EXPECT_EQ(FileBytes(file), saved);
    EXPECT_TRUE(TakeShown().empty());
}

TEST_F(WindowDocumentTest, AFailedSaveLeavesTheFileAsItWasAndTheDocumentModified) {
    const fs::path file = SavedFile("kept.tqx", {u"old"});
    const Bytes before = FileBytes(file);
    for (const AtomicWriteStep step : {AtomicWriteStep::CreateTemporary, AtomicWriteStep::Write,
                                       AtomicWriteStep::SyncFile, AtomicWriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        // Each round starts from the file again, so the state left by the round before, changed
        // and unsaved, does not carry over.
        OpenAndChange(file);
        const Snapshot was = Now();
        // The hook is asked at each step of the write, and returning true makes that step fail.
        // Whichever step it is, the message is the same.
        document_.SetWriteFault([step](AtomicWriteStep at) { return at == step; });

        EXPECT_FALSE(document_.SaveToCurrentFile());

        EXPECT_EQ(FileBytes(file), before);
        // The folder holds kept.tqx and nothing else, so a count of 2 would mean that the failed
        // write left its temporary file.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1)
            << "a temporary file left behind";
        EXPECT_EQ(Now(), was);
        EXPECT_EQ(TakeShown(),
                  std::vector<WindowMessageBox>{Because(226, u"Input/output error", file)});
        document_.SetWriteFault({});
    }
}

// A save's copy is taken at once and written on another thread: the window
// is free meanwhile, an edit made then stays unsaved, a second save waits for
// the first, and a failed write says what a failed save says.
TEST_F(WindowDocumentTest, ASaveIsWrittenWhileThePersonWorks) {
    const fs::path file = SavedFile("written.tqx", {u"a", u"b"});
    OpenAndChange(file);
    const auto copyNow = [&] {
        // Builds the bytes the current formulas should be saved as, without going through a save,
        // to compare the file with later.
        std::vector<const CFormulaTree*> formulas;
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
            formulas.push_back(&Formula(i));
        return WriteDocument(formulas);
    };
    std::u16string path = Wide(file);

    // Held at its first step until released.
    std::promise<void> release;
    // A shared future can be copied, so the hook can hold it by value and stay copyable itself,
    // which a plain future would prevent.
    std::shared_future<void> released = release.get_future().share();
    // Runs on the writing thread. Waiting at CreateTemporary holds the write before anything has
    // reached the disk, so the edit below surely falls within the save.
    document_.SetWriteFault([released](AtomicWriteStep step) {
        if (step == AtomicWriteStep::CreateTemporary)
            released.wait();
        return false;
    });
    // Taken before the save starts and before the next edit, so it is the very state the save has
    // to copy.
    const Bytes copied = copyNow();
    ASSERT_TRUE(document_.StartSave(path));
    EXPECT_TRUE(document_.IsWriting());
    // The file was opened with two formulas and OpenAndChange made it three; this edit makes four.
    // The file must still end up with three.
    Change();
    release.set_value();
    // Waits for the writing thread and gives the result of the write.
    EXPECT_TRUE(document_.FinishWrite());
    EXPECT_FALSE(document_.IsWriting());
    EXPECT_EQ(FileBytes(file), copied) << "the copy taken when the save started";
    EXPECT_TRUE(document_.IsModified()) << "the edit made while it was written";
    EXPECT_TRUE(TakeShown().empty());

    // Two saves: the second's write begins after the first's has ended.
    std::mutex lock;
    std::vector<std::pair<int, AtomicWriteStep>> steps;
    std::promise<void> releaseFirst;
    std::shared_future<void> firstReleased = releaseFirst.get_future().share();
    int writing = 1;
    // The number is captured by value, so this hook goes on marking its steps with 1 after the
    // variable changes to 2. The list is shared by reference and guarded by the mutex, since the
    // hooks run off the test's thread.
    document_.SetWriteFault([&, firstReleased, writing](AtomicWriteStep step) {
        if (writing == 1 && step == AtomicWriteStep::CreateTemporary)
            firstReleased.wait();
        const std::lock_guard<std::mutex> guard(lock);
        steps.emplace_back(writing, step);
        return false;
    });
    // The first save is now held at its first step and stays there until releaseFirst is set.
    ASSERT_TRUE(document_.StartSave(path));
    Change();
    const Bytes second = copyNow();
    writing = 2;
    document_.SetWriteFault([&, writing](AtomicWriteStep step) {
        const std::lock_guard<std::mutex> guard(lock);
        steps.emplace_back(writing, step);
        return false;
    });
    // The release has to come from another thread: the second StartSave waits for the first write
    // to end, so a release placed after it on this thread would never be reached.
    std::thread releaser([&] { releaseFirst.set_value(); });
    ASSERT_TRUE(document_.StartSave(path));
    // Joined before the results are read, so the local promise is no longer in use by the other
    // thread.
    releaser.join();
    EXPECT_TRUE(document_.FinishWrite());
    EXPECT_EQ(FileBytes(file), second);
    EXPECT_FALSE(document_.IsModified());
    ASSERT_FALSE(steps.empty());
    const auto firstOfSecond =
        std::find_if(steps.begin(), steps.end(), [](const auto& s) { return s.first == 2; });
    // Once a step marked 2 appears, no step marked 1 may follow. The order 1, 1, 2, 2 passes; 1,
    // 2, 1, 2 fails, because a 1 stands behind the first 2.
    EXPECT_TRUE(
        std::all_of(steps.begin(), firstOfSecond, [](const auto& s) { return s.first == 1; }) &&
        std::all_of(firstOfSecond, steps.end(), [](const auto& s) { return s.first == 2; }))
        << "the writes overlapped";

    // A write that fails: the file as it was, the document modified, the
    // save's message once the write has ended.
    Change();
    const Bytes before = FileBytes(file);
    document_.SetWriteFault([](AtomicWriteStep step) { return step == AtomicWriteStep::Write; });
    // Starting succeeds although the write is bound to fail: the failure happens on the other
    // thread and is only reported by FinishWrite.
    ASSERT_TRUE(document_.StartSave(path));
    EXPECT_FALSE(document_.FinishWrite());
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_TRUE(document_.IsModified());
    EXPECT_EQ(TakeShown(),
              std::vector<WindowMessageBox>{Because(226, u"Input/output error", file)});
    document_.SetWriteFault({});
}

TEST_F(WindowDocumentTest, ADocumentGoingWaitsForItsWrite) {
    const fs::path file = SavedFile("closing.tqx", {u"a", u"b"});
    window_.ClearDocument();
    // Three formulas against the two already in the file, so matching bytes at the end prove that
    // this write was carried out and not dropped.
    Document({u"c", u"d", u"e"});
    std::vector<const CFormulaTree*> formulas;
    for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
        formulas.push_back(&Formula(i));
    const Bytes copied = WriteDocument(formulas);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread releaser;
    {
        // A second document on the same window, in a block of its own, so that its destructor runs
        // while the write is still under way.
        WindowDocument closing(window_);
        closing.SetWriteFault([released](AtomicWriteStep step) {
            if (step == AtomicWriteStep::CreateTemporary)
                released.wait();
            return false;
        });
        std::u16string path = Wide(file);
        ASSERT_TRUE(closing.StartSave(path));
        ASSERT_TRUE(closing.IsWriting());
        // Started before the block ends because the destructor then blocks this thread until the
        // write is done. The thread and the promise are declared outside the block, so both
        // outlive that wait.
        releaser = std::thread([&] { release.set_value(); });
    }
    releaser.join();
    EXPECT_EQ(FileBytes(file), copied);
    EXPECT_TRUE(TakeShown().empty());
}

TEST_F(WindowDocumentTest, AFileThatDoesNotReadChangesNothingOfTheDocument) {
    const fs::path good = SavedFile("good.tqx", {u"x"});
    const Bytes bytes = FileBytes(good);
    // The count follows the header (35 bytes), the tag and the version.
    constexpr std::size_t kCountAt = 35 + 4 + 4 + 4 + 3;
    const auto withCount = [&](std::int32_t count) {
        Bytes changed = bytes;
        // Stores the count with its lowest byte first: 2 becomes 02 00 00 00, and -1 becomes FF in
        // all four bytes.
        for (int i = 0; i < 4; ++i)
            changed[kCountAt + i] = static_cast<std::uint8_t>((count >> (8 * i)) & 0xFF);
        return changed;
    };
    // The last two entries start as good copies and are spoiled below by their index, so a new
    // entry must not be put in front of them without changing those indexes.
    std::vector<std::pair<std::string, Bytes>> crafted{
        {"count 0", withCount(0)},
        {"count -1", withCount(-1)},
        {"count 2 with one formula", withCount(2)},
        {"a trailing byte", bytes},
        {"another tag", bytes},
    };
    crafted[3].second.push_back(0);
    // Offset 39 lies four bytes past the 35-byte header, so the header is untouched and only what
    // follows it is wrong.
    crafted[4].second[39] = 'X';
    // A formula whose root holds no element: its row empty, or no row at all
    // (the last 12 bytes: one row, no children, an empty text).
    {
        // Key 0: a formula that never reaches the engine.
        CFormulaTree formula(&window_, std::int32_t{0});
        // Takes the elements out of the root's first row but leaves the row itself, which makes
        // the first of the two variants.
        formula.CreateRoot(NODE_TYPE_ROOT)->GetRows().GetAt(0)->DeleteAll();
        const CFormulaTree* written[] = {&formula};
        Bytes empty = WriteDocument(written);
        formula.SetVisible(0);
        ASSERT_GE(empty.size(), 12u);
        // Checks that the tail really has the expected layout before it is cut. If the format
        // changes, the test stops here instead of crafting a file that is wrong for some other
        // reason.
        ASSERT_EQ(Bytes(empty.end() - 12, empty.end()),
                  (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        crafted.push_back({"a root with an empty row", empty});
        // The 12 bytes are replaced by 8 zeros: the row count becomes 0, the child count of the
        // one row disappears with it, and the empty text stays.
        empty.resize(empty.size() - 12);
        empty.insert(empty.end(), {0, 0, 0, 0, 0, 0, 0, 0});
        crafted.push_back({"a root without rows", empty});
    }
    // Stops one short of the full length, since the whole file would open. Length 0 is included,
    // so an empty file is tried too.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        crafted.push_back({"prefix of " + std::to_string(length),
                           Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length))});

    // The helper replaces the window's document, so this comes after the good file is made and
    // before the snapshot is taken.
    OpenAndChange(SavedFile("current.tqx", {u"ab", u"cd"}));
    const Snapshot was = Now();
    const fs::path file = dir_.Path() / "crafted.tqx";
    for (const auto& [what, content] : crafted) {
        SCOPED_TRACE(what);
        // All contents go through one path, so the expected message is the same for each and only
        // the bytes vary.
        WriteBytes(file, content);
        EXPECT_FALSE(document_.OpenDocument(Wide(file)));
        EXPECT_EQ(Now(), was);
        EXPECT_EQ(TakeShown(), std::vector<WindowMessageBox>{NotADocument(file)});
    }
}

// A file that cannot be read or written says why, in the system's words.
TEST_F(WindowDocumentTest, AFailedOpenOrSaveGivesTheSystemsReason) {
    OpenAndChange(SavedFile("current.tqx", {u"ab", u"cd"}));
    const Snapshot was = Now();
    const fs::path folder = dir_.Path() / "folder.tqx";
    fs::create_directory(folder);
    const fs::path pipe = dir_.Path() / "pipe.tqx";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        fs::path path;
        WindowMessageBox box;
    } opens[] = {
        {dir_.Path() / "missing.tqx",
         Because(61204, u"No such file or directory", dir_.Path() / "missing.tqx")},
        {dir_.Path() / "missing" / "in.tqx",
         Because(61204, u"No such file or directory", dir_.Path() / "missing" / "in.tqx")},
        {folder, Because(61204, strings_->GetString(61205), folder)},
        // Refused before it is opened, which would wait for a writer.
        {pipe, Because(61204, strings_->GetString(61205), pipe)},
    };
    for (const auto& open : opens) {
        SCOPED_TRACE(open.path);
        EXPECT_FALSE(document_.OpenDocument(Wide(open.path)));
        EXPECT_EQ(Now(), was);
        EXPECT_EQ(TakeShown(), std::vector<WindowMessageBox>{open.box});
    }
    // Root may read a file whatever its permissions say, so this refusal can only be seen as
    // another user.
    if (geteuid() != 0) {
        const fs::path locked = SavedFile("locked.tqx", {u"x"});
        // Making locked.tqx replaced the document, so a changed one is set up again and a new
        // snapshot taken.
        OpenAndChange(SavedFile("current.tqx", {u"ab", u"cd"}));
        const Snapshot now = Now();
        fs::permissions(locked, fs::perms::none);
        EXPECT_FALSE(document_.OpenDocument(Wide(locked)));
        EXPECT_EQ(Now(), now);
        EXPECT_EQ(TakeShown(),
                  std::vector<WindowMessageBox>{Because(61204, u"Permission denied", locked)});
        fs::permissions(locked, fs::perms::owner_all);
    }
    // A folder the user may read but not write (the kernel's, for root).
    const fs::path readOnly = geteuid() != 0 ? dir_.Path() / "read only" : fs::path("/sys");
    if (geteuid() != 0) {
        fs::create_directory(readOnly);
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    }
    // The name already ends in ".tqx", so the save leaves it alone and the path in the message is
    // the one built here.
    std::u16string inside = Wide(readOnly / "Motion.tqx");
    EXPECT_FALSE(document_.SaveDocument(inside));
    EXPECT_EQ(TakeShown(), std::vector<WindowMessageBox>{
                               Because(226, u"Permission denied", readOnly / "Motion.tqx")});
    if (geteuid() != 0)
        fs::permissions(readOnly, fs::perms::owner_all);

    // Saving onto a folder gives the system's own words, unlike opening one, where the reason is
    // the program's string 61205.
    std::u16string into = Wide(folder);
    EXPECT_FALSE(document_.SaveDocument(into));
    // A refused save must not mark the document as saved, or the change could be lost without a
    // question.
    EXPECT_TRUE(document_.IsModified());
    EXPECT_EQ(TakeShown(), std::vector<WindowMessageBox>{Because(226, u"Is a directory", folder)});
    std::u16string nowhere = Wide(dir_.Path() / "missing" / "new.tqx");
    EXPECT_FALSE(document_.SaveDocument(nowhere));
    EXPECT_EQ(TakeShown(), std::vector<WindowMessageBox>{
                               Because(226, u"No such file or directory", fs::path(nowhere))});
}

// Once the counter has given its last key, the keys come from the formulas
// held; the formulas read are not held yet, and each still needs its own.
// A file larger than any document is refused before it is read, whatever its
// size says (a file of the kernel's says 0 and never ends); where a document
// was asked for at start or as an include file, the program goes on with a
// new document and says why.
TEST_F(WindowDocumentTest, AFileTooLargeForADocumentIsRefusedBeforeItIsRead) {
    const std::u16string tooLarge = strings_->GetString(61206);
    // An empty reason would compare equal on both sides below and prove nothing.
    ASSERT_FALSE(tooLarge.empty());
    const fs::path huge = dir_.Path() / "huge.tqx";
    const fs::path justOver = dir_.Path() / "just-over.tqx";
    // The first size is 64 GiB, the second one byte over the limit, which pins the boundary
    // itself.
    for (const auto& [file, size] : {std::pair{huge, std::uintmax_t{64} << 30},
                                     std::pair{justOver, kLargestDocumentFile + 1}}) {
        std::ofstream{file};
        // Only sets the length; no content is written, so on a file system with sparse files the
        // 64 GiB take up next to no space.
        fs::resize_file(file, size);
    }
    OpenAndChange(SavedFile("current.tqx", {u"ab", u"cd"}));
    const Snapshot was = Now();
    for (const fs::path& file : {huge, justOver, fs::path("/proc/self/pagemap")}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(document_.OpenDocument(Wide(file)));
        EXPECT_EQ(Now(), was);
        EXPECT_EQ(TakeShown(), std::vector<WindowMessageBox>{Because(61204, tooLarge, file)});
    }

    services_.settings->LoadLastDocument = 1;
    Profile::Application()->WriteString(u"Profile", u"LastFileName", Wide(huge));
    // The result is true although the file was refused: the start succeeds with a new document,
    // and the refusal is told only by the message box.
    EXPECT_TRUE(document_.OpenInitialDocument({}));
    EXPECT_TRUE(IsNewDocument());
    EXPECT_EQ(TakeShown(), std::vector<WindowMessageBox>{Because(61204, tooLarge, huge)});

    // The stored last file is still the huge one, so this start meets two refusals: the document's
    // is shown first, then the include file's for the new document put in its place.
    UseIncludeFiles({justOver});
    EXPECT_TRUE(document_.OpenInitialDocument({}));
    EXPECT_TRUE(IsNewDocument());
    EXPECT_EQ(window_.GetIncludeCount(), 0);
    EXPECT_EQ(TakeShown(), (std::vector<WindowMessageBox>{Because(61204, tooLarge, huge),
                                                          IncludeFailed(justOver, tooLarge)}));
}

TEST_F(WindowDocumentTest, FormulasReadAfterTheCounterRanOutEachGetTheirOwnKey) {
    const fs::path file = SavedFile("three.tqx", {u"a", u"b", u"c"});
    window_.ClearDocument();
    Document({u"old"});
    // Each call uses up a key, so the loop runs the counter to its last document key. Opening the
    // file must then find three keys without it.
    while (window_.NewFormulaKey(false) < kLastDocumentKey) {
    }

    ASSERT_TRUE(document_.OpenDocument(Wide(file)));

    const std::vector<std::int32_t> keys = Keys();
    // A set drops duplicates, so the sizes agree only if no two formulas share a key.
    EXPECT_EQ(std::set<std::int32_t>(keys.begin(), keys.end()).size(), keys.size());
    const std::int32_t next = window_.NewFormulaKey(false);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), next), 0);
}

TEST_F(WindowDocumentTest, IncludeFilesAreReadInOrderUntilOneFails) {
    const fs::path a = SavedFile("a.tqx", {u"a1", u"a2"});
    const fs::path c = SavedFile("c.tqx", {u"c1"});
    const fs::path opened = SavedFile("opened.tqx", {u"doc"});
    const fs::path unused = SavedFile("unused.tqx", {u"u"});
    const fs::path missing = dir_.Path() / "missing.tqx";
    // The flags switch off the second entry. The document being opened is listed too, and c comes
    // after the missing file, so that both ways of not being reached are covered.
    UseIncludeFiles({a, unused, a, opened, missing, c}, {1, 0, 1, 1, 1, 1});
    CountingFrameLock frame;
    window_.SetMainFrameLock(frame);

    ASSERT_TRUE(document_.OpenDocument(Wide(opened)));

    // The three holds are a, a again and the missing file: a failed read is made under the lock as
    // well, while the skipped entries take no hold.
    EXPECT_EQ(frame.entered, 3) << "each file read under the main frame's lock";
    EXPECT_EQ(frame.left, 3);

    EXPECT_EQ(window_.GetIncludeCount(), 4) << "a twice; the document, the unused file and what "
                                               "follows the failure not";
    const std::vector<std::int32_t> keys = document_.GetLinkedKeys(Wide(a));
    EXPECT_EQ(keys.size(), 2u);
    // The first read of a used two include keys, so the second read's begin at least two higher.
    // The path is linked to the latest read only.
    EXPECT_GE(keys.front(), kFirstIncludeKey + 2) << "the second read's keys";
    EXPECT_TRUE(document_.GetLinkedKeys(Wide(missing)).empty());
    EXPECT_TRUE(document_.GetLinkedKeys(Wide(c)).empty());
    EXPECT_EQ(TakeShown(),
              std::vector<WindowMessageBox>{IncludeFailed(missing, u"No such file or directory")});
    std::int32_t position = 0;
    // Include formulas have negative positions. The last one read stands directly before the
    // document's formula 0, hence -1.
    ASSERT_TRUE(window_.GetFormulaIndex(keys.back(), position));
    EXPECT_EQ(position, -1) << "include formulas come before the document";

    // A new document tries every entry again; the opened one is no longer
    // skipped.
    UseIncludeFiles({a, opened, c});
    document_.NewDocument();
    // Two formulas from a, one from opened and one from c. The four of the earlier document are
    // gone, or the count would be 8.
    EXPECT_EQ(window_.GetIncludeCount(), 4);
    EXPECT_TRUE(TakeShown().empty());
}

TEST_F(WindowDocumentTest, AnyTypedIncludePathIsReportedAndKept) {
    // What a row of the include list takes as typed: a folder, a very long
    // path, a path holding a line break.
    const struct {
        // Each path fails for a different reason: a folder, a single name of 4000 characters, well
        // past what file systems allow, and a file that does not exist.
        fs::path path;
        std::u16string reason;
    } paths[] = {{dir_.Path(), strings_->GetString(61205)},
                 {dir_.Path() / std::string(4000, 'x'), u"File name too long"},
                 {dir_.Path() / "two\nlines.tqx", u"No such file or directory"}};
    for (const auto& [path, reason] : paths) {
        // Cut to 80 characters so that the very long path does not swamp the test's output.
        SCOPED_TRACE(path.string().substr(0, 80));
        UseIncludeFiles({path});
        document_.NewDocument();
        EXPECT_EQ(window_.GetIncludeCount(), 0);
        EXPECT_EQ(TakeShown(), std::vector<WindowMessageBox>{IncludeFailed(path, reason)});
        // The failed entry stays in the settings exactly as typed; reading does not tidy the list.
        EXPECT_EQ(services_.settings->IncludeFiles, std::vector<std::u16string>{Wide(path)});
    }
}

TEST_F(WindowDocumentTest, IncludeFilesDefineForTheDocumentBelowThem) {
    window_.ClearDocument();
    // The include file holds one assignment, of 5 to the name inc.
    test::AppendStructure(window_, NODE_TYPE_ASSIGNMENT, {u"inc", u"5"});
    std::u16string include = Wide(dir_.Path() / "definitions.tqx");
    ASSERT_TRUE(document_.SaveDocument(include));
    UseIncludeFiles({fs::path(include)});

    document_.NewDocument();

    // The new document's only formula is empty, so the engine can know the name only through the
    // include file.
    EXPECT_TRUE(Engine().IsVariableName(u"inc", 0));
    ASSERT_TRUE(document_.LoadIncludeFile(include)) << "as the user-symbols bar reads one";
    // Loading the same file once more adds its formula a second time instead of replacing the
    // first: 1 + 1 = 2.
    EXPECT_EQ(window_.GetIncludeCount(), 2);
}

TEST_F(WindowDocumentTest, NewAndOpenLeaveNoRecordOfTheOldDocument) {
    const fs::path plain = SavedFile("plain.tqx", {u"ab"});
    InstanceRef<CSuggestionList> suggestions;
    const auto suggested = [&](std::u16string_view name) {
        const auto& entries = suggestions->Entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const NodeSymbol& s) { return s.Name() == name; });
    };
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "new");
        window_.ClearDocument();
        // A definition that fails (no name) and one that files a name, both
        // scrolled out of sight: a formula out of sight leaves what it filed
        // when it goes.
        CFormulaTree& failed = test::AppendStructure(window_, NODE_TYPE_ASSIGNMENT, {u"3", u"1"});
        CFormulaTree& named =
            test::AppendStructure(window_, NODE_TYPE_ASSIGNMENT, {u"named", u"2"});
        // Calculates the formulas, which is what puts the failed result in the engine and the name
        // in the suggestions.
        window_.RelayoutFrom(0, RelayoutReason::Calculate);
        failed.SetVisible(0);
        named.SetVisible(0);
        // Built while the formulas still exist, since the references to them are of no use once
        // the document is replaced. Keys start again with each document, so a later formula could
        // come to have the same one.
        const ExpressionKey key{failed.GetKey(),
                                failed.FindNodeOfType(NODE_TYPE_ASSIGNMENT)->GetNodeId()};
        ParserExpression last;
        // These two checks establish that the records were there, so their absence further down is
        // the work of the new or opened document.
        ASSERT_TRUE(Engine().GetLastResult(key, last));
        ASSERT_TRUE(suggested(u"named"));

        if (open)
            ASSERT_TRUE(document_.OpenDocument(Wide(plain)));
        else
            document_.NewDocument();

        EXPECT_FALSE(Engine().GetLastResult(key, last)) << "a new formula of the key would show it";
        EXPECT_FALSE(Engine().IsVariableName(u"named", 0));
        EXPECT_FALSE(suggested(u"named"));
    }
}

TEST_F(WindowDocumentTest, TheStartUpDocument) {
    const fs::path last = SavedFile("last.tqx", {u"last"});
    const fs::path given = SavedFile("given.tqx", {u"given"});
    // Stored for all cases, so the first one shows that the setting, and not a missing path, keeps
    // the last file from being opened.
    Profile::Application()->WriteString(u"Profile", u"LastFileName", Wide(last));
    struct Case {
        const char* what;
        std::int32_t loadLast;
        fs::path path;
        std::vector<std::u16string> texts;  // none: a new document
        std::u16string documentPath;
    } cases[] = {
        {"LoadLastDocument off", 0, {}, {}, u""},
        {"LoadLastDocument on", 1, {}, {u"last"}, Wide(last)},
        {"a path given", 1, given, {u"given"}, Wide(given)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services_.settings->LoadLastDocument = c.loadLast;
        // An empty path means that none was given. In the third case the last file is available as
        // well, and the given path takes precedence over it.
        EXPECT_TRUE(document_.OpenInitialDocument(Wide(c.path)));
        if (c.texts.empty())
            EXPECT_TRUE(IsNewDocument());
        else
            EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(document_.GetPath(), c.documentPath);
        EXPECT_FALSE(document_.IsModified());
        EXPECT_TRUE(TakeShown().empty());
    }

    // LoadLastDocument is still 1 from the last case and last.tqx still exists, yet a given path
    // that fails leads to a new document and not to the last file.
    EXPECT_TRUE(document_.OpenInitialDocument(Wide(dir_.Path() / "gone.tqx")));
    EXPECT_TRUE(IsNewDocument()) << "after the failure";
    EXPECT_TRUE(document_.GetPath().empty());
    EXPECT_EQ(TakeShown(), std::vector<WindowMessageBox>{Because(
                               61204, u"No such file or directory", dir_.Path() / "gone.tqx")});
}

}  // namespace
}  // namespace tq
