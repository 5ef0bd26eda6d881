/*
 * Checks which definition a name leads to from a given formula position, and which results depend
 * on a definition. The tests file variables, functions and units through the fixture's helpers,
 * then compare the keys of the records found with the keys the helpers returned. Positions drive
 * the outcome: a definition counts for formulas below it, not for its own. The later tests follow
 * used names from a result back through definitions, with a limit on position queries that turns a
 * runaway walk into a failure.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SymbolTableFixture.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

class SymbolTableLookupTest : public test::SymbolTableFixture {};

// A definition is seen only from the formulas below its own; the nearest
// one above wins, and include files lie above every document formula.
struct NearestCase {
    // The position the look-up is made from; the definition must lie strictly above it.
    std::int32_t from;
    std::optional<std::int32_t> foundAt;  // the formula of the definition found
};
// With x defined at 2 and 5, formula 5 still gets the one at 2, because its own definition does
// not count. Formulas 2 and 0 have nothing above them and find none.
constexpr NearestCase kNearestCases[] = {{7, 5}, {6, 5}, {5, 2}, {4, 2}, {2, {}}, {0, {}}};

// One test per row of a table of cases.
class SymbolTableLookupRowsTest : public SymbolTableLookupTest,
                                  public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SymbolTableLookupRowsTest, NearestDefinitionAbove) {
    const ExpressionKey at2 = DefineVariable(2, 1, u"x");
    const ExpressionKey at5 = DefineVariable(5, 1, u"x");
    const NearestCase& row = kNearestCases[GetParam()];
    // Any expected position other than 5 is taken to mean the definition at 2, so a row that names
    // a third position needs a change here as well.
    const std::optional<ExpressionKey> found =
        row.foundAt ? std::optional(*row.foundAt == 5 ? at5 : at2) : std::nullopt;
    SCOPED_TRACE(row.from);
    // The three look-ups must agree on each row; a default key stands for nothing found.
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"x", NUMBER_TYPE_REAL, row.from)),
              found.value_or(ExpressionKey{}));
    EXPECT_EQ(table_.IsVariableName(u"x", row.from), found.has_value());
    EXPECT_EQ(KeyOf(table_.FindNearestUserValue(u"x", row.from)), found.value_or(ExpressionKey{}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SymbolTableLookupRowsTest, test::Rows(kNearestCases),
                         test::RowNames(kNearestCases, [](const NearestCase& c) {
                             return "from " + std::to_string(c.from);
                         }));

TEST_F(SymbolTableLookupTest, NearestDefinitionAboveComesFromAnInclude) {
    DefineVariable(2, 1, u"x");
    DefineVariable(5, 1, u"x");
    // Position -2 lies above the whole document, so this x is visible from 0. From 2 it wins as
    // well, since the x at 2 does not see itself, and from -2 it is hidden for the same reason.
    const ExpressionKey include = DefineVariable(-2, 1, u"x");
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"x", NUMBER_TYPE_REAL, 0)), include);
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"x", NUMBER_TYPE_REAL, 2)), include);
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"x", NUMBER_TYPE_REAL, -2)), ExpressionKey{});
    // The first visible in list order, this one counting its own formula.
    EXPECT_EQ(KeyOf(table_.FindUserVariableVisible(u"x", 5)), include);
}

TEST_F(SymbolTableLookupTest, AUserVariableHidesTheConstantBelowIt) {
    RegisterBuiltins();
    // Position 3 splits the answers: from 4 the user's e is found, while from 3 it is not yet
    // visible and the constant shows through.
    const ExpressionKey user = DefineVariable(3, 1, u"e");
    for (std::int32_t type : {NUMBER_TYPE_REAL, NUMBER_TYPE_COMPLEX}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"e", type, 4)), user);
        const CVariableExpression* above = table_.FindVariableOrUnit(u"e", type, 3);
        // Fatal, because the next lines dereference the record.
        ASSERT_NE(above, nullptr);
        EXPECT_EQ(above->GetKind(), EXPRESSION_BUILTIN_CONSTANT);
        // The constant is registered once for each of the two types, and the look-up must return
        // the record of the type asked for.
        EXPECT_EQ(above->GetNumberType(), type);
    }
    // Integer has no constant e.
    EXPECT_EQ(table_.FindVariableOrUnit(u"e", NUMBER_TYPE_INTEGER, 3), nullptr);
    // A user variable answers for any of the types tried here, even integer, for which no constant
    // exists.
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"e", NUMBER_TYPE_INTEGER, 4)), user);
    EXPECT_NE(table_.FindBuiltinConstant(u"e", NUMBER_TYPE_COMPLEX), nullptr);
    // Asked from 9, where the user's e is visible, this look-up still returns the constant: it
    // passes over the user's definition.
    EXPECT_EQ(table_.FindVariableForType(u"e", NUMBER_TYPE_REAL, 9)->GetKind(),
              EXPRESSION_BUILTIN_CONSTANT);
}

TEST_F(SymbolTableLookupTest, FirstAliasesNameTheDefinitionToo) {
    const ExpressionKey x = DefineVariable(1, 1, u"x", {}, u"y");
    EXPECT_TRUE(table_.IsVariableName(u"y", 2));
    // An alias follows the same rule as the name: it is not visible from the defining formula
    // itself.
    EXPECT_FALSE(table_.IsVariableName(u"y", 1));
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"y", NUMBER_TYPE_REAL, 2)), x);
    // These compare names only.
    EXPECT_EQ(table_.FindUserVariableVisible(u"y", 2), nullptr);
    EXPECT_EQ(table_.FindNearestUserValue(u"y", 2), nullptr);
}

TEST_F(SymbolTableLookupTest, Functions) {
    RegisterBuiltins();
    const ExpressionKey f2 = DefineFunction(2, 1, u"f");
    const ExpressionKey f6 = DefineFunction(6, 1, u"f");
    DefineFunction(4, 1, u"sin");  // a user function named like a built-in
    EXPECT_EQ(KeyOf(table_.FindNearestFunction(u"f", 8)), f6);
    // From 5 the f at 6 lies below and is ignored, so the one at 2 is found.
    EXPECT_EQ(KeyOf(table_.FindNearestFunction(u"f", 5)), f2);
    EXPECT_EQ(table_.FindNearestFunction(u"f", 2), nullptr);
    // Functions differ from variables here: the built-in sin wins although a user's sin stands
    // nearer, at 4.
    EXPECT_EQ(table_.FindNearestFunction(u"sin", 9)->GetKind(), EXPRESSION_BUILTIN_FUNCTION);
    // Asked from formula 6, which defines f itself, this returns the earlier f at 2.
    EXPECT_EQ(KeyOf(table_.FindUserFunctionAbove(u"f", 6)), f2);
    EXPECT_EQ(KeyOf(table_.FindFunction(u"f", NUMBER_TYPE_REAL, 3)), f2);
    // There is no fallback to another number type: abs exists for integers, so a real look-up
    // finds nothing. The integer one succeeds even from 0, as built-ins need no formula above.
    EXPECT_EQ(table_.FindFunction(u"abs", NUMBER_TYPE_REAL, 9), nullptr);
    EXPECT_NE(table_.FindFunction(u"abs", NUMBER_TYPE_INTEGER, 0), nullptr);
    EXPECT_NE(
        table_.FindBuiltinFunctionTagged(u"sin", NUMBER_TYPE_REAL, SIGNATURE_ONE_ARGUMENT_ANGLE),
        nullptr);
    // The signature is part of the match, so sin with a plain argument is not the sin registered
    // with an angle.
    EXPECT_EQ(table_.FindBuiltinFunctionTagged(u"sin", NUMBER_TYPE_REAL, SIGNATURE_ONE_ARGUMENT),
              nullptr);
    EXPECT_TRUE(table_.IsFunctionName(u"sin", 0));
    EXPECT_TRUE(table_.IsFunctionName(u"f", 3));
    EXPECT_FALSE(table_.IsFunctionName(u"f", 2));
}

TEST_F(SymbolTableLookupTest, Units) {
    RegisterBuiltins();
    const ExpressionKey km = DefineUnit(2, 1, u"km", u"Length");
    // A user unit may also join the built-in category, which is how ft comes to be filed beside m
    // and s.
    const ExpressionKey ft = DefineUnit(1, 1, u"ft", Builtin());
    // The name x is defined as a unit in two categories, at 2 and at 4, so that the choice between
    // categories can be tested.
    const ExpressionKey lengthX = DefineUnit(2, 2, u"x", u"Length");
    const ExpressionKey timeX = DefineUnit(4, 1, u"x", u"Time");
    const ExpressionKey otherM = DefineUnit(5, 1, u"m", u"Length");

    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"km", NUMBER_TYPE_REAL, 3)), km);
    EXPECT_EQ(table_.FindVariableOrUnit(u"km", NUMBER_TYPE_REAL, 2), nullptr);
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"ft", NUMBER_TYPE_RATIONAL, 2)), ft);
    // Both m records carry one name, so the type of the record returned shows which was chosen.
    EXPECT_EQ(table_.FindVariableOrUnit(u"m", NUMBER_TYPE_RATIONAL, 0)->GetNumberType(),
              NUMBER_TYPE_RATIONAL);
    // Across categories the one nearest above wins.
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"x", NUMBER_TYPE_REAL, 9)), timeX);
    // From 4 the Time unit is the formula's own and does not count, which leaves the Length unit
    // at 2.
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"x", NUMBER_TYPE_REAL, 4)), lengthX);
    EXPECT_EQ(KeyOf(table_.FindNearestUserValue(u"x", 9)), timeX);

    // The user's unit is found for a complex look-up too, although it was never registered for a
    // number type.
    EXPECT_EQ(KeyOf(table_.FindUnit(u"km", u"Length", 3, NUMBER_TYPE_COMPLEX)), km);
    EXPECT_EQ(table_.FindUnit(u"km", u"Length", 2, NUMBER_TYPE_COMPLEX), nullptr);
    // Built-in units are found even from an include's position, here -5.
    EXPECT_EQ(table_.FindUnit(u"m", Builtin(), -5, NUMBER_TYPE_RATIONAL)->GetKind(),
              EXPRESSION_BUILTIN_UNIT);
    EXPECT_EQ(table_.FindBuiltinUnitByName(u"s")->GetNumberType(), NUMBER_TYPE_REAL);
    EXPECT_EQ(table_.FindBuiltinUnit(u"s", NUMBER_TYPE_RATIONAL), nullptr);

    EXPECT_EQ(KeyOf(table_.FindUnitAtPosition(u"x", 4)), timeX);
    // The position must match exactly: nothing named x stands at 3, though a nearest-above search
    // from there would find the unit at 2.
    EXPECT_EQ(table_.FindUnitAtPosition(u"x", 3), nullptr);
    EXPECT_EQ(table_.FindUnitInOtherCategory(*table_.FindUnitAt(otherM))->GetKind(),
              EXPRESSION_BUILTIN_UNIT);
    // The search for a namesake in another category also looks upwards: from Time at 4 it finds
    // Length at 2, but from Length at 2 it does not find Time at 4.
    EXPECT_EQ(KeyOf(table_.FindUnitInOtherCategory(*table_.FindUnitAt(timeX))), lengthX);
    EXPECT_EQ(table_.FindUnitInOtherCategory(*table_.FindUnitAt(lengthX)), nullptr);
    EXPECT_TRUE(table_.IsUnitName(u"m", -9));
    EXPECT_TRUE(table_.IsUnitName(u"km", 3));
    EXPECT_FALSE(table_.IsUnitName(u"km", 2));
}

// Look-ups go through an index by name: every way the lists change (a
// record filed over another with a new alias, one inserted before the
// others, removals, the reset) must show in the next look-up.
TEST_F(SymbolTableLookupTest, LookUpsFollowEveryChangeOfTheLists) {
    RegisterBuiltins();
    const ExpressionKey x = DefineVariable(3, 1, u"x", {}, u"y");
    // Looking up before the change matters: an index filled now would go stale if the refiling
    // below did not update it.
    ASSERT_EQ(KeyOf(table_.FindVariableOrUnit(u"y", NUMBER_TYPE_REAL, 4)), x);
    DefineVariable(3, 1, u"x", {}, u"z");  // the same definition, its alias changed
    EXPECT_EQ(table_.FindVariableOrUnit(u"y", NUMBER_TYPE_REAL, 4), nullptr);
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"z", NUMBER_TYPE_REAL, 4)), x);

    // Filed before x in the list, so that x moves.
    const ExpressionKey above = DefineVariable(1, 1, u"w");
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"x", NUMBER_TYPE_REAL, 4)), x);
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"w", NUMBER_TYPE_REAL, 4)), above);
    // Here f is filed first and g then goes in above it, as w did before x. Node 2 keeps the key
    // of g apart from that of w, which is node 1 of the same formula.
    const ExpressionKey f = DefineFunction(2, 1, u"f");
    const ExpressionKey g = DefineFunction(1, 2, u"g");
    EXPECT_EQ(KeyOf(table_.FindFunction(u"f", NUMBER_TYPE_REAL, 4)), f);
    EXPECT_EQ(KeyOf(table_.FindFunction(u"g", NUMBER_TYPE_REAL, 4)), g);
    const ExpressionKey km = DefineUnit(2, 2, u"km", u"Length");
    DefineUnit(1, 3, u"mi", u"Length");
    EXPECT_EQ(KeyOf(table_.FindUnit(u"km", u"Length", 4, NUMBER_TYPE_REAL)), km);

    // The records w and g stand above x and f, so their removal must leave the later records
    // reachable as well as hide the removed names.
    table_.RemoveAt(above);
    table_.RemoveAt(g);
    table_.RemoveAt(km);
    EXPECT_EQ(table_.FindVariableOrUnit(u"w", NUMBER_TYPE_REAL, 4), nullptr);
    EXPECT_EQ(KeyOf(table_.FindVariableOrUnit(u"x", NUMBER_TYPE_REAL, 4)), x);
    EXPECT_EQ(table_.FindFunction(u"g", NUMBER_TYPE_REAL, 4), nullptr);
    EXPECT_EQ(KeyOf(table_.FindFunction(u"f", NUMBER_TYPE_REAL, 4)), f);
    EXPECT_EQ(table_.FindUnit(u"km", u"Length", 4, NUMBER_TYPE_REAL), nullptr);
    EXPECT_FALSE(table_.IsUnitName(u"km", 4));

    // The reset is checked on x, f and mi, which are still filed at this point, and then on
    // built-ins, which must stay.
    table_.RemoveAllButBuiltins();
    EXPECT_EQ(table_.FindVariableOrUnit(u"x", NUMBER_TYPE_REAL, 4), nullptr);
    EXPECT_EQ(table_.FindFunction(u"f", NUMBER_TYPE_REAL, 4), nullptr);
    EXPECT_FALSE(table_.IsUnitName(u"mi", 4));
    EXPECT_EQ(table_.FindFunction(u"sin", NUMBER_TYPE_REAL, 4)->GetKind(),
              EXPRESSION_BUILTIN_FUNCTION);
    EXPECT_EQ(table_.FindVariableOrUnit(u"e", NUMBER_TYPE_REAL, 4)->GetKind(),
              EXPRESSION_BUILTIN_CONSTANT);
}

// Which results a changed definition concerns: those below it that use it,
// directly or through other definitions.
struct DependsCase {
    const char* what;
    std::u16string name;
    std::int32_t definedAt;
    std::int32_t resultAt;
    std::vector<std::u16string> uses;
    bool depends;
};
// The rows run against the definitions the test files: b at 3 and f at 2 both use a at 1. A result
// at 5 that names b therefore depends on a, while one at 0 stands above the definition and does
// not.
const DependsCase kDependsCases[] = {
    {"directly", u"a", 1, 5, {u"a"}, true},
    {"through a variable", u"a", 1, 5, {u"b"}, true},
    {"through a function", u"a", 1, 5, {u"f"}, true},
    {"not at all", u"a", 1, 5, {u"q"}, false},
    {"above the definition", u"a", 1, 0, {u"b"}, false},
    {"a unit", u"km", 2, 4, {u"km"}, true},
    {"a unit, above it", u"km", 2, 1, {u"km"}, false},
    {"a unit is not followed further", u"km", 2, 4, {u"b"}, false},
};

using SymbolTableDependsTest = SymbolTableLookupRowsTest;

TEST_P(SymbolTableDependsTest, DependsOnThroughDefinitions) {
    DefineVariable(1, 1, u"a");
    DefineVariable(3, 1, u"b", {u"a"});
    DefineFunction(2, 1, u"f", {u"a"});
    DefineUnit(2, 2, u"km", u"Length");
    // The node the table's loop gave this row.
    std::int32_t node = 10 + static_cast<std::int32_t>(GetParam());
    const DependsCase& c = kDependsCases[GetParam()];
    SCOPED_TRACE(c.what);
    // Results get node ids from 11 up, clear of nodes 1 and 2 used by the definitions. The row
    // with its result at 1 shares a formula key with a, so equal node ids would make the two keys
    // collide.
    const ExpressionKey result = SubmitUsing(c.resultAt, ++node, c.uses);
    EXPECT_EQ(table_.DependsOn(c.name, c.definedAt, result), c.depends);
}

// The suite shares its fixture class with the nearest-definition rows, so it is this instantiation
// that makes the parameter an index into kDependsCases.
INSTANTIATE_TEST_SUITE_P(Cases, SymbolTableDependsTest, test::Rows(kDependsCases),
                         test::RowNames(kDependsCases,
                                        [](const DependsCase& c) { return std::string(c.what); }));

TEST_F(SymbolTableLookupTest, DefinitionsAffectTheResultsThatReadThem) {
    const ExpressionKey a = DefineVariable(1, 1, u"a");
    const ExpressionKey b = DefineVariable(3, 1, u"b", {u"a"});
    DefineFunction(2, 1, u"f", {u"a"});
    DefineUnit(2, 2, u"km", u"Length");

    // The result names b alone, yet a must affect it too, because b reads a.
    const ExpressionKey user = SubmitUsing(6, 99, {u"b"});
    EXPECT_TRUE(table_.DefinitionAffects(a, user));
    EXPECT_TRUE(table_.DefinitionAffects(b, user));
    // No record has the key {8, 8}, and an unknown definition affects nothing.
    EXPECT_FALSE(table_.DefinitionAffects({8, 8}, user));
}

// Definitions that name themselves or each other must not send the test
// round for ever.
TEST_F(SymbolTableLookupTest, DependsOnEndsOnRings) {
    // A walk that circles for ever would pass this limit and make the window throw, so the test
    // fails instead of hanging.
    window_.SetQueryLimit(100000);
    DefineVariable(2, 1, u"p");
    const ExpressionKey self = DefineVariable(3, 1, u"x", {u"x"});
    const ExpressionKey y = DefineVariable(4, 1, u"y", {u"z"});
    // The ring of y and z has a way out to p, unlike the rings of x, of u and w, and of g. From y
    // the walk goes to z, must skip y the second time, and still has to try p.
    DefineVariable(4, 2, u"z", {u"y", u"p"});
    const ExpressionKey u = DefineVariable(5, 1, u"u", {u"w"});
    DefineVariable(5, 2, u"w", {u"u"});
    const ExpressionKey f = DefineFunction(6, 1, u"g", {u"g"});

    EXPECT_FALSE(table_.DependsOn(u"p", 2, self));
    EXPECT_TRUE(table_.DependsOn(u"p", 2, y));
    EXPECT_FALSE(table_.DependsOn(u"p", 2, u));
    EXPECT_FALSE(table_.DependsOn(u"p", 2, f));
    // The first name, u, leads into a ring without p; the walk must give that up and go on to y,
    // which reaches it. The next result has only such dead ends.
    EXPECT_TRUE(table_.DependsOn(u"p", 2, SubmitUsing(7, 1, {u"u", u"y"})));
    EXPECT_FALSE(table_.DependsOn(u"p", 2, SubmitUsing(7, 2, {u"u", u"x", u"g"})));
}

// Thirty levels of two definitions, each using both of the level below: a
// walk that does not remember the definitions it has seen takes 2^30 steps.
TEST_F(SymbolTableLookupTest, DependsOnVisitsASharedDefinitionOnce) {
    for (const bool reaches : {false, true}) {
        SCOPED_TRACE(reaches);
        // Clears the previous round's definitions, which use the same names and keys.
        table_.RemoveAllButBuiltins();
        DefineVariable(0, 1, u"a");
        // The name unrelated has no definition, so in the first round the walk has to exhaust all
        // sixty definitions before it can say no. In the second round the lowest level uses a.
        std::vector<std::u16string> below{reaches ? u"a" : u"unrelated"};
        for (int level = 1; level <= 30; ++level) {
            // Adding the level to the at sign gives each level its own character, from A at level
            // 1 to the caret at level 30.
            const std::u16string left = u"b" + std::u16string(1, char16_t(u'@' + level));
            const std::u16string right = u"c" + std::u16string(1, char16_t(u'@' + level));
            DefineVariable(level, 1, left, below);
            DefineVariable(level, 2, right, below);
            below = {left, right};
        }
        const ExpressionKey result = SubmitUsing(31, 1, below);
        // Set after the definitions are filed, and setting it zeroes the count, so only the walk's
        // queries are measured. With sixty definitions, 5000 leaves room for several queries on
        // each but not for a doubling at every level.
        window_.SetQueryLimit(5000);
        EXPECT_EQ(table_.DependsOn(u"a", 0, result), reaches);
        // Lifted again so that filing the next round's definitions cannot run into the limit.
        window_.SetQueryLimit(INT64_MAX);
    }
}

}  // namespace
}  // namespace tq
