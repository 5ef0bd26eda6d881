// Results calculated by the real engine: what each kind shows while pending,
// without automatic calculation, unknown to the engine, failed or done; the
// error marks; the caret in a rebuilt result; adding and changing results
// as undoable edits; option changes; the automatic result's getters; the
// cached displays; and stored units that cannot be shown.

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "EngineLocks.h"
#include "ResultFixture.h"
#include "formula/nodes/NodeWalk.h"
#include "platform/CriticalSection.h"
#include "support/CaseRows.h"

namespace tq::test {
namespace {

constexpr std::int32_t kAllKinds[] = {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER, RESULT_TYPE_RATIONAL,
                                      RESULT_TYPE_COMPLEX, RESULT_TYPE_AUTO};

class ResultTest : public ResultFixture {
protected:
    std::vector<std::u16string> ShownByAll(std::int32_t count) const {
        std::vector<std::u16string> shown;
        for (std::int32_t i = 0; i < count; ++i)
            shown.push_back(Shown(*Result(i)));
        return shown;
    }
    // Whether another thread could take the engine's table lock now.
    bool TableLockIsFree() {
        bool free = false;
        std::thread other([&] {
            CriticalSectionTryGuard guard(TableLockOf(*host_.engine));
            free = guard.Owns();
        });
        other.join();
        return free;
    }
    // Every node's rectangles, by id.
    std::map<std::int32_t, std::pair<LayoutBox, LayoutBox>> Rectangles() const {
        std::map<std::int32_t, std::pair<LayoutBox, LayoutBox>> all;
        std::vector<const CFormulaNode*> pending{Root()};
        while (!pending.empty()) {
            const CFormulaNode* node = pending.back();
            pending.pop_back();
            all[node->GetNodeId()] = {node->GetSubtreeRect(), node->GetOwnRect()};
            for (const auto& row : node->GetRows())
                for (std::int32_t i = 0; i < row->GetCount(); ++i)
                    pending.push_back(row->GetAt(i));
        }
        return all;
    }
    std::vector<std::int32_t> ResultTypes() const {
        std::vector<std::int32_t> types;
        for (std::int32_t i = 0; Result(i); ++i)
            types.push_back(Result(i)->GetType());
        return types;
    }
};

TEST_F(ResultTest, WhatEachKindShowsBeforeItsValue) {
    using Shows = std::vector<std::u16string>;
    // Never submitted: unknown to the engine.
    BuildEquation(u"2 + 3", {std::begin(kAllKinds), std::end(kAllKinds)});
    EXPECT_EQ(ShownByAll(5), (Shows{u"~", u"", u"~", u"~", u"~"}));

    // Submitted while the worker cannot run: pending, the Integer too.
    {
        CriticalSectionGuard hold(EvaluationLockOf(*host_.engine));
        tree_->Calculate();
        ShowStored();
        EXPECT_EQ(ShownByAll(5), (Shows{u"~", u"~", u"~", u"~", u"~"}));
    }
    WaitAndShow();
    for (std::int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(Shown(*Result(i)), u"~");
        EXPECT_NE(Shown(*Result(i)), u"");
    }

    // Automatic calculation off: the fixed types show "..." though the engine
    // holds their values; the automatic one shows its value.
    const std::u16string automatic = Shown(*Result(4));
    services_.settings->AutoCalc = 0;
    Relayout();
    EXPECT_EQ(ShownByAll(5), (Shows{u"...", u"...", u"...", u"...", automatic}));

    // Dropped by the engine (a reset): "~" again, the Integer nothing.
    services_.settings->AutoCalc = 1;
    for (std::int32_t i = 0; i < 5; ++i)
        host_.engine->RemoveExpression({tree_->GetKey(), Result(i)->GetNodeId()});
    ShowStored();
    EXPECT_EQ(ShownByAll(5), (Shows{u"~", u"", u"~", u"~", u"~"}));
}

// A text shown while there is no value (unknown, pending, waiting for the
// calculation, failed) was built anew at every layout and took a new id,
// so that no two layouts of a formula with an equation gave the same nodes.
TEST_F(ResultTest, EveryStateLaysOutAlikeTwice) {
    const auto twice = [&](const char* what, auto layout) {
        layout();
        const auto first = Rectangles();
        layout();
        EXPECT_EQ(Rectangles(), first) << what;
    };
    const auto relayout = [&] { Relayout(); };
    const auto showStored = [&] { ShowStored(); };
    BuildEquation(u"2 + 3", {std::begin(kAllKinds), std::end(kAllKinds)});
    twice("unknown", relayout);
    {
        CriticalSectionGuard hold(EvaluationLockOf(*host_.engine));
        tree_->Calculate();
        twice("pending", showStored);
    }
    WaitAndShow();
    twice("done", relayout);
    twice("done, shown as stored", showStored);

    BuildEquation(u"1.5 + y", {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER});
    CalculateAndShow();
    twice("failed", relayout);
    twice("failed, shown as stored", showStored);

    // The automatic kind is left out: a layout without automatic
    // calculation withdraws its value, so the next one shows "~".
    services_.settings->AutoCalc = 0;
    BuildEquation(u"2 + 3", {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER, RESULT_TYPE_RATIONAL,
                             RESULT_TYPE_COMPLEX});
    twice("waiting for the calculation", relayout);
}

// Built anew at every layout, and showing nothing while the engine holds no
// record of it, a display drew new ids each time: the formula's id counter
// moved with every layout, and an edit redone after one numbered what it
// made otherwise than its first run, which the commands after it name.
TEST_F(ResultTest, DisplaysShownAgainTakeTheIdsTheyHadAndLeaveTheCounter) {
    BuildEquation(u"2 + 3", {std::begin(kAllKinds), std::end(kAllKinds)});
    CalculateAndShow();
    const auto ids = [&] {
        std::vector<std::int32_t> all;
        ForEachInSubtree(*Root(), [&](const CFormulaNode& n) { all.push_back(n.GetNodeId()); });
        return all;
    };
    const std::vector<std::int32_t> shown = ids();
    const std::int32_t counter = tree_->GetNodeIdCounter();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (std::int32_t i = 0; i < 5; ++i)
            host_.engine->RemoveExpression({tree_->GetKey(), Result(i)->GetNodeId()});
        Relayout();
        ASSERT_EQ(Shown(*Result(1)), u"") << "the Integer shows nothing without a record";
        {
            CriticalSectionGuard hold(EvaluationLockOf(*host_.engine));
            tree_->Calculate();
            ShowStored();
            ASSERT_EQ(Shown(*Result(1)), u"~");
        }
        WaitAndShow();
        EXPECT_EQ(ids(), shown);
        EXPECT_EQ(tree_->GetNodeIdCounter(), counter);
    }
}

TEST_F(ResultTest, TheAutomaticResultWaitsForItsFirstValue) {
    services_.settings->AutoCalc = 0;
    BuildEquation(u"2 + 3", {RESULT_TYPE_AUTO});
    EXPECT_EQ(Shown(*Result(0)), u"~");
    tree_->Calculate();
    WaitAndShow();
    EXPECT_NE(Shown(*Result(0)), u"~");
    EXPECT_NE(Shown(*Result(0)), u"...");
}

struct ErrorLevelCase {
    std::int32_t level;
    std::int32_t errorLevel;
};
constexpr ErrorLevelCase kErrorLevelCases[] = {{0, 1}, {1, 2}, {2, 2}};

class ErrorLevelTest : public ResultTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ErrorLevelTest, ErrorsShowOneLevelSmallerAndEveryMarkStays) {
    const ErrorLevelCase& c = kErrorLevelCases[GetParam()];
    SCOPED_TRACE(c.level);
    BuildEquation(u"1.5 + y", {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER});
    tree_->SetSizeLevel(c.level);
    Relayout();
    CalculateAndShow();
    std::set<std::int32_t> named;
    for (std::int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ParserExpression record;
        ASSERT_TRUE(host_.engine->GetResult({tree_->GetKey(), Result(i)->GetNodeId()}, record));
        ASSERT_TRUE(record.IsFailed());
        const CFormulaNode* display = Display(*Result(i));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->GetType(), NODE_TYPE_STRING);
        EXPECT_EQ(display->GetSizeLevel(), c.errorLevel);
        EXPECT_EQ(display->GetText(), MessageOf(record.GetError()));
        if (record.GetErrorNode() != -1)
            named.insert(record.GetErrorNode());
    }
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(MarkedNodes(), named);

    // Once the errors are gone, so are their marks.
    for (std::int32_t i = 0; i < 2; ++i)
        host_.engine->RemoveExpression({tree_->GetKey(), Result(i)->GetNodeId()});
    ShowStored();
    EXPECT_TRUE(MarkedNodes().empty());
}

