/*
 * These tests pin how a formula window numbers, orders and releases its formulas. Formulas are
 * created against the window, which gives each a key, and are then moved into its document or its
 * include list; afterwards the tests ask for positions by key, directly or through the engine's
 * reference to the window. The caret's stops, the visible list and the preview target are checked
 * against the same document as formulas come and go. The lifetime tests build their own window in
 * an inner scope, because what they check is visible only after it is destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/AutoExpression.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/WindowFixture.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::WindowFixture;

class FormulaWindowStateTest : public WindowFixture {
protected:
    // A bare formula of the document: keys only matter here.
    std::int32_t AppendBare() {
        // The key is assigned while the tree is constructed, so it can be read before the tree is
        // moved into the window. After the move the local pointer is null.
        auto tree = std::make_unique<CFormulaTree>(&window_, false);
        const std::int32_t key = tree->GetKey();
        window_.AppendFormula(std::move(tree));
        return key;
    }
    // The flag true draws the key from the include range, which starts at 0x10000, and the tree
    // goes to the separate include list.
    std::int32_t AppendInclude() {
        auto tree = std::make_unique<CFormulaTree>(&window_, true);
        const std::int32_t key = tree->GetKey();
        window_.AppendIncludeFormula(std::move(tree));
        return key;
    }
};

TEST_F(FormulaWindowStateTest, DocumentKeysCountToTheLastThenTakeTheSmallestFree) {
    EXPECT_EQ(AppendBare(), 2) << "a new document's first formula";
    // Keys 2 to 0xFFFE make 0xFFFD formulas, so the last one stands at index 0xFFFC. Key 1 is
    // still free at that point.
    while (window_.GetFormulaCount() < 0xFFFD)
        AppendBare();
    EXPECT_EQ(window_.GetFormula(0xFFFC)->GetKey(), 0xFFFE);
    EXPECT_EQ(AppendBare(), 1) << "after 0xFFFE the smallest key no formula holds";
    // In this range a formula's key is its index plus 2. The higher index goes first so that the
    // second removal is not shifted. Key 7 is freed before key 4, yet 4 is handed out first: the
    // smallest free key wins, not the one freed first.
    window_.RemoveFormulaAt(5);  // key 7
    window_.RemoveFormulaAt(2);  // key 4
    EXPECT_EQ(AppendBare(), 4);
    EXPECT_EQ(AppendBare(), 7);
    ASSERT_EQ(window_.GetFormulaCount(), 0xFFFE);
    // Keys 1 to 0xFFFE are all held now. Asking for a key answers 0, while constructing a tree
    // throws, so no tree exists that could be appended.
    EXPECT_EQ(window_.NewFormulaKey(false), 0);
    EXPECT_THROW(CFormulaTree(&window_, false), NoFreeFormulaKey);
    EXPECT_EQ(window_.GetFormulaCount(), 0xFFFE) << "a failed insertion adds nothing";

    window_.ClearDocument();
    EXPECT_EQ(AppendBare(), 2) << "a new document counts from the start again";
}

TEST_F(FormulaWindowStateTest, IncludeFormulasStandBeforeTheDocumentAndKeepCounting) {
    const std::int32_t first = AppendInclude();
    const std::int32_t second = AppendInclude();
    const std::int32_t third = AppendInclude();
    EXPECT_EQ(first, 0x10000);
    EXPECT_EQ(third, 0x10002);
    const std::int32_t document = AppendBare();
    // Include formulas count backwards from the document: with three of them the first is at 0 - 3
    // = -3 and the last at -1, directly before document position 0. The value -99 means that the
    // key has no position, and so it cannot be confused with an include's negative one.
    struct Case {
        std::int32_t key;
        std::int32_t position;
    } cases[] = {{first, -3},      {second, -2},   {third, -1}, {document, 0}, {0x8000001, 0},
                 {0x8000000, -99}, {0x10003, -99}, {0, -99},    {-1, -99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Index(c.key), c.position);
        // The same key is asked twice, so that a remembered answer is compared as well as a
        // freshly found one.
        EXPECT_EQ(Index(c.key), c.position) << "the answer kept";
    }
    window_.ClearDocument();
    EXPECT_EQ(AppendInclude(), 0x10003) << "include keys go on across a new document";
    window_.ClearIncludeFormulas();
    EXPECT_EQ(Index(first), -99);
}

TEST_F(FormulaWindowStateTest, PositionsFollowEveryChangeOfTheDocument) {
    std::vector<std::int32_t> keys;
    for (int i = 0; i < 5; ++i)
        keys.push_back(AppendBare());
    for (std::int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Index(keys[i]), i);

    // Removal hands ownership back to the caller, and the formula keeps its key. That lets the
    // same object be inserted again below and found under keys[1].
    auto removed = window_.RemoveFormulaAt(1);
    EXPECT_EQ(removed->GetKey(), keys[1]);
    EXPECT_EQ(Index(keys[0]), 0);
    EXPECT_EQ(Index(keys[1]), -99);
    EXPECT_EQ(Index(keys[2]), 1) << "the formulas below move up";
    EXPECT_EQ(Index(keys[4]), 3);

    // The order is now keys 1, 0, 2, 3, 4, so the formulas from index 2 on are back where they
    // began.
    window_.InsertFormulaAt(0, std::move(removed));
    EXPECT_EQ(Index(keys[1]), 0);
    EXPECT_EQ(window_.GetFormula(0)->GetKey(), keys[1]);
    EXPECT_EQ(Index(keys[0]), 1);
    EXPECT_EQ(window_.IndexOfFormula(window_.GetFormula(4)), 4);
    EXPECT_EQ(window_.FindFormula(keys[3]), window_.GetFormula(3));
    EXPECT_EQ(window_.FindFormula(0x10000), nullptr);
}

TEST_F(FormulaWindowStateTest, TheVisibleListAndTheCaretsFormulaFollowTheDocument) {
    Document({u"a", u"b", u"c"});
    // The pointer is taken while b is in the document; the visible list holds plain pointers and
    // owns nothing.
    CFormulaTree* const b = &Formula(1);
    window_.SetVisibleFormulas({&Formula(0), b, &Formula(2)});
    EXPECT_EQ(window_.GetCurrentFormulaIndex(), -1) << "no caret yet";
    PlaceCaret(2, CARET_IN_TEXT, 0);
    EXPECT_EQ(window_.GetCurrentFormulaIndex(), 2);
    // The caret's formula was at index 2 and moves to 1, since its index is worked out from the
    // document as it stands. Holding the removed tree keeps it alive for the lookup by pointer
    // below, which answers -1 for an absent formula where the lookup by key answers -99.
    auto kept = window_.RemoveFormulaAt(1);
    EXPECT_EQ(window_.GetCurrentFormulaIndex(), 1);
    EXPECT_EQ(window_.GetVisibleFormulas(), (std::vector<CFormulaTree*>{&Formula(0), &Formula(1)}))
        << "a removed formula is no longer shown";
    EXPECT_EQ(window_.IndexOfFormula(kept.get()), -1);
    window_.ClearDocument();
    EXPECT_TRUE(window_.GetVisibleFormulas().empty());
    EXPECT_EQ(window_.GetCurrentFormulaIndex(), -1);
}

TEST_F(FormulaWindowStateTest, ThePreviewStandsWhereItsLastTargetStands) {
    const std::int32_t a = AppendBare();
    const std::int32_t b = AppendBare();
    EXPECT_EQ(Index(kPreviewKey), -99) << "no preview asked for yet";
    EXPECT_EQ(window_.GetPreviewTargetKey(), -1);

    window_.SetPreviewTarget(b);
    EXPECT_EQ(Index(kPreviewKey), 1);
    EXPECT_EQ(window_.GetPreviewTargetKey(), b);
    window_.SetPreviewTarget(a);
    EXPECT_EQ(Index(kPreviewKey), 0) << "each request replaces the last";
    // This removes a, the current target. The preview does not fall back to b, the earlier target,
    // although b is still in the document.
    window_.RemoveFormulaAt(0);
    EXPECT_EQ(Index(kPreviewKey), -99) << "its formula left the document";
}

// The engine's worker asks for positions while the GUI thread inserts and
// removes formulas; the sanitizer's build runs this beside the others.
TEST_F(FormulaWindowStateTest, PositionsAreAskedFromAnotherThreadWhileTheDocumentChanges) {
    std::vector<std::int32_t> keys;
    for (int i = 0; i < 8; ++i)
        keys.push_back(AppendBare());
    window_.SetPreviewTarget(keys[3]);
    // The worker captures these locals by reference, so it has to be joined before they go out of
    // scope.
    std::atomic<bool> done{false};
    std::atomic<std::int32_t> answers{0};
    std::atomic<bool> sane{true};
    const FormulaWindowRef ref = window_.GetEngineWindow();
    std::thread worker([&] {
        while (!done.load()) {
            for (std::int32_t key : {keys[0], keys[3], keys[7], kPreviewKey}) {
                // Reset for each question, so that a success reported without a position being
                // written would fail the range check.
                std::int32_t position = -1;
                if (ref.GetFormulaIndex(key, position)) {
                    answers.fetch_add(1);
                    // A round holds nine formulas for a moment, between the append and the last
                    // removal, so 8 is the highest index that can be answered.
                    if (position < 0 || position > 8)
                        sane.store(false);
                }
            }
        }
    });
    // At least 2000 rounds, and more until the worker has had an answer; otherwise a worker that
    // started late could leave nothing to check.
    for (int round = 0; round < 2000 || answers.load() == 0; ++round) {
        // The lock covers one whole round and is released at its end, which gives the worker its
        // turn between rounds.
        CriticalSectionGuard guard(window_.GetLock());
        auto tree = window_.RemoveFormulaAt(round % 7);
        // Seven formulas remain after the removal, so targets 0 to 7 are all valid. In round 5,
        // index 5 is taken out and put back at 15 % 8 = 7, the end.
        window_.InsertFormulaAt((round * 3) % 8, std::move(tree));
        window_.AppendFormula(std::make_unique<CFormulaTree>(&window_, false));
        // Index 8 is the formula just appended, so the eight original ones, whose keys the worker
        // asks for, are all present after every round.
        window_.RemoveFormulaAt(8);
    }
    // The flag must be set before the join, as the worker leaves its loop only when it reads it.
    done.store(true);
    worker.join();
    EXPECT_TRUE(sane.load());
    EXPECT_GT(answers.load(), 0);
}

// The removals of the table below, reaching the fixture.
class CaretStopsGoTest : public FormulaWindowStateTest,
                         public ::testing::WithParamInterface<std::size_t> {
public:
    // Each row removes formula 1's stops in its own way. The table is a static member of the
    // fixture, so its lambdas may use the protected window and caret; it is public so that the
    // instantiation below can read it.
    struct Case {
        const char* what;
        std::function<void(CaretStopsGoTest&)> remove;
    };
    static const Case kCases[];

protected:
    // Keeps a removed formula alive to the end of the test, as undo would. The caret must
    // therefore lose its stop because the formula left the document, not because it was destroyed.
    // Being a member of the derived class, it is emptied before the base fixture's window goes.
    std::vector<std::unique_ptr<CFormulaTree>> kept_;
};

const CaretStopsGoTest::Case CaretStopsGoTest::kCases[] = {
    {"its stop list removed",
     [](CaretStopsGoTest& t) { t.caret_.RemoveStopList(t.Formula(1).GetKey()); }},
    {"the formula taken out of the document, kept for undo",
     [](CaretStopsGoTest& t) { t.kept_.push_back(t.window_.RemoveFormulaAt(1)); }},
    {"a new document", [](CaretStopsGoTest& t) { t.window_.ClearDocument(); }},
};

TEST_P(CaretStopsGoTest, TheCaretGoesWithTheStopsOfItsFormula) {
    const Case& c = kCases[GetParam()];
    Document({u"a", u"bc", u"d"});
    SCOPED_TRACE(c.what);
    while (window_.GetFormulaCount() < 3)
        Document({u"bc"});
    // The layout gives the formula its caret stops, which must exist before the caret can be
    // placed on one.
    Formula(1).Relayout(RelayoutReason::Layout);
    PlaceCaret(1, CARET_IN_TEXT, 1);
    // With a selection set as well, the calls after the removal run on a caret that had both a
    // stop and a selection in the formula.
    caret_.SetTextSelection(1);
    c.remove(*this);
    EXPECT_EQ(caret_.GetCurrentStop(), nullptr);
    caret_.ClearSelection();  // reads no stop that went
    EXPECT_EQ(caret_.SelectAll(), 0);
}

// The test's parameter is the row's index in the table, and the row's text supplies its name.
INSTANTIATE_TEST_SUITE_P(Removals, CaretStopsGoTest, test::Rows(CaretStopsGoTest::kCases),
                         test::RowNames(CaretStopsGoTest::kCases,
                                        [](const CaretStopsGoTest::Case& c) {
                                            return std::string(c.what);
                                        }));

TEST(FormulaWindowStateLifetimeTest, DestructionReturnsTheReferencesItTook) {
    test::FormulaServices services;
    gfx::FakeTextMetrics metrics;
    RecordingMessageTarget messages;
    {
        FormulaWindowState window(messages.Handle(), metrics, CalcServiceRef::Worker::kStarted);
        // The suggestion goes into a list shared beyond the window, which is why the next line
        // sees it through a reference of its own. That reference is a temporary and ends with the
        // statement, so it does not keep the list alive.
        window.AddSuggestion(NodeSymbol(u"onlyHere", 10));
        EXPECT_EQ(InstanceRef<CSuggestionList>()->Entries().size(), 1u);
        auto tree = std::make_unique<CFormulaTree>(&window, false);
        test::FillWithText(*tree, u"x");
        window.AppendFormula(std::move(tree));
        window.AppendIncludeFormula(std::make_unique<CFormulaTree>(&window, true));
        EXPECT_EQ(window.GetCaret().GetReferenceCount(), 2) << "one for each formula";
        // Declared after the window, so it is released before the window is destroyed.
        const FormulaWindowRef ref = window.GetEngineWindow();
        std::int32_t position = -1;
        EXPECT_TRUE(ref.GetFormulaIndex(0x10000, position));
    }
    EXPECT_TRUE(InstanceRef<CSuggestionList>()->Entries().empty())
        << "the last reference went with the window, and the list with it";
}

TEST_F(FormulaWindowStateTest, CompanionsDoNothingUntilGivenAndThenAreAsked) {
    window_.HideSuggestions();  // none given: nothing to hide
    EXPECT_FALSE(window_.GetResultTip().IsShown());
    { MainFrameLockGuard guard(window_.GetMainFrameLock()); }

    struct FakePopup final : SuggestionPopup {
        explicit FakePopup(std::vector<std::string>& log) : log(log) {}
        bool IsShown() const override { return shown; }
        void Hide() override {
            log.push_back("hide");
            shown = false;
        }
        std::vector<std::string>& log;
        // Starts as shown, so the first request to hide reaches Hide, which clears the flag; the
        // second finds the popup hidden and logs nothing.
        bool shown = true;
    };
    struct FakeFrameLock final : MainFrameLock {
        explicit FakeFrameLock(std::vector<std::string>& log) : log(log) {}
        void Enter() override { log.push_back("enter"); }
        void Leave() override { log.push_back("leave"); }
        std::vector<std::string>& log;
    };
    std::vector<std::string> log;
    window_.SetSuggestionPopup(std::make_unique<FakePopup>(log));
    FakeFrameLock frame(log);
    window_.SetMainFrameLock(frame);
    window_.HideSuggestions();
    window_.HideSuggestions();
    { MainFrameLockGuard guard(window_.GetMainFrameLock()); }
    // The braces around the guard end its scope before this comparison, so "leave" is already in
    // the log.
    EXPECT_EQ(log, (std::vector<std::string>{"hide", "enter", "leave"}))
        << "a hidden popup is not hidden again";
}

TEST_F(FormulaWindowStateTest, RelayoutsTakeTheDocumentsRange) {
    Document({u"a", u"b", u"c"});
    // Which formulas were laid out since: those that have stops again.
    const auto laidOut = [&] {
        std::vector<std::int32_t> which;
        for (std::int32_t i = 0; i < 3; ++i)
            if (caret_.FindStopList(Formula(i).GetKey()))
                which.push_back(i);
        // Asking also clears: the stop lists are removed, so the next call reports only layouts
        // made after this one. A caret standing in one of these formulas loses its stop too.
        for (std::int32_t i = 0; i < 3; ++i)
            caret_.RemoveStopList(Formula(i).GetKey());
        return which;
    };
    // The answer is dropped; the call only clears stops left from setting up the document.
    laidOut();
    // The range reaches past the three formulas and is cut at the document's end, leaving 1 and 2.
    window_.RelayoutFormulas(1, 5, RelayoutReason::Layout);
    EXPECT_EQ(laidOut(), (std::vector<std::int32_t>{1, 2}));
    window_.RelayoutFrom(2, RelayoutReason::Layout);
    EXPECT_EQ(laidOut(), (std::vector<std::int32_t>{2}));
    window_.RelayoutCurrentFormula();
    EXPECT_EQ(laidOut(), (std::vector<std::int32_t>{})) << "no caret";
    // The previous check removed this formula's stops, so it is laid out again before the caret
    // can be placed in it.
    Formula(1).Relayout(RelayoutReason::Layout);
    PlaceCaret(1, CARET_IN_TEXT, 1);
    window_.RelayoutCurrentFormula();
    // This has to come before laidOut, which would take the caret away together with the stops.
    EXPECT_EQ(Caret(), (CaretAt{1, CARET_IN_TEXT, 1})) << "the caret kept";
    EXPECT_EQ(laidOut(), (std::vector<std::int32_t>{1}));
}

TEST(FormulaWindowStateLifetimeTest, DestructionLeavesNothingOfItsFormulasInTheEngine) {
    test::FormulaServices services;
    services.settings->AutoCalc = 1;
    // Holds the engine beyond the window, with no worker, so that what the
    // window filed stays pending until it goes.
    test::FakeHost other(services, false);
    gfx::FakeTextMetrics metrics;
    RecordingMessageTarget messages;
    // The keys are kept outside the window's scope, so the engine can be asked for the same
    // entries once the formulas are gone.
    std::int32_t definitionKey = 0;
    ExpressionKey result;
    {
        FormulaWindowState window(messages.Handle(), metrics, CalcServiceRef::Worker::kNone);
        CFormulaTree& definition =
            test::AppendStructure(window, NODE_TYPE_ASSIGNMENT, {u"x", u"5"});
        CFormulaTree& equation = test::AppendStructure(window, NODE_TYPE_EQUATION, {u"x"});
        // Both formulas are announced before either is calculated, and the definition of x is laid
        // out before the equation that uses it.
        window.GetEngine().AnnounceFormulas({definition.GetKey(), equation.GetKey()});
        definition.Relayout(RelayoutReason::Calculate);
        equation.Relayout(RelayoutReason::Calculate);
        definitionKey = definition.GetKey();
        const auto* made =
            static_cast<const CEquationFormulaNode*>(equation.FindNodeOfType(NODE_TYPE_EQUATION));
        ASSERT_NE(made->GetResult(0), nullptr);
        // The result's key pairs the formula's key with the result node's id. It is copied as
        // values because the node dies with the window.
        result = {equation.GetKey(), made->GetResult(0)->GetNodeId()};

        std::vector<std::unique_ptr<ParserExpression>> filed;
        // The other host's engine answers for what this window filed, so both work on the same
        // engine. These checks show that the entries existed, without which the empty answers
        // after the scope would prove nothing.
        other.engine->GetDefinitionsOfFormula(definitionKey, filed);
        ASSERT_EQ(filed.size(), 1u);
        AutoExpression record;
        ParserExpression fixed;
        // The result may be filed as an automatic or as a fixed one; either will do here.
        ASSERT_TRUE(other.engine->GetAutoResult(result, record) ||
                    other.engine->GetResult(result, fixed));
        EXPECT_GT(other.engine->GetPendingCount(), 0);
    }
    std::vector<std::unique_ptr<ParserExpression>> filed;
    other.engine->GetDefinitionsOfFormula(definitionKey, filed);
    EXPECT_TRUE(filed.empty()) << "the definition went with its formula";
    ParserExpression fixed;
    EXPECT_FALSE(other.engine->GetResult(result, fixed)) << "so did the result";
    // With no worker to take up the pending work, the count can reach zero only because the
    // window's going withdrew it.
    EXPECT_EQ(other.engine->GetPendingCount(), 0);
}

}  // namespace
}  // namespace tq
