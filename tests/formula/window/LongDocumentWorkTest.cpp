// What a keystroke or an arriving result costs in a long document: the
// texts measured and the formulas moved, counted (never timed) in a short
// and a long generated document whose first screens are the same. The work
// may follow the formulas on screen and the edited formula's dependants, not
// the formulas off screen.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/CommandTable.h"
#include "engine/CCalcEngine.h"
#include "formula/FormulaFakes.h"
#include "formula/document/ArchiveOutput.h"
#include "formula/document/ArchivedFormula.h"
#include "formula/document/DocumentArchive.h"
#include "formula/document/FormulaArchive.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/MouseCaret.h"
#include "formula/window/WindowDocument.h"
#include "formula/window/WindowFixture.h"
#include "formula/window/WindowInput.h"
#include "formula/window/WindowNotices.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/TextMetrics.h"
#include "support/TestSupport.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

// The tests' fake metrics, each measure counted.
class CountingMetrics final : public gfx::TextMetrics {
public:
    gfx::SizeF MeasureString(const gfx::Font& font, std::u16string_view text) const override {
        ++measures;
        return fake_.MeasureString(font, text);
    }
    std::vector<gfx::RectF> CharacterBoxes(const gfx::Font& font,
                                           std::u16string_view text) const override {
        ++measures;
        return fake_.CharacterBoxes(font, text);
    }
    gfx::RectF CharacterBox(const gfx::Font& font, std::u16string_view text,
                            std::size_t index) const override {
        ++measures;
        return fake_.CharacterBox(font, text, index);
    }

    mutable std::int64_t measures = 0;

private:
    gfx::FakeTextMetrics fake_;
};

struct Work {
    std::int64_t measures = 0;
    std::int64_t moves = 0;
    friend std::ostream& operator<<(std::ostream& out, const Work& work) {
        return out << "{measures " << work.measures << ", moves " << work.moves << "}";
    }
};

// A window over a generated document of `formulas` formulas, opened as the
// program opens one, on a client area of 400 x 300, the engine evaluating
// only when told.
class LongWindow {
public:
    explicit LongWindow(std::int32_t formulas) {
        const std::string path =
            std::string(TQ_LONG_DOCUMENTS) + "/long-" + std::to_string(formulas) + ".tqx";
        opened = document.OpenDocument(Utf8ToUtf16(path));
        placement.Resize(400, 300);
        Settle();
    }

    CCalcEngine& Engine() { return dynamic_cast<CCalcEngine&>(window.GetEngine()); }

    // The engine's queue run dry and its notices handled, as the window's
    // thread handles them.
    void Settle() {
        while (Engine().EvaluateFrontOfQueue()) {
        }
        for (const WindowMessage& message : messages.Take())
            notices.Handle(message);
    }

    // What the step costs.
    template <typename Step>
    Work Count(Step step) {
        const Work before{metrics.measures, placement.GetMoveCount()};
        step();
        return {metrics.measures - before.measures, placement.GetMoveCount() - before.moves};
    }

    void CaretAtStartOf(std::int32_t index) {
        CFormulaNode* first = window.GetFormula(index)->GetRoot();
        while (first->GetRows().GetCount() > 0 && first->GetRows().GetAt(0)->GetCount() > 0)
            first = first->GetRows().GetAt(0)->GetAt(0);
        window.GetCaret().PlaceAtNode(first, false, CARET_BEFORE, -1, 0);
    }

    test::FormulaServices services;
    CountingMetrics metrics;
    RecordingMessageTarget messages;
    FormulaWindowState window{messages.Handle(), metrics, CalcServiceRef::Worker::kNone};
    FormulaPlacement placement{window};
    MouseCaret mouse{window, placement};
    WindowNotices notices{window, placement, mouse};
    WindowInput input{window, placement};
    WindowDocument document{window};
    bool opened = false;
};

