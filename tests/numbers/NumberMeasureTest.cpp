/*
 * Checks the unit lists attached to numbers, their order, equality, algebra and editing, where a
 * list is a sequence of names with integer powers. Rows write units as plain pairs: M builds a
 * CompoundNumberMeasure from them and L reads one back in stored order, so comparing through L
 * checks the order too. Products, quotients, powers and roots return new lists, while the editing
 * methods tried here change their list in place, except DividePowers, which returns a copy.
 * Failures are compared by the number that ThrownCode returns.
 */
#include "numbers/NumberMeasure.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "numbers/CoeffMeasure.h"
#include "numbers/ThrownCode.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::ThrownCode;
using Units = std::vector<std::pair<std::u16string, std::int32_t>>;

// Inserts by name, so a row may list its units in any order. Equal names are not merged: a name
// given twice stays as two entries.
CompoundNumberMeasure M(const Units& units) {
    CompoundNumberMeasure m;
    for (const auto& [name, power] : units)
        m.InsertSorted(name, power);
    return m;
}

// The units in list order, so that tests see the order as well.
Units L(const CompoundNumberMeasure& m) {
    Units out;
    for (const NumberMeasure& unit : m)
        out.emplace_back(unit.name, unit.power);
    return out;
}

// A row's label: its units and powers.
std::string Label(const Units& units) {
    std::string text;
    // Each UTF-16 unit is narrowed to a char, which is enough for the ASCII names in these tables.
    for (const auto& [name, power] : units)
        text += std::string(name.begin(), name.end()) + std::to_string(power) + " ";
    return text.empty() ? "none" : text;
}

TEST(NumberMeasureTest, InsertSortedKeepsNameOrderWithPrefixesFirstAndEqualNamesAfter) {
    CompoundNumberMeasure m;
    m.InsertSorted(u"s", -2);
    m.InsertSorted(u"mm", 1);
    m.InsertSorted(u"m", 3);
    // The second m goes behind the first although its name is equal, so entries with one name keep
    // their order of insertion.
    m.InsertSorted(u"m", 4);
    m.InsertSorted(u"K", 1);  // capitals sort before small letters
    EXPECT_EQ(L(m), (Units{{u"K", 1}, {u"m", 3}, {u"m", 4}, {u"mm", 1}, {u"s", -2}}));

    // Front insertion ignores the name order: z lands before K, and erasing index 0 restores the
    // sorted list.
    m.InsertAtFront({u"z", 1});
    EXPECT_EQ(L(m).front(), (std::pair<std::u16string, std::int32_t>{u"z", 1}));
    m.EraseAt(0);
    m.EraseAt(99);  // out of range: nothing happens
    EXPECT_EQ(m.GetCount(), 5u);
    // FindUnit matches the name alone and returns the first index, here 1 after K. FindFactor
    // needs the power as well, so m with 4 is at 2, and s with 2 is not found because its power is
    // -2.
    EXPECT_EQ(m.FindUnit(u"m"), 1);
    EXPECT_EQ(m.FindFactor({u"m", 4}), 2);
    EXPECT_EQ(m.FindUnit(u"kg"), -1);
    EXPECT_EQ(m.FindFactor({u"s", 2}), -1);
}

TEST(NumberMeasureTest, EqualityIgnoresOrderButNotPowers) {
    CompoundNumberMeasure unordered;
    // Inserting at the front leaves s before m, the reverse of what M builds, so equality cannot
    // compare position by position.
    unordered.InsertAtFront({u"m", 1});
    unordered.InsertAtFront({u"s", -1});
    EXPECT_TRUE(unordered == M({{u"m", 1}, {u"s", -1}}));
    EXPECT_FALSE(M({{u"m", 1}}) == M({{u"m", 2}}));
    EXPECT_TRUE(M({{u"m", 1}}) != M({{u"m", 1}, {u"s", 1}}));
    EXPECT_TRUE(CompoundNumberMeasure() == CompoundNumberMeasure());
}

TEST(NumberMeasureTest, SumsNeedEqualUnits) {
    EXPECT_EQ(L(MeasureSum(M({{u"m", 1}, {u"s", -1}}), M({{u"s", -1}, {u"m", 1}}))),
              (Units{{u"m", 1}, {u"s", -1}}));
    EXPECT_EQ(ThrownCode([] { MeasureSum(M({{u"m", 1}}), M({{u"s", 1}})); }), 389);
    EXPECT_EQ(ThrownCode([] { MeasureDifference(M({{u"m", 1}}), M({})); }), 389);
    // A plain number counts as a value without units: it can be added to an empty measure but not
    // to one in metres.
    EXPECT_EQ(ThrownCode([] { MeasureSum(M({{u"m", 1}}), 2); }), 389);
    EXPECT_EQ(ThrownCode([] { MeasureDifference(2.5, M({{u"m", 1}})); }), 389);
    EXPECT_TRUE(MeasureSum(M({}), 2).IsEmpty());
    EXPECT_TRUE(MeasureDifference(1, M({})).IsEmpty());
}

