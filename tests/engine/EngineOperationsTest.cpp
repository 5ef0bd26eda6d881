// The engine's operations for the windows while its worker is idle: removing
// definitions with their recalculation requests, withdrawing and cancelling
// expressions, resetting, the copies that outlive the table lock and the
// keys a window's records are filed under.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/EngineMessages.h"
#include "numbers/ErrorCodes.h"

namespace tq::test {
namespace {

// Checks what a window sees after it removes, cancels, resets or forgets what it filed: the
// records left, the keys still pending, the names taken back and the messages posted. The
// fixture's engine runs no worker, so a submitted expression stays pending until Run evaluates it
// on the test's own thread. Tests therefore set up records, drain the setup's messages with
// Posted, make one call and compare what it posted or left behind. Code that reaches into the
// symbol table directly holds the table lock while it does so.
constexpr NumberType R = NUMBER_TYPE_REAL;

class EngineOperationsTest : public EngineFixture {
protected:
    // Files a variable of its own formula at a position.
    void DefineAt(std::int32_t formulaKey, std::int32_t position, const std::u16string& name,
                  const std::u16string& body) {
        // Key and position are set apart here, whereas the fixture's DefineVariable uses one
        // number for both. That lets a test place key 0x10000 at position -1.
        window_.Place(formulaKey, position);
        CriticalSectionGuard lock(engine_->TableLock());
        // The definition is filed as node 1, so callers look it up and remove it as {formulaKey,
        // 1}. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(engine_->Table().DefineVariable(window_.Ref(), formulaKey, 1,
                                                    ParserString(body, 500),
                                                    ParserString(name, 500), u"", u""));
    }
    // Gives the same formula another result with the same text: {5, 1} becomes {5, 2}. The
    // precision is set to 15 whatever the first expression had.
    ParserExpression Second(const ParserExpression& first) {
        const ExpressionKey key = first.GetKey();
        return ParserExpression(window_.Ref(), key.formulaKey, key.nodeId + 1, EXPRESSION_RESULT,
                                first.GetNumberType(), first.GetText(), 15, kNotationDecimal,
                                ANGLE_RADIANS);
    }
    // Taking the messages also empties the window's list, so a call whose result is ignored
    // discards what the setup posted.
    std::vector<WindowMessage> Posted() { return window_.Messages().Take(); }
    // EXPECT is used because gtest's ASSERT macros cannot return from a function that yields a
    // value; a missing record fails the test but lets it run on.
    ParserExpression Record(std::int32_t formulaKey, std::int32_t nodeId = 1) {
        ParserExpression out;
        EXPECT_TRUE(engine_->GetResult({formulaKey, nodeId}, out));
        return out;
    }
};

TEST_F(EngineOperationsTest, RemovingADefinitionAsksEachUserFormulaOnceAndDropsItsName) {
    struct Case {
        std::int32_t formulaKey;
        std::int32_t position;
        bool asks;
    } cases[] = {{2, 0, true}, {0x10000, -1, false}};
    // Both rows share one engine, so the second defines x anew after the first has removed it and
    // submits formulas 5, 6 and 8 again under their old keys.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formulaKey);
        DefineAt(c.formulaKey, c.position, u"x", u"2");
        // Formula 5 has two results that use x, formula 6 one.
        const ParserExpression five = Expression(R, u"x+1", 15, kNotationDecimal, ANGLE_RADIANS, 5);
        Run(five);
        Run(Second(five));
        Run(Expression(R, u"3*x", 15, kNotationDecimal, ANGLE_RADIANS, 6));
        // Formula 8 does not use x, so a request naming it would show that the removal asks more
        // formulas than it must.
        Run(Expression(R, u"7", 15, kNotationDecimal, ANGLE_RADIANS, 8));
        Posted();

        engine_->RemoveDefinition({c.formulaKey, 1}, true);

        // The last number is the packed notice, not a node: 1 means calculate again with the
        // stored flag clear. Formula 5 appears once although its nodes 1 and 2 both use x.
        const std::vector<WindowMessage> asked{
            {WM_FORMULA_RESULT, 5, 1},
            {WM_FORMULA_RESULT, 6, 1},
        };
        EXPECT_EQ(Posted(), c.asks ? asked : std::vector<WindowMessage>{});
        CVariableExpression gone;
        EXPECT_FALSE(engine_->GetVariableDefinition({c.formulaKey, 1}, gone));
        // The assertion has to come first, since back() on an empty list is undefined. The 10
        // below is the suggestion group that variables are listed under.
        ASSERT_FALSE(window_.Removed().empty());
        EXPECT_EQ(window_.Removed().back(), std::make_pair(std::u16string(u"x"), 10));
    }
}

