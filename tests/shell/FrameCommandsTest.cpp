// The main frame's commands through the real frame: the recent files and
// their drop-down, the hand-over, tasks, calculate, the tray's exit, the bar
// toggles with their panel options, help, the menu bar's keyboard paths and
// the settings command with a fake dialog.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "FrameFakes.h"
#include "ProgramFixture.h"
#include "bars_ui/CMathToolBarButtonWnd.h"
#include "controls/CommandWidgets.h"
#include "platform/AcceleratorTable.h"
#include "platform/OpenExternal.h"
#include "platform/SystemFolders.h"
#include "resources/CStringTable.h"
#include "shell/FrameLinks.h"
#include "support/CaseRows.h"
#include "units_ui/CUnitConversionDialogBar.h"

namespace tq {
namespace {

namespace fs = std::filesystem;
using SaveAnswer = DocumentDialogs::SaveAnswer;

// The open failure with its reason (missing, no regular file, name too long).
constexpr std::int32_t kOpenFailed = 61204;
// A file that reads but holds no document.
constexpr std::int32_t kNotADocument = 61203;

using test::Answers;
using test::FakeSettingsDialog;
using test::RecordedBoxes;
using test::ScriptedDialogs;

// Counts the refreshes the frame asks for. The frame takes ownership of the link, so the count is
// kept in the test's own variable, through a reference that must stay valid as long as the link
// may be called.
class CountedSymbolsBar final : public UserSymbolsBarLink {
public:
    explicit CountedSymbolsBar(int& refreshed) : refreshed_(refreshed) {}
    void Refresh() override { ++refreshed_; }

private:
    int& refreshed_;
};

// Counts resets in the same way, so a test can tell a settings change that reaches the unit bar
// from one that does not.
class CountedUnitBar final : public UnitConversionBarLink {
public:
    explicit CountedUnitBar(int& reset) : reset_(reset) {}
    void ResetTexts() override { ++reset_; }

private:
    int& reset_;
};

// Answers the question whether to save over a file changed on disk.
class OverwriteBoxes final : public MessageBoxes {
public:
    // Both arguments are kept by reference: a test changes the answer between two saves without
    // installing new boxes, and reads the questions asked so far from its own vector.
    OverwriteBoxes(OverwriteAnswer& answer, std::vector<std::u16string>& asked)
        : answer_(answer), asked_(asked) {}
    OverwriteAnswer AskOverwrite(const WindowMessageBox& box) override {
        asked_.push_back(box.text);
        return answer_;
    }

private:
    OverwriteAnswer& answer_;
    std::vector<std::u16string>& asked_;
};

// Reads the bytes unchanged, without any newline conversion. A file that cannot be opened gives an
// empty string.
std::string Contents(const std::u16string& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs commands through the real frame while dialogs and message boxes are answered from the
// members below. A test sets answers_ before a command and reads boxes_ and the counters after it.
class FrameCommandsTest : public test::ProgramFixture {
protected:
    // Start() has to come first, because the replacements are installed in the running frame and
    // its state. From then on a question is answered from answers_ and a message is recorded in
    // boxes_, so no modal window holds up the test.
    void StartAnswering() {
        Start();
        Window().SetDocumentDialogs(std::make_unique<ScriptedDialogs>(answers_));
        State().SetMessageBoxes(std::make_unique<RecordedBoxes>(boxes_));
        Window().SetUserSymbolsBarLink(std::make_unique<CountedSymbolsBar>(symbolsRefreshed_));
        Window().SetUnitConversionBarLink(std::make_unique<CountedUnitBar>(unitTextsReset_));
    }
    CSettings& Settings() { return *State().GetSettings(); }
    std::u16string Path() { return Window().GetDocument().GetPath(); }
    // A saved document of one empty formula.
    std::u16string Document(const std::string& name) {
        const fs::path file = config_.Home() / "docs" / name;
        fs::create_directories(file.parent_path());
        // The first call saves the document now open as the template and then starts a new one, so
        // that the window does not keep the template's path. Later calls copy the template and
        // leave the open document alone. A test must therefore make its first call while the
        // document is still empty and holds nothing it needs.
        if (!fs::exists(template_)) {
            std::u16string path = template_.u16string();
            EXPECT_TRUE(Window().GetDocument().SaveDocument(path));
            Window().GetDocument().NewDocument();
        }
        fs::copy_file(template_, file, fs::copy_options::overwrite_existing);
        return file.u16string();
    }
    void Modify() {
        QTest::keyClicks(&Formulas(), "1");
        ASSERT_TRUE(Window().GetDocument().IsModified());
    }
    // A save's write is waited for: the file and the title are then final.
    bool Run(FrameCommand command) {
        const bool ran = Window().RunCommand(static_cast<std::int32_t>(command));
        Window().FinishSave();
        return ran;
    }
    // The commands of the recent files are consecutive, so entry i of the list is the first
    // command plus i.
    static std::int32_t Recent(int i) {
        return static_cast<std::int32_t>(FrameCommand::RecentFileFirst) + i;
    }
    // A saved document whose one formula is typed with `keys`; the window
    // holds a new document again afterwards.
    std::u16string DocumentTyped(const std::string& name, const char* keys) {
        const fs::path file = config_.Home() / "docs" / name;
        fs::create_directories(file.parent_path());
        // Discards the open document directly, without the question the frame's command would ask,
        // so the keys go into an empty formula.
        Window().GetDocument().NewDocument();
        QTest::keyClicks(&Formulas(), keys);
        // SaveDocument() takes a string it may change, so it is given a variable of its own.
        std::u16string path = file.u16string();
        EXPECT_TRUE(Window().GetDocument().SaveDocument(path));
        Window().GetDocument().NewDocument();
        return path;
    }
    CFormulaWnd& SingleWindow() { return app_->GetSingleFormulaFrame()->GetFormulaWindow(); }
    // Null until the single formula has an equation with a result, which lets the waits use it as
    // their condition.
    CNumberTypeFormulaNode* SingleResult() {
        auto* equation = static_cast<CEquationFormulaNode*>(
            SingleWindow().GetState().GetFormula(0)->FindNodeOfType(NODE_TYPE_EQUATION));
        return equation ? equation->GetResult(0) : nullptr;
    }
    std::u16string SingleShows() {
        CNumberTypeFormulaNode* result = SingleResult();
        return result ? Shown(*result) : u"<no result>";
    }
    // Whether the engine holds a record of the result, done or not.
    bool Filed(const CNumberTypeFormulaNode& result) {
        const ExpressionKey key{result.GetFormulaKey(), result.GetNodeId()};
        AutoExpression automatic;
        ParserExpression fixed;
        return State().GetEngine().GetAutoResult(key, automatic) ||
               State().GetEngine().GetResult(key, fixed);
    }
    void Shoot(QWidget& widget, const char* name) {
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }

    Answers answers_;
    std::vector<std::int32_t> boxes_;
    int symbolsRefreshed_ = 0;
    int unitTextsReset_ = 0;
    // Can use config_ because the base class, with its members, is constructed before the members
    // of this class.
    fs::path template_ = config_.Home() / "template.tqx";
};

TEST_F(FrameCommandsTest, ARecentFileIsTakenBeforeThePromptWhoseSavePutsItsOwnPathFirst) {
    StartAnswering();
    const std::u16string a = Document("a.tqx"), b = Document("b.tqx"), c = Document("c.tqx");
    const std::u16string d = (config_.Home() / "docs" / "d.tqx").u16string();
    Settings().RecentFiles = {a, b, c};
    Modify();
    answers_.save = SaveAnswer::kYes;
    answers_.savePath = d;

    // Entry 1 is b when the command is given. Saving d during the prompt makes the list d, a, b,
    // c, where entry 1 would be a. The path must therefore be taken before the prompt. Opening b
    // then moves it to the front: b, d, a, c.
    ASSERT_TRUE(Window().RunCommand(Recent(1)));
    EXPECT_EQ(answers_.asked, 1);
    EXPECT_TRUE(fs::exists(fs::path(d))) << "D saved";
    EXPECT_EQ(Path(), b) << "B opened, not A";
    EXPECT_EQ(Settings().RecentFiles, (std::vector<std::u16string>{b, d, a, c}));
    EXPECT_EQ(Window().windowTitle(), "Tarquil - b.tqx");

    // Cancel at the prompt opens nothing.
    Modify();
    answers_.save = SaveAnswer::kCancel;
    // Entry 2 is now a, so a path that is still b shows that the cancelled prompt stopped the
    // opening.
    ASSERT_TRUE(Window().RunCommand(Recent(2)));
    EXPECT_EQ(Path(), b);
}

TEST_F(FrameCommandsTest, RecentEntriesThatAreNoReadableDocumentFailAtOnceAndStayListed) {
    StartAnswering();
    const fs::path folder = config_.Home() / "odd";
    fs::create_directories(folder / "a folder.tqx");
    const fs::path pipe = folder / "pipe.tqx";
    // Opening a pipe for reading waits for a writer, and there is none here. An attempt to read
    // this entry as an ordinary file would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Each entry fails for its own reason: missing, a folder, a pipe, a device that never comes to
    // an end, a missing name with a line break, and a name of 4000 characters, beyond what the
    // file system takes.
    const std::vector<std::u16string> entries = {
        (folder / "gone.tqx").u16string(),
        (folder / "a folder.tqx").u16string(),
        pipe.u16string(),
        u"/dev/zero",
        (folder / "line\nbreak.tqx").u16string(),
        u"/" + std::u16string(4000, u'x'),
    };
    const std::u16string kept = Document("kept.tqx");
    // An open document gives the failed attempts something to leave alone: its path and title are
    // compared after each.
    ASSERT_TRUE(Window().GetDocument().OpenDocument(kept));
    boxes_.clear();
    Settings().RecentFiles = entries;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        SCOPED_TRACE(i);
        boxes_.clear();
        ASSERT_TRUE(Window().RunCommand(Recent(i)));
        EXPECT_EQ(boxes_, std::vector<std::int32_t>{kOpenFailed});
        EXPECT_EQ(Settings().RecentFiles, entries) << "the list unchanged";
        EXPECT_EQ(Path(), kept);
        EXPECT_EQ(Window().windowTitle(), "Tarquil - kept.tqx");
    }
    // The drop-down lists them all.
    Window().GetBars().recent.popup(QPoint(0, 0));
    EXPECT_EQ(Window().GetBars().recent.actions().size(), static_cast<qsizetype>(entries.size()));
    Window().GetBars().recent.close();
    // An index past the list does nothing and shows disabled.
    EXPECT_FALSE(Window().RunCommand(Recent(static_cast<int>(entries.size()))));
}

TEST_F(FrameCommandsTest, OpenRefreshesTheSymbolsBarEvenWhenItsDialogIsCancelled) {
    StartAnswering();
    // No path stands for a cancelled dialog. The bar is refreshed all the same, so the count rises
    // to 1.
    answers_.openPath.reset();
    ASSERT_TRUE(Run(FrameCommand::DocOpen));
    EXPECT_EQ(answers_.openDialogs, 1);
    EXPECT_EQ(symbolsRefreshed_, 1);
    answers_.openPath = Document("x.tqx");
    ASSERT_TRUE(Run(FrameCommand::DocOpen));
    EXPECT_EQ(symbolsRefreshed_, 2);
    EXPECT_EQ(Path(), *answers_.openPath);
    EXPECT_EQ(Settings().RecentFiles.front(), *answers_.openPath);
    ASSERT_TRUE(Run(FrameCommand::DocNew));
    EXPECT_EQ(symbolsRefreshed_, 3);
    // A file that does not open refreshes nothing.
    answers_.openPath = (config_.Home() / "none.tqx").u16string();
    // The dialog gives a path this time but the opening fails, so the count stays at the 3 reached
    // by one cancelled open, one successful open and one new document.
    ASSERT_TRUE(Run(FrameCommand::DocOpen));
    EXPECT_EQ(symbolsRefreshed_, 3);
}

TEST_F(FrameCommandsTest, OpenAndRecentFilesCalculateTheSingleFormulaAgain) {
    StartAnswering();
    // Both documents define the same name with different values, so the product a*6 tells which
    // one is open: 42 for seven, 30 for five.
    const std::u16string seven = DocumentTyped("seven.tqx", "a:=7");
    const std::u16string five = DocumentTyped("five.tqx", "a:=5");
    const std::u16string gone = (config_.Home() / "docs" / "gone.tqx").u16string();
    app_->GetSingleFormulaFrame()->ShowFrame();
    // Typed while no document defines a. A result node appears even so, and the cases below need
    // one.
    QTest::keyClicks(&SingleWindow(), "a*6=");
    ASSERT_TRUE(WaitForTheResult([&] { return SingleResult(); })) << "a is not defined yet";

    // Each command files the single formula's expression anew, whether a
    // document opened or not: a record the engine dropped comes back, and the
    // single formula shows the open document's value.
    const struct {
        // The rows run in order and build on each other: the last two open nothing, so they expect
        // the document that the second row opened and its value of 30.
        const char* what;
        std::function<void()> run;
        const std::u16string& open;
        std::u16string_view shown;
    } cases[] = {
        {"open from the dialog",
         [&] {
             answers_.openPath = seven;
             ASSERT_TRUE(Run(FrameCommand::DocOpen));
         },
         seven, u"42"},
        {"a recent file",
         [&] {
             Settings().RecentFiles = {five, seven};
             ASSERT_TRUE(Window().RunCommand(Recent(0)));
         },
         five, u"30"},
        {"a recent file that is gone",
         [&] {
             Settings().RecentFiles = {gone};
             boxes_.clear();
             ASSERT_TRUE(Window().RunCommand(Recent(0)));
             EXPECT_EQ(boxes_, std::vector<std::int32_t>{kOpenFailed});
         },
         five, u"30"},
        {"the open dialog cancelled",
         [&] {
             answers_.openPath.reset();
             ASSERT_TRUE(Run(FrameCommand::DocOpen));
         },
         five, u"30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CNumberTypeFormulaNode& result = *SingleResult();
        // With its record removed the result is unknown to the engine, so a record found after the
        // command can only come from a new submission. Without this step the old record would
        // satisfy the check.
        State().GetEngine().RemoveExpression({result.GetFormulaKey(), result.GetNodeId()});
        ASSERT_FALSE(Filed(result));
        // A fatal failure inside a lambda leaves only the lambda. This wrapper ends the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(c.run());
        EXPECT_EQ(Path(), c.open);
        // Fetched again because the command may have replaced the node.
        ASSERT_NE(SingleResult(), nullptr);
        EXPECT_TRUE(Filed(*SingleResult())) << "calculated again";
        // The record must be there as soon as the command returns, while the value may arrive
        // later and is waited for. Searching for the digits allows other text around them.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return SingleShows().find(c.shown) != std::u16string::npos; }, kPatience))
            << QString::fromStdU16String(SingleShows()).toStdString();
    }
}

TEST_F(FrameCommandsTest, TheHandOverAsksFirstAndListsAPathThatDoesNotOpen) {
    StartAnswering();
    const std::u16string x = Document("x.tqx");
    Modify();
    answers_.save = SaveAnswer::kCancel;
    Window().OpenHandedOverDocument(x);
    EXPECT_EQ(answers_.asked, 1);
    EXPECT_TRUE(Path().empty()) << "nothing opened";
    EXPECT_TRUE(Settings().RecentFiles.empty());

    answers_.save = SaveAnswer::kNo;
    const std::u16string missing = (config_.Home() / "missing.tqx").u16string();
    boxes_.clear();
    // Answering No lets the hand-over go on to the opening, which fails with its message. The path
    // is put at the front of the list nevertheless.
    Window().OpenHandedOverDocument(missing);
    EXPECT_EQ(boxes_, std::vector<std::int32_t>{kOpenFailed});
    ASSERT_FALSE(Settings().RecentFiles.empty());
    EXPECT_EQ(Settings().RecentFiles.front(), missing);
}

// Files named as documents that hold none, opened over a changed document
// whose save the user declined: each gives its message, and the document
// stays as it was, changed, under its own name.
// Another program or instance wrote the document's file since it was opened
// or saved: Save asks before it replaces that, and does as told.
TEST_F(FrameCommandsTest, SaveAsksBeforeItReplacesAFileChangedOnDisk) {
    using Answer = MessageBoxes::OverwriteAnswer;
    StartAnswering();
    Answer answer = Answer::kCancel;
    std::vector<std::u16string> asked;
    // Replaces the boxes that StartAnswering() installed. The answer and the list of questions
    // stay local, so each save below can be given another answer.
    State().SetMessageBoxes(std::make_unique<OverwriteBoxes>(answer, asked));
    const std::u16string theirs = DocumentTyped("theirs.tqx", "12345");
    const std::u16string mine = Document("mine.tqx");
    ASSERT_TRUE(Window().GetDocument().OpenDocument(mine));
    // Of another size each time: a change within the file system's clock
    // tick shows only so.
    std::string written;
    const auto changeOnDisk = [&] {
        // The padding grows with the number of questions asked: one blank at the first call and
        // three at the second, when two have been asked.
        written = Contents(theirs) + std::string(asked.size() + 1, ' ');
        std::ofstream(fs::path(mine), std::ios::binary | std::ios::trunc) << written;
    };
    // The expected question is the string resource followed by the document's full path.
    const std::u16string question = StringTableRef()->GetString(61207) + mine;

    Modify();
    EXPECT_TRUE(Run(FrameCommand::DocSave));
    EXPECT_TRUE(asked.empty()) << "unchanged on disk";
    Modify();
    changeOnDisk();
    EXPECT_TRUE(Run(FrameCommand::DocSave));
    EXPECT_EQ(asked, std::vector<std::u16string>{question});
    EXPECT_EQ(Contents(mine), written) << "cancelled";
    EXPECT_TRUE(Window().GetDocument().IsModified());

    answer = Answer::kSaveAs;
    answers_.savePath = (config_.Home() / "docs" / "copy.tqx").u16string();
    // This save asks twice: first about the changed file, answered with "save as", and then for a
    // path, answered from savePath. The changed file is left as the other writer made it.
    EXPECT_TRUE(Run(FrameCommand::DocSave));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Contents(mine), written) << "saved elsewhere";
    EXPECT_EQ(Path(), *answers_.savePath);
    EXPECT_FALSE(Window().GetDocument().IsModified());

    std::u16string back = mine;
    // Saves back to the first path through the document itself, which asks nothing: the count is
    // still 2 here and becomes 3 at the next question. The document is then again the one whose
    // file changes below.
    ASSERT_TRUE(Window().GetDocument().SaveDocument(back));
    Modify();
    changeOnDisk();
    answer = Answer::kSaveAnyway;
    EXPECT_TRUE(Run(FrameCommand::DocSave));
    EXPECT_EQ(asked.size(), 3u);
    // The other writer's bytes are gone, so the save really replaced the file.
    EXPECT_NE(Contents(mine), written);
    EXPECT_FALSE(Window().GetDocument().IsModified());
    Modify();
    // The save before this one renewed what the document knows of its file. If it had not, the
    // program would take its own writing for somebody else's and ask a fourth time.
    EXPECT_TRUE(Run(FrameCommand::DocSave));
    EXPECT_EQ(asked.size(), 3u) << "its own save is no change";
}

TEST_F(FrameCommandsTest, AFileThatIsNoDocumentGivesItsMessageAndTheDocumentStays) {
    StartAnswering();
    const std::u16string kept = Document("kept.tqx");
    ASSERT_TRUE(Window().GetDocument().OpenDocument(kept));
    QTest::keyClicks(&Formulas(), "2+3=");
    ASSERT_TRUE(WaitForTheResult());
    std::u16string saved = kept;
    ASSERT_TRUE(Window().GetDocument().SaveDocument(saved));
    std::string whole;
    {
        std::ifstream in(fs::path(kept), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(whole.size(), 16u);
    std::string noise(4096, '\0');
    // A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated. The top
    // byte of each step is used, since the low bits of such a generator repeat quickly.
    std::uint32_t seed = 12345;
    for (char& byte : noise) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 24);
    }
    const fs::path folder = config_.Home() / "not documents";
    fs::create_directories(folder);
    // Three of the files are beginnings of a real document: half of it, all but one byte, and
    // everything up to the end of its tag. They show that a familiar start is not enough and that
    // even one missing byte is noticed.
    const std::pair<const char*, std::string> files[] = {
        {"a text.tqx", "This is a note, not a document.\n"},
        {"empty.tqx", ""},
        {"first half.tqx", whole.substr(0, whole.size() / 2)},
        {"all but its last byte.tqx", whole.substr(0, whole.size() - 1)},
        {"its tag alone.tqx", whole.substr(0, whole.find("TQXF") + 4)},
        {"noise.tqx", noise},
    };
    // A second formula makes the document differ from its saved file, so a failed opening that
    // touched the text, the number of formulas or the modified flag would show.
    QTest::keyClick(&Formulas(), Qt::Key_Return);
    QTest::keyClicks(&Formulas(), "7");
    const std::u16string text = Text(0);
    const std::int32_t count = State().GetFormulaCount();
    const QString title = Window().windowTitle();
    ASSERT_TRUE(Window().GetDocument().IsModified());
    answers_.save = SaveAnswer::kNo;
    // Three ways of opening with six files each make eighteen attempts against the same open
    // document. Each attempt must leave it as it was, or the next one would start from a different
    // state.
    const struct {
        const char* name;
        std::function<void(const std::u16string&)> open;
    } routes[] = {
        {"File > Open",
         [&](const std::u16string& path) {
             answers_.openPath = path;
             ASSERT_TRUE(Run(FrameCommand::DocOpen));
         }},
        {"the hand-over",
         [&](const std::u16string& path) { Window().OpenHandedOverDocument(path); }},
        {"a recent file",
         [&](const std::u16string& path) {
             Settings().RecentFiles = {path};
             ASSERT_TRUE(Window().RunCommand(Recent(0)));
         }},
    };
    for (const auto& route : routes) {
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(std::string(route.name) + ": " + name);
            const fs::path file = folder / name;
            std::ofstream(file, std::ios::binary) << bytes;
            // Cleared for each attempt, so the comparison below demands exactly one message from
            // this file.
            boxes_.clear();
            route.open(file.u16string());
            EXPECT_EQ(boxes_, std::vector<std::int32_t>{kNotADocument});
            EXPECT_EQ(Path(), kept);
            EXPECT_EQ(Text(0), text);
            EXPECT_EQ(State().GetFormulaCount(), count);
            EXPECT_TRUE(Window().GetDocument().IsModified());
            EXPECT_EQ(Window().windowTitle(), title);
        }
    }
}

TEST_F(FrameCommandsTest, ClosingRightAfterATaskAsksToSave) {
    StartAnswering();
    const std::u16string task = Document("task.tqx");
    Window().OpenTask(task);
    EXPECT_EQ(Path(), task);
    // A task counts as modified from the moment it opens, without any typing. That is why the
    // close below has something to ask about.
    EXPECT_TRUE(Window().GetDocument().IsModified());
    answers_.save = SaveAnswer::kCancel;
    // close() returns false when the frame refuses, as it does here after the cancelled question.
    EXPECT_FALSE(Window().close());
    EXPECT_EQ(answers_.asked, 1);
    answers_.save = SaveAnswer::kNo;
    ASSERT_TRUE(Window().close());
    Stop();
}

TEST_F(FrameCommandsTest, TrayExitShowsAModifiedFrameBeforeAsking) {
    StartAnswering();
    Modify();
    Window().hide();
    bool shownWhenAsked = false;
    // Notes whether the frame is visible at the moment of the question. Looking after the command
    // would not tell whether the frame was shown before the question or only afterwards.
    class Peeking final : public DocumentDialogs {
    public:
        Peeking(CMainFrame& frame, bool& shown) : frame_(frame), shown_(shown) {}
        std::optional<std::u16string> AskOpenPath(const std::u16string&) override { return {}; }
        std::optional<std::u16string> AskSavePath(const std::u16string&) override { return {}; }
        SaveAnswer AskSaveChanges(const std::u16string&) override {
            shown_ = frame_.isVisible();
            return SaveAnswer::kCancel;
        }

    private:
        CMainFrame& frame_;
        bool& shown_;
    };
    Window().SetDocumentDialogs(std::make_unique<Peeking>(Window(), shownWhenAsked));
    ASSERT_TRUE(Run(FrameCommand::TrayExit));
    EXPECT_TRUE(shownWhenAsked);
    EXPECT_TRUE(Window().isVisible()) << "cancelled";
}

TEST_F(FrameCommandsTest, CalculatePostsOneRequestPerFormulaWithAnEquation) {
    StartAnswering();
    QTest::keyClicks(&Formulas(), "2+3=");
    QTest::keyClick(&Formulas(), Qt::Key_Return);
    QTest::keyClicks(&Formulas(), "x:=4");
    QTest::keyClick(&Formulas(), Qt::Key_Return);
    QTest::keyClicks(&Formulas(), "x*2=");
    // Three formulas, two of them with an equation: the definition x:=4 has none, so two requests
    // are expected below.
    ASSERT_EQ(State().GetFormulaCount(), 3);
    ASSERT_TRUE(WaitForTheResult());
    // Waits until the engine is idle, and the events left over are processed next, so that notices
    // from the typing above are not counted as requests.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return State().GetEngine().GetPendingCount() == 0; }, kPatience));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Window().RunCommand(static_cast<std::int32_t>(FrameCommand::CancelCalculation)))
        << "nothing pending";

    // What reaches the window: its own message events, counted and kept
    // from it, so that no calculation follows with notices of its own.
    struct Counter : QObject {
        int posted = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            // Types below QEvent::User belong to Qt and pass through. The rest are the program's
            // own: they are counted and swallowed by returning true.
            if (event->type() < QEvent::User)
                return false;
            ++posted;
            return true;
        }
    } counter;
    QCoreApplication::processEvents();
    Formulas().installEventFilter(&counter);
    ASSERT_TRUE(Run(FrameCommand::Calculate));
    // Delivers what is queued for this one window without running the event loop, so the filter
    // sees the requests before anything else happens.
    QCoreApplication::sendPostedEvents(&Formulas());
    Formulas().removeEventFilter(&counter);
    EXPECT_EQ(counter.posted, 2) << "the two formulas with an equation";
}