INSTANTIATE_TEST_SUITE_P(Level, ErrorLevelTest, test::Rows(kErrorLevelCases),
                         test::RowNames(kErrorLevelCases, [](const ErrorLevelCase& c) {
                             return "level " + std::to_string(c.level);
                         }));

TEST_F(ResultTest, ACaretInARebuiltResultGoesToTheEquation) {
    BuildEquation(u"12 + 30", {RESULT_TYPE_INTEGER});
    CalculateAndShow();
    const CFormulaNode* display = Display(*Result(0));
    ASSERT_NE(display, nullptr);
    PlaceCaret(display, CARET_IN_TEXT, 1);
    ShowStored();
    ASSERT_NE(host_.caret.GetCurrentStop(), nullptr);
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetNode(), Equation());
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetKind(), CARET_ON_GLYPH);
}

TEST_F(ResultTest, AddingAResultIsOneUndoableEditThatSubmitsIt) {
    services_.settings->AutoCalc = 0;
    CEquationFormulaNode* equation = BuildEquation(u"7", {RESULT_TYPE_REAL});
    const std::int32_t before = history_.GetGroupCount();
    ASSERT_TRUE(equation->AddResult(RESULT_TYPE_INTEGER));
    EXPECT_EQ(history_.GetGroupCount(), before + 1);
    ASSERT_EQ(ResultTypes(), (std::vector<std::int32_t>{NODE_TYPE_REAL_NUMBER_TYPE,
                                                        NODE_TYPE_INTEGER_NUMBER_TYPE}));
    // Submitted though automatic calculation is off; the other is not.
    ParserExpression record;
    EXPECT_TRUE(host_.engine->GetResult({tree_->GetKey(), Result(1)->GetNodeId()}, record));
    EXPECT_FALSE(host_.engine->GetResult({tree_->GetKey(), Result(0)->GetNodeId()}, record));
    ASSERT_NE(host_.caret.GetCurrentStop(), nullptr);
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetNode(), Equation()->GetResultsList());
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetKind(), CARET_BEFORE);
    EXPECT_FALSE(AnyEditable(*Equation()->GetResultsList()));

    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(ResultTypes(), (std::vector<std::int32_t>{NODE_TYPE_REAL_NUMBER_TYPE}));
    EXPECT_FALSE(AnyEditable(*Equation()->GetResultsList()));
    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(ResultTypes().size(), 2u);
    EXPECT_FALSE(AnyEditable(*Equation()->GetResultsList()));

    // Refused (the equation is closed to edits): nothing changes, and the
    // results stay closed.
    Equation()->SetEditable(false);
    EXPECT_FALSE(Equation()->AddResult(RESULT_TYPE_COMPLEX));
    EXPECT_EQ(ResultTypes().size(), 2u);
    EXPECT_FALSE(AnyEditable(*Equation()->GetResultsList()));
}

