// The program end to end on the offscreen screen: its window as `tarquil`
// shows it, a typed equation calculated and undone, the document commands on
// their keys with faked dialogs, the document of the command line and the
// last document, and a definition's restyle request relayed to every formula
// window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramFixture.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/window/WindowFixture.h"
#include "platform/Profile.h"
#include "settings/CSettings.h"
#include "shell/CAppCommandLineInfo.h"
#include "shell/ProgramTitle.h"
#include "support/CaseRows.h"
#include "support/RecordedBoxes.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// A window's lock held by a thread of its own until the test lets go, or
// until a deadline only a hang of the GUI thread reaches.
class HeldLock {
public:
    explicit HeldLock(CriticalSection& lock)
        : thread_([this, &lock] {
              CriticalSectionGuard guard(lock);
              std::unique_lock<std::mutex> wait(mutex_);
              held_ = true;
              changed_.notify_all();
              onTime_ =
                  changed_.wait_for(wait, std::chrono::seconds(20), [this] { return released_; });
          }) {
        std::unique_lock<std::mutex> wait(mutex_);
        changed_.wait(wait, [this] { return held_; });
    }
    ~HeldLock() {
        if (thread_.joinable())
            Release();
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    // False when the holder had to give up waiting: what ran meanwhile on
    // the GUI thread waited for the lock.
    bool Release() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        thread_.join();
        return onTime_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
    bool onTime_ = false;
    std::thread thread_;
};
using SaveAnswer = DocumentDialogs::SaveAnswer;

// What the faked dialogs answer, and what they were asked.
struct DialogScript {
    std::optional<std::u16string> openPath;
    std::optional<std::u16string> savePath;
    SaveAnswer saveChanges = SaveAnswer::kCancel;
    std::vector<std::string> asked;
    std::vector<std::u16string> initialFolders;
};

class FakeDialogs final : public DocumentDialogs {
public:
    explicit FakeDialogs(DialogScript& script) : script_(script) {}
    std::optional<std::u16string> AskOpenPath(const std::u16string& folder) override {
        script_.asked.push_back("open");
        script_.initialFolders.push_back(folder);
        return script_.openPath;
    }
    std::optional<std::u16string> AskSavePath(const std::u16string& folder) override {
        script_.asked.push_back("save as");
        script_.initialFolders.push_back(folder);
        return script_.savePath;
    }
    SaveAnswer AskSaveChanges(const std::u16string& question) override {
        EXPECT_FALSE(question.empty());
        script_.asked.push_back("save changes");
        return script_.saveChanges;
    }

private:
    DialogScript& script_;
};

class ProgramTest : public test::ProgramFixture {
protected:
    // Starts the program, its questions answered by the script and its
    // message boxes kept.
    void StartFaked(const std::vector<std::u16string>& parameters = {}) {
        Start(parameters);
        Window().SetDocumentDialogs(std::make_unique<FakeDialogs>(script_));
        State().SetMessageBoxes(std::make_unique<test::RecordedWholeBoxes>(shown_));
    }
    void Type(const char* keys) { QTest::keyClicks(&Formulas(), keys); }
    // A save's write is waited for: the file and the title are then final.
    void Command(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(&Formulas(), key, modifiers);
        Window().FinishSave();
    }
    std::u16string Title() const { return Window().windowTitle().toStdU16String(); }
    std::u16string File(const char* name) const { return (config_.Home() / name).u16string(); }
    void Shoot(const char* name) {
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            Window().grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }

    DialogScript script_;
    std::vector<WindowMessageBox> shown_;
};

TEST_F(ProgramTest, TheWindowIsTarquilWithOneNewFormulaHoldingTheFocus) {
    Start();
    EXPECT_EQ(Title(), u"Tarquil");
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().centralWidget(), &Window().GetView());
    EXPECT_TRUE(Window().GetView().isAncestorOf(&Formulas()));
    EXPECT_TRUE(Formulas().hasFocus());
    EXPECT_EQ(State().GetFormulaCount(), 1);
    EXPECT_EQ(Text(), kEmptyFormula);
    EXPECT_NE(State().GetCaret().GetCurrentStop(), nullptr);
    EXPECT_FALSE(State().IsModified());
    EXPECT_EQ(State().GetVisibleFormulas().size(), 1u) << "placed on the screen";
    Shoot("program-new");
}

