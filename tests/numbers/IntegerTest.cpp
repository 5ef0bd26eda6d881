/*
 * Exercises Integer through its public interface: text in four notations, floor division,
 * arithmetic, powers, factorials, bit operations, narrowing to 32 bits, and ownership of its
 * digits. Table rows drive the parameterized tests, whose parameter is the index of a row; the
 * fixtures hold no state. Results that may exceed 32 bits are compared as decimal text made by
 * Dec, and failures by the number that ThrownCode returns. Plain tests cover what needs several
 * steps, such as a failed read followed by a look at the old value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "numbers/Integer.h"
#include "numbers/IntegerQuotients.h"
#include "numbers/ThrownCode.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

using test::ThrownCode;

// The row types up to the include must stand before it, because the tables in the included file
// are built from them. Expected values are text, since a power can be longer than any built-in
// integer.
struct IntegerPowCase {
    std::int32_t base;
    std::uint32_t exponent;
    const char* expected;
};
// Operands are UTF-16 because they go straight into Integer's text constructor; results are narrow
// text because they are compared with Dec's output.
struct IntegerArithmeticCase {
    const char16_t* x;
    const char16_t* y;
    const char* sum;
    const char* difference;
    const char* product;
};
struct IntegerFactorialCase {
    std::int32_t count;
    const char* expected;
};
#include "numbers/IntegerExpected.inc"

// Goes through UTF-8 so that a result compares directly with the narrow expected strings and can
// be streamed into a failure message.
std::string Dec(const Integer& x) {
    return Utf16ToUtf8(x.ToDecimalText());
}

struct NotationCase {
    std::int32_t value;
    // A plain integer, so that rows can also pass values that name no notation, such as 7 and -1.
    std::int32_t notation;
    // Empty for an unknown notation: ToText answers with no text there and does not throw.
    std::u16string text;
};
// Negative values are written as a sign and a magnitude, so -5 in binary is -101 and not a two's
// complement pattern. For octal, 255 = 3 * 64 + 7 * 8 + 7 gives 377.
const NotationCase kNotationCases[] = {
    {255, kNotationBinary, u"11111111"},
    {255, kNotationOctal, u"377"},
    {255, kNotationDecimal, u"255"},
    {255, kNotationHex, u"ff"},
    {-10, kNotationHex, u"-a"},
    {-5, kNotationBinary, u"-101"},
    {0, kNotationOctal, u"0"},
    {255, 7, u""},
    {255, -1, u""},
};

class IntegerNotationTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IntegerNotationTest, TextInEveryNotation) {
    const NotationCase& c = kNotationCases[GetParam()];
    EXPECT_EQ(Integer(c.value).ToText(c.notation), c.text) << c.value << " in " << c.notation;
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerNotationTest, test::Rows(kNotationCases),
                         test::RowNames(kNotationCases, [](const NotationCase& c) {
                             return std::to_string(c.value) + " in " + std::to_string(c.notation);
                         }));

// The parsers share one signature, so a row can pair any of them with a text and one test body
// serves them all.
struct ParserCase {
    std::optional<Integer> (*parse)(std::u16string_view);
    std::u16string text;
    std::optional<std::int32_t> expected;  // none: the text is no number
};
// A single character outside the base rejects the whole text: 102 in binary, 8 in octal, a plus
// sign, an exponent or a 0x prefix. Octal 777 is 7 * 64 + 7 * 8 + 7 = 511. The last row passes its
// length, 5, because a string built from the pointer alone would end at the zero.
const ParserCase kParserCases[] = {
    {ParseHexInteger, u"FF", 255},
    {ParseHexInteger, u"ff", 255},
    {ParseHexInteger, u"-a", -10},
    {ParseBinaryInteger, u"1010", 10},
    {ParseOctalInteger, u"777", 511},
    {ParseDecimalInteger, u"-2147483648", std::numeric_limits<std::int32_t>::min()},
    {ParseBinaryInteger, u"102", {}},
    {ParseOctalInteger, u"8", {}},
    {ParseDecimalInteger, u"", {}},
    {ParseDecimalInteger, u"1e5", {}},
    {ParseDecimalInteger, u"+5", {}},
    {ParseDecimalInteger, u"12\u03A9", {}},
    {ParseHexInteger, u"0x1f", {}},
    // A zero code unit must not cut the text short.
    {ParseDecimalInteger,
     std::u16string(u"12\0"
                    u"99",
                    5),
     {}},
};

class IntegerParserTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IntegerParserTest, ParsersAcceptTheirBaseOnly) {
    const ParserCase& c = kParserCases[GetParam()];
    const std::string label = Utf16ToUtf8(c.text);
    const std::optional<Integer> read = c.parse(c.text);
    // Ends the test on a mismatch, so that c.expected is known to hold a value wherever read does
    // below.
    ASSERT_EQ(read.has_value(), c.expected.has_value()) << label;
    if (read) {
        EXPECT_EQ(read->ToLong(), *c.expected) << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerParserTest, test::Rows(kParserCases),
                         test::RowNames(kParserCases, [](const ParserCase& c) { return c.text; }));

// The member readers report a text that did not read and leave the value (and
// the units) as they were; the engine turns that into its own failure.
TEST(IntegerTest, MemberReadersReportFailureAndKeepTheValue) {
    // The units are set before the failing reads so that both parts of the state can be checked
    // after them.
    const CompoundNumberMeasure metre(u"m", 1);
    Integer x(42);
    x.SetMeasure(metre);
    // The text starts with good digits, so a reader that stored them as it went would leave 12 in
    // x.
    EXPECT_FALSE(x.Parse(u"12z", kNotationDecimal));
    EXPECT_FALSE(x.Parse(u"101", 9)) << "an unknown notation reads nothing";
    EXPECT_FALSE(x.Parse(u"101", -1));
    EXPECT_FALSE(x.SetFromDecimalText(u"7/2"));
    EXPECT_FALSE(x.SetFromDecimalText(u""));
    EXPECT_EQ(x, 42);
    EXPECT_EQ(x.GetMeasure(), metre);

    // Successful reads replace the value: binary 101 is 5, and -Ff in mixed case is -(15 * 16 +
    // 15) = -255.
    EXPECT_TRUE(x.Parse(u"101", kNotationBinary));
    EXPECT_EQ(x, 5);
    EXPECT_TRUE(x.Parse(u"-Ff", kNotationHex));
    EXPECT_EQ(x, -255);

    // A constructor has no way but to throw.
    EXPECT_EQ(ThrownCode([] { Integer(u"abc"); }), 131);
}

TEST(IntegerTest, LongValuesSurviveEveryNotation) {
    // The odd exponent keeps the sign negative, and 7^45 needs 127 bits, so the value fits no
    // 64-bit word.
    const Integer big = Pow(Integer(-7), 45u);
    // Walks the notation constants as consecutive integers; a gap between them would hand Parse an
    // unknown notation and stop the test.
    for (std::int32_t notation = kNotationBinary; notation <= kNotationHex; ++notation) {
        Integer back;
        ASSERT_TRUE(back.Parse(big.ToText(notation), notation));
        EXPECT_EQ(Dec(back), Dec(big)) << notation;
    }
    Integer read;
    ASSERT_TRUE(read.SetFromDecimalText(big.ToDecimalText()));
    EXPECT_EQ(Dec(read), Dec(big));
}

// The quotient rounds down for every sign and the remainder matches it; with
// a positive divisor the remainder is never negative, so the display can
// split any fraction into a whole part and a proper remainder.
TEST(IntegerTest, DivisionAndRemainderAgreeForEverySign) {
    for (const auto& c : test::kIntegerQuotients) {
        const Integer x(c.x), y(c.y);
        // Truncating division, as C++ does for int, would give -3 and -1 for -10 and 3; the table
        // expects -4 and 2.
        const Integer q = x / y;
        const Integer r = x % y;
        EXPECT_EQ(q, c.quotient) << c.x << " / " << c.y;
        // The compound operator is checked apart from the binary one, on a copy, so that x is
        // still the dividend below.
        Integer inPlace = x;
        inPlace /= y;
        EXPECT_EQ(inPlace, c.quotient) << c.x << " /= " << c.y;
        EXPECT_EQ(r, c.remainder) << c.x << " % " << c.y;
        // Ties the two results together: for -10 and 3 this is -4 * 3 + 2 = -10.
        EXPECT_EQ(Dec(q * y + r), Dec(x)) << c.x << ", " << c.y;
    }
    // INT_MIN / -1 leaves the 32-bit range without harm.
    EXPECT_EQ(Dec(Integer(std::numeric_limits<std::int32_t>::min()) / Integer(-1)), "2147483648");
}

TEST(IntegerTest, DivisionByZeroFailsAndLeavesTheTarget) {
    Integer x(7);
    // The division must throw before it writes to x, which is why x is compared with 7 at the end.
    EXPECT_EQ(ThrownCode([&] { x /= Integer(0); }), 157);
    EXPECT_EQ(ThrownCode([&] { (void)(x % Integer()); }), 157);
    EXPECT_EQ(x, 7);
}

class IntegerArithmeticTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IntegerArithmeticTest, ArithmeticAgreesWithTheReference) {
    const IntegerArithmeticCase& c = kIntegerArithmeticCases[GetParam()];
    const Integer x(c.x), y(c.y);
    const std::string label = Dec(x) + ", " + Dec(y);
    EXPECT_EQ(Dec(x + y), c.sum) << label;
    EXPECT_EQ(Dec(x - y), c.difference) << label;
    EXPECT_EQ(Dec(x * y), c.product) << label;
    // The last two steps cancel each other, so z ends as x * y and serves as an independently
    // computed product below.
    Integer z = x;
    z *= y;
    z -= y;
    z += y;
    EXPECT_EQ(Dec(z), c.product) << label;
    // An operand that is the target itself.
    Integer twice = x;
    twice += twice;
    EXPECT_EQ(Dec(twice), Dec(x + x)) << label;
    twice -= twice;
    EXPECT_EQ(Dec(twice), "0") << label;
    // Subtracting from zero reaches the negated product without the unary minus under test.
    EXPECT_EQ(Dec(-(x * y)), Dec(Integer() - z)) << label;
    // The operands differ only in sign, so unless the product is zero, one of them makes Abs
    // change the sign.
    EXPECT_EQ(Dec(Abs(x * y)), Dec(Abs(Integer() - z))) << label;
}

INSTANTIATE_TEST_SUITE_P(Reference, IntegerArithmeticTest, test::Rows(kIntegerArithmeticCases),
                         test::RowNames(kIntegerArithmeticCases,
                                        [](const IntegerArithmeticCase& c) {
                                            return std::u16string(c.x) + u" " + c.y;
                                        }));

TEST(IntegerTest, ASumPastTheInt32RangeGrows) {
    EXPECT_EQ(Dec(Integer(2147483647) + 1), "2147483648");
}

TEST(IntegerTest, Comparisons) {
    const Integer a(-3), b(5);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(b > a);
    // Equal operands separate <= from <: a <= a must hold, while b < 5 must not.
    EXPECT_TRUE(a <= a);
    EXPECT_FALSE(b <= a);
    EXPECT_TRUE(a < 0);
    EXPECT_FALSE(b < 5);
    EXPECT_TRUE(b == 5);
    EXPECT_TRUE(b != 6);
}

class IntegerPowTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IntegerPowTest, PowersAgreeWithTheReference) {
    const IntegerPowCase& c = kIntegerPowCases[GetParam()];
    // Pow takes its exponent as an unsigned integer or as an Integer, and both forms must give the
    // same power.
    EXPECT_EQ(Dec(Pow(Integer(c.base), c.exponent)), c.expected) << c.base << "^" << c.exponent;
    EXPECT_EQ(Dec(Pow(Integer(c.base), Integer(static_cast<std::int32_t>(c.exponent)))),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Reference, IntegerPowTest, test::Rows(kIntegerPowCases),
                         test::RowNames(kIntegerPowCases, [](const IntegerPowCase& c) {
                             return std::to_string(c.base) + "^" + std::to_string(c.exponent);
                         }));

TEST(IntegerTest, ZeroToTheZeroIsOne) {
    EXPECT_EQ(Pow(Integer(0), Integer(0)), 1);
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
// Rows for both outcomes: code -1 means that Pow returns result, and any other code is the one it
// must throw, with result ignored.
struct PowFailureCase {
    Integer base;
    Integer exponent;
    std::int32_t result;  // when code is -1
    std::int32_t code;
};
// A negative exponent has an integer result only for bases 1 and -1. For -1 the parity decides: -3
// is odd and gives -1, while kMin is even and gives 1. In the first row the exponent itself, 2^40,
// is outside the 32-bit range and has a code of its own. Bases 0 and -1 accept the exponent
// 2147483647, which base 2 does not, because their powers stay small.
const PowFailureCase kPowFailureCases[] = {
    {Integer(2), Pow(Integer(2), 40u), 0, 388},
    {Integer(2), Integer(-1), 0, 157},
    {Integer(0), Integer(-1), 0, 157},
    {Integer(2), Integer(kMin), 0, 157},
    {Integer(1), Integer(-5), 1, -1},
    {Integer(-1), Integer(-3), -1, -1},
    {Integer(-1), Integer(kMin), 1, -1},
    {Integer(-1), Integer(2147483647), -1, -1},
    {Integer(0), Integer(2147483647), 0, -1},
    // Far beyond the size ceiling: refused at once, not computed.
    {Integer(2), Integer(2147483647), 0, 157},
    {Integer(3), Integer(20000000), 0, 157},
};

class IntegerPowFailureTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IntegerPowFailureTest, PowersThatCannotBeIntegersOrAreTooLargeFail) {
    const PowFailureCase& c = kPowFailureCases[GetParam()];
    const std::string label = Dec(c.base) + "^" + Dec(c.exponent);
    if (c.code == -1)
        EXPECT_EQ(Pow(c.base, c.exponent), c.result) << label;
    else
        EXPECT_EQ(ThrownCode([&] { Pow(c.base, c.exponent); }), c.code) << label;
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerPowFailureTest, test::Rows(kPowFailureCases),
                         test::RowNames(kPowFailureCases, [](const PowFailureCase& c) {
                             return Dec(c.base) + "^" + Dec(c.exponent);
                         }));

TEST(IntegerTest, AnUnsignedExponentFarBeyondTheCeilingFails) {
    // The exponent is above the signed 32-bit range; narrowed to int32 it would become -294967296
    // and pass for a negative one.
    EXPECT_EQ(ThrownCode([] { Pow(Integer(3), 4000000000u); }), 157);
}

TEST(IntegerTest, ProductsBeyondTheCeilingFail) {
    // This power has 8388609 bits and is still allowed, as is three times it. Its square would
    // have 16777217 bits and must be refused.
    const Integer big = Pow(Integer(2), 1u << 23);
    EXPECT_EQ(ThrownCode([&] { (void)(big * big); }), 157);
    EXPECT_EQ(Dec((big * Integer(3)) / big), "3");
}

class IntegerFactorialTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IntegerFactorialTest, Factorials) {
    const IntegerFactorialCase& c = kIntegerFactorialCases[GetParam()];
    // Takes the count as an Integer, so the range checks in the failure test further down belong
    // to the same function.
    EXPECT_EQ(Dec(Factorial(Integer(c.count))), c.expected) << c.count << "!";
}

INSTANTIATE_TEST_SUITE_P(Reference, IntegerFactorialTest, test::Rows(kIntegerFactorialCases),
                         test::RowNames(kIntegerFactorialCases, [](const IntegerFactorialCase& c) {
                             return std::to_string(c.count);
                         }));

TEST(IntegerTest, FactorialsOutsideTheRangeFail) {
    struct Case {
        Integer x;
        std::int32_t code;
    };
    // Negative counts and counts whose factorial would be too large share one code. 2^31 is one
    // past the int32 maximum and fails with the other; it is built by Pow because the int32
    // constructor cannot take it.
    const Case failures[] = {
        {Integer(-1), 157},
        {Integer(std::numeric_limits<std::int32_t>::min()), 157},
        {Integer(2147483647), 157},
        {Pow(Integer(2), 31u), 388},
    };
    for (const auto& c : failures)
        EXPECT_EQ(ThrownCode([&] { Factorial(c.x); }), c.code) << Dec(c.x);
}

struct BitCase {
    Integer (*op)(const Integer&, const Integer&);
    const char* name;
    std::int32_t x, y, result;
};
// Negative operands act as if their sign bit ran on without end. -8 is ...11000, so and with 13
// (1101) leaves 1000 = 8, and or with 3 gives ...11011 = -5. -1 is all ones, so xor with 5 flips
// every bit of 5 and gives -6.
const BitCase kBitCases[] = {
    {BitAnd, "and", 12, 10, 8}, {BitAnd, "and", 12, 0, 0},  {BitAnd, "and", -1, 77, 77},
    {BitAnd, "and", -8, 13, 8}, {BitOr, "or", 12, 10, 14},  {BitOr, "or", -8, 3, -5},
    {BitXor, "xor", 12, 10, 6}, {BitXor, "xor", -1, 5, -6},
};

class IntegerBitTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IntegerBitTest, BitOperationsUseTwosComplement) {
    const BitCase& c = kBitCases[GetParam()];
    EXPECT_EQ(c.op(Integer(c.x), Integer(c.y)), c.result) << c.x << ", " << c.y;
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerBitTest, test::Rows(kBitCases),
                         test::RowNames(kBitCases, [](const BitCase& c) {
                             return std::string(c.name) + " " + std::to_string(c.x) + " " +
                                    std::to_string(c.y);
                         }));

TEST(IntegerTest, BitNotUsesTwosComplement) {
    // In two's complement the result is -x - 1, so 5 and -6 map to each other.
    EXPECT_EQ(BitNot(Integer(0)), -1);
    EXPECT_EQ(BitNot(Integer(5)), -6);
    EXPECT_EQ(BitNot(Integer(-6)), 5);
}

TEST(IntegerTest, ToLongChecksTheRange) {
    // Both ends of the range are accepted and the next value beyond each throws. The operands are
    // text because those two values do not fit an int32.
    EXPECT_EQ(Integer(u"2147483647").ToLong(), 2147483647);
    EXPECT_EQ(Integer(u"-2147483648").ToLong(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ThrownCode([] { Integer(u"2147483648").ToLong(); }), 388);
    EXPECT_EQ(ThrownCode([] { Integer(u"-2147483649").ToLong(); }), 388);
}

TEST(IntegerTest, CopiesAndMovesOwnTheirValue) {
    // Thirty digits need 97 bits, more than one 64-bit limb, so this value is not one that fits in
    // the object itself.
    Integer a(u"123456789012345678901234567890");
    Integer b = a;
    // Changing the copy shows that b has digits of its own; a shared buffer would change a as
    // well.
    b += Integer(1);
    EXPECT_EQ(Dec(a), "123456789012345678901234567890");
    Integer c = std::move(b);
    EXPECT_EQ(Dec(c), "123456789012345678901234567891");
    a = c;
    // Overwriting the source after the assignment must leave a's digits alone.
    c = Integer(5);
    EXPECT_EQ(Dec(a), "123456789012345678901234567891");
    const Integer& self = a;
    // Self-assignment must not release the digits before they are copied.
    a = self;
    EXPECT_EQ(Dec(a), "123456789012345678901234567891");
    a = std::move(c);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(MakeZero(a), 0);
}

// A value small enough to live in the object's own limb must behave as an
// allocated one through every copy, move, reallocation and write by GMP.
TEST(IntegerTest, SmallValuesInTheirOwnLimbSurviveCopiesMovesAndGmp) {
    const std::string big = "123456789012345678901234567890";
    Integer a(7);
    Integer b = a;
    // GMP writes straight through the pointer from Get, so the pointer must lead to b's own limb
    // and not to the one it was copied from.
    mpz_add_ui(b.Get(), b.Get(), 1);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 8);
    Integer c = std::move(a);
    EXPECT_EQ(c, 7);
    // A moved-from Integer is not just valid but zero, a stronger promise than the standard
    // library makes for its own types.
    EXPECT_EQ(a, 0);
    a = Integer(Utf8ToUtf16(big));
    // The target holds a long value here and receives a short one; the second half runs the
    // opposite way, moving a long value into d, which held -3.
    a = std::move(c);
    EXPECT_EQ(a, 7);
    c = Integer(Utf8ToUtf16(big));
    Integer d(-3);
    d = std::move(c);
    EXPECT_EQ(Dec(d), big);
    d = Integer(-5);
    EXPECT_EQ(d, -5);
    // Moves by a growing vector carry each value's own limb along.
    std::vector<Integer> values;
    // No capacity is reserved, so the vector reallocates as it grows and moves its elements. A
    // limb pointer still aimed at the old storage would then dangle.
    for (std::int32_t i = -50; i < 50; ++i)
        values.emplace_back(i);
    for (std::int32_t i = -50; i < 50; ++i)
        EXPECT_EQ(values[static_cast<std::size_t>(i + 50)], i);
    Integer x(6);
    x.SetMeasure(CompoundNumberMeasure(u"m", 1));
    // Parse replaces the value but keeps the units even when it succeeds.
    ASSERT_TRUE(x.Parse(u"ff", kNotationHex));
    EXPECT_EQ(x, 255);
    EXPECT_FALSE(IsDimensionless(x.GetMeasure()));
}

// The engine sets units on Integers it computes with; no copy, move or
// operation of the type itself passes them on.
TEST(IntegerTest, UnitsNeverTravelWithTheValue) {
    Integer x(6);
    x.SetMeasure(CompoundNumberMeasure(u"m", 1));
    ASSERT_FALSE(IsDimensionless(x.GetMeasure()));
    const Integer copy = x;
    EXPECT_TRUE(IsDimensionless(copy.GetMeasure()));
    Integer assigned(1);
    assigned = x;
    EXPECT_TRUE(IsDimensionless(assigned.GetMeasure()));
    Integer moved = std::move(assigned);
    EXPECT_TRUE(IsDimensionless(moved.GetMeasure()));
    EXPECT_TRUE(IsDimensionless((x * x).GetMeasure()));
    // Unlike Parse, a successful SetFromDecimalText clears the units.
    ASSERT_TRUE(x.SetFromDecimalText(u"12"));
    EXPECT_TRUE(IsDimensionless(x.GetMeasure()));
}

}  // namespace
}  // namespace tq