TEST_F(ResultTest, AChangedResultKeepsItsPlace) {
    services_.settings->AutoCalc = 0;
    CEquationFormulaNode* equation =
        BuildEquation(u"7", {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER, RESULT_TYPE_RATIONAL});
    const std::int32_t oldId = Result(1)->GetNodeId();
    ASSERT_TRUE(equation->ChangeResultType(Result(1), RESULT_TYPE_COMPLEX));
    EXPECT_EQ(ResultTypes(),
              (std::vector<std::int32_t>{NODE_TYPE_REAL_NUMBER_TYPE, NODE_TYPE_COMPLEX_NUMBER_TYPE,
                                         NODE_TYPE_RATIONAL_NUMBER_TYPE}));
    EXPECT_NE(Result(1)->GetNodeId(), oldId);
    ParserExpression record;
    EXPECT_TRUE(host_.engine->GetResult({tree_->GetKey(), Result(1)->GetNodeId()}, record));
    EXPECT_FALSE(host_.engine->GetResult({tree_->GetKey(), Result(2)->GetNodeId()}, record));
    ASSERT_NE(host_.caret.GetCurrentStop(), nullptr);
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetNode(), Result(1));
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetKind(), CARET_BEFORE);
    EXPECT_EQ(host_.caret.GetSelectedCount(), 0);
    EXPECT_EQ(host_.caret.GetTextSelectionCount(), 0);
    EXPECT_NE(Result(1)->GetValueHolder(), nullptr);
    EXPECT_FALSE(AnyEditable(*Equation()->GetResultsList()));

    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(Result(1)->GetNodeId(), oldId);
    EXPECT_FALSE(AnyEditable(*Equation()->GetResultsList()));
}