TEST_F(ProgramTest, TypedEquationShowsItsResultAndOneUndoTakesItBack) {
    Start();
    Type("2+3=");
    ASSERT_NE(Equation(), nullptr) << "'=' made no equation: " << testing::PrintToString(Text());
    ASSERT_TRUE(WaitForTheResult());
    EXPECT_PRED1(ShowsFive, ShownResult());
    Shoot("program-2+3=5");

    Command(Qt::Key_Z);
    EXPECT_EQ(Equation(), nullptr);
    EXPECT_EQ(Text(), u"2+3");
}

// The caret after a result, at the end of the formula (End, Ctrl+End or a
// click beyond it): what is typed goes on with the calculation, whose
// result follows; the equation stays the whole formula.
TEST_F(ProgramTest, TypingAfterTheResultGoesOnWithTheLeftSide) {
    const std::function<void()> reachTheEnd[] = {
        [&] { QTest::keyClick(&Formulas(), Qt::Key_End); },
        [&] { QTest::keyClick(&Formulas(), Qt::Key_End, Qt::ControlModifier); },
        [&] {
            const NodeRect formula = State().GetFormula(0)->GetRect();
            QTest::mouseClick(&Formulas(), Qt::LeftButton, {},
                              QPoint(formula.right + 20, (formula.top + formula.bottom) / 2));
        },
    };
    for (std::size_t way = 0; way < std::size(reachTheEnd); ++way) {
        SCOPED_TRACE(way);
        Start();
        Type("7*6=");
        ASSERT_TRUE(WaitForTheResult());
        reachTheEnd[way]();
        Type("/7");
        ASSERT_NE(Equation(), nullptr);
        ASSERT_TRUE(WaitForTheResult());
        // The 6 became the fraction's numerator: 7·(6/7) is 6.
        EXPECT_EQ(Text(), u"7*(6/7) = 6.");
        Stop();
    }
}

// From the first change until the save, and back when undo returns to the
// saved document.
TEST_F(ProgramTest, TheTitleMarksAChangedDocument) {
    StartFaked();
    EXPECT_EQ(Title(), u"Tarquil");
    Type("x");
    EXPECT_EQ(Title(), u"*Tarquil");
    script_.savePath = File("doc");
    Command(Qt::Key_S);
    EXPECT_EQ(Title(), u"Tarquil - doc.tqx");
    Type("y");
    EXPECT_EQ(Title(), u"*Tarquil - doc.tqx");
    Command(Qt::Key_Z);
    EXPECT_EQ(Title(), u"Tarquil - doc.tqx") << "undone to the saved document";
    Command(Qt::Key_Y);
    EXPECT_EQ(Title(), u"*Tarquil - doc.tqx");
    script_.saveChanges = SaveAnswer::kNo;
    Command(Qt::Key_N);
    EXPECT_EQ(Title(), u"Tarquil");
}

TEST_F(ProgramTest, TheDocumentCommandsOnTheirKeys) {
    StartFaked();
    Type("x");
    ASSERT_TRUE(State().IsModified());

    // Save asks where, since the document has no path yet; the extension is
    // added.
    script_.savePath = File("doc");
    Command(Qt::Key_S);
    ASSERT_EQ(script_.asked, (std::vector<std::string>{"save as"}));
    EXPECT_TRUE(fs::exists(config_.Home() / "doc.tqx"));
    EXPECT_EQ(Window().GetDocument().GetPath(), File("doc.tqx"));
    EXPECT_FALSE(State().IsModified());
    EXPECT_EQ(Title(), u"Tarquil - doc.tqx");

    // A changed document: Cancel keeps it; No lets New go on.
    Type("y");
    script_.asked.clear();
    Command(Qt::Key_N);
    EXPECT_EQ(script_.asked, (std::vector<std::string>{"save changes"}));
    EXPECT_EQ(Text(), u"xy");
    script_.saveChanges = SaveAnswer::kNo;
    Command(Qt::Key_N);
    EXPECT_EQ(Text(), kEmptyFormula);
    EXPECT_EQ(Window().GetDocument().GetPath(), u"");
    EXPECT_EQ(Title(), u"Tarquil");
    EXPECT_TRUE(Formulas().hasFocus());

    // Open: an unchanged document is not offered for saving.
    script_.asked.clear();
    script_.openPath = File("doc.tqx");
    Command(Qt::Key_O);
    EXPECT_EQ(script_.asked, (std::vector<std::string>{"open"}));
    EXPECT_EQ(Text(), u"x");
    EXPECT_EQ(Title(), u"Tarquil - doc.tqx");
    EXPECT_EQ(State().GetVisibleFormulas().size(), 1u) << "placed again";
    Shoot("program-opened");

    // Save writes to the document's own file without asking; save as asks.
    Type("z");
    script_.asked.clear();
    Command(Qt::Key_S);
    EXPECT_TRUE(script_.asked.empty());
    EXPECT_FALSE(State().IsModified());
    script_.savePath = File("other.tqx");
    Command(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(script_.asked, (std::vector<std::string>{"save as"}));
    EXPECT_TRUE(fs::exists(config_.Home() / "other.tqx"));
    EXPECT_EQ(Title(), u"Tarquil - other.tqx");
    EXPECT_EQ(app_->GetMainWindow()->GetDocument().GetPath(), File("other.tqx"));

    // Yes saves first; a save whose dialog is cancelled stops the command.
    Command(Qt::Key_N);
    Type("w");
    script_.saveChanges = SaveAnswer::kYes;
    script_.savePath.reset();
    Command(Qt::Key_N);
    EXPECT_EQ(Text(), u"w") << "the save was cancelled: nothing is lost";
    script_.savePath = File("w.tqx");
    Command(Qt::Key_N);
    EXPECT_EQ(Text(), kEmptyFormula);
    EXPECT_TRUE(fs::exists(config_.Home() / "w.tqx"));

    // A file that does not open: its message, and the document stays.
    Type("v");
    script_.saveChanges = SaveAnswer::kNo;
    script_.openPath = File("missing.tqx");
    Command(Qt::Key_O);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].stringId, WindowDocument::kOpenFailedBecauseText);
    EXPECT_NE(shown_[0].text.find(u"No such file or directory"), std::u16string::npos);
    EXPECT_EQ(Text(), u"v");
}