// A panel's command, its bar, its option and the option's profile key.
struct PanelRow {
    FrameCommand command;
    QWidget* (*bar)(CMainFrame&);
    std::int32_t CSettings::*option;
    const char* key;
};
// Each lambda names QWidget* as its return type because the bars are of different classes. None
// captures anything, so each converts to the plain function pointer in the row.
constexpr PanelRow kPanelRows[] = {
    {FrameCommand::ViewBasicPanel, [](CMainFrame& f) -> QWidget* { return &f.GetBars().main; },
     &CSettings::BasicPanel, "BasicPanel"},
    {FrameCommand::ViewLettersPanel, [](CMainFrame& f) -> QWidget* { return &f.GetBars().letters; },
     &CSettings::LettersPanel, "LettersPanel"},
    {FrameCommand::ViewMathPanel, [](CMainFrame& f) -> QWidget* { return &f.GetBars().math; },
     &CSettings::MathPanel, "MathPanel"},
    {FrameCommand::ViewTasksPanel, [](CMainFrame& f) -> QWidget* { return &f.GetBars().tasksDock; },
     &CSettings::TasksPanel, "TasksPanel"},
    {FrameCommand::ViewSymbolsPanel,
     [](CMainFrame& f) -> QWidget* { return &f.GetBars().symbolsDock; }, &CSettings::SymbolsPanel,
     "SymbolsPanel"},
    {FrameCommand::ViewUnitConversionPanel,
     [](CMainFrame& f) -> QWidget* { return f.GetBars().unitConversion.get(); },
     &CSettings::UnitConversionPanel, "UnitConversionPanel"},
};