TEST_F(ResultTest, AnOptionChangeResubmitsThatResultAlone) {
    BuildEquation(u"1 / 3", {RESULT_TYPE_REAL, RESULT_TYPE_COMPLEX, RESULT_TYPE_INTEGER});
    CalculateAndShow();
    struct Case {
        const char* what;
        std::int32_t result;
        void (*change)(CNumberTypeFormulaNode&);
    } cases[] = {
        {"Real precision", 0, [](CNumberTypeFormulaNode& r) { r.SetPrecision(20); }},
        {"Real angle", 0, [](CNumberTypeFormulaNode& r) { r.SetAngleMeasure(1); }},
        {"Complex form", 1, [](CNumberTypeFormulaNode& r) { r.SetComplexForm(1); }},
        {"Integer notation", 2, [](CNumberTypeFormulaNode& r) { r.SetNotation(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CriticalSectionGuard hold(EvaluationLockOf(*host_.engine));
            c.change(*Result(c.result));
            EXPECT_EQ(host_.engine->GetPendingCount(), 1);
            for (std::int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(Finished(*Result(i)), i != c.result) << i;
        }
        WaitAndShow();
    }
    ParserExpression record;
    ASSERT_TRUE(host_.engine->GetResult({tree_->GetKey(), Result(0)->GetNodeId()}, record));
    EXPECT_EQ(record.GetPrecision(), 20);
    EXPECT_EQ(record.GetAngleMeasure(), 1);
}

TEST_F(ResultTest, TheAutomaticResultAnswersByItsValue) {
    BuildEquation(u"1 / 4", {RESULT_TYPE_AUTO});
    auto& automatic = static_cast<CAutoAdvanceFormulaNode&>(*Result(0));
    EXPECT_EQ(automatic.GetResultType(), 0);
    EXPECT_EQ(automatic.GetPrecision(), -1);
    EXPECT_EQ(automatic.GetAngleMeasure(), -1);
    EXPECT_EQ(automatic.GetNotation(), -1);

    CalculateAndShow();
    const std::int32_t type = automatic.GetResultType();
    ASSERT_NE(type, 0);
    EXPECT_EQ(automatic.GetKeptType(), type);
    switch (type) {
        case RESULT_TYPE_REAL:
            EXPECT_EQ(automatic.GetPrecision(), automatic.GetRealParams().Precision);
            break;
        case RESULT_TYPE_INTEGER:
        case RESULT_TYPE_RATIONAL:
            EXPECT_EQ(automatic.GetPrecision(), 0);
            break;
        default:
            EXPECT_EQ(automatic.GetPrecision(), automatic.GetComplexParams().Precision);
    }
    // The notation goes to the Integer record whatever the value is, and the
    // result is calculated again.
    {
        CriticalSectionGuard hold(EvaluationLockOf(*host_.engine));
        automatic.SetNotation(3);
        EXPECT_EQ(automatic.GetIntegerParams().Notation, 3);
        EXPECT_FALSE(Finished(automatic));
    }
    WaitAndShow();
}

TEST_F(ResultTest, CachedDisplaysGoWithANewUnitAndAreNotCloned) {
    BuildEquation(u"2", {RESULT_TYPE_REAL});
    // Pending: "~" fills every cache.
    {
        CriticalSectionGuard hold(EvaluationLockOf(*host_.engine));
        tree_->Calculate();
        ShowStored();
        EXPECT_TRUE(Result(0)->HasCachedDisplay(ResultDisplayState::kReal));
        const std::unique_ptr<CFormulaNode> clone = Result(0)->Clone(tree_.get());
        EXPECT_FALSE(static_cast<CNumberTypeFormulaNode&>(*clone).HasCachedDisplay(
            ResultDisplayState::kReal));
        Result(0)->SetUnit(CoeffMeasure<Real>{});
        EXPECT_FALSE(Result(0)->HasCachedDisplay(ResultDisplayState::kReal));
        EXPECT_EQ(Result(0)->GetUnitType(), RESULT_TYPE_REAL);
    }
    WaitAndShow();
}

TEST_F(ResultTest, OnlyTheShownResultWithdrawsItsExpression) {
    BuildEquation(u"2", {RESULT_TYPE_REAL, RESULT_TYPE_AUTO});
    CalculateAndShow();
    const ExpressionKey real{tree_->GetKey(), Result(0)->GetNodeId()};
    ParserExpression record;
    // A copy of the equation that goes (an edit that declined) withdraws
    // nothing.
    Equation()->Clone(nullptr).reset();
    EXPECT_TRUE(host_.engine->GetResult(real, record));
    // The equation itself does.
    Build(u"1");
    EXPECT_FALSE(host_.engine->GetResult(real, record));
}

struct UnshownUnitCase {
    const char* what;
    CompoundNumberMeasure measure;
};
const UnshownUnitCase kUnshownUnitCases[] = {
    {"an unknown unit", CompoundNumberMeasure(u"nosuchunit", 1)},
    {"a huge power", CompoundNumberMeasure(u"m", 1 << 30)},
    {"a unit of power 0", CompoundNumberMeasure(u"s", 0)},
};

class UnshownUnitTest : public ResultTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(UnshownUnitTest, StoredUnitsThatCannotBeShownLeaveTheRelayoutWhole) {
    BuildEquation(u"2", {RESULT_TYPE_REAL, RESULT_TYPE_COMPLEX, RESULT_TYPE_RATIONAL});
    CalculateAndShow();
    const UnshownUnitCase& c = kUnshownUnitCases[GetParam()];
    SCOPED_TRACE(c.what);
    Result(0)->SetUnit(CoeffMeasure<Real>{{}, c.measure});
    Result(1)->SetUnit(CoeffMeasure<Complex>{{}, c.measure});
    Result(2)->SetUnit(CoeffMeasure<Rational>{{}, c.measure});
    ShowStored();
    EXPECT_TRUE(TableLockIsFree());
    // The value shows, without a unit form where none can be chosen.
    for (std::int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(Display(*Result(i)), nullptr);
        EXPECT_NE(Display(*Result(i))->GetType(), NODE_TYPE_STRING);
        EXPECT_FALSE(Result(i)->GetSubtreeRect().IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Unit, UnshownUnitTest, test::Rows(kUnshownUnitCases),
                         test::RowNames(kUnshownUnitCases, [](const UnshownUnitCase& c) {
                             return std::string(c.what);
                         }));

}  // namespace
}  // namespace tq::test