// The same steps in a window of `formulas`: the work of each.
std::vector<Work> StepsIn(std::int32_t formulas) {
    LongWindow long_(formulas);
    EXPECT_TRUE(long_.opened);
    EXPECT_EQ(long_.window.GetFormulaCount(), formulas);
    std::vector<Work> work;
    // Typing into the second formula (an equation on screen) and its results
    // arriving.
    long_.CaretAtStartOf(1);
    work.push_back(long_.Count([&] { long_.input.TypeCharacter(u'7'); }));
    work.push_back(long_.Count([&] { long_.Settle(); }));
    // A result of a formula far below the screen arriving, as when the
    // engine gets to it.
    const std::int32_t far = long_.window.GetFormula(formulas - 2)->GetKey();
    long_.Engine().AnnounceFormulas({far});
    work.push_back(long_.Count([&] { long_.Settle(); }));
    // Enter at the end of a formula on screen makes a new formula below it.
    long_.CaretAtStartOf(2);
    work.push_back(long_.Count([&] {
        long_.input.RunCommand(WindowCommand::CaretRowEnd);
        long_.input.RunCommand(WindowCommand::AcceptSuggestion);
    }));
    // Typing into the new formula and removing the character.
    work.push_back(long_.Count([&] {
        long_.input.TypeCharacter(u'x');
        long_.input.RunCommand(WindowCommand::DeleteBackward);
    }));
    // A page down and back up.
    work.push_back(long_.Count([&] {
        long_.input.RunCommand(WindowCommand::PageDown);
        long_.input.RunCommand(WindowCommand::PageUp);
    }));
    return work;
}

TEST(LongDocumentWorkTest, AKeystrokeOrAResultCostsNoMoreInALongDocument) {
    const std::vector<Work> small = StepsIn(100);
    const std::vector<Work> large = StepsIn(2000);
    const char* steps[] = {"typing",        "its results",  "a result far below",
                           "a new formula", "typing in it", "a page down and up"};
    ASSERT_EQ(small.size(), std::size(steps));
    ASSERT_EQ(large.size(), std::size(steps));
    for (std::size_t i = 0; i < small.size(); ++i) {
        // The first screens are the same; only the formulas off it differ.
        EXPECT_LE(large[i].measures, small[i].measures + 50)
            << steps[i] << ": " << small[i] << " with 100 formulas, " << large[i] << " with 2000";
        EXPECT_LE(large[i].moves, small[i].moves + 10)
            << steps[i] << ": " << small[i] << " with 100 formulas, " << large[i] << " with 2000";
    }
}

// A generated document opened in the window on the screen, as the program
// opens one: the formulas off the first screen wait for their layout, which
// the window's event loop gives them a few at a time.
class OpenedOnScreen {
public:
    explicit OpenedOnScreen(std::int32_t formulas) {
        window.resize(400, 300);
        window.show();
        window.setFocus();
        const std::string path =
            std::string(TQ_LONG_DOCUMENTS) + "/long-" + std::to_string(formulas) + ".tqx";
        opened = document.OpenDocument(Utf8ToUtf16(path));
    }
    FormulaWindowState& State() { return window.GetState(); }
    // One turn of the event loop (a few layouts, the notices posted), then
    // what the engine was given evaluated, as its worker would.
    void Turn() {
        QCoreApplication::processEvents();
        auto& engine = dynamic_cast<CCalcEngine&>(State().GetEngine());
        while (engine.EvaluateFrontOfQueue()) {
        }
    }
    Work Count(const std::function<void()>& step) {
        const Work before{State().GetArrangeCount(), window.GetPlacement().GetMoveCount()};
        step();
        return {State().GetArrangeCount() - before.measures,
                window.GetPlacement().GetMoveCount() - before.moves};
    }
    std::u16string FirstText() { return test::FormulaTexts(State()).front(); }

    test::FormulaServices services;
    CFormulaWnd window{nullptr, CalcServiceRef::Worker::kNone};

private:
    class Screen final : public WindowDocument {
    public:
        explicit Screen(CFormulaWnd& window) : WindowDocument(window.GetState()), window_(window) {}

    protected:
        void ShowDocument(Change) override { window_.ShowDocument(); }

    private:
        CFormulaWnd& window_;
    };

public:
    Screen document{window};
    bool opened = false;
};

// What a key typed while a long document is still being laid out costs,
// whether it is on the screen before the loading ends, and the loading's
// end.
struct TypedWhileLoading {
    Work key;
    bool loadingWhenShown = false;
    bool shown = false;
    bool keptAfterLoading = false;
};