// The parameter is an index into kPanelRows, not a row itself.
class PanelTogglesTest : public FrameCommandsTest,
                         public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PanelTogglesTest, PanelTogglesShowAndHideBarsWithChecksAndTheirOptions) {
    const PanelRow& row = kPanelRows[GetParam()];
    StartAnswering();
    QWidget* const bar = row.bar(Window());
    // The option as the profile on the disk holds it: there at once.
    const auto onDisk = [&](const char* key, bool shown) {
        // The line breaks on both sides make the key and its value match as a whole line, so a
        // longer key that ends the same way is not taken for it.
        const std::string line = "\n" + std::string(key) + (shown ? "=1\n" : "=0\n");
        return Contents(config_.ProfileFile().u16string()).find(line) != std::string::npos;
    };
    const auto checked = [&](FrameCommand command) {
        for (QAction* action : Window().menuBar()->findChildren<QAction*>())
            if (CommandOf(*action) == static_cast<std::int32_t>(command)) {
                // The signal is sent by hand before the check mark is read, so that whatever the
                // menu updates when it is about to open is up to date without opening it.
                emit qobject_cast<QMenu*>(action->parent())->aboutToShow();
                return action->isChecked();
            }
        ADD_FAILURE() << "no item";
        return false;
    };
    SCOPED_TRACE(static_cast<int>(row.command));
    // The starting state is read rather than assumed, so the same steps serve panels that start
    // shown and panels that start hidden. The first run of the command turns the state round and
    // the second restores it.
    const bool was = bar->isVisible();
    ASSERT_TRUE(Run(row.command));
    EXPECT_EQ(bar->isVisible(), !was);
    EXPECT_EQ(checked(row.command), !was);
    EXPECT_EQ(Settings().*row.option, was ? 0 : 1);
    EXPECT_TRUE(onDisk(row.key, !was));
    ASSERT_TRUE(Run(row.command));
    EXPECT_EQ(bar->isVisible(), was);
    EXPECT_EQ(checked(row.command), was);
    EXPECT_EQ(Settings().*row.option, was ? 1 : 0);
    EXPECT_TRUE(onDisk(row.key, was));
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelTogglesTest, test::Rows(kPanelRows),
                         test::RowNames(kPanelRows,
                                        [](const PanelRow& row) { return std::string(row.key); }));