struct ProductCase {
    Units a, b, product, quotient;
};
// Products add the powers of equal names and quotients subtract them, and a unit whose power
// reaches zero is dropped. For m by m^-1 the product is 1 - 1 = 0, an empty list, and the quotient
// is 1 + 1 = 2. Units found only in the divisor appear with their sign turned.
const ProductCase kProductCases[] = {
    {{{u"m", 1}}, {{u"m", -1}}, {}, {{u"m", 2}}},
    {{{u"kg", 1}},
     {{u"m", 1}, {u"s", -2}},
     {{u"kg", 1}, {u"m", 1}, {u"s", -2}},
     {{u"kg", 1}, {u"m", -1}, {u"s", 2}}},
    {{{u"m", 1}}, {{u"m", 1}, {u"s", 1}}, {{u"m", 2}, {u"s", 1}}, {{u"s", -1}}},
    {{{u"m", 2}}, {{u"m", 2}}, {{u"m", 4}}, {}},
    {{}, {{u"s", 2}}, {{u"s", 2}}, {{u"s", -2}}},
    {{{u"s", 1}, {u"m", 1}}, {}, {{u"m", 1}, {u"s", 1}}, {{u"m", 1}, {u"s", 1}}},
};

class MeasureProductTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MeasureProductTest, ProductsAndQuotientsCombinePowers) {
    const ProductCase& c = kProductCases[GetParam()];
    EXPECT_EQ(L(MeasureProduct(M(c.a), M(c.b))), c.product);
    EXPECT_EQ(L(MeasureQuotient(M(c.a), M(c.b))), c.quotient);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasureProductTest, test::Rows(kProductCases),
                         test::RowNames(kProductCases, [](const ProductCase& c) {
                             return Label(c.a) + "by " + Label(c.b);
                         }));

TEST(NumberMeasureTest, ProductsAndQuotientsWithNumbersKeepTheUnits) {
    EXPECT_EQ(L(MeasureProduct(M({{u"m", 1}}), 3)), (Units{{u"m", 1}}));
    EXPECT_EQ(L(MeasureProduct(3.0, M({{u"m", 1}}))), (Units{{u"m", 1}}));
    EXPECT_EQ(L(MeasureQuotient(M({{u"m", 1}}), 2)), (Units{{u"m", 1}}));
    // With the number on the left, the units are all in the divisor, so their powers are negated.
    EXPECT_EQ(L(MeasureQuotient(1, M({{u"s", 2}}))), (Units{{u"s", -2}}));
}

TEST(NumberMeasureTest, PowerOverflowAlwaysFailsWith292AndLeavesOperands) {
    const std::int32_t max = 2147483647;
    // One below the largest int32, the highest power that the operations here still accept as a
    // result. A sum of exactly 2147483647 already fails, and so does its negative counterpart.
    const CompoundNumberMeasure big = M({{u"m", max - 1}});
    const CompoundNumberMeasure low = M({{u"m", -max}});
    EXPECT_EQ(ThrownCode([&] { MeasureProduct(big, M({{u"m", 1}})); }), 292);
    EXPECT_EQ(ThrownCode([&] { MeasureProduct(big, M({{u"m", 2}})); }), 292);
    EXPECT_EQ(ThrownCode([&] { MeasureProduct(low, M({{u"m", -1}})); }), 292);
    EXPECT_EQ(ThrownCode([&] { MeasureProduct(low, low); }), 292);
    EXPECT_EQ(ThrownCode([&] { MeasureQuotient(M({{u"m", 1}}), low); }), 292);
    // Here -2 - 2147483646 = -2147483648 would fit an int32, yet it is refused, since its negation
    // would not fit.
    EXPECT_EQ(ThrownCode([&] { MeasureQuotient(M({{u"m", -2}}), big); }), 292);
    EXPECT_EQ(ThrownCode([&] { MeasureQuotient(1, low); }), 292);
    EXPECT_EQ(ThrownCode([&] { MeasurePower(M({{u"m", 3}}), max); }), 292);
    EXPECT_EQ(ThrownCode([&] { MeasurePower(M({{u"m", 2}}), -max - 1); }), 292);
    EXPECT_EQ(ThrownCode([&] { M({{u"m", -max - 1}}).NegatePowers(); }), 292);
    // The failed calls must not have touched their operand.
    EXPECT_EQ(L(big), (Units{{u"m", max - 1}}));
    // Results inside the limits still succeed at this size, on the positive and on the negative
    // side.
    EXPECT_EQ(L(MeasureProduct(big, M({{u"m", -1}}))), (Units{{u"m", max - 2}}));
    EXPECT_EQ(L(MeasureQuotient(1, M({{u"m", max - 1}}))), (Units{{u"m", -(max - 1)}}));
}