TEST_F(ProgramTest, ClosingOffersAChangedDocumentForSavingFirst) {
    StartFaked();
    const bool quits = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    Type("x");
    EXPECT_FALSE(Window().close());
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(script_.asked, (std::vector<std::string>{"save changes"}));
    script_.saveChanges = SaveAnswer::kYes;
    script_.savePath = File("closed.tqx");
    EXPECT_TRUE(Window().close());
    EXPECT_TRUE(fs::exists(config_.Home() / "closed.tqx"));
    QApplication::setQuitOnLastWindowClosed(quits);
}

TEST_F(ProgramTest, TheDialogsStartInTheDocumentsFolderUntilOneWasUsed) {
    StartFaked();
    CSettings& settings = *State().GetSettings();
    settings.DocumentsFolder = config_.Home().u16string();
    settings.BrowseFromDocumentsFolder = 1;
    Command(Qt::Key_O);  // cancelled
    script_.savePath = File("a.tqx");
    Command(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    Command(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(
        script_.initialFolders,
        (std::vector<std::u16string>{config_.Home().u16string(), config_.Home().u16string(), u""}));
    EXPECT_EQ(settings.RecentFiles.front(), File("a.tqx"));
}

TEST_F(ProgramTest, TheCommandLinesDocumentOpensAndTheLastDocumentIsKeptForTheNextStart) {
    StartFaked();
    Type("7");
    script_.savePath = File("seven.tqx");
    Command(Qt::Key_S);
    Stop();
    EXPECT_EQ(Profile::Application()->GetString(u"Profile", u"LastFileName"), File("seven.tqx"));

    // LoadLastDocument is on by default.
    Start();
    EXPECT_EQ(Text(), u"7");
    EXPECT_EQ(Title(), u"Tarquil - seven.tqx");
    Window().GetDocument().NewDocument();
    Stop();
    EXPECT_EQ(Profile::Application()->GetString(u"Profile", u"LastFileName"), u"");

    // A relative path on the command line is kept as the whole path.
    const fs::path before = fs::current_path();
    fs::current_path(config_.Home());
    Start({u"seven.tqx"});
    fs::current_path(before);
    EXPECT_EQ(Text(), u"7");
    EXPECT_EQ(Window().GetDocument().GetPath(), File("seven.tqx"));
    EXPECT_EQ(State().GetSettings()->RecentFiles.front(), File("seven.tqx"));
}

TEST_F(ProgramTest, ADefinitionsRestyleRequestReachesTheSingleFormulaWindow) {
    Start();
    FormulaWindowState& state = State();
    FormulaWindowState& single = app_->GetSingleFormulaFrame()->GetFormulaWindow().GetState();
    EXPECT_EQ(state.GetApplication(), app_.get());
    EXPECT_EQ(single.GetApplication(), app_.get());
    // The frame stays hidden, so no paint takes the mark back.
    ASSERT_FALSE(app_->GetSingleFormulaFrame()->isVisible());
    ASSERT_GT(single.GetFormulaCount(), 0);
    EXPECT_FALSE(single.GetFormula(0)->IsRestyled());
    {
        CriticalSectionGuard guard(state.GetLock());
        test::AppendStructure(state, NODE_TYPE_ASSIGNMENT, {u"x", u"5"})
            .Relayout(RelayoutReason::Layout);
    }
    // Posted: the relayout held the main window's lock.
    EXPECT_TRUE(QTest::qWaitFor([&] { return single.GetFormula(0)->IsRestyled(); }, kPatience));
}

// Neither window takes the other's lock inside its own, so that the two
// are never taken in both orders: a definition typed into the single
// formula, and a new document in the main window, each run to their end
// while the other window's lock is held elsewhere.
TEST_F(ProgramTest, EachWindowWorksWhileTheOthersLockIsHeld) {
    Start();
    CSingleFormulaFrame& frame = *app_->GetSingleFormulaFrame();
    frame.ShowFrame();
    FormulaWindowState& single = frame.GetFormulaWindow().GetState();
    {
        HeldLock held(State().GetLock());
        QTest::keyClicks(&frame.GetFormulaWindow(), "b:=2");
        EXPECT_TRUE(held.Release()) << "the keys waited for the main window's lock";
    }
    {
        HeldLock held(single.GetLock());
        Window().GetDocument().NewDocument();
        EXPECT_TRUE(held.Release()) << "the new document waited for the single formula's lock";
    }
}

TEST_F(ProgramTest, TheSingleFormulaAndWhetherItShowsOutliveTheProgram) {
    Start();
    CSingleFormulaFrame& frame = *app_->GetSingleFormulaFrame();
    EXPECT_FALSE(frame.isVisible()) << "hidden unless the options say otherwise";
    frame.ShowFrame();
    QTest::keyClicks(&frame.GetFormulaWindow(), "7");
    Stop();
    EXPECT_TRUE(fs::exists(config_.DataFolder() / "Tarquil" / "SingleFormula.tqx"));

    Start();
    CSingleFormulaFrame& again = *app_->GetSingleFormulaFrame();
    EXPECT_TRUE(again.isVisible());
    std::u16string text;
    std::int32_t position = 0;
    AppendDisplayText(*again.GetFormulaWindow().GetState().GetFormula(0)->GetRoot(), &text,
                      &position);
    EXPECT_EQ(text, u"7");
    EXPECT_EQ(Text(), kEmptyFormula) << "the main window's document is another";
}

// New and open reset the engine the two windows share: the single formula
// is calculated again.
TEST_F(ProgramTest, AfterNewInTheMainWindowTheSingleFormulasResultShowsAgain) {
    StartFaked();
    State().GetSettings()->AutoCalcDelay = 1;
    CSingleFormulaFrame& frame = *app_->GetSingleFormulaFrame();
    frame.ShowFrame();
    QTest::keyClicks(&frame.GetFormulaWindow(), "2+3=");
    FormulaWindowState& single = frame.GetFormulaWindow().GetState();
    const auto result = [&]() -> CNumberTypeFormulaNode* {
        auto* equation = static_cast<CEquationFormulaNode*>(
            single.GetFormula(0)->FindNodeOfType(NODE_TYPE_EQUATION));
        return equation ? equation->GetResult(0) : nullptr;
    };
    ASSERT_TRUE(WaitForTheResult(result));
    EXPECT_PRED1(ShowsFive, Shown(*result()));

    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    Command(Qt::Key_N);
    EXPECT_TRUE(script_.asked.empty()) << "the main document was not changed";
    ASSERT_TRUE(WaitForTheResult(result));
    EXPECT_PRED1(ShowsFive, Shown(*result()));
}

struct CommandLineCase {
    std::vector<std::u16string> parameters;
    bool autorun;
    std::u16string fileName;
};
const CommandLineCase kCommandLineCases[] = {
    {{}, false, u""},
    {{u"/autorun"}, true, u""},
    {{u"-autorun"}, true, u""},
    // Only the switch itself: its pieces are documents' names.
    {{u"-run"}, false, u"-run"},
    {{u"a"}, false, u"a"},
    {{u"run"}, false, u"run"},
    {{u"-a"}, false, u"-a"},
    {{u"/auto"}, false, u"/auto"},
    {{u"autorun"}, false, u"autorun"},
    {{u"/AUTORUN"}, false, u"/AUTORUN"},
    {{u""}, false, u""},
    {{u"/home/user/doc.tqx"}, false, u"/home/user/doc.tqx"},
    {{u"doc.tqx", u"/autorun"}, true, u"doc.tqx"},
    {{u"one.tqx", u"two.tqx"}, false, u"two.tqx"},
    {{u"-x"}, false, u"-x"},
};

// A row's parameters, one after another, for its name.
std::u16string JoinedParameters(const CommandLineCase& c) {
    std::u16string joined = u"args";
    for (const std::u16string& parameter : c.parameters)
        joined += u" " + parameter;
    return joined;
}

class ProgramCommandLineTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ProgramCommandLineTest, TheAutorunSwitchAndTheDocumentsPath) {
    const CommandLineCase& c = kCommandLineCases[GetParam()];
    CAppCommandLineInfo info;
    info.ParseCommandLine(c.parameters);
    EXPECT_EQ(info.autorun, c.autorun) << testing::PrintToString(c.parameters);
    EXPECT_EQ(info.fileName, c.fileName) << testing::PrintToString(c.parameters);
}

INSTANTIATE_TEST_SUITE_P(Parameters, ProgramCommandLineTest, test::Rows(kCommandLineCases),
                         test::RowNames(kCommandLineCases, [](const CommandLineCase& c) {
                             return JoinedParameters(c);
                         }));

TEST(ProgramTitleTest, TheNameAloneOrWithTheDocumentsFileName) {
    EXPECT_EQ(DocumentTitle(u""), u"Tarquil");
    EXPECT_EQ(DocumentTitle(u"", true), u"*Tarquil");
    EXPECT_EQ(DocumentTitle(u"/a/b.tqx", true), u"*Tarquil - b.tqx");
    EXPECT_EQ(DocumentTitle(u"/home/user/doc.tqx"), u"Tarquil - doc.tqx");
    EXPECT_EQ(DocumentTitle(u"doc.tqx"), u"Tarquil - doc.tqx");
}

}  // namespace
}  // namespace tq