TypedWhileLoading TypeWhileLoading(std::int32_t formulas) {
    OpenedOnScreen screen(formulas);
    EXPECT_TRUE(screen.opened);
    for (int turn = 0; turn < 3; ++turn)
        screen.Turn();
    TypedWhileLoading typed;
    const std::u16string before = screen.FirstText();
    typed.key = screen.Count([&] {
        QTest::keyClick(&screen.window, Qt::Key_7);
        screen.window.repaint();
    });
    typed.loadingWhenShown = screen.State().HasPendingLayouts();
    // The digit before the first formula's definition: "7(fq(x):=...)".
    typed.shown = !before.starts_with(u"7") && screen.FirstText().starts_with(u"7");
    for (int turn = 0; screen.State().HasPendingLayouts() && turn < 100000; ++turn)
        screen.Turn();
    EXPECT_FALSE(screen.State().HasPendingLayouts());
    typed.keptAfterLoading = screen.FirstText().starts_with(u"7");
    return typed;
}

// The first screen opens at once; a key typed while the rest is laid out is
// shown before that ends, and costs what the screen costs, not the document.
TEST(LongDocumentWorkTest, AKeyTypedWhileALongDocumentLoadsIsShownAtOnce) {
    const TypedWhileLoading small = TypeWhileLoading(100);
    const TypedWhileLoading large = TypeWhileLoading(2000);
    for (const TypedWhileLoading* typed : {&small, &large}) {
        EXPECT_TRUE(typed->shown);
        EXPECT_TRUE(typed->keptAfterLoading);
    }
    EXPECT_TRUE(large.loadingWhenShown) << "the loading had ended before the key";
    EXPECT_LE(large.key.measures, small.key.measures + 10)
        << "formulas laid out for a key: " << small.key << " with 100 formulas, " << large.key
        << " with 2000";
    EXPECT_LE(large.key.moves, small.key.moves + 10)
        << small.key << " with 100 formulas, " << large.key << " with 2000";
}