TEST(NumberMeasureTest, PowersAndSquareRoots) {
    EXPECT_EQ(L(MeasurePower(M({{u"m", 1}, {u"s", -1}}), 3)), (Units{{u"m", 3}, {u"s", -3}}));
    EXPECT_EQ(L(MeasurePower(M({{u"m", 1}, {u"s", -1}}), -2)), (Units{{u"m", -2}, {u"s", 2}}));
    // Power zero removes the units altogether and leaves no entries with power 0.
    EXPECT_TRUE(MeasurePower(M({{u"m", 1}}), 0).IsEmpty());

    EXPECT_EQ(L(MeasureSquareRoot(M({{u"m", 4}}))), (Units{{u"m", 2}}));
    // A root halves each power, so all of them must be even; one odd power, as in m^2 s^-3, fails
    // the whole root.
    EXPECT_EQ(L(MeasureSquareRoot(M({{u"m", 2}, {u"s", -4}}))), (Units{{u"m", 1}, {u"s", -2}}));
    EXPECT_TRUE(MeasureSquareRoot(M({})).IsEmpty());
    EXPECT_EQ(ThrownCode([] { MeasureSquareRoot(M({{u"m", 3}})); }), 389);
    EXPECT_EQ(ThrownCode([] { MeasureSquareRoot(M({{u"m", 2}, {u"s", -3}})); }), 389);
}

TEST(NumberMeasureTest, EditingPowers) {
    struct Case {
        Units before;
        std::int32_t n;
        Units after;
    };
    // ReducePower moves a power toward zero whatever its sign, so 2 becomes 1 and -2 becomes -1,
    // and an entry that reaches zero is removed.
    const Case reduce[] = {
        {{{u"m", 2}}, 1, {{u"m", 1}}},   {{{u"m", 1}}, 1, {}},
        {{{u"m", -2}}, 1, {{u"m", -1}}}, {{{u"m", -1}, {u"s", 1}}, 1, {{u"s", 1}}},
        {{{u"s", 1}}, 1, {{u"s", 1}}},  // no m: unchanged
    };
    for (const Case& c : reduce) {
        CompoundNumberMeasure m = M(c.before);
        m.ReducePower(u"m", c.n);
        EXPECT_EQ(L(m), c.after);
    }

    CompoundNumberMeasure m = M({{u"m", 5}, {u"s", -3}});
    m.ScalePowers(2);
    EXPECT_EQ(L(m), (Units{{u"m", 10}, {u"s", -6}}));
    // A negative argument divides by its magnitude and truncates toward zero: 10 / 4 = 2 and -6 /
    // 4 = -1. A positive one multiplies.
    m.ScalePowers(-4);
    EXPECT_EQ(L(m), (Units{{u"m", 2}, {u"s", -1}}));
    m.ScalePowers(-3);  // zeros stay
    EXPECT_EQ(L(m), (Units{{u"m", 0}, {u"s", 0}}));
    m = M({{u"m", 5}, {u"s", -3}});
    m.NegatePowers();
    EXPECT_EQ(L(m), (Units{{u"m", -5}, {u"s", 3}}));
    // Returns the divided list, -5 / 2 = -2 and 3 / 2 = 1, and leaves m as it was, which the next
    // check confirms.
    EXPECT_EQ(L(m.DividePowers(2)), (Units{{u"m", -2}, {u"s", 1}}));
    EXPECT_EQ(L(m), (Units{{u"m", -5}, {u"s", 3}}));
    // Zero is refused by both: it is no divisor, and to ScalePowers it is neither a factor nor a
    // divisor.
    EXPECT_EQ(ThrownCode([&] { m.DividePowers(0); }), 157);
    EXPECT_EQ(ThrownCode([&] { m.ScalePowers(0); }), 157);
}