TEST_F(FrameCommandsTest, HidingOrMinimisingTheFrameChangesNoOption) {
    StartAnswering();
    // Hiding the frame to the tray, or minimising it, changes no option.
    const auto options = [&] {
        return std::vector<std::int32_t>{Settings().BasicPanel, Settings().LettersPanel,
                                         Settings().MathPanel, Settings().TasksPanel,
                                         Settings().SymbolsPanel};
    };
    const std::vector<std::int32_t> before = options();
    // Hiding the frame hides its bars with it. An option that followed a bar's visibility rather
    // than its command would be switched off here and the panel would be lost at the next start.
    Window().hide();
    EXPECT_EQ(options(), before);
    Window().show();
    Window().showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(options(), before);
    Window().showNormal();
    EXPECT_EQ(options(), before);
}

TEST_F(FrameCommandsTest, HelpHandsTheOpenerThePagesPath) {
    StartAnswering();
    std::vector<std::u16string> opened;
    // While this object lives, the target is recorded instead of being opened on the desktop.
    // Returning true reports success, so the frame has no failure to announce.
    ScopedExternalOpener opener([&](std::u16string_view target) {
        opened.emplace_back(target);
        return true;
    });
    ASSERT_TRUE(Run(FrameCommand::HelpContents));
    const fs::path page = InstallFolder() / "help" / "index.html";
    EXPECT_EQ(opened, std::vector<std::u16string>{page.u16string()});
    EXPECT_TRUE(fs::is_regular_file(page)) << "copied beside the program";

    // The keys a desktop user expects: help, settings, calculate, cancel.
    int settingsRuns = 0;
    Window().SetSettingsDialog(
        std::make_unique<FakeSettingsDialog>([] { return false; }, settingsRuns));
    // The key reaches the same opener as the command did, so the list grows from one entry to two.
    QTest::keyClick(&Formulas(), Qt::Key_F1);
    EXPECT_EQ(opened.size(), 2u);
    QTest::keyClick(&Formulas(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settingsRuns, 1);
    const AcceleratorTable keys = AcceleratorTable::Load(KeyTable::kMainFrame);
    std::set<std::int32_t> commands;
    // Keeps the commands and drops the key combinations: the check below asks that the four
    // commands have a key, not which one.
    for (const auto& [combined, command] : keys.KeyCommands())
        commands.insert(command);
    for (const FrameCommand command : {FrameCommand::HelpContents, FrameCommand::Settings,
                                       FrameCommand::Calculate, FrameCommand::CancelCalculation})
        EXPECT_TRUE(commands.count(static_cast<std::int32_t>(command)))
            << static_cast<int>(command);
}

TEST_F(FrameCommandsTest, TheMenuBarOffersEveryCommandOfTheBarsAndKeysEachByItsKeyboardPath) {
    StartAnswering();
    ScopedExternalOpener opener([](std::u16string_view) { return true; });
    int settingsRuns = 0;
    Window().SetSettingsDialog(
        std::make_unique<FakeSettingsDialog>([] { return false; }, settingsRuns));
    QMenuBar& bar = *Window().menuBar();
    Shoot(Window(), "frame-with-menu-bar");

    // Each menu's mnemonic is its own in the bar, each item's in its menu.
    const auto mnemonic = [](const QAction& action) {
        const QString text = action.text();
        const qsizetype amp = text.indexOf('&');
        EXPECT_GE(amp, 0) << text.toStdString();
        return amp < 0 ? QChar() : text.at(amp + 1).toLower();
    };
    // What the loop below needs to reach an item by keyboard: the letter that opens its menu and
    // the letter that chooses it there.
    struct Item {
        QMenu* menu;
        QChar menuKey;
        QChar key;
        QAction* action;
    };
    std::vector<Item> items;
    std::set<QChar> menuKeys;
    std::set<std::int32_t> offered;
    QStringList titles;
    for (QAction* top : bar.actions()) {
        ASSERT_NE(top->menu(), nullptr);
        titles << top->text().remove('&');
        const QChar menuKey = mnemonic(*top);
        // insert() reports false for a letter already in the set, so a mnemonic used twice fails
        // here.
        EXPECT_TRUE(menuKeys.insert(menuKey).second) << top->text().toStdString();
        std::set<QChar> keys;
        for (QAction* action : top->menu()->actions()) {
            if (action->isSeparator())
                continue;
            EXPECT_TRUE(keys.insert(mnemonic(*action)).second) << action->text().toStdString();
            // An entry with a submenu gives no command of its own and is left out; the submenu of
            // recent documents is tried at the end of the test.
            if (!action->menu()) {
                items.push_back({top->menu(), menuKey, mnemonic(*action), action});
                offered.insert(CommandOf(*action));
            }
        }
    }
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Calculate", "Help"}));

    // Every command of the standard toolbar and of the frame's keys, and
    // quit; each item shows the key that gives its command.
    for (QAction* action : Window().GetBars().main.actions()) {
        // A zero means the action carries no command, as with a separator, and is skipped.
        if (const std::int32_t command = CommandOf(*action)) {
            EXPECT_TRUE(offered.count(command)) << command;
        }
    }
    const AcceleratorTable frameKeys = AcceleratorTable::Load(KeyTable::kMainFrame);
    for (const AcceleratorTable::Line& line : frameKeys.Lines())
        EXPECT_TRUE(offered.count(line.command)) << line.command;
    const std::map<FrameCommand, QString> shownKeys{
        {FrameCommand::DocNew, "Ctrl+N"},       {FrameCommand::AppExit, "Ctrl+Q"},
        {FrameCommand::FormulaUndo, "Ctrl+Z"},  {FrameCommand::FormulaCopy, "Ctrl+C"},
        {FrameCommand::FormulaPaste, "Ctrl+V"}, {FrameCommand::Calculate, "F9"},
        {FrameCommand::HelpContents, "F1"},
    };
    for (const auto& [command, key] : shownKeys) {
        const auto id = static_cast<std::int32_t>(command);
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const Item& i) { return CommandOf(*i.action) == id; });
        ASSERT_NE(item, items.end()) << static_cast<int>(command);
        // The key is shown after a tab at the end of the item's text, the place where a menu sets
        // its shortcut column.
        EXPECT_TRUE(item->action->text().endsWith(QLatin1Char('\t') + key))
            << item->action->text().toStdString();
    }

    // The About box closes as soon as it shows.
    QTimer closer;
    // The modal box would hold up the key click that opened it. The timer runs in the box's own
    // event loop and closes it from there.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    closer.start(10);
    // Paste has something to paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("1"));
    // Every pass types into the document, so the commands that replace it ask about saving; No
    // lets them go on.
    answers_.save = SaveAnswer::kNo;
    int run = 0;
    for (const Item& item : items) {
        const std::int32_t command = CommandOf(*item.action);
        // Quitting would close the window in the middle of the loop. The command is tried last, by
        // its key.
        if (command == static_cast<std::int32_t>(FrameCommand::AppExit))
            continue;
        SCOPED_TRACE(command);
        // The item before may have left another window active, and the menu's Alt key is sent to
        // this one.
        Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
        // Undo, cut and copy have something to work on.
        QTest::keyClicks(&Formulas(), "12");
        QTest::keyClick(&Formulas(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&Window(), item.menuKey.toLatin1(), Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return item.menu->isVisible(); }, kPatience));
        if (command == static_cast<std::int32_t>(FrameCommand::About))
            Shoot(*item.menu, "menu-bar-help");
        if (command == static_cast<std::int32_t>(FrameCommand::DocNew))
            Shoot(*item.menu, "menu-bar-file");
        QAction* triggered = nullptr;
        const QMetaObject::Connection watch = QObject::connect(
            item.menu, &QMenu::triggered, [&](QAction* action) { triggered = action; });
        // Read before the key is sent, because running the command can change it: after an undo,
        // for example, there is nothing left to cancel but something to redo.
        const bool enabled = item.action->isEnabled();
        QTest::keyClick(item.menu, item.key.toLatin1());
        // Several items share a menu. Without this, handlers from earlier passes would still be
        // called, and they write to variables that no longer exist.
        QObject::disconnect(watch);
        if (enabled) {
            ASSERT_NE(triggered, nullptr);
            EXPECT_EQ(CommandOf(*triggered), command);
            ++run;
        } else {
            // Redo with nothing undone, cancel with nothing pending.
            EXPECT_TRUE(command == static_cast<std::int32_t>(FrameCommand::FormulaRedo) ||
                        command == static_cast<std::int32_t>(FrameCommand::CancelCalculation))
                << "disabled";
        }
        // A disabled item leaves its menu open, and a command may open a menu of its own. Closing
        // them all lets the next pass start from the bar.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    closer.stop();
    EXPECT_EQ(settingsRuns, 1);
    // The three allowed to be missing are quit, which is skipped, and the two that may be
    // disabled, redo and cancel.
    EXPECT_GE(run, static_cast<int>(items.size()) - 3);

    // The recent documents' submenu lists them by name.
    Settings().RecentFiles = {Document("first.tqx"), Document("second & more.tqx")};
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    QTest::keyClick(&Window(), Qt::Key_F, Qt::AltModifier);
    QMenu& file = *bar.actions().front()->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return file.isVisible(); }, kPatience));
    QTest::keyClick(&file, Qt::Key_R);
    QMenu* recent = nullptr;
    for (QAction* action : file.actions())
        if (action->menu())
            recent = action->menu();
    ASSERT_NE(recent, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recent->isVisible(); }, kPatience));
    Shoot(*recent, "menu-bar-recent");
    ASSERT_EQ(recent->actions().size(), 2);
    // The ampersand in the file name is doubled, because a single one would be taken as a mnemonic
    // and not be drawn.
    EXPECT_EQ(recent->actions()[1]->text(), QStringLiteral("second && more.tqx"));
    EXPECT_EQ(CommandOf(*recent->actions()[0]), Recent(0));
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    // Ctrl+Q quits, asking first about a changed document.
    QTest::keyClicks(&Formulas(), "3");
    ASSERT_TRUE(Window().GetDocument().IsModified());
    answers_.save = SaveAnswer::kCancel;
    // The first try is cancelled and must leave the window open; the second, answered with No,
    // closes it without saving.
    QTest::keyClick(&Formulas(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(Window().isVisible()) << "cancelled";
    answers_.save = SaveAnswer::kNo;
    QTest::keyClick(&Formulas(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Window().isVisible());
}

TEST_F(FrameCommandsTest, SettingsRelayOutOrRecalculateAsTheIncludeListsSay) {
    StartAnswering();
    int runs = 0;
    std::function<bool()> edit = [] { return true; };
    // The dialog calls edit through a reference, so each step below assigns a new function and the
    // installed dialog stays in place. What the function returns counts as the user's answer: true
    // for accepted, false for cancelled.
    Window().SetSettingsDialog(std::make_unique<FakeSettingsDialog>([&] { return edit(); }, runs));
    Settings().IncludeFiles = {Document("inc.tqx")};
    // The use flags run parallel to the list of files: one file, one flag.
    Settings().UseIncludeFiles = {1};
    QTest::keyClicks(&Formulas(), "2+3=");
    ASSERT_TRUE(WaitForTheResult());
    // With nothing pending before the command, a count of zero straight after it means the command
    // submitted nothing.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return State().GetEngine().GetPendingCount() == 0; }, kPatience));

    ASSERT_TRUE(Run(FrameCommand::Settings));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(unitTextsReset_, 0) << "unchanged: no reset";
    EXPECT_EQ(State().GetEngine().GetPendingCount(), 0) << "no submission: laid out only";
    EXPECT_TRUE(ShowsFive(ShownResult()));

    edit = [&] {
        Settings().UseIncludeFiles = {0};
        return true;
    };
    ASSERT_TRUE(Run(FrameCommand::SettingsAlt));
    EXPECT_EQ(unitTextsReset_, 1) << "a use flag changed";

    // The function changes the flag and then cancels. The count stays at 1 because the answer
    // decides whether the change is acted on.
    edit = [&] {
        Settings().UseIncludeFiles = {1};
        return false;
    };
    ASSERT_TRUE(Run(FrameCommand::Settings));
    EXPECT_EQ(unitTextsReset_, 1) << "cancelled";

    ASSERT_TRUE(tray_->shown);
    edit = [&] {
        Settings().TrayIcon = 0;
        return true;
    };
    // With the option cleared and the dialog accepted, the icon goes at once, without a restart.
    ASSERT_TRUE(Run(FrameCommand::Settings));
    EXPECT_FALSE(tray_->shown);
}

TEST_F(FrameCommandsTest, AResultArrivingWhileTheSettingsDialogRunsIsShownWithoutADeadlock) {
    StartAnswering();
    int runs = 0;
    bool shownDuring = false;
    // The function runs inside the settings command, types an equation and waits for its value
    // there. If the command held a lock that showing the result needs, the wait would run out and
    // shownDuring would stay false.
    Window().SetSettingsDialog(std::make_unique<FakeSettingsDialog>(
        [&] {
            // The dialog's own event loop: the result arrives meanwhile.
            QTest::keyClicks(&Formulas(), "7*6=");
            shownDuring = static_cast<bool>(WaitForTheResult());
            return true;
        },
        runs));
    ASSERT_TRUE(Run(FrameCommand::Settings));
    EXPECT_TRUE(shownDuring);
    EXPECT_NE(ShownResult().find(u"42"), std::u16string::npos);
}

TEST_F(FrameCommandsTest, CancelCalculationIsEnabledWhileAResultIsPendingAndEndsIt) {
    StartAnswering();
    // The main toolbar's button, as a user sees and clicks it (the frame's
    // menu has no calculation items).
    CFullColorToolBar& bar = Window().GetBars().main;
    QWidget* button = nullptr;
    // The button is found by its command number and not by position or text, so a rearranged
    // toolbar does not disturb the test.
    for (QAction* action : bar.actions())
        if (CommandOf(*action) == static_cast<std::int32_t>(FrameCommand::CancelCalculation))
            button = bar.widgetForAction(action);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << "nothing pending";

    // A sum no machine finishes: its result stays pending until cancelled.
    QGuiApplication::clipboard()->setText(QStringLiteral("sum(n, 1, 1000000000000, sqrt(n)) ="));
    // Pasting enters the whole expression in one step.
    QTest::keyClick(&Formulas(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_NE(Equation(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, kPatience))
        << "the button follows the engine's notices";
    EXPECT_GT(State().GetEngine().GetPendingCount(), 0);
    Shoot(bar, "toolbar-cancel-enabled");

    // The click ends the calculation: nothing waits, the command is
    // disabled again, and the result shows in place of the pending mark.
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked without waiting: the count is zero and the button disabled as soon as the click has
    // been handled. Only the text of the result is waited for.
    EXPECT_EQ(State().GetEngine().GetPendingCount(), 0);
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(WaitForTheResult());
    // The tilde is the pending mark, so any other text means that the result was settled.
    EXPECT_NE(ShownResult(), u"~");
}

TEST_F(FrameCommandsTest, TheRecentDropDownListsFileNamesOrOneDisabledItem) {
    StartAnswering();
    QMenu& recent = Window().GetBars().recent;
    // The list is filled when the menu opens, so after each change of the settings it must be
    // opened again before its items are read.
    const auto open = [&] {
        recent.popup(QPoint(0, 0));
        EXPECT_TRUE(recent.isVisible());
    };
    open();
    ASSERT_EQ(recent.actions().size(), 1);
    EXPECT_EQ(recent.actions().front()->text(), "(no recent documents)");
    EXPECT_FALSE(recent.actions().front()->isEnabled());
    EXPECT_EQ(CommandOf(*recent.actions().front()), 35100);
    recent.close();

    fs::create_directories(config_.Home() / "one");
    fs::create_directories(config_.Home() / "two");
    const std::u16string first = Document("same.tqx");
    const std::u16string second = (config_.Home() / "two" / "same.tqx").u16string();
    // Two files of the same name in different folders: their items read alike, so opening the
    // right one depends on the item's position.
    fs::copy_file(fs::path(first), fs::path(second));
    Settings().RecentFiles = {first, second};
    open();
    Shoot(recent, "recent-drop-down");
    ASSERT_EQ(recent.actions().size(), 2);
    EXPECT_EQ(recent.actions()[0]->text(), "same.tqx");
    EXPECT_EQ(recent.actions()[1]->text(), "same.tqx");
    // Opening the second entry moves it to the front, so the list becomes second, first. The same
    // position then opens the other file the next time.
    recent.actions()[1]->trigger();
    recent.close();
    EXPECT_EQ(Path(), second);
    open();
    recent.actions()[1]->trigger();
    recent.close();
    EXPECT_EQ(Path(), first) << "now second in the list";

    // A list longer than the commands: the items past them show disabled.
    Settings().RecentFilesCount = 1000;
    // There are commands for 21 entries, so the items 0 to 20 are enabled and 21 to 24 are listed
    // but disabled.
    Settings().RecentFiles.assign(25, first);
    open();
    ASSERT_EQ(recent.actions().size(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(recent.actions()[i]->isEnabled(), i < 21) << i;
    recent.close();
}

TEST_F(FrameCommandsTest, TheToolbarFollowsEachKeystrokeAndCommandOfTheWindow) {
    StartAnswering();
    CFullColorToolBar& bar = Window().GetBars().main;
    // Reads the state of the button's action as it is at the moment, without processing events
    // first. An update left for later would therefore fail the checks below.
    const auto enabled = [&](FrameCommand command) {
        for (QAction* action : bar.actions())
            if (CommandOf(*action) == static_cast<std::int32_t>(command))
                return action->isEnabled();
        ADD_FAILURE() << "no button " << static_cast<int>(command);
        return false;
    };
    EXPECT_FALSE(enabled(FrameCommand::FormulaUndo));
    EXPECT_FALSE(enabled(FrameCommand::FormulaRedo));
    EXPECT_TRUE(enabled(FrameCommand::DocNew));
    EXPECT_FALSE(enabled(FrameCommand::CancelCalculation));

    QTest::keyClicks(&Formulas(), "12");
    EXPECT_TRUE(enabled(FrameCommand::FormulaUndo)) << "after the keystroke, with no idle pass";
    EXPECT_FALSE(enabled(FrameCommand::FormulaRedo));
    ASSERT_TRUE(Run(FrameCommand::FormulaUndo));
    // The undo must enable redo at once; the redo that follows brings the typed text back.
    EXPECT_TRUE(enabled(FrameCommand::FormulaRedo));
    ASSERT_TRUE(Run(FrameCommand::FormulaRedo));
    EXPECT_EQ(Text(), u"12");

    // Selecting enables cut and copy; a copy enables paste.
    QTest::keyClick(&Formulas(), Qt::Key_A, Qt::ControlModifier);
    // The buttons are compared with the window's own answers, so toolbar and window cannot
    // disagree. The copy is then required to be possible, because the paste below depends on it.
    EXPECT_EQ(enabled(FrameCommand::FormulaCopy), Formulas().CanCopy());
    EXPECT_EQ(enabled(FrameCommand::FormulaCut), Formulas().CanCut());
    ASSERT_TRUE(Formulas().CanCopy());
    // Clearing the clipboard disables paste although nothing was done in the window, so the
    // toolbar must also listen to the clipboard.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(enabled(FrameCommand::FormulaPaste)) << "on the clipboard's change";
    ASSERT_TRUE(Run(FrameCommand::FormulaCopy));
    EXPECT_TRUE(enabled(FrameCommand::FormulaPaste));

    // A letter goes to the window.
    QTest::keyClick(&Formulas(), Qt::Key_End);
    // The command belongs to the letters panel but is given to the frame, which has to pass it on
    // to the formula window; a changed text is the proof.
    ASSERT_TRUE(Window().RunCommand(static_cast<std::int32_t>(FrameCommand::LetterFirst)));
    EXPECT_NE(Text(), u"12");
}

TEST_F(FrameCommandsTest, APaletteOpensOnARestAndClosesAsThePointerLeaves) {
    StartAnswering();
    CMathToolBar& bar = Window().GetBars().math;
    const std::int32_t group = CMathToolBar::Groups().front().command;
    QToolButton* button = bar.ButtonOf(group);
    ASSERT_NE(button, nullptr);
    CMathToolBarButtonWnd* palette = bar.PaletteOf(group);
    ASSERT_NE(palette, nullptr);

    // The event is made by hand, so the real pointer does not matter. It starts the timer, and the
    // test then calls the timer's handler itself instead of waiting the 100 milliseconds.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(button->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(bar.HoverTimer().isActive());
    EXPECT_EQ(bar.HoverTimer().interval(), 100);
    EXPECT_FALSE(palette->isVisible()) << "not before the rest";
    bar.OnHoverTimer();
    ASSERT_TRUE(palette->isVisible());
    EXPECT_TRUE(button->isDown());
    // The palette hangs from the button's lower left corner, in screen coordinates because it is a
    // window of its own.
    EXPECT_EQ(palette->pos(), button->mapToGlobal(QPoint(0, button->height())));
    QTest::mouseMove(palette, QPoint(3, 3));
    Shoot(*palette, "palette-open");
    Shoot(Window(), "frame-with-palette");
    // The screen as a whole, where the window system lets it be read.
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(folder) +
                                                             "/screen-with-palette.png");

    // Leaving towards its button keeps it.
    QPoint cursor = button->mapToGlobal(QPoint(4, 4));
    // The palette asks this function where the pointer is. The variable is captured by reference,
    // so the test moves the pointer by assigning to it.
    palette->SetCursorSource([&] { return cursor; });
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(palette, &leave);
    EXPECT_TRUE(palette->LeaveTimer().isActive());
    EXPECT_EQ(palette->LeaveTimer().interval(), 500);
    // Leaving the palette only starts a timer; where the pointer is when it ends decides. Over the
    // button the palette stays open, so that the pointer can cross between the two.
    palette->OnLeaveTimer();
    EXPECT_TRUE(palette->isVisible());
    // Elsewhere it closes and the button comes up.
    cursor = Formulas().mapToGlobal(QPoint(50, 50));
    palette->OnLeaveTimer();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(button->isDown());

    // A click on an empty cell, or on the closing grid line, does nothing.
    bar.ShowPalette(group);
    ASSERT_TRUE(palette->isVisible());
    const PaletteLayout& layout = palette->Layout();
    const std::u16string before = Text();
    // The last row of pixels and, in the next click, the last column are the closing lines of the
    // grid. A cell computed by plain division could come out past the end there.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(5, layout.Height() - 1));
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(layout.Width() - 1, 5));
    // The last cell is empty only when the symbols do not fill the grid: five symbols in two rows
    // of three leave the lower right one free. A full grid has no such cell to click.
    if (static_cast<int>(palette->Symbols().size()) < layout.Rows() * layout.Columns())
        QTest::mouseClick(palette, Qt::LeftButton, {},
                          QPoint(layout.Width() - 5, layout.Height() - 5));
    // A cell's command is posted to the frame rather than run in the click. Processing the queue
    // first makes the unchanged text below mean that nothing was inserted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(Text(), before);
    // A click outside closes it.
    QTest::mouseClick(&Formulas(), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(button->isDown());
}

TEST_F(FrameCommandsTest, GroupButtonsShowADropDownArrowAndTheirTipsLeaveThePaletteFree) {
    StartAnswering();
    CMathToolBar& bar = Window().GetBars().math;
    for (const CMathToolBar::Group& group : CMathToolBar::Groups()) {
        QToolButton* button = bar.ButtonOf(group.command);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup) << group.command;
        // The same picture without an arrow takes less room.
        QToolButton plain;
        plain.setIcon(button->icon());
        plain.setIconSize(button->iconSize());
        plain.setToolButtonStyle(button->toolButtonStyle());
        plain.setAutoRaise(button->autoRaise());
        EXPECT_GT(button->sizeHint().width(), plain.sizeHint().width()) << group.command;
    }
    Shoot(bar, "math-toolbar");

    const std::int32_t group = CMathToolBar::Groups().front().command;
    QToolButton* button = bar.ButtonOf(group);
    CMathToolBarButtonWnd* palette = bar.PaletteOf(group);
    bar.ShowPalette(group);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
    // The pointer has rested on the button as long as a tip waits.
    const QPoint middle(button->width() / 2, button->height() / 2);
    // The tooltip event is sent directly, so the test does not depend on the tip's delay or on the
    // real pointer.
    QHelpEvent rest(QEvent::ToolTip, middle, button->mapToGlobal(middle));
    QApplication::sendEvent(button, &rest);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), button->toolTip());
    QWidget* tip = nullptr;
    // QToolTip gives no access to its window, so the tip is looked for among the top-level
    // widgets: a visible label whose window type is that of a tooltip.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowType() == Qt::ToolTip && widget->isVisible() &&
            widget->inherits("QLabel"))
            tip = widget;
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->frameGeometry().intersects(palette->frameGeometry()))
        << "the tip covers the palette";
    if (const char* folder = std::getenv("TARQUIL_SHOTS")) {
        // Grabbing the frame leaves out the palette and the tip, which are windows of their own.
        // They are painted onto the picture at their distance from the frame's corner.
        QPixmap picture = Window().grab();
        QPainter painter(&picture);
        for (QWidget* shown : {static_cast<QWidget*>(palette), tip})
            painter.drawPixmap(
                shown->mapToGlobal(QPoint(0, 0)) - Window().mapToGlobal(QPoint(0, 0)),
                shown->grab());
        picture.save(QString::fromUtf8(folder) + "/palette-with-tip.png");
    }
    QToolTip::hideText();
    palette->ClosePalette();
}