namespace tq {
namespace {

// A fresh profile reads the shipped values documents: units and constants as
// a user types them are calculated with their units, and an exact definition
// stays exact in the Rational result type.
class ShippedValuesProgramTest : public ProgramTest {
protected:
    // A new document, the old one dropped, and the keys typed into it; the
    // text its first result shows.
    std::u16string Calculate(const char* keys) {
        script_.saveChanges = SaveAnswer::kNo;
        Command(Qt::Key_N);
        Type(keys);
        EXPECT_NE(Equation(), nullptr) << keys;
        if (!Equation())
            return {};
        EXPECT_TRUE(WaitForTheResult()) << keys;
        return ShownResult();
    }
    static std::string Narrow(const std::u16string& text) {
        return QString::fromStdU16String(text).toStdString();
    }
};

TEST_F(ShippedValuesProgramTest, UnitsAndConstantsAsTheUserTypesThem) {
    StartFaked();
    ASSERT_GT(State().GetIncludeCount(), 100) << "the shipped values were not read";

    const std::u16string speed = Calculate("5 km/h=");
    EXPECT_NE(speed.find(u"km"), std::u16string::npos) << Narrow(speed);
    EXPECT_NE(speed.find(u"h"), std::u16string::npos) << Narrow(speed);
    EXPECT_EQ(speed.find_first_of(u"5"), 0u) << Narrow(speed);
    Shoot("program-5-km-per-h");

    // As many digits as the Real result shows by default, in metres.
    const std::u16string light = Calculate("c*1 s=");
    EXPECT_TRUE(light.ends_with(u" m")) << Narrow(light);

    SettingsRef settings;
    SettingsValues values = settings->GetValues();
    values.RealParams.AutoUse = 0;
    values.IntegerParams.AutoUse = 0;
    values.ComplexParams.AutoUse = 0;
    values.RationalParams.AutoUse = 1;
    settings->SetValues(values);
    // The number and its unit stand side by side.
    EXPECT_EQ(Calculate("c*1 s="), u"299792458 m");
    // 3048/10000 m, reduced.
    const std::u16string foot = Calculate("1 ft=");
    EXPECT_TRUE(foot == u"0.3048 m" || foot == u"381/1250 m") << Narrow(foot);
    Shoot("program-1-ft-rational");
    EXPECT_TRUE(shown_.empty());
}

}  // namespace
}  // namespace tq