TEST_F(EngineOperationsTest, RemovingAnExpressionWithdrawsItAndNothingElse) {
    // Neither formula is announced or evaluated, so both expressions are still pending when the
    // first is withdrawn.
    engine_->Submit(Expression(R, u"1+1", 15, kNotationDecimal, ANGLE_RADIANS, 4));
    engine_->Submit(Expression(R, u"2+2", 15, kNotationDecimal, ANGLE_RADIANS, 5));
    Posted();

    engine_->RemoveExpression({4, 1});
    engine_->RemoveExpression({40, 1});  // never filed

    ParserExpression out;
    EXPECT_FALSE(engine_->GetResult({4, 1}, out));
    EXPECT_TRUE(engine_->GetResult({5, 1}, out));
    EXPECT_TRUE(Posted().empty());
    CriticalSectionGuard lock(engine_->TableLock());
    // Withdrawing must also take the key out of the pending queue; a key left there would name an
    // expression that is no longer filed.
    EXPECT_EQ(engine_->Table().GetPendingKeys(), (std::deque<ExpressionKey>{{5, 1}}));
}

TEST_F(EngineOperationsTest, CancelAndClearBindingsLeavesNoBindingBehind) {
    engine_->Submit(Expression(R, u"1+1", 15, kNotationDecimal, ANGLE_RADIANS, 4));
    {
        CriticalSectionGuard lock(engine_->TableLock());
        // Stands in for a loop variable that an evaluation of {4, 1} left behind. The guard's
        // block ends before the cancel, so the engine is called without the table lock held.
        engine_->Table().BindReal(window_.Ref(), 4, 1, u"i", Real(64, 1));
    }

    engine_->CancelAndClearBindings();

    // Cancelling keeps the record and gives it an error, unlike RemoveExpression, after which
    // GetResult finds nothing.
    EXPECT_EQ(Record(4).GetError().Code(), err::kCancelled);
    CriticalSectionGuard lock(engine_->TableLock());
    EXPECT_EQ(engine_->Table().FindBinding({4, 1}, u"i"), nullptr);
}

TEST_F(EngineOperationsTest, ResetKeepsOnlyTheBuiltinsAndForgetsStartedNotices) {
    DefineVariable(0, u"x", u"2");
    Run(Expression(R, u"x", 15, kNotationDecimal, ANGLE_RADIANS, 3));
    // Formula 3 has been evaluated and formula 4 is still pending, so the reset has to drop
    // records in both states.
    engine_->Submit(Expression(R, u"x+1", 15, kNotationDecimal, ANGLE_RADIANS, 4));
    // Notes formula 3 as started with no matching finish. Had the reset kept that note,
    // FinishCalcNotices below would post a finished message for a formula that is gone.
    engine_->NoteCalcState(window_.Ref(), 3, 1, true);
    Posted();

    engine_->Reset();
    engine_->FinishCalcNotices();

    for (const WindowMessage& m : Posted())
        EXPECT_NE(m.id, WM_FORMULA_CALC_FINISHED);
    ParserExpression out;
    EXPECT_FALSE(engine_->GetResult({3, 1}, out));
    EXPECT_FALSE(engine_->GetResult({4, 1}, out));
    EXPECT_EQ(engine_->GetPendingCount(), 0);
    CVariableExpression variable;
    EXPECT_FALSE(engine_->GetVariableDefinition({0, 1}, variable));
    EXPECT_TRUE(engine_->FindBuiltinUnit(u"m", variable));
    EXPECT_TRUE(engine_->IsFunctionName(u"sin", 0));
}

// A new document's formulas take the old keys again: no failure of the old
// one may lend them its error.
TEST_F(EngineOperationsTest, ResetForgetsTheFailuresOfEveryKind) {
    ASSERT_TRUE(Run(Expression(R, u"1/0", 15, kNotationDecimal, ANGLE_RADIANS, 4)).IsFailed());
    // The head is filed as node 2, yet its failure is found under the definition's own key {5, 1}.
    // Together with 1/0 this covers a failed definition and a failed evaluation.
    Define(5, u"3", u"1");  // no name: the head fails
    ParserExpression last;
    ASSERT_TRUE(engine_->GetLastResult({4, 1}, last));
    ASSERT_TRUE(engine_->GetLastResult({5, 1}, last));

    engine_->Reset();

    EXPECT_FALSE(engine_->GetLastResult({4, 1}, last));
    EXPECT_FALSE(engine_->GetLastResult({5, 1}, last));
}

