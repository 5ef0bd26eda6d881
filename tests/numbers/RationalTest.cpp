/*
 * Checks the Rational number type: reading text, exact arithmetic, powers, units, comparisons, and
 * copies and moves. Much of the work is driven by tables: a parameterized test receives a row
 * index, looks its row up in the table and prints the row's operands or name when a check fails.
 * Values are compared as exact text and units separately, because the text form leaves the units
 * out. Failures are checked by running the operation inside ThrownCode and comparing the numeric
 * code. Tables that copy the unit constants must stay below them, since objects in one file are
 * initialized from top to bottom.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "numbers/Rational.h"
#include "numbers/ThrownCode.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

using test::ThrownCode;

// The four results are compared character by character with ToText, so they must be written as it
// writes them: in lowest terms, the sign in front, and no "/1" on whole numbers.
struct RationalArithmeticCase {
    const char16_t *x, *y, *sum, *difference, *product, *quotient;
};
// Each row is used twice, with n as a plain integer and with n wrapped in a Rational, so both
// forms of Pow must give the same text.
struct RationalPowCase {
    const char16_t* x;
    std::int32_t n;
    const char16_t* expected;
};
#include "numbers/RationalExpected.inc"

const CompoundNumberMeasure kNone;
const CompoundNumberMeasure kMetre(u"m", 1);
const CompoundNumberMeasure kSecond(u"s", 1);

// The text goes through the throwing constructor, which refuses decimals such as "2.5" with code
// 131, so write operands as whole numbers or fractions. The fraction is reduced on the way: "-6/4"
// becomes -3/2.
Rational Q(std::u16string_view text, const CompoundNumberMeasure& units = kNone) {
    Rational r(text);
    r.SetMeasure(units);
    return r;
}

// Carries the value only: 7 m gives "7". A test that cares about units has to check GetMeasure as
// well.
std::string Text(const Rational& x) {
    return Utf16ToUtf8(x.ToText());
}

struct ReadCase {
    std::u16string text;
    const char* value;
};
// Each result is the reduced fraction: "2.25" is 225/100, which is 9/4, and "007.50" is 750/100,
// which is 15/2. Digits may be absent on one side of the point, a minus in the denominator moves
// to the front, and any form of zero gives plain "0".
const ReadCase kReadCases[] = {
    {u"2.25", "9/4"},    {u"0.5", "1/2"},
    {u"10", "10"},       {u"3/8", "3/8"},
    {u"007.50", "15/2"}, {u"-2.25", "-9/4"},
    {u"1.", "1"},        {u".5", "1/2"},
    {u"6/4", "3/2"},     {u"3/-4", "-3/4"},
    {u"-1/3", "-1/3"},   {u"0/5", "0"},
    {u"0.000", "0"},     {u"123456789.000000001", "123456789000000001/1000000000"},
};

class RationalReadTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RationalReadTest, SetFromTextReadsLiteralsAndDocumentForms) {
    const ReadCase& c = kReadCases[GetParam()];
    // Starting from 7 m shows that a successful read replaces both parts: a leftover 7 or a
    // leftover metre would fail the checks below.
    Rational x(7, kMetre);
    // Stops the test here on failure, since x would then still hold 7 m and the later checks would
    // only repeat the same failure.
    ASSERT_TRUE(x.SetFromText(c.text)) << Utf16ToUtf8(c.text);
    EXPECT_EQ(Text(x), c.value) << Utf16ToUtf8(c.text);
    EXPECT_TRUE(IsDimensionless(x.GetMeasure())) << Utf16ToUtf8(c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, RationalReadTest, test::Rows(kReadCases),
                         test::RowNames(kReadCases, [](const ReadCase& c) { return c.text; }));

// Documents are outside input: bad text is reported, never a GMP abort, and
// the value read into stays as it was. A zero denominator names no number
// either; a document holding one is as damaged as one holding "abc".
const std::u16string kBadTexts[] = {
    u"3/0",
    u"0/0",
    u"abc",
    u"",
    u"2.2.5",
    u"2.-5",
    u"1/2/3",
    u".",
    u"1e5",
    u"1.5e2",
    u"- 2.5",
    u"2,5",
    std::u16string(u"1\0"
                   u"5",
                   3),
};

class RationalBadTextTest : public ::testing::TestWithParam<std::size_t> {};

// The row with a NUL in the middle is given its length, 3, because a string built from the pointer
// alone would end after the "1" and be good text. Its literal is split in two, as "\05" would be
// read as a single octal escape.
TEST_P(RationalBadTextTest, BadTextIsReportedAndLeavesTheValue) {
    const std::u16string& text = kBadTexts[GetParam()];
    Rational x(7, kMetre);
    EXPECT_FALSE(x.SetFromText(text)) << Utf16ToUtf8(text);
    EXPECT_EQ(Text(x), "7") << Utf16ToUtf8(text);
    EXPECT_EQ(x.GetMeasure(), kMetre) << Utf16ToUtf8(text);
}

INSTANTIATE_TEST_SUITE_P(Cases, RationalBadTextTest, test::Rows(kBadTexts),
                         test::RowNames(kBadTexts, [](const std::u16string& text) {
                             // Empty text would give its row no label, so it gets a word instead.
                             return text.empty() ? u"empty" : text;
                         }));

TEST(RationalTest, BadTextThrowsFromAConstructor) {
    // A constructor has no way but to throw.
    EXPECT_EQ(ThrownCode([] { Rational(u"5/0"); }), 131);
    // The constructor accepts less than SetFromText, which reads decimals such as "2.25"; here the
    // decimal point alone is enough for 131.
    EXPECT_EQ(ThrownCode([] { Rational(u"2.5"); }), 131);
}

// The first operand is turned into a string object because two raw character pointers cannot be
// joined with +.
std::u16string ArithmeticLabel(const RationalArithmeticCase& c) {
    return std::u16string(c.x) + u" " + c.y;
}

class RationalArithmeticTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RationalArithmeticTest, ArithmeticAgreesWithTheReference) {
    const RationalArithmeticCase& c = kRationalArithmeticCases[GetParam()];
    const Rational x(c.x), y(c.y);
    const std::string label = Utf16ToUtf8(c.x) + ", " + Utf16ToUtf8(c.y);
    EXPECT_EQ((x + y).ToText(), c.sum) << label;
    EXPECT_EQ((x - y).ToText(), c.difference) << label;
    EXPECT_EQ((x * y).ToText(), c.product) << label;
    EXPECT_EQ((x / y).ToText(), c.quotient) << label;
    // Into a left operand that is going away.
    EXPECT_EQ((Rational(x) + y).ToText(), c.sum) << label;
    EXPECT_EQ((Rational(x) - y).ToText(), c.difference) << label;
    EXPECT_EQ((Rational(x) * y).ToText(), c.product) << label;
    EXPECT_EQ((Rational(x) / y).ToText(), c.quotient) << label;
    // Exact arithmetic must undo itself: with x = 1/2 and y = 1/3, z goes 5/6, 1/2, 1/6 and back
    // to 1/2. The division means that no row may have a zero y.
    Rational z = x;
    z += y;
    z -= y;
    z *= y;
    z /= y;
    EXPECT_EQ(z.ToText(), x.ToText()) << label;
    // An operand that is the target itself.
    Rational twice = x;
    // Source and target share their parts here, so an operator that wrote one part before it had
    // read both would go wrong. From x = 1/2 the values are 1, then 1, then 0.
    twice += twice;
    EXPECT_EQ(twice.ToText(), (x + x).ToText()) << label;
    twice *= twice;
    EXPECT_EQ(twice.ToText(), ((x + x) * (x + x)).ToText()) << label;
    twice -= twice;
    EXPECT_EQ(twice.ToText(), u"0") << label;
}

// A result of small operands keeps parts of up to 64 bits in limbs of its
// own; GMP reads them in place and copies them out before writing. Copies,
// moves and assignments between such values and values with allocated limbs
// carry every value unchanged, and the value copied from stays as it was.
TEST_P(RationalArithmeticTest, ValuesInTheirOwnLimbsSurviveCopiesMovesAndGmp) {
    // The numerator is far above 2^64, so it cannot fit in 64 bits. It is also odd, so the
    // fraction does not reduce and the text comes back unchanged.
    const std::u16string wide = u"123456789012345678901234567891/2";
    const RationalArithmeticCase& c = kRationalArithmeticCases[GetParam()];
    const std::string label = Utf16ToUtf8(c.x) + ", " + Utf16ToUtf8(c.y);
    const Rational x(c.x), y(c.y);
    const Rational sum = x + y;
    const std::u16string expected = c.sum;

    Rational allocated(wide);
    allocated = sum;
    EXPECT_EQ(allocated.ToText(), expected) << label;
    Rational own(5);
    own = sum;
    EXPECT_EQ(own.ToText(), expected) << label;
    Rational moved(std::move(own));
    EXPECT_EQ(moved.ToText(), expected) << label;
    // own was moved from two steps earlier, so this also checks that such a value can be assigned
    // to again.
    own = std::move(allocated);
    EXPECT_EQ(own.ToText(), expected) << label;
    Rational target(wide);
    target = std::move(moved);
    EXPECT_EQ(target.ToText(), expected) << label;
    Rational small(-3);
    // std::swap goes through a temporary, so this takes one move construction and two move
    // assignments, one of them into each value already moved from.
    std::swap(small, target);
    EXPECT_EQ(small.ToText(), expected) << label;
    EXPECT_EQ(target.ToText(), u"-3") << label;
    // What was copied or moved from takes a new value: the copy keeps its own.
    Rational source = sum;
    const Rational copied(source);
    // If the copy shared limbs with its source, writing 11 here would show up in copied.
    source = Rational(11);
    EXPECT_EQ(copied.ToText(), expected) << label;
    source = sum;
    const Rational taken(std::move(source));
    source = Rational(-13);
    EXPECT_EQ(taken.ToText(), expected) << label;
    Rational assigned(wide);
    source = sum;
    assigned = std::move(source);
    source = Rational(17);
    EXPECT_EQ(assigned.ToText(), expected) << label;
    EXPECT_EQ(source.ToText(), u"17") << label;
    // A growing vector moves them all.
    std::vector<Rational> values(3, sum);
    // Inserting at the front shifts the three sums to indexes 1 to 3, and the 7 added next lands
    // at index 4.
    values.insert(values.begin(), Rational(wide));
    values.push_back(Rational(7));
    EXPECT_EQ(values[0].ToText(), wide) << label;
    EXPECT_EQ(values[3].ToText(), expected) << label;
    EXPECT_EQ(values[4].ToText(), u"7") << label;

    // GMP writes into a copy of its own: negated twice it is the sum again.
    EXPECT_EQ((-(-sum)).ToText(), expected) << label;
    EXPECT_EQ(((sum - y) - x).ToText(), u"0") << label;
    // The expected absolute value is the expected text without its leading minus.
    EXPECT_EQ(Abs(sum).ToText(), expected[0] == u'-' ? expected.substr(1) : expected) << label;
    const std::u16string parts =
        sum.GetNumerator().ToDecimalText() + u"/" + sum.GetDenominator().ToDecimalText();
    // Whole numbers are printed without a denominator, yet GetDenominator still gives 1, so "3"
    // has to be compared as "3/1".
    EXPECT_EQ(parts, expected.find(u'/') == std::u16string::npos ? expected + u"/1" : expected)
        << label;
    // own has held the sum since it took over the value of allocated, so the two are equal and the
    // strict comparison must be false.
    EXPECT_TRUE(sum <= own && sum >= own && !(sum < own)) << label;
    EXPECT_EQ(sum.ToText(), expected) << label;
}

INSTANTIATE_TEST_SUITE_P(Reference, RationalArithmeticTest, test::Rows(kRationalArithmeticCases),
                         test::RowNames(kRationalArithmeticCases, ArithmeticLabel));

TEST(RationalTest, MixedIntegerOperations) {
    const Rational half(u"1/2");
    EXPECT_EQ(Text(half + 3), "7/2");
    EXPECT_EQ(Text(3 - half), "5/2");
    EXPECT_EQ(Text(half * -4), "-2");
    EXPECT_EQ(Text(half / 3), "1/6");
    EXPECT_EQ(Text(3 / half), "6");
    EXPECT_EQ(Text(-half), "-1/2");
    EXPECT_EQ(ThrownCode([&] { half / 0; }), 157);
    // A default-constructed Rational is zero, so this fails with the same code as division by the
    // integer 0.
    EXPECT_EQ(ThrownCode([&] { 1 / Rational(); }), 157);
}

// op is a plain function pointer, so the lambdas cannot capture anything; they build their
// operands from the constants above.
struct UnitsCase {
    const char* name;
    Rational (*op)();
    const char* value;
    CompoundNumberMeasure units;
};
const CompoundNumberMeasure kMetreSecond = [] {
    CompoundNumberMeasure metreSecond = kMetre;
    metreSecond.InsertSorted(u"s", 1);
    return metreSecond;
}();
// Sums and plain integer factors keep the units, products join them, and quotients subtract
// powers: m / m leaves none, and 2 / 4 s gives 1/2 with s to the power -1.
const UnitsCase kUnitsCases[] = {
    {"1/2 m + 1/3 m", [] { return Q(u"1/2", kMetre) + Q(u"1/3", kMetre); }, "5/6", kMetre},
    {"1/2 m * 2", [] { return Q(u"1/2", kMetre) * 2; }, "1", kMetre},
    {"1/2 m * 3 s", [] { return Q(u"1/2", kMetre) * Q(u"3", kSecond); }, "3/2", kMetreSecond},
    {"3 m / 2 m", [] { return Q(u"3", kMetre) / Q(u"2", kMetre); }, "3/2", kNone},
    {"2 / 4 s", [] { return 2 / Q(u"4", kSecond); }, "1/2", CompoundNumberMeasure(u"s", -1)},
    {"-(2 m)", [] { return -Q(u"2", kMetre); }, "-2", kMetre},
    {"6 m / 4", [] { return Q(u"6", kMetre) / 4; }, "3/2", kMetre},
};

class RationalUnitsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RationalUnitsTest, UnitsOfResults) {
    const UnitsCase& c = kUnitsCases[GetParam()];
    const Rational r = c.op();
    EXPECT_EQ(Text(r), c.value) << c.name;
    EXPECT_EQ(r.GetMeasure(), c.units) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RationalUnitsTest, test::Rows(kUnitsCases),
                         test::RowNames(kUnitsCases,
                                        [](const UnitsCase& c) { return std::string(c.name); }));

// An operation that fails, by its name and the code it fails with.
struct FailureCase {
    const char* name;
    void (*op)();
    std::int32_t code;
};
std::string FailureLabel(const FailureCase& c) {
    return c.name;
}

// Adding or subtracting unequal units gives 389, also when one side is a plain integer, and a zero
// divisor gives 157 whatever its units. In the last row the powers add up to 2147483647, which is
// refused with 292 although it still fits a signed 32-bit integer.
const FailureCase kUnitFailureCases[] = {
    {"1/2 m + 1/3 s", [] { Q(u"1/2", kMetre) + Q(u"1/3", kSecond); }, 389},
    {"1/2 m - 1/3 s", [] { Q(u"1/2", kMetre) - Q(u"1/3", kSecond); }, 389},
    {"1/2 m + 1", [] { Q(u"1/2", kMetre) + 1; }, 389},
    {"1 - 1/2 m", [] { 1 - Q(u"1/2", kMetre); }, 389},
    {"1 / 0 m", [] { 1 / Q(u"0", kMetre); }, 157},
    {"1 m / 0 m", [] { Q(u"1", kMetre) / Q(u"0", kMetre); }, 157},
    {"m^2147483646 * m", [] { Q(u"1", CompoundNumberMeasure(u"m", 2147483646)) * Q(u"1", kMetre); },
     292},
};

class RationalUnitFailureTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RationalUnitFailureTest, UnitFailures) {
    const FailureCase& c = kUnitFailureCases[GetParam()];
    EXPECT_EQ(ThrownCode(c.op), c.code) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RationalUnitFailureTest, test::Rows(kUnitFailureCases),
                         test::RowNames(kUnitFailureCases, FailureLabel));

// The operator must find the mismatch before it changes its target, so both the value and the
// units are checked afterwards.
TEST(RationalTest, AFailedSumLeavesItsTarget) {
    Rational x = Q(u"1/2", kMetre);
    EXPECT_EQ(ThrownCode([&] { x += Q(u"1", kSecond); }), 389);
    EXPECT_EQ(Text(x), "1/2");
    EXPECT_EQ(x.GetMeasure(), kMetre);
}

// Values with different units are unordered: 2 m is neither above nor below 1 s. So !(a < b) must
// not be taken to mean a >= b.
TEST(RationalTest, ComparisonsNeedEqualUnits) {
    const Rational twoM = Q(u"2", kMetre), oneM = Q(u"1", kMetre), oneS = Q(u"1", kSecond);
    EXPECT_TRUE(twoM > oneM);
    EXPECT_TRUE(twoM >= oneM);
    EXPECT_TRUE(oneM < twoM);
    EXPECT_TRUE(oneM <= oneM);
    EXPECT_FALSE(twoM > oneS);
    EXPECT_FALSE(twoM < oneS);
    EXPECT_FALSE(twoM >= oneS);
    EXPECT_FALSE(oneS <= twoM);
    EXPECT_FALSE(Q(u"0", kMetre) == 0);
    EXPECT_TRUE(Rational(u"0") == 0);
    EXPECT_TRUE(Rational(u"-4/2") == -2);
    // Zero is special for ordering: -1 m counts as below a plain 0, while 1 m is not below a plain
    // 2. Equality makes no such exception, as 0 m == 0 is false above.
    EXPECT_TRUE(Q(u"-1", kMetre) < 0);
    EXPECT_FALSE(Q(u"1", kMetre) < 2);
    EXPECT_TRUE(Rational(u"3/2") < 2);
}

class RationalPowTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RationalPowTest, PowersAgreeWithTheReference) {
    const RationalPowCase& c = kRationalPowCases[GetParam()];
    EXPECT_EQ(Pow(Rational(c.x), c.n).ToText(), c.expected) << Utf16ToUtf8(c.x) << "^" << c.n;
    EXPECT_EQ(Pow(Rational(c.x), Rational(c.n)).ToText(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Reference, RationalPowTest, test::Rows(kRationalPowCases),
                         test::RowNames(kRationalPowCases, [](const RationalPowCase& c) {
                             return Utf16ToUtf8(c.x) + "^" + std::to_string(c.n);
                         }));

TEST(RationalTest, PowerEdgeCases) {
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(Text(Pow(Rational(), 0)), "1");
    EXPECT_EQ(Text(Pow(Rational(u"2/3"), -2, 0)), "9/4");
    // This exponent has no positive counterpart in 32 bits, so simply negating it would overflow.
    // It is even, so -1 gives 1.
    EXPECT_EQ(Text(Pow(Rational(u"-1"), kMin)), "1");
    EXPECT_EQ(Text(Pow(Rational(u"1"), kMin)), "1");
    // The units are raised even when the value is zero: 0 m squared is 0 with m to the power 2.
    const Rational zeroM2 = Pow(Q(u"0", kMetre), 2);
    EXPECT_EQ(Text(zeroM2), "0");
    EXPECT_EQ(zeroM2.GetMeasure(), CompoundNumberMeasure(u"m", 2));
    const Rational invM2 = Pow(Q(u"2", kMetre), -2);
    EXPECT_EQ(Text(invM2), "1/4");
    EXPECT_EQ(invM2.GetMeasure(), CompoundNumberMeasure(u"m", -2));
    EXPECT_TRUE(IsDimensionless(Pow(Q(u"5", kMetre), 0).GetMeasure()));
}

// A zero base with a negative power fails like a division by zero. (3/2)^(2^24) gets the same
// code; its numerator alone would need over 26 million bits. An exponent that is a fraction or has
// units gives 161, and a whole one beyond 32 bits gives 388, even for base 1.
const FailureCase kPowerFailureCases[] = {
    {"0^-1", [] { Pow(Rational(), -1); }, 157},
    {"0^INT_MIN", [] { Pow(Rational(), std::numeric_limits<std::int32_t>::min()); }, 157},
    {"(3/2)^2^24", [] { Pow(Rational(u"3/2"), 1 << 24); }, 157},
    {"(1 m)^INT_MIN", [] { Pow(Q(u"1", kMetre), std::numeric_limits<std::int32_t>::min()); }, 292},
    {"x^(1/2)", [] { Pow(Rational(u"4"), Rational(u"1/2")); }, 161},
    {"x^(2 m)", [] { Pow(Rational(u"4"), Q(u"2", kMetre)); }, 161},
    {"x^(2^40)", [] { Pow(Rational(u"1"), Rational(u"1099511627776")); }, 388},
};

class RationalPowerFailureTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RationalPowerFailureTest, PowerEdgeCases) {
    const FailureCase& c = kPowerFailureCases[GetParam()];
    EXPECT_EQ(ThrownCode(c.op), c.code) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RationalPowerFailureTest, test::Rows(kPowerFailureCases),
                         test::RowNames(kPowerFailureCases, FailureLabel));

TEST(RationalTest, PartsAndCopies) {
    const Rational x = Q(u"-6/4", kMetre);
    EXPECT_EQ(Utf16ToUtf8(x.GetNumerator().ToDecimalText()), "-3");
    EXPECT_EQ(Utf16ToUtf8(x.GetDenominator().ToDecimalText()), "2");
    EXPECT_TRUE(IsDimensionless(x.GetNumerator().GetMeasure()));
    // Abs gives the bare magnitude: -3/2 m becomes 3/2 without units.
    const Rational a = Abs(x);
    EXPECT_EQ(Text(a), "3/2");
    EXPECT_TRUE(IsDimensionless(a.GetMeasure()));
    EXPECT_TRUE(IsDimensionless(x.WithoutMeasure().GetMeasure()));
    EXPECT_EQ(Text(x.WithoutMeasure()), "-3/2");

    Rational copy = x;
    EXPECT_EQ(copy.GetMeasure(), kMetre);
    copy *= Rational(2);
    EXPECT_EQ(Text(x), "-3/2");
    Rational moved = std::move(copy);
    EXPECT_EQ(Text(moved), "-3");
    EXPECT_EQ(moved.GetMeasure(), kMetre);
    const Rational& self = moved;
    // self refers to moved, so this is a self-assignment; releasing the old limbs before reading
    // the source would lose the -3.
    moved = self;
    EXPECT_EQ(Text(moved), "-3");
    // Assigning an integer replaces the units as well as the value, so the metre is gone.
    moved = 4;
    EXPECT_EQ(Text(moved), "4");
    EXPECT_TRUE(IsDimensionless(moved.GetMeasure()));
    EXPECT_EQ(Text(MakeZero(moved)), "0");
    // Two integers are not a numerator and a denominator: the value is the second one, 5, not 9/5.
    EXPECT_EQ(Text(Rational(9, 5)), "5");
    EXPECT_EQ(Rational(2, kMetre).GetMeasure(), kMetre);
}

// A value moved from owns no limbs: every assignment gives it a value again,
// and a swap or a container's moves carry values through it.
TEST(RationalTest, AValueMovedFromTakesANewOne) {
    Rational a = Q(u"-7/3");
    Rational b = std::move(a);
    a = Q(u"5/11");
    EXPECT_EQ(Text(a), "5/11");
    Rational c = std::move(a);
    a = b;
    EXPECT_EQ(Text(a), "-7/3");
    Rational d = std::move(a);
    a = 6;
    EXPECT_EQ(Text(a + Q(u"1/2")), "13/2");
    Rational e = std::move(a);
    a = std::move(c);
    EXPECT_EQ(Text(a), "5/11");
    // Before the swap a holds 5/11, taken from c, and d holds the -7/3 that a gave up earlier.
    std::swap(a, d);
    EXPECT_EQ(Text(a), "-7/3");
    EXPECT_EQ(Text(d), "5/11");
    // No space is reserved, so the vector has to relocate its elements as it grows; the first one,
    // 1/7, goes through every relocation.
    std::vector<Rational> grown;
    for (std::int32_t n = 1; n <= 40; ++n)
        grown.push_back(Rational(n) / Q(u"7"));
    EXPECT_EQ(Text(grown.front()), "1/7");
    EXPECT_EQ(Text(grown.back()), "40/7");
    EXPECT_EQ(Text(e), "6");
}

}  // namespace
}  // namespace tq