TEST(NumberMeasureTest, PowerGcd) {
    // The result is never negative, whatever the signs of the powers, and an empty list gives 0.
    EXPECT_EQ(M({{u"m", 2}, {u"s", -4}}).GetPowerGcd(), 2);
    EXPECT_EQ(M({{u"m", -3}}).GetPowerGcd(), 3);
    EXPECT_EQ(M({{u"m", 6}, {u"s", -4}, {u"K", 9}}).GetPowerGcd(), 1);
    EXPECT_EQ(M({}).GetPowerGcd(), 0);
    // The smallest int32 has no positive counterpart in range, so its magnitude cannot be formed.
    EXPECT_EQ(ThrownCode([] { M({{u"m", -2147483647 - 1}}).GetPowerGcd(); }), 292);
}

struct FitsCase {
    Units a, b;
    bool fits;
};
// The signs must agree and the magnitude must not exceed the target's: m^-1 goes into m^-3 but not
// into m. One unit may be missing from a target that has two units, but the same pair does not fit
// into m alone.
const FitsCase kFitsCases[] = {
    {{{u"m", 1}}, {{u"m", 2}}, true},
    {{{u"m", 2}}, {{u"m", 1}}, false},
    {{{u"m", -1}}, {{u"m", 1}}, false},
    {{{u"m", -1}}, {{u"m", -3}}, true},
    {{{u"m", 1}, {u"s", 1}}, {{u"m", 1}, {u"kg", 1}}, true},  // one missing of two
    {{{u"m", 1}, {u"s", 1}}, {{u"m", 1}}, false},
    {{{u"m", 1}, {u"s", 1}, {u"A", 1}}, {{u"m", 1}, {u"kg", 1}}, false},
    {{{u"m", 1}}, {{u"s", 1}}, false},
    {{}, {{u"s", 1}}, true},
    {{}, {}, true},
};

class MeasureFitsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MeasureFitsTest, FitsInto) {
    const FitsCase& c = kFitsCases[GetParam()];
    EXPECT_EQ(M(c.a).FitsInto(M(c.b)), c.fits) << L(M(c.a)).size();
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasureFitsTest, test::Rows(kFitsCases),
                         test::RowNames(kFitsCases, [](const FitsCase& c) {
                             return Label(c.a) + "into " + Label(c.b);
                         }));

struct OrderCase {
    Units less, greater;
};
// A list with fewer units comes first, and the empty one precedes the rest. With one unit each,
// the name decides before the power, and for the same name the higher power comes first. The fifth
// row shows that names alone do not settle longer lists, since h sorts before m.
const OrderCase kOrderCases[] = {
    {{{u"m", 1}}, {{u"m", 1}, {u"s", 1}}},
    {{{u"m", 2}}, {{u"m", 1}}},
    {{{u"m", 2}}, {{u"s", 1}}},
    {{{u"m", 1}}, {{u"s", 1}}},
    {{{u"m", 1}, {u"s", -1}}, {{u"h", -1}, {u"km", 1}}},
    {{}, {{u"m", -5}}},
};

class MeasureOrderTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MeasureOrderTest, StrictOrder) {
    const OrderCase& c = kOrderCases[GetParam()];
    EXPECT_TRUE(M(c.less) < M(c.greater));
    // The reverse must be false, or a comparison that accepts every pair would pass.
    EXPECT_FALSE(M(c.greater) < M(c.less));
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasureOrderTest, test::Rows(kOrderCases),
                         test::RowNames(kOrderCases, [](const OrderCase& c) {
                             return Label(c.less) + "before " + Label(c.greater);
                         }));

// Sorting needs a strict order, in which no element precedes itself.
TEST(NumberMeasureTest, AMeasureIsNotBeforeItself) {
    EXPECT_FALSE(M({{u"m", 1}}) < M({{u"m", 1}}));
}

TEST(NumberMeasureTest, CoeffMeasureHoldsCoefficientAndUnits) {
    CoeffMeasure<int> form;
    // The coefficient starts at zero even for a built-in type, which default initialization alone
    // would leave indeterminate.
    EXPECT_EQ(form.coefficient, 0);
    EXPECT_TRUE(form.measure.IsEmpty());
    form = {5, M({{u"m", 1}})};
    CoeffMeasure<int> copy = form;
    EXPECT_EQ(copy.coefficient, 5);
    EXPECT_EQ(L(copy.measure), (Units{{u"m", 1}}));
}

}  // namespace
}  // namespace tq