TEST_F(EngineOperationsTest, ListsTheUserSymbolsWithTheirSuggestionGroups) {
    Define(1, u"x", u"2");
    Define(2, u"f[a]", u"a+1");
    Define(3, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
    // Defined last but expected second, right after x, which shows that the list is grouped by
    // kind and does not follow the order of definition.
    Define(4, u"y", u"3");

    using Symbol = CalcService::UserSymbol;
    EXPECT_EQ(engine_->ListUserSymbols(),
              (std::vector<Symbol>{{u"x", 10}, {u"y", 10}, {u"km", 10}, {u"f", 9}}))
        << "variables, units, functions; no built-in";
    engine_->Reset();
    EXPECT_TRUE(engine_->ListUserSymbols().empty());
}

TEST_F(EngineOperationsTest, ListsTheKeysOfOneWindowsResultsAndDefinitions) {
    Define(1, u"x", u"2");
    Define(2, u"f[a]", u"a+1");
    Define(3, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
    engine_->Submit(Expression(R, u"x+1", 15, kNotationDecimal, ANGLE_RADIANS, 5));
    FakeFormulaWindow other;
    // The other window uses formula key 5 as well, with node 3, so a listing that matched formula
    // keys without the window would mix the two.
    engine_->Submit(ParserExpression(other.Ref(), 5, 3, EXPRESSION_RESULT, R,
                                     ParserString(u"7", 700), 15, kNotationDecimal, ANGLE_RADIANS));

    EXPECT_EQ(engine_->ListKeysOf(window_.Ref()),
              (std::vector<ExpressionKey>{{1, 1}, {2, 1}, {3, 1}, {5, 1}}))
        << "no built-in, nothing of another window";
    EXPECT_EQ(engine_->ListKeysOf(other.Ref()), (std::vector<ExpressionKey>{{5, 3}}));
    engine_->RemoveExpression({5, 1});
    // With false no formula is asked to calculate again. The key named is that of a function, so
    // the removal is not limited to variables.
    engine_->RemoveDefinition({2, 1}, false);
    EXPECT_EQ(engine_->ListKeysOf(window_.Ref()), (std::vector<ExpressionKey>{{1, 1}, {3, 1}}));
}

// A window going: its records leave in one pass, with their names, and no
// formula is asked to calculate again; another window's stay.
TEST_F(EngineOperationsTest, ForgettingAWindowTakesOutItsRecordsAndAsksNothing) {
    Define(1, u"x", u"2");
    Define(2, u"f[a]", u"a+1");
    Define(3, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
    Run(Expression(R, u"x+1", 15, kNotationDecimal, ANGLE_RADIANS, 4));
    // Stays pending while formula 4 is already evaluated, so forgetting the window must clear
    // finished and waiting records alike.
    engine_->Submit(Expression(R, u"f[x]", 15, kNotationDecimal, ANGLE_RADIANS, 5));
    FakeFormulaWindow other;
    engine_->Submit(ParserExpression(other.Ref(), 5, 3, EXPRESSION_RESULT, R,
                                     ParserString(u"7", 700), 15, kNotationDecimal, ANGLE_RADIANS));
    Posted();
    // The window's list of removed names keeps growing, so the count taken here lets the
    // comparison below look at just the names that ForgetWindow took back.
    const std::size_t removedBefore = window_.Removed().size();

    engine_->ForgetWindow(window_.Ref());

    EXPECT_TRUE(engine_->ListKeysOf(window_.Ref()).empty());
    EXPECT_EQ(engine_->ListKeysOf(other.Ref()), (std::vector<ExpressionKey>{{5, 3}}));
    EXPECT_TRUE(engine_->ListUserSymbols().empty());
    EXPECT_TRUE(Posted().empty()) << "nobody is asked to calculate again";
    using Removed = std::pair<std::u16string, std::int32_t>;
    // The order is part of the expectation: x, f, km follows formulas 1, 2, 3, whereas
    // ListUserSymbols puts units before functions.
    EXPECT_EQ(
        std::vector<Removed>(window_.Removed().begin() + static_cast<std::ptrdiff_t>(removedBefore),
                             window_.Removed().end()),
        (std::vector<Removed>{{u"x", 10}, {u"f", 9}, {u"km", 10}}));
    // What the window's formulas withdraw afterwards finds nothing.
    engine_->RemoveDefinition({1, 1}, true);
    engine_->RemoveExpression({4, 1});
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(engine_->ListKeysOf(other.Ref()), (std::vector<ExpressionKey>{{5, 3}}));
}

TEST_F(EngineOperationsTest, LookupsHandOutCopiesThatTheWorkerCannotChange) {
    CVariableExpression metre;
    // This copy is taken before the evaluation. Afterwards it must still lack the value that a
    // fresh copy of the same unit has.
    ASSERT_TRUE(engine_->FindBuiltinUnit(u"m", metre));
    EXPECT_EQ(metre.GetNameText(), u"m");
    EXPECT_EQ(metre.GetKind(), EXPRESSION_BUILTIN_UNIT);
    CVariableExpression none;
    EXPECT_FALSE(engine_->FindBuiltinUnit(u"no such unit", none));

    // An evaluation files the unit's values on the table's record only.
    ASSERT_FALSE(Run(R, u"2 m").IsFailed());
    CVariableExpression after;
    ASSERT_TRUE(engine_->FindBuiltinUnit(u"m", after));
    EXPECT_NE(after.FindRealValue(19), nullptr);
    EXPECT_EQ(metre.FindRealValue(19), nullptr);

    DefineVariable(3, u"y", u"5");
    std::vector<std::unique_ptr<ParserExpression>> defined;
    engine_->GetDefinitionsOfFormula(3, defined);
    // The definition leaves the table before the copies are read, so the checks below hold only if
    // the vector owns records independent of the table.
    engine_->RemoveDefinition({3, 1}, false);
    ASSERT_EQ(defined.size(), 1u);
    EXPECT_EQ(defined[0]->GetKind(), EXPRESSION_USER_VARIABLE);
    EXPECT_EQ(defined[0]->GetKey(), (ExpressionKey{3, 1}));
}

}  // namespace
}  // namespace tq::test