// The document as a direct write of its formulas gives it, every form kept
// since the last save ignored.
std::vector<std::uint8_t> WrittenDirectly(FormulaWindowState& state) {
    std::vector<const CFormulaTree*> formulas;
    for (std::int32_t i = 0; i < state.GetFormulaCount(); ++i)
        formulas.push_back(state.GetFormula(i));
    return WriteDocument(formulas);
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::int32_t BuiltFormulas(FormulaWindowState& state) {
    std::int32_t built = 0;
    for (std::int32_t i = 0; i < state.GetFormulaCount(); ++i)
        built += state.GetFormula(i)->IsBuilt() ? 1 : 0;
    return built;
}

// Opening builds the nodes of the formulas about the first screen, not of
// those below it, which wait as the forms they were read as: a save at once
// writes each as a read of every formula at once would have, without
// building it, and the loading builds the rest.
TEST(LongDocumentWorkTest, OpeningBuildsWhatTheFirstScreenShowsAndTheLoadingTheRest) {
    std::int32_t shortBuilt = 0;
    {
        OpenedOnScreen screen(100);
        ASSERT_TRUE(screen.opened);
        shortBuilt = BuiltFormulas(screen.State());
        EXPECT_LT(shortBuilt, 100);
    }
    OpenedOnScreen screen(2000);
    ASSERT_TRUE(screen.opened);
    EXPECT_LE(BuiltFormulas(screen.State()), shortBuilt + 2);

    const std::filesystem::path file = std::string(TQ_LONG_DOCUMENTS) + "/long-2000.tqx";
    std::vector<std::uint8_t> readAtOnce;
    {
        // Key 0: formulas that never reach the engine.
        const std::vector<std::unique_ptr<CFormulaTree>> formulas = ReadDocument(
            FileBytes(file),
            [&] { return std::make_unique<CFormulaTree>(&screen.State(), std::int32_t{0}); });
        std::vector<const CFormulaTree*> written;
        for (const auto& formula : formulas)
            written.push_back(formula.get());
        readAtOnce = WriteDocument(written);
    }
    const test::TempDir folder;
    std::u16string path = Utf8ToUtf16((folder.Path() / "saved.tqx").string());
    ASSERT_TRUE(screen.document.SaveDocument(path));
    EXPECT_TRUE(FileBytes(std::filesystem::path(path)) == readAtOnce);
    EXPECT_LE(BuiltFormulas(screen.State()), shortBuilt + 2) << "the save built formulas";

    for (int turn = 0; screen.State().HasPendingLayouts() && turn < 100000; ++turn)
        screen.Turn();
    EXPECT_EQ(BuiltFormulas(screen.State()), 2000);
    ASSERT_TRUE(screen.document.SaveDocument(path));
    EXPECT_TRUE(FileBytes(std::filesystem::path(path)) == WrittenDirectly(screen.State()));
}

// A save copies only the formulas changed since the last: after every kind
// of change, while the document loads and after, the file holds the
// document as it stands, byte for byte.
TEST(LongDocumentWorkTest, EachSaveWritesTheDocumentAsItStandsAfterEveryKindOfChange) {
    OpenedOnScreen screen(100);
    ASSERT_TRUE(screen.opened);
    screen.Turn();
    CFormulaWnd& window = screen.window;
    const auto keys = [&](std::initializer_list<int> list, Qt::KeyboardModifiers modifiers = {}) {
        for (const int key : list) {
            QTest::keyClick(&window, static_cast<Qt::Key>(key), modifiers);
            QCoreApplication::sendPostedEvents();
        }
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        // Whether the step changes what is saved.
        bool changes;
    };
    const std::vector<Step> steps = {
        {"opened, the rest still loading", [] {}, false},
        {"a digit typed", [&] { keys({Qt::Key_7}); }, true},
        {"results arriving", [&] { screen.Turn(); }, false},
        {"Backspace", [&] { keys({Qt::Key_Backspace}); }, true},
        {"undone", [&] { keys({Qt::Key_Z}, Qt::ControlModifier); }, true},
        {"redone", [&] { keys({Qt::Key_Y}, Qt::ControlModifier); }, true},
        {"an equation at the end",
         [&] {
             keys({Qt::Key_End}, Qt::ControlModifier);
             keys({Qt::Key_Return, Qt::Key_1, Qt::Key_Plus, Qt::Key_2, Qt::Key_Equal});
             screen.Turn();
         },
         true},
        {"a result added",
         [&] {
             ASSERT_TRUE(window.RunCommand(WindowCommand::AddResultInteger));
             screen.Turn();
         },
         true},
        {"its type changed",
         [&] {
             ASSERT_TRUE(window.RunCommand(WindowCommand::ResultTypeRational));
             screen.Turn();
         },
         true},
        {"the loading ended",
         [&] {
             for (int turn = 0; screen.State().HasPendingLayouts() && turn < 100000; ++turn)
                 screen.Turn();
         },
         false},
        {"the first formula typed into",
         [&] {
             keys({Qt::Key_Home}, Qt::ControlModifier);
             keys({Qt::Key_5});
             screen.Turn();
         },
         true},
        {"everything replaced",
         [&] {
             keys({Qt::Key_A}, Qt::ControlModifier);
             keys({Qt::Key_9});
             screen.Turn();
         },
         true},
        {"undone again",
         [&] {
             keys({Qt::Key_Z}, Qt::ControlModifier);
             screen.Turn();
         },
         true},
    };
    const test::TempDir folder;
    std::u16string path = Utf8ToUtf16((folder.Path() / "saved.tqx").string());
    std::vector<std::uint8_t> last;
    for (const Step& step : steps) {
        step.run();
        ASSERT_TRUE(screen.document.SaveDocument(path)) << step.what;
        const std::vector<std::uint8_t> saved = FileBytes(std::filesystem::path(path));
        EXPECT_TRUE(saved == WrittenDirectly(screen.State())) << step.what;
        if (step.changes) {
            EXPECT_NE(saved, last) << step.what << " changed nothing";
        }
        last = saved;
    }
}

// A save at once after the open writes the formulas still waiting on its
// writing thread. Whatever reaches them meanwhile (laid out as the view
// comes to them, typed into, replaced, the loading going on), the file holds
// the document as it stood when the save began, and each formula keeps only
// a form that is the formula as it stands.
TEST(LongDocumentWorkTest, ASaveWhileTheFormulasWaitWritesThemAsTheyStoodWhenItBegan) {
    OpenedOnScreen screen(2000);
    ASSERT_TRUE(screen.opened);
    CFormulaWnd& window = screen.window;
    const auto keys = [&](std::initializer_list<int> list, Qt::KeyboardModifiers modifiers = {}) {
        for (const int key : list) {
            QTest::keyClick(&window, static_cast<Qt::Key>(key), modifiers);
            QCoreApplication::sendPostedEvents();
        }
    };
    const auto keptFormsAreTheFormulas = [&](const char* when) {
        FormulaWindowState& state = screen.State();
        for (std::int32_t i = 0; i < state.GetFormulaCount(); ++i) {
            const CFormulaTree& formula = *state.GetFormula(i);
            const auto kept =
                std::dynamic_pointer_cast<const ArchivedFormula>(formula.GetSavedForm());
            if (!kept)
                continue;
            ArchiveOutput fresh{ArchiveOutput::FragmentTag{}};
            WriteFormula(fresh, formula);
            ASSERT_TRUE(fresh.TakeFragment() == kept->Fragment()) << when << ", formula " << i;
        }
    };
    struct Reach {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Reach> reaches = {
        {"nothing", [] {}},
        {"the end laid out and typed into",
         [&] {
             keys({Qt::Key_End}, Qt::ControlModifier);
             keys({Qt::Key_Return, Qt::Key_4});
         }},
        {"the loading going on",
         [&] {
             for (int turn = 0; turn < 20; ++turn)
                 screen.Turn();
         }},
        {"everything replaced",
         [&] {
             keys({Qt::Key_A}, Qt::ControlModifier);
             keys({Qt::Key_9});
         }},
    };
    const test::TempDir folder;
    std::u16string path = Utf8ToUtf16((folder.Path() / "saved.tqx").string());
    for (const Reach& reach : reaches) {
        ASSERT_TRUE(screen.document.OpenDocument(
            Utf8ToUtf16(std::string(TQ_LONG_DOCUMENTS) + "/long-2000.tqx")))
            << reach.what;
        ASSERT_TRUE(screen.State().HasPendingLayouts()) << reach.what;
        const std::vector<std::uint8_t> before = WrittenDirectly(screen.State());
        ASSERT_TRUE(screen.document.StartSave(path)) << reach.what;
        reach.run();
        ASSERT_TRUE(screen.document.FinishWrite()) << reach.what;
        EXPECT_TRUE(FileBytes(std::filesystem::path(path)) == before) << reach.what;
        keptFormsAreTheFormulas(reach.what);
        ASSERT_TRUE(screen.document.SaveDocument(path)) << reach.what;
        EXPECT_TRUE(FileBytes(std::filesystem::path(path)) == WrittenDirectly(screen.State()))
            << reach.what << ", saved again";
    }
}

// A document opened after another was read to its end takes the same
// formula keys again: the worker evaluates the formulas it shows, not those
// below them that only the earlier document had shown.
TEST(LongDocumentWorkTest, AnOpenedDocumentIsEvaluatedWhereItIsShownNotWhereTheLastOneWas) {
    OpenedOnScreen screen(100);
    ASSERT_TRUE(screen.opened);
    FormulaWindowState& state = screen.State();
    auto lastShown = [&] {
        CriticalSectionGuard guard(state.GetLock());
        const std::vector<CFormulaTree*>& visible = state.GetVisibleFormulas();
        return !visible.empty() &&
               std::find(visible.begin(), visible.end(),
                         state.GetFormula(state.GetFormulaCount() - 1)) != visible.end();
    };
    for (int page = 0; page < 200 && !lastShown(); ++page) {
        QTest::keyClick(&screen.window, Qt::Key_PageDown);
        screen.Turn();
    }
    ASSERT_TRUE(lastShown());

    const std::string path = std::string(TQ_LONG_DOCUMENTS) + "/long-100.tqx";
    ASSERT_TRUE(screen.document.OpenDocument(Utf8ToUtf16(path)));
    for (int turn = 0; state.HasPendingLayouts() && turn < 100000; ++turn)
        QCoreApplication::processEvents();
    ASSERT_FALSE(state.HasPendingLayouts());
    auto& engine = dynamic_cast<CCalcEngine&>(state.GetEngine());
    int evaluated = 0;
    while (engine.EvaluateFrontOfQueue())
        ++evaluated;

    CriticalSectionGuard guard(state.GetLock());
    const std::vector<CFormulaTree*>& visible = state.GetVisibleFormulas();
    int shownWithResult = 0;
    std::vector<std::int32_t> unseenEvaluated;
    for (std::int32_t i = 0; i < state.GetFormulaCount(); ++i) {
        const CFormulaTree* formula = state.GetFormula(i);
        const bool shown = std::find(visible.begin(), visible.end(), formula) != visible.end();
        if (!engine.HasResult(formula->GetKey()))
            continue;
        if (shown)
            ++shownWithResult;
        else
            unseenEvaluated.push_back(i);
    }
    EXPECT_GT(shownWithResult, 0);
    EXPECT_EQ(unseenEvaluated, std::vector<std::int32_t>{})
        << evaluated << " evaluations for " << visible.size() << " formulas shown";
}

}  // namespace
}  // namespace tq
