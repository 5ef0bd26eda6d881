/*
 * Checks how a symbol table files results, variables, functions, units and bindings under a key
 * made of a formula and a node. A filed result also enters a pending queue, and it becomes
 * runnable once its formula is announced. The tests file records, then replace, reset or remove
 * them, and compare what the lists, the queues and the look-ups by key then show. Much of what
 * they pin down is what survives a change: used names, computed values, list order and cached unit
 * forms. Each test works on the table and window of a freshly built fixture, so no test depends on
 * another.
 */
#include "engine/CSymbolTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "SymbolTableFixture.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Precision.h"

namespace tq {
namespace {

class SymbolTableTest : public test::SymbolTableFixture {
protected:
    // Reads the names in list order, so a comparison with the returned vector checks the filing
    // order as well as the content.
    std::vector<std::u16string> VariableNames() {
        std::vector<std::u16string> names;
        for (std::int32_t i = 0; i < table_.GetVariableCount(); ++i)
            names.push_back(table_.GetVariable(i).GetNameText());
        return names;
    }
    // Asking for the count of a category the table does not know files that category as empty, so
    // calling this helper can itself raise GetUnitNameCount().
    std::vector<std::u16string> UnitNames(const std::u16string& category) {
        std::vector<std::u16string> names;
        for (std::int32_t i = 0; i < table_.GetUnitDefinitionCount(category); ++i)
            names.push_back(table_.GetUnitDefinition(category, i).GetNameText());
        return names;
    }
    // Puts one blank entry into the cache of unit forms. Its content does not matter: the tests
    // only look at whether the map is empty again after a change to the units.
    void FillUnitFormCache() {
        table_.RealUnitForms()[Builtin()][CompoundNumberMeasure(u"m", 1)][14].push_back({});
    }
};

TEST_F(SymbolTableTest, OnlyAnnouncedFormulasAreRunnable) {
    const ExpressionKey a{1, 1}, b{2, 1}, c{3, 1};
    for (const ExpressionKey& key : {a, b, c})
        table_.AddResultExpression(Result(key.formulaKey, key.nodeId, u"1"));
    // Pending keys keep the order in which the results were filed. No formula is announced yet, so
    // the runnable queue has no front although three keys wait; FirstPendingExpression() ignores
    // announcements and gives a.
    EXPECT_EQ(table_.GetPendingKeys(), (std::deque<ExpressionKey>{a, b, c}));
    EXPECT_EQ(table_.FrontOfQueue(), nullptr);
    EXPECT_EQ(KeyOf(table_.FirstPendingExpression()), a);

    table_.AddAnnouncedFormulas({2});
    EXPECT_EQ(table_.GetRunnableQueue(), (std::deque<ExpressionKey>{b}));
    EXPECT_EQ(KeyOf(table_.FrontOfQueue()), b);
    // Formula 2 is already announced and is not entered twice, so the announced list becomes {2,
    // 1}. The runnable queue follows the pending order instead of the announcing order, which is
    // why a comes before b.
    table_.AddAnnouncedFormulas({1, 2});
    EXPECT_EQ(table_.GetRunnableQueue(), (std::deque<ExpressionKey>{a, b}));
    EXPECT_EQ(table_.GetAnnouncedFormulas(), (std::vector<std::int32_t>{2, 1}));

    // The return value is the index the key had in the pending queue, or -1 for a key that is not
    // there, which leaves the queue as it was. Key a stood first, hence 0 below.
    EXPECT_EQ(table_.RemovePendingKey(ExpressionKey{9, 9}), -1);
    EXPECT_EQ(table_.GetPendingKeys().size(), 3u);
    EXPECT_EQ(table_.RemovePendingKey(a), 0);
    EXPECT_EQ(table_.GetRunnableQueue(), (std::deque<ExpressionKey>{b}));

    // Setting replaces the announced list where adding extends it. With an empty list nothing is
    // runnable, yet b and c are still pending and have to be removed one by one before
    // FirstPendingExpression() gives null.
    table_.SetAnnouncedFormulas({});
    EXPECT_TRUE(table_.GetRunnableQueue().empty());
    EXPECT_EQ(table_.FrontOfQueue(), nullptr);
    table_.RemovePendingKey(b);
    table_.RemovePendingKey(c);
    EXPECT_EQ(table_.FirstPendingExpression(), nullptr);
}

TEST_F(SymbolTableTest, ResubmissionReplacesTheRecord) {
    table_.AddResultExpression(Result(1, 1, u"x+1"));
    // The used name marks the first record. If it is gone after the next submission, the record
    // was rebuilt and not merely left in place.
    table_.AddUsedName(u"x", {1, 1});
    table_.AddResultExpression(Result(1, 1, u"x+1"));
    EXPECT_EQ(table_.GetResultCount(), 1);
    EXPECT_EQ(table_.GetPendingKeys().size(), 1u);
    // The same submission again is a fresh record.
    EXPECT_FALSE(table_.FindResult({1, 1})->UsesName(u"x"));

    // The identical submission above dropped the name, so it is entered again. Together with the
    // stored value it shows what a changed text keeps and what it loses: the name stays, while the
    // record counts as not done and has to be computed again.
    table_.AddUsedName(u"x", {1, 1});
    table_.FindResult({1, 1})->SetRealValue(10, Real(53, 1));
    table_.AddResultExpression(Result(1, 1, u"x+2", 12));
    ParserExpression* filed = table_.FindResult({1, 1});
    EXPECT_EQ(filed->GetText().GetText(), u"x+2");
    EXPECT_EQ(filed->GetPrecision(), 12);
    EXPECT_FALSE(filed->IsDone());
    // A changed one keeps what the old one was found to use.
    EXPECT_TRUE(filed->UsesName(u"x"));
}

// A changed automatic submission takes its new options with its new text:
// keeping the old ones would show the new value in the old precision.
TEST_F(SymbolTableTest, AutomaticResubmissionTakesItsOptions) {
    // The window must hold formula 4 before an expression for it is built from the window's
    // reference.
    window_.Place(4, 4);
    auto submit = [&](std::u16string text, std::int32_t precision) {
        RealResultTypeParams real;
        real.SetPrecisionAndAngle(precision, ANGLE_RADIANS);
        table_.AddResultExpression(AutoExpression(
            window_.Ref(), 4, 2, EXPRESSION_RESULT, ParserString(text, 2), real,
            IntegerResultTypeParams(), RationalResultTypeParams(), ComplexResultTypeParams()));
    };
    submit(u"y", 10);
    table_.AddUsedName(u"y", {4, 2});
    submit(u"y*2", 20);
    // The look-up returns the base type, so the cast both proves that the record is still an
    // automatic one and gives access to its real options. The assertion after it stops the test
    // before a null pointer is used.
    const auto* filed = dynamic_cast<AutoExpression*>(table_.FindResult({4, 2}));
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->GetText().GetText(), u"y*2");
    EXPECT_EQ(filed->GetRealParams().Precision, 20);
    EXPECT_TRUE(filed->UsesName(u"y"));
    EXPECT_EQ(table_.GetResultCount(), 1);
}

// Automatic results and those of a fixed number type lie in separate lists. A key may be in one of
// them only, so a submission of the other type has to take the old record out of its list. The
// count of 1 after each switch shows that no stale twin is left behind.
TEST_F(SymbolTableTest, ARecordChangingNumberTypeMovesList) {
    table_.AddResultExpression(Result(3, 1, u"2"));
    table_.AddUsedName(u"q", {3, 1});
    window_.Place(3, 3);
    table_.AddResultExpression(AutoExpression(
        window_.Ref(), 3, 1, EXPRESSION_RESULT, ParserString(u"2", 1), RealResultTypeParams(),
        IntegerResultTypeParams(), RationalResultTypeParams(), ComplexResultTypeParams()));
    EXPECT_EQ(table_.GetResultCount(), 1);
    EXPECT_NE(dynamic_cast<AutoExpression*>(table_.FindResult({3, 1})), nullptr);
    // The text is "2" both times, yet the used name is carried over. A change of type therefore
    // counts as a changed submission, unlike the identical one in ResubmissionReplacesTheRecord,
    // which starts without names.
    EXPECT_TRUE(table_.FindResult({3, 1})->UsesName(u"q"));

    table_.AddResultExpression(Result(3, 1, u"2"));
    EXPECT_EQ(table_.GetResultCount(), 1);
    EXPECT_EQ(dynamic_cast<AutoExpression*>(table_.FindResult({3, 1})), nullptr);
    // Three submissions of one key leave a single pending entry, so the formula is not queued once
    // for every type it has had.
    EXPECT_EQ(table_.GetPendingKeys().size(), 1u);
}

// GetResultAt() runs one index over both lists, fixed types first. The automatic result is filed
// first here so that filing order and index order differ: {2, 1} gets index 0 and {1, 1} gets
// index 1.
TEST_F(SymbolTableTest, ResultsListFixedTypesFirst) {
    window_.Place(1, 1);
    table_.AddResultExpression(AutoExpression(
        window_.Ref(), 1, 1, EXPRESSION_RESULT, ParserString(u"a", 1), RealResultTypeParams(),
        IntegerResultTypeParams(), RationalResultTypeParams(), ComplexResultTypeParams()));
    table_.AddResultExpression(Result(2, 1, u"b"));
    ASSERT_EQ(table_.GetResultCount(), 2);
    EXPECT_EQ(table_.GetResultAt(0).GetKey(), (ExpressionKey{2, 1}));
    EXPECT_EQ(table_.GetResultAt(1).GetKey(), (ExpressionKey{1, 1}));
    // With two results the valid indexes are 0 and 1. The index equal to the count already throws,
    // so loops must stop below GetResultCount().
    EXPECT_THROW(table_.GetResultAt(2), std::out_of_range);

    // HasResultValue() takes a formula key, not an index. A stored error counts as a value, since
    // the formula has then been dealt with; the other formula stays without one.
    EXPECT_FALSE(table_.HasResultValue(1));
    table_.FindResult({1, 1})->SetError(MathException(err::kOutOfRange), 0);
    EXPECT_TRUE(table_.HasResultValue(1));
    EXPECT_FALSE(table_.HasResultValue(2));
}

TEST_F(SymbolTableTest, RemoveAtTakesTheKeyOutEverywhere) {
    const ExpressionKey key{1, 1};
    table_.AddResultExpression(Result(1, 1, u"1/0"));
    // The error is set on a copy, and the copy is stored as finished. The table then holds the key
    // in three places, the results, the finished results and the pending queue, and RemoveAt() has
    // to clear all three.
    ParserExpression failed = *table_.FindResult(key);
    failed.SetError(MathException(err::kOutOfRange), 2);
    table_.StoreFinishedResult(failed);
    table_.RemoveAt(key);
    EXPECT_EQ(table_.FindResult(key), nullptr);
    EXPECT_EQ(table_.FindFinishedResult(key), nullptr);
    EXPECT_EQ(table_.FindPendingKey(key), -1);

    const ExpressionKey variable = DefineVariable(2, 1, u"v");
    table_.RemoveAt(variable);
    EXPECT_EQ(table_.FindVariableAt(variable), nullptr);

    const ExpressionKey unit = DefineUnit(3, 1, u"km", u"Length");
    // The cached form is filed under the builtin category while the removed unit belongs to
    // "Length". An empty cache afterwards means that removing a unit clears all cached forms, not
    // just those of its own category.
    FillUnitFormCache();
    table_.RemoveAt(unit);
    EXPECT_EQ(table_.FindUnitAt(unit), nullptr);
    EXPECT_TRUE(table_.RealUnitForms().empty());
    EXPECT_EQ(table_.GetUnitNameCount(), 1);  // the emptied category stays
}

// The look-ups by key go through an index beside the lists: after every
// kind of change they must still find what a scan of the lists finds.
TEST_F(SymbolTableTest, LookUpsByKeyFindWhatAScanFinds) {
    // Returns the address of the first match, so the comparison below asks for the very same
    // record and not for an equal one. When a key has been filed twice, the look-up has to agree
    // on the first.
    const auto scanResult = [&](const ExpressionKey& key) -> const ParserExpression* {
        for (std::int32_t i = 0; i < table_.GetResultCount(); ++i)
            if (table_.GetResultAt(i).GetKey() == key)
                return &table_.GetResultAt(i);
        return nullptr;
    };
    // Gives the index of the first match or -1, the same convention as FindPendingKey(). An index
    // kept beside the queue must shift whenever an earlier key is removed, and this scan would
    // show one that did not.
    const auto scanPending = [&](const ExpressionKey& key) {
        const std::deque<ExpressionKey>& pending = table_.GetPendingKeys();
        const auto it = std::find(pending.begin(), pending.end(), key);
        return it == pending.end() ? -1 : static_cast<std::int32_t>(it - pending.begin());
    };
    const auto automatic = [&](std::int32_t formulaKey, std::int32_t nodeId) {
        window_.Place(formulaKey, formulaKey);
        return AutoExpression(window_.Ref(), formulaKey, nodeId, EXPRESSION_RESULT,
                              ParserString(u"a", nodeId), RealResultTypeParams(),
                              IntegerResultTypeParams(), RationalResultTypeParams(),
                              ComplexResultTypeParams());
    };
    // A fixed start value makes the sequence the same on every run, so a failing step can be
    // reproduced. The unsigned arithmetic wraps by definition. The low bits of such a generator
    // repeat after short periods, so the lowest eight are shifted out before the remainder is
    // taken.
    std::uint32_t state = 12345;
    const auto next = [&](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::int32_t>((state >> 8) % below);
    };
    // Twelve formulas with three nodes give only 36 keys, so 3000 steps come back to each key many
    // times and meet replacements, removals and repeated keys. Every draw is a statement of its
    // own, which fixes the order in which the numbers are used.
    for (std::int32_t step = 0; step < 3000; ++step) {
        const std::int32_t formulaKey = 1 + next(12);
        const std::int32_t nodeId = 1 + next(3);
        const ExpressionKey key{formulaKey, nodeId};
        // The 20 values set the weights: 1 for a full reset, 2 for a direct automatic entry, 3 for
        // removing a pending key, 4 for removing a record, 3 for an automatic submission and the
        // remaining 7 for a fixed one. Resets are rare so that the lists can fill up between them.
        switch (next(20)) {
            case 0:
                table_.RemoveAllButBuiltins();
                break;
            case 1:
            case 2:
                // A second automatic record of a key the table may hold.
                table_.AddAutoExpression(automatic(formulaKey, nodeId));
                break;
            case 3:
            case 4:
            case 5:
                table_.RemovePendingKey(key);
                break;
            case 6:
            case 7:
            case 8:
            case 9:
                table_.RemoveAt(key);
                break;
            case 10:
            case 11:
            case 12:
                table_.AddResultExpression(automatic(formulaKey, nodeId));
                break;
            default:
                table_.AddResultExpression(Result(formulaKey, nodeId, u"1"));
                break;
        }
        // All 36 keys are probed after every step, not just the one that changed, because removing
        // one record can move others. The step number in the message tells which change broke the
        // index.
        for (std::int32_t f = 1; f <= 12; ++f)
            for (std::int32_t n = 1; n <= 3; ++n) {
                const ExpressionKey probe{f, n};
                ASSERT_EQ(table_.FindResult(probe), scanResult(probe)) << "step " << step;
                ASSERT_EQ(table_.FindPendingKey(probe), scanPending(probe)) << "step " << step;
            }
    }
}

TEST_F(SymbolTableTest, ResetLeavesOnlyTheBuiltins) {
    RegisterBuiltins();
    table_.AddResultExpression(Result(1, 1, u"1"));
    table_.AddAnnouncedFormulas({1});
    // Neighbouring entries matter here: a loop that erases by index and then steps on would skip
    // the second of two. The functions f and g below form such a pair as well.
    DefineVariable(2, 1, u"a");
    DefineVariable(2, 2, u"b");  // adjacent user entries
    DefineVariable(3, 1, u"c");
    DefineFunction(4, 1, u"f");
    DefineFunction(4, 2, u"g");
    // One unit joins the builtin category and one opens a category of its own. The reset must pick
    // the first out from among the builtin units and drop the second together with its category.
    DefineUnit(5, 1, u"ft", Builtin());
    DefineUnit(6, 1, u"km", u"Length");
    table_.BindReal(window_.Ref(), 1, 1, u"t", Real(53, 1));
    ParserExpression failed = Result(7, 1, u"x");
    failed.SetError(MathException(err::kOutOfRange), 0);
    table_.StoreFinishedResult(failed);
    FillUnitFormCache();

    table_.RemoveAllButBuiltins();
    EXPECT_EQ(table_.GetResultCount(), 0);
    EXPECT_TRUE(table_.GetPendingKeys().empty());
    EXPECT_TRUE(table_.GetRunnableQueue().empty());
    // Announcements outlive the reset. The runnable queue is empty only because nothing is
    // pending, so a new result for formula 1 would be runnable at once.
    EXPECT_EQ(table_.GetAnnouncedFormulas(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(VariableNames(), (std::vector<std::u16string>{u"e", u"e"}));
    ASSERT_EQ(table_.GetFunctionCount(), 2);
    EXPECT_EQ(table_.GetFunction(0).GetNameText(), u"sin");
    EXPECT_EQ(table_.GetFunction(1).GetNameText(), u"abs");
    // The category "Length" is gone altogether, whereas RemoveAt() leaves an emptied category in
    // the list.
    ASSERT_EQ(table_.GetUnitNameCount(), 1);
    EXPECT_EQ(table_.GetUnitName(0), Builtin());
    EXPECT_EQ(UnitNames(Builtin()), (std::vector<std::u16string>{u"m", u"m", u"s"}));
    EXPECT_EQ(table_.FindBinding({1, 1}, u"t"), nullptr);
    EXPECT_TRUE(table_.RealUnitForms().empty());
    // Finished results are not part of the reset; the record stored under {7, 1} can still be
    // found.
    EXPECT_NE(table_.FindFinishedResult({7, 1}), nullptr);
}

// The variables are defined out of order so that filing has to insert and not append. On equal
// positions the new entry goes first: a0 lands before both constants at 0, and inc at -1 comes
// before a0.
TEST_F(SymbolTableTest, DefinitionsAreFiledInPositionOrder) {
    RegisterBuiltins();  // the constants lie at position 0
    DefineVariable(5, 1, u"a5");
    DefineVariable(2, 1, u"a2");
    DefineVariable(7, 1, u"a7");
    DefineVariable(-1, 1, u"inc");
    DefineVariable(0, 1, u"a0");
    EXPECT_EQ(VariableNames(),
              (std::vector<std::u16string>{u"inc", u"a0", u"e", u"e", u"a2", u"a5", u"a7"}));
}

TEST_F(SymbolTableTest, RedefiningAFunctionKeepsItsPlace) {
    // Only this first definition brings in the name x. Finding it after the redefinition shows
    // that the new record took over the used names of the old one, besides its place before g.
    const ExpressionKey f = DefineFunction(2, 1, u"f", {u"x"});
    DefineFunction(3, 1, u"g");
    DefineFunction(2, 1, u"f");
    ASSERT_EQ(table_.GetFunctionCount(), 2);
    EXPECT_EQ(table_.GetFunction(0).GetKey(), f);
    EXPECT_TRUE(table_.GetFunction(0).UsesName(u"x"));

    // Under another name the same key files a second record, before every
    // entry of its own formula; the caller removes the old definition first.
    DefineFunction(2, 1, u"h");
    ASSERT_EQ(table_.GetFunctionCount(), 3);
    EXPECT_EQ(table_.GetFunction(0).GetNameText(), u"h");
    EXPECT_EQ(table_.GetFunction(1).GetNameText(), u"f");
}

// Units differ from variables here: the builtin ones stay in front whatever the position. Even inc
// at -1 comes after m, m and s, and position order holds among the user units only.
TEST_F(SymbolTableTest, UserUnitsNeverGoBeforeTheBuiltinOnes) {
    RegisterBuiltins();
    DefineUnit(0, 1, u"u0", Builtin());
    DefineUnit(3, 1, u"u3", Builtin());
    DefineUnit(1, 1, u"u1", Builtin());
    DefineUnit(-1, 1, u"inc", Builtin());
    EXPECT_EQ(UnitNames(Builtin()),
              (std::vector<std::u16string>{u"m", u"m", u"s", u"inc", u"u0", u"u1", u"u3"}));
}

TEST_F(SymbolTableTest, AskingAnUnknownCategoryFilesItEmpty) {
    EXPECT_EQ(table_.GetUnitNameCount(), 0);
    // The count is a query with a side effect: it returns 0 and also files the category, so the
    // number of categories goes from 0 to 1. An index outside the list gives an empty name and
    // does not throw, unlike GetResultAt().
    EXPECT_EQ(table_.GetUnitDefinitionCount(u"Time"), 0);
    EXPECT_EQ(table_.GetUnitNameCount(), 1);
    EXPECT_EQ(table_.GetUnitName(0), u"Time");
    EXPECT_EQ(table_.GetUnitName(1), u"");
    EXPECT_EQ(table_.GetUnitName(-1), u"");
}

TEST_F(SymbolTableTest, AUserUnitReplacesTheOneOfItsKey) {
    RegisterBuiltins();
    const ExpressionKey document = DefineUnit(1, 1, u"km", u"Length");
    const ExpressionKey include = DefineUnit(-1, 1, u"mi", u"Length");
    // All three kinds of unit get a value first: one from the document, one with a negative
    // formula key and a builtin one. That way the next definition can show whose values it
    // discards.
    for (const ExpressionKey& key : {document, include})
        table_.FindUnitAt(key)->SetRealValue(10, Real(53, 1000));
    table_.FindBuiltinUnit(u"m", NUMBER_TYPE_REAL)->SetRealValue(10, Real(53, 1));
    FillUnitFormCache();

    // A new unit may change what other document units are worth, so the value of km is dropped and
    // must be computed again. The unit at key -1 and the builtin one keep theirs. The cached forms
    // go as well.
    DefineUnit(2, 1, u"ft", u"Length");
    EXPECT_EQ(table_.FindUnitAt(document)->FindRealValue(10), nullptr);
    EXPECT_NE(table_.FindUnitAt(include)->FindRealValue(10), nullptr);
    EXPECT_NE(table_.FindBuiltinUnit(u"m", NUMBER_TYPE_REAL)->FindRealValue(10), nullptr);
    EXPECT_TRUE(table_.RealUnitForms().empty());

    // The same key under another name: the old unit goes.
    DefineUnit(1, 1, u"cm", u"Length");
    EXPECT_EQ(UnitNames(u"Length"), (std::vector<std::u16string>{u"mi", u"cm", u"ft"}));

    // A formula its window no longer holds files nothing.
    EXPECT_FALSE(table_.AddUserUnit(window_.Ref(), 77, 1, ParserString(u"x", 1), u"",
                                    ParserString(u"Length", 1), ParserString(u"1", 1)));
    EXPECT_EQ(table_.GetUnitDefinitionCount(u"Length"), 3);
}

TEST_F(SymbolTableTest, UsedNamesGoToTheRecordOfTheKey) {
    table_.AddResultExpression(Result(1, 1, u"r"));
    const ExpressionKey variable = DefineVariable(2, 1, u"v");
    // The function and the unit below share one key. A used name is entered in every record found
    // under its key, so both must show it; a search that stopped at the function would miss the
    // unit.
    const ExpressionKey shared = DefineFunction(3, 1, u"f");
    DefineUnit(3, 1, u"u", u"Length");
    table_.AddUsedName(u"n", {1, 1});
    table_.AddUsedName(u"n", variable);
    table_.AddUsedName(u"n", shared);
    table_.AddUsedName(u"n", {9, 9});  // nothing there
    EXPECT_TRUE(table_.FindResult({1, 1})->UsesName(u"n"));
    EXPECT_TRUE(table_.FindVariableAt(variable)->UsesName(u"n"));
    EXPECT_TRUE(table_.FindFunctionAt(shared)->UsesName(u"n"));
    EXPECT_TRUE(table_.FindUnitAt(shared)->UsesName(u"n"));
}

TEST_F(SymbolTableTest, OneBindingPerKeyAndName) {
    const FormulaWindowRef w = window_.Ref();
    // A second binding with the same key and name replaces the first, so the value found below is
    // 2. The name k and the formula 2 each differ in one part of that pair and get bindings of
    // their own.
    table_.BindReal(w, 1, 1, u"t", Real(DigitsToBits(14), 1));
    table_.BindReal(w, 1, 1, u"t", Real(DigitsToBits(14), 2));
    table_.BindInteger(w, 1, 1, u"k", Integer(5));
    table_.BindReal(w, 2, 1, u"t", Real(DigitsToBits(14), 3));
    CVariableExpression* t = table_.FindBinding({1, 1}, u"t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetKind(), EXPRESSION_BINDING);
    EXPECT_EQ(t->GetNumberType(), NUMBER_TYPE_REAL);
    // The value is looked up by 14, the digit count its precision was made from, while an integer
    // is found under 0.
    ASSERT_NE(t->FindRealValue(14), nullptr);
    EXPECT_TRUE(*t->FindRealValue(14) == 2);
    EXPECT_TRUE(*table_.FindBinding({1, 1}, u"k")->FindIntegerValue(0) == 5);

    // Key and name must both match for a removal: t of the other formula and k of the same one
    // remain.
    table_.RemoveBinding({1, 1}, u"t");
    EXPECT_EQ(table_.FindBinding({1, 1}, u"t"), nullptr);
    EXPECT_NE(table_.FindBinding({2, 1}, u"t"), nullptr);
    EXPECT_NE(table_.FindBinding({1, 1}, u"k"), nullptr);
}

// Registering again replaces functions and variables but adds the units a second time, 3 + 3 = 6.
// Both constants named e survive, so the name alone does not decide what is a twin.
TEST_F(SymbolTableTest, RegisteringTwiceReplacesTheTwins) {
    RegisterBuiltins();
    RegisterBuiltins();
    EXPECT_EQ(table_.GetFunctionCount(), 2);
    EXPECT_EQ(table_.GetVariableCount(), 2);
    EXPECT_EQ(table_.GetUnitDefinitionCount(Builtin()), 6);  // units are appended
}

TEST_F(SymbolTableTest, OneFinishedResultPerKey) {
    ParserExpression first = Result(1, 1, u"a");
    first.SetError(MathException(err::kOutOfRange), 0);
    table_.StoreFinishedResult(first);
    const CVariableExpression definition = CVariableExpression::UserVariable(
        window_.Ref(), 1, 1, EXPRESSION_USER_VARIABLE, NUMBER_TYPE_NONE, ParserString(u"v", 1), u"",
        u"", ParserString(u"b", 1));
    // The second record is of another class and has no error, yet it replaces the first because
    // only the key counts. Its text "b" proves which one is kept; node 2 of the same formula is a
    // different key.
    table_.StoreFinishedResult(definition);
    ASSERT_NE(table_.FindFinishedResult({1, 1}), nullptr);
    EXPECT_EQ(table_.FindFinishedResult({1, 1})->GetText().GetText(), u"b");
    EXPECT_EQ(table_.FindFinishedResult({1, 2}), nullptr);
}

TEST_F(SymbolTableTest, DefinitionsOfAFormula) {
    // The definitions are filed in the reverse of the expected order. The result comes grouped by
    // kind, variables, then functions, then units, whatever the order of filing or the node
    // number. Formula 3 must not show up.
    DefineUnit(2, 3, u"u", u"Length");
    DefineFunction(2, 2, u"f");
    DefineVariable(2, 1, u"v");
    DefineVariable(3, 1, u"w");
    std::vector<ParserExpression*> found;
    table_.CollectDefinitionsOfFormula(2, found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->GetKind(), EXPRESSION_USER_VARIABLE);
    EXPECT_EQ(found[1]->GetKind(), EXPRESSION_USER_FUNCTION);
    EXPECT_EQ(found[2]->GetKind(), EXPRESSION_USER_UNIT);
}

// Every filing operation asks the window where the formula is; a window that
// has closed gets nothing filed.
TEST_F(SymbolTableTest, ClosedWindowFilesNothing) {
    auto gone = std::make_unique<test::FakeFormulaWindow>();
    // The formula is placed before the window closes, so the refusals below come from the closed
    // window and not from an unknown formula. The reference outlives the window and has to notice
    // that it is gone.
    gone->Place(1, 1);
    const FormulaWindowRef ref = gone->Ref();
    gone.reset();
    EXPECT_FALSE(
        table_.DefineVariable(ref, 1, 1, ParserString(u"1", 1), ParserString(u"v", 1), u"", u""));
    EXPECT_FALSE(table_.DefineFunction(ref, 1, 1, ParserString(u"1", 1), ParserString(u"f", 1), {},
                                       u"", u""));
    EXPECT_FALSE(table_.AddUserUnit(ref, 1, 1, ParserString(u"u", 1), u"",
                                    ParserString(u"Length", 1), ParserString(u"1", 1)));
    EXPECT_EQ(table_.GetVariableCount(), 0);
    EXPECT_EQ(table_.GetFunctionCount(), 0);
    // The check comes before anything is filed: not even an empty "Length" category is left
    // behind.
    EXPECT_EQ(table_.GetUnitNameCount(), 0);
}

}  // namespace
}  // namespace tq