TEST_F(FrameCommandsTest, EveryCellOfEveryPaletteInsertsItsStructureAtTheCaret) {
    StartAnswering();
    // Each cell changes the document, so the new document for the next one would ask about saving;
    // No discards the change.
    answers_.save = SaveAnswer::kNo;
    CMathToolBar& bar = Window().GetBars().math;
    int cells = 0;
    for (const CMathToolBar::Group& group : CMathToolBar::Groups()) {
        CMathToolBarButtonWnd* palette = bar.PaletteOf(group.command);
        ASSERT_NE(palette, nullptr);
        ASSERT_FALSE(palette->Symbols().empty()) << group.group;
        for (int i = 0; i < static_cast<int>(palette->Symbols().size()); ++i) {
            const NodeSymbol& symbol = palette->Symbols()[static_cast<std::size_t>(i)];
            SCOPED_TRACE(symbol.CommandId());
            // A fresh document for each cell, so that a structure found below was inserted by this
            // click and not by an earlier one.
            ASSERT_TRUE(Run(FrameCommand::DocNew));
            bar.ShowPalette(group.command);
            ASSERT_TRUE(palette->isVisible());
            // The middle of the cell's interior is clicked, away from the grid lines around it.
            const PaletteRect cell = palette->Layout().CellInterior(i);
            QTest::mouseClick(palette, Qt::LeftButton, {},
                              QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
            EXPECT_FALSE(palette->isVisible());
            // The click posts its command to the frame. Delivering the frame's queue runs the
            // insertion before the formula is inspected.
            QCoreApplication::sendPostedEvents(&Window());
            // A symbol with a node type must leave a node of that type in the formula. One without
            // a type inserts a name, so only the text can be checked.
            if (symbol.Kind() != NODE_TYPE_NONE)
                EXPECT_NE(State().GetFormula(0)->FindNodeOfType(symbol.Kind()), nullptr);
            else
                EXPECT_NE(Text(), kEmptyFormula) << "a name inserted";
            ++cells;
        }
    }
    // Guards against a pass that proves little: if the groups held few symbols, the loops above
    // would succeed after hardly any clicks.
    EXPECT_GT(cells, 30);
}

}  // namespace
}  // namespace tq
