/*
 * Checks the Real number type from construction and text input through arithmetic, units and
 * comparison to decimal scaling. Value-parameterised suites take a row index, read the operands as
 * text at a given number of bits, and compare both the result's precision and its written text,
 * because an operation may change either. Rows of exact results come from an included table, while
 * smaller tables stand beside their tests. Failures are compared as numeric codes caught by
 * ThrownCode: 157 where a value is no number, 388 where a whole 32-bit number is needed, 389 where
 * units do not fit.
 */
#include "numbers/Real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "numbers/ThrownCode.h"
#include "support/CaseRows.h"

#include "numbers/NumberReaders.h"

namespace tq {
namespace {

using test::ThrownCode;

struct TextCase {
    const char* text;
    std::int32_t bits;
    const char16_t* written;
};

// The op decides how y is read: as a Real at yBits for the four plain operators, otherwise as an
// int or a double, and then yBits plays no part. The field bits is the precision expected of the
// result, not of an operand.
struct ArithmeticCase {
    const char* op;
    const char* x;
    std::int32_t xBits;
    const char* y;
    std::int32_t yBits;
    std::int32_t bits;
    const char16_t* result;
};

#include "RealExpected.inc"

using test::Read;

// Each char becomes one UTF-16 unit without any decoding, so this is right for ASCII text only.
std::u16string U(const char* ascii) {
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

Real Meters(std::int32_t n) {
    return Real(53, n, CompoundNumberMeasure(u"m", 1));
}

Real Seconds(std::int32_t n) {
    return Real(53, n, CompoundNumberMeasure(u"s", 1));
}

TEST(RealTest, ConstructionSetsPrecisionValueAndUnits) {
    EXPECT_EQ(Real().GetPrecisionBits(), 53);
    EXPECT_TRUE(Real().IsZero());
    EXPECT_FALSE(Real().IsNegative());
    // A lone integer argument is the precision in bits, not the value: this is a zero of 200 bits.
    // The same reading makes Real x(0) below a failure, since it asks for no bits at all.
    EXPECT_EQ(Real(200).GetPrecisionBits(), 200);
    EXPECT_EQ(Real(3, 7).ToLong(), 7);
    // 7 lies midway between 6 and 8, the neighbours at 2 bits. Rounding ties to even and rounding
    // them away from zero both give 8, so this line does not tell the two rules apart.
    EXPECT_EQ(Real(2, 7).ToLong(), 8);  // rounded to nearest at 2 bits
    EXPECT_EQ(Real(53, 0.1).ToText(), u"1.0000000000000001e-01");
    EXPECT_EQ(Real(53, 2.5f).ToText(), u"2.5000000000000000e+00");
    EXPECT_EQ(Meters(4).GetMeasure(), CompoundNumberMeasure(u"m", 1));
    EXPECT_EQ(ThrownCode([] { Real x(0); }), 157);
    EXPECT_EQ(ThrownCode([] { Real x(-3, 1); }), 157);
}

TEST(RealTest, CopiesAndMovesOwnTheirValue) {
    Real a = Read("1.25", 80);
    a.SetMeasure(CompoundNumberMeasure(u"m", 2));
    Real copy = a;
    EXPECT_EQ(copy.GetPrecisionBits(), 80);
    EXPECT_EQ(copy.GetMeasure(), CompoundNumberMeasure(u"m", 2));
    a = 3;  // assigning a number keeps the precision and drops the units
    EXPECT_EQ(a.GetPrecisionBits(), 80);
    EXPECT_TRUE(IsDimensionless(a.GetMeasure()));
    // The copy must still hold 1.25 after its source was overwritten with 3, which shows that the
    // two share no digits.
    EXPECT_EQ(copy.ToText(), Read("1.25", 80).ToText());

    // The target starts with 20 bits and the value 9, so taking on 80 bits shows that assigning a
    // Real brings its precision along, unlike assigning a plain number.
    Real target(20, 9);
    target = copy;
    EXPECT_EQ(target.GetPrecisionBits(), 80);
    EXPECT_TRUE(target == copy);
    // Self-assignment changes nothing (through a reference, which compilers
    // do not flag).
    const Real& self = target;
    target = self;
    EXPECT_TRUE(target == copy);

    Real moved = std::move(target);
    EXPECT_TRUE(moved == copy);
    target = Real(10, 1);  // a moved-from value can be assigned again
    EXPECT_EQ(target.GetPrecisionBits(), 10);

    Real other(7, -2);
    other = std::move(moved);
    EXPECT_EQ(other.GetPrecisionBits(), 80);
    EXPECT_EQ(other.GetMeasure(), CompoundNumberMeasure(u"m", 2));

    // Zero and negative zero compare equal, so only the sign query can show that a copy lost the
    // sign.
    Real negative(53, -0.0);
    Real sign = negative;
    EXPECT_TRUE(sign.IsNegative());
    a = 0.5;
    EXPECT_EQ(a.ToText(), Read("0.5", 80).ToText());
}

// Small significands live inside the object and large ones on the heap; a
// value must survive every way between the two.
TEST(RealTest, ValuesSurviveCopiesMovesAndPrecisionChangesAtEverySize) {
    // The neighbours 64/65 and 384/385 differ by one bit but need a different number of 64-bit
    // limbs (1 and 2, 6 and 7). Each precision is used both as source and as target, so values
    // move in both directions between sizes.
    const std::int32_t precisions[] = {1, 53, 64, 65, 384, 385, 3000};
    const CompoundNumberMeasure meters(u"m", 1);
    for (std::int32_t from : precisions) {
        // These are raw MPFR variables without a destructor. Each mpfr_init2 needs its own
        // mpfr_clear: pi once per outer pass, rounded once per inner pass.
        mpfr_t pi, rounded;
        mpfr_init2(pi, from);
        mpfr_const_pi(pi, MPFR_RNDN);
        // Pi has no short binary form, so a lost or stale limb would show in the comparison.
        // Precision and units are compared too, as they have to travel with the value.
        const auto holdsPi = [&](const Real& x) {
            return x.GetPrecisionBits() == from && mpfr_equal_p(x.Mpfr(), pi) &&
                   x.GetMeasure() == meters;
        };
        // A moved-from Real is expected to be a NaN of 1 bit without units. The tests below read
        // moved-from objects on purpose to check this state.
        const auto isEmptied = [](const Real& x) {
            return x.IsNaN() && x.GetPrecisionBits() == 1 && IsDimensionless(x.GetMeasure());
        };
        Real x(from);
        // Computed at the same precision and with the same rounding as the reference, so the two
        // must match exactly.
        mpfr_const_pi(x.Mpfr(), MPFR_RNDN);
        x.SetMeasure(meters);
        Real copy(x);
        Real moved(std::move(copy));
        EXPECT_TRUE(holdsPi(moved)) << from;
        EXPECT_TRUE(isEmptied(copy)) << from;
        // Moving an object into itself must keep the value and not leave the emptied state. The
        // alias keeps the self-move from being visible in the expression.
        Real& alias = moved;
        moved = std::move(alias);
        EXPECT_TRUE(holdsPi(moved)) << from;
        for (std::int32_t to : precisions) {
            // The target already holds a value of its own size, so the assignment must replace
            // existing storage and not just fill a fresh object.
            Real target(to, 5);
            target = x;
            EXPECT_TRUE(holdsPi(target)) << from << " -> " << to;
            Real movedInto(to, 5);
            movedInto = std::move(target);
            EXPECT_TRUE(holdsPi(movedInto)) << from << " -> " << to;
            EXPECT_TRUE(isEmptied(target)) << from << " -> " << to;

            Real changed = x;
            changed.SetPrecisionBits(to);
            mpfr_init2(rounded, to);
            // The reference is rounded from pi at the source precision, not computed afresh. From
            // 1 bit, pi is 4, and widening that to 53 bits must still give 4, not 3.14159.
            mpfr_set(rounded, pi, MPFR_RNDN);
            EXPECT_EQ(changed.GetPrecisionBits(), to);
            EXPECT_TRUE(mpfr_equal_p(changed.Mpfr(), rounded)) << from << " -> " << to;
            EXPECT_EQ(changed.GetMeasure(), meters);
            mpfr_clear(rounded);
        }
        mpfr_clear(pi);
    }
}

TEST(RealTest, PrecisionInDigits) {
    Real x = Read("3.14159265358979323846264338327950288", 200);
    // Limiting can lower the precision but not raise it: 200 bits come down to the 38 of ten
    // digits, while the 20 bits of y below stay as they are.
    x.LimitPrecisionDigits(10);
    EXPECT_EQ(x.GetPrecisionBits(), DigitsToBits(10));
    // Ten decimal digits carry about 33.2 bits of information, so the conversion gives a few bits
    // more than that.
    EXPECT_EQ(x.GetPrecisionBits(), 38);
    Real y = Read("3.14159265358979323846264338327950288", 20);
    y.LimitPrecisionDigits(10);
    EXPECT_EQ(y.GetPrecisionBits(), 20);

    y.SetPrecisionDigits(30);
    EXPECT_EQ(y.GetPrecisionDigits(), 30);
    // Digits are stored as bits, so a count must survive the conversion both ways. Here 30 goes to
    // 31, back to 30 and then to 29 without drifting.
    y.IncreasePrecisionDigit();
    EXPECT_EQ(y.GetPrecisionDigits(), 31);
    y.DecreasePrecisionDigit();
    y.DecreasePrecisionDigit();
    EXPECT_EQ(y.GetPrecisionDigits(), 29);
    // The digit count is cautious: 53 bits amount to nearly 16 decimal digits but are reported as
    // 14, and the 4 bits below as 0.
    EXPECT_EQ(Real(53).GetPrecisionDigits(), 14);
    Real tiny(4);
    EXPECT_EQ(tiny.GetPrecisionDigits(), 0);
    // At 0 digits there is nothing left to take away, so the call fails and must leave the 4 bits
    // untouched.
    EXPECT_EQ(ThrownCode([&] { tiny.DecreasePrecisionDigit(); }), 157);
    EXPECT_EQ(tiny.GetPrecisionBits(), 4);
}

TEST(RealTest, ToLongAcceptsOnlyWholeNumbersOf32Bits) {
    EXPECT_EQ(Read("-7", 53).ToLong(), -7);
    EXPECT_EQ(Read("2147483647", 53).ToLong(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int, so its negation would
    // have a wider type.
    EXPECT_EQ(Read("-2147483648", 53).ToLong(), -2147483647 - 1);
    // The two values just outside the 32-bit range are exact at 53 bits, so they fail for their
    // size and not through rounding. A fraction, a NaN and an infinity fail with the same code.
    for (const char* bad : {"3.5", "1e20", "2147483648", "-2147483649", "nan", "inf"})
        EXPECT_EQ(ThrownCode([&] { Read(bad, 53).ToLong(); }), 388) << bad;
}

// The parameter is an index into the table, not a row, so the instantiation must count the same
// table that the test body reads.
class RealTextTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealTextTest, ToTextWritesEveryDigitNeededToReadTheValueBack) {
    const TextCase& c = kTextCases[GetParam()];
    EXPECT_EQ(Read(c.text, c.bits).ToText(), c.written) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Reference, RealTextTest, test::Rows(kTextCases),
                         test::RowNames(kTextCases, [](const TextCase& c) {
                             return std::string(c.text) + " at " + std::to_string(c.bits);
                         }));

TEST(RealTest, ToTextWritesNaNInfinityAndNegativeZero) {
    // NaN and infinity use MPFR's own spelling. Negative zero keeps its sign and is written
    // without an exponent, unlike the other finite values here.
    EXPECT_EQ(Read("nan", 53).ToText(), u"@NaN@");
    EXPECT_EQ(Read("-inf", 53).ToText(), u"-@Inf@");
    EXPECT_EQ(Real(53, -0.0).ToText(), u"-0.0000000000000000");
}

TEST(RealTest, SetFromTextRaisesThePrecisionForLongTexts) {
    // It starts with units so that the check at the end can show that reading a text drops them.
    Real x(53, 1, CompoundNumberMeasure(u"m", 1));
    ASSERT_TRUE(x.SetFromText(U(kThirtyCharacterText.text)));
    EXPECT_EQ(x.GetPrecisionBits(), kThirtyCharacterText.bits);
    EXPECT_EQ(x.ToText(), kThirtyCharacterText.written);
    EXPECT_TRUE(IsDimensionless(x.GetMeasure()));

    Real tenth(53, 0.1);
    Real back;
    // Reads the written form of a 53-bit value into a default Real of 53 bits. The expected
    // precision comes from the table because the length of the text can affect it.
    ASSERT_TRUE(back.SetFromText(tenth.ToText()));
    EXPECT_EQ(tenth.ToText(), U(kTenthReadBack.text));
    EXPECT_EQ(back.GetPrecisionBits(), kTenthReadBack.bits);
    EXPECT_EQ(back.ToText(), kTenthReadBack.written);

    Real shortText(53, 5);
    ASSERT_TRUE(shortText.SetFromText(u"2.5"));
    // A short text leaves the precision alone: 2.5 would fit in 3 bits, yet the 53 bits stay.
    EXPECT_EQ(shortText.GetPrecisionBits(), 53);
    EXPECT_EQ(shortText.ToText(), u"2.5000000000000000e+00");
}

// Short decimals take a quicker way than MPFR's general reader: the same
// correctly rounded value and inexact flag at every precision, on either
// side of the texts it takes.
TEST(RealTest, ShortDecimalsReadAsMpfrReadsThem) {
    // The whole numbers cross from 18 to 20 digits, and the largest is 2^64 - 1, the last that
    // fits an unsigned 64-bit integer. The text with many leading zeros is long but has only three
    // significant digits, so length and digit count are tested apart.
    const char16_t* texts[] = {
        u"0",
        u"0.0",
        u"7",
        u".5",
        u"0.1",
        u"2.675",
        u"123456789012345678",
        u"1234567890123456789",
        u"12345678901234567890",
        u"18446744073709551615",
        u"0.0000000000000000001",
        u"0.00000000000000000001",
        u"3.1415926535897932384",
        u"000000000000000000000000012.5",
        u"9.999999999999999999",
    };
    for (const char16_t* text : texts) {
        for (const std::int32_t bits : {11, 53, 64, 68, 200}) {
            SCOPED_TRACE(Utf16ToUtf8(text) + " at " + std::to_string(bits));
            Real x(bits);
            // MPFR only sets this flag and does not reset it by itself, so it has to be cleared
            // before each of the two reads.
            mpfr_clear_inexflag();
            ASSERT_TRUE(x.SetFromText(text));
            // Saved at once, because the reference read below uses the same flag.
            const bool inexact = mpfr_inexflag_p() != 0;
            // Takes the precision x has after reading, not the one asked for, since a long text
            // may have raised it. At different precisions the two could round differently.
            Real reference(x.GetPrecisionBits());
            mpfr_clear_inexflag();
            mpfr_strtofr(reference.Mpfr(), Utf16ToUtf8(text).c_str(), nullptr, 10, MPFR_RNDN);
            EXPECT_TRUE(mpfr_equal_p(x.Mpfr(), reference.Mpfr()) != 0 ||
                        (x.IsZero() && reference.IsZero()));
            EXPECT_EQ(inexact, mpfr_inexflag_p() != 0);
        }
    }
}

// The engine's grammar and the document reader rely on hearing of a text
// that did not read, and on finding the value untouched.
TEST(RealTest, SetFromTextReportsANonNumberAndChangesNothing) {
    // The text with a zero character inside is written in two pieces, since \05 would be read as
    // one octal escape. The explicit length 3 keeps the text from ending at that character.
    const std::u16string bad[] = {
        u"abc",
        u"",
        u"1.5x",
        u"1,5",
        u"--1",
        u"1e",
        u"1\u03A92",  // not read as 1e2 through a narrowed '@'
        std::u16string(u"1\0"
                       u"5",
                       3),
        u"123456789012345678901234567890x",  // long enough to raise the precision
    };
    for (const std::u16string& text : bad) {
        // A fresh value for each text, with a value, precision and units that can each be
        // recognised, so that a partial change by a failed read would show.
        Real x(53, 7, CompoundNumberMeasure(u"m", 1));
        EXPECT_FALSE(x.SetFromText(text)) << Utf16ToUtf8(text);
        EXPECT_EQ(x.GetPrecisionBits(), 53) << Utf16ToUtf8(text);
        EXPECT_EQ(x.ToText(), u"7.0000000000000000e+00") << Utf16ToUtf8(text);
        EXPECT_EQ(x.GetMeasure(), CompoundNumberMeasure(u"m", 1)) << Utf16ToUtf8(text);
    }
}

// Only 5 and -5 separate the rounding rules, and -5 going to -6 shows rounding away from zero, not
// upward. 7 is a tie that gives 8 under either rule, 4.9 and 5.1 are no ties, and 3 is exact at 2
// bits.
struct TieCase {
    const char* text;
    std::int32_t expected;
};
// At 2 bits the neighbours of 5 are 4 and 6; ties to even would give 4.
constexpr TieCase kTieCases[] = {{"5", 6}, {"-5", -6}, {"4.9", 4}, {"5.1", 6}, {"7", 8}, {"3", 3}};

class RealTieTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealTieTest, SetFromCStringRoundsTiesAwayFromZero) {
    const TieCase& c = kTieCases[GetParam()];
    // The starting value 1 with units differs from every expected result, so a read that did
    // nothing would be noticed.
    Real x(2, 1, CompoundNumberMeasure(u"m", 1));
    ASSERT_TRUE(x.SetFromCString(c.text)) << c.text;
    EXPECT_EQ(x.GetPrecisionBits(), 2);
    EXPECT_EQ(x.ToLong(), c.expected) << c.text;
    EXPECT_TRUE(IsDimensionless(x.GetMeasure()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RealTieTest, test::Rows(kTieCases),
                         test::RowNames(kTieCases,
                                        [](const TieCase& c) { return std::string(c.text); }));

TEST(RealTest, SetFromCStringReportsBadTextAndKeepsTheValue) {
    // One object serves all the bad texts, so it must come through each failure unchanged and
    // still accept a good text afterwards.
    Real x(53, 7, CompoundNumberMeasure(u"m", 1));
    for (std::string_view bad : {std::string_view("1.5x"), std::string_view(""),
                                 std::string_view("1\0"
                                                  "5",
                                                  3)}) {
        EXPECT_FALSE(x.SetFromCString(bad)) << bad;
        EXPECT_EQ(x.ToLong(), 7);
        EXPECT_EQ(x.GetMeasure(), CompoundNumberMeasure(u"m", 1));
    }
    ASSERT_TRUE(x.SetFromCString("0.1"));
    EXPECT_EQ(x.ToText(), u"1.0000000000000001e-01");
}

class RealArithmeticTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealArithmeticTest, ArithmeticIsExactWhereItGrowsAndRoundedOnceElsewhere) {
    const ArithmeticCase& c = kArithmeticCases[GetParam()];
    // Held as a std::string so that the comparisons below look at the characters and not at
    // pointers.
    const std::string op = c.op;
    const Real x = Read(c.x, c.xBits);
    Real r;
    // An n in the op stands for an int operand and an f for a double. The mixed ops cover both
    // sides: "n-" is y - x and "n/" is y / x, while "/n" is x / y.
    if (op == "+")
        r = x + Read(c.y, c.yBits);
    else if (op == "-")
        r = x - Read(c.y, c.yBits);
    else if (op == "*")
        r = x * Read(c.y, c.yBits);
    else if (op == "/")
        r = x / Read(c.y, c.yBits);
    else if (op == "+n")
        r = x + std::stoi(c.y);
    else if (op == "n-")
        r = std::stoi(c.y) - x;
    else if (op == "*n")
        r = std::stoi(c.y) * x;
    else if (op == "/n")
        r = x / std::stoi(c.y);
    else if (op == "n/")
        r = std::stoi(c.y) / x;
    else if (op == "*f")
        r = x * std::stod(c.y);
    else if (op == "/f")
        r = x / std::stod(c.y);
    // Precision and text are checked together: the same value at more bits would be written with
    // more digits, and equal text alone would not explain which of the two went wrong.
    EXPECT_EQ(r.GetPrecisionBits(), c.bits) << c.x << ' ' << op << ' ' << c.y;
    EXPECT_EQ(r.ToText(), c.result) << c.x << ' ' << op << ' ' << c.y;
}

INSTANTIATE_TEST_SUITE_P(Reference, RealArithmeticTest, test::Rows(kArithmeticCases),
                         test::RowNames(kArithmeticCases, [](const ArithmeticCase& c) {
                             // Operands are cut to 12 characters in test names only; the failure
                             // messages print them whole.
                             return std::string(c.x).substr(0, 12) + " " + c.op + " " +
                                    std::string(c.y).substr(0, 12);
                         }));

TEST(RealTest, CompoundAssignmentTakesTheResultsPrecision) {
    Real x = Read("0.1", 53);
    x += Read("0.2", 53);
    // The sum of two 53-bit values takes 54 bits here, and subtracting again takes 55: x adopts
    // the precision of each result and does not return to its first one.
    EXPECT_EQ(x.GetPrecisionBits(), 54);
    x -= Read("0.2", 53);
    EXPECT_EQ(x.GetPrecisionBits(), 55);
    x *= Read("3", 53);
    x /= 3;
    x *= 0.5;
    x /= 0.5;
    x /= Read("2", 10);
    // 59 bits, four more than before the last five operations. Dividing by a 10-bit operand does
    // not pull the precision down to 10.
    EXPECT_EQ(x.GetPrecisionBits(), 57 + 2);
}

TEST(RealTest, GrowthBeyondTheCeilingRoundsThereInsteadOfHanging) {
    // The sums need 330,000 bits: rounded to nearest at the last step below
    // the ceiling, they are the huge value itself.
    const Real huge = Read("1e100000", 53);
    // The second member is the precision from which growth starts: 54 bits for two Reals of 53,
    // but 53 when the other operand is an int. The operand order must not matter.
    const std::pair<Real, std::int32_t> sums[] = {
        {huge + Read("1", 53), 54}, {Read("1", 53) + huge, 54}, {huge + 1, 53}};
    for (const auto& [sum, start] : sums) {
        EXPECT_EQ(sum.GetPrecisionBits(), start + kGrowthHeadroomBits - 1);
        // At that precision the 1 lies far below the last bit of the huge value, so rounding to
        // nearest drops it entirely.
        EXPECT_TRUE(sum == huge);
    }
    // Within the ceiling the sum is exact even across thousands of bits.
    const Real r = Read("1e3000", 53) + 1;
    // Getting 1 back proves the sum exact: had it been rounded, the 1 would have been lost and the
    // difference would be 0.
    EXPECT_TRUE(r - Read("1e3000", 53) == 1);
    // 10^3000 is about 2^9966, so holding its leading bit and the final 1 together takes nearly
    // that many bits.
    EXPECT_GT(r.GetPrecisionBits(), 9900);
    // Products grow to at most the sum of the operands' bits.
    const Real wide = Read("3.14159265358979323846264338327950288", 40000);
    // Two operands of 40,000 bits allow at most 80,000, and the product of such full significands
    // comes close to that.
    EXPECT_GT((wide * wide).GetPrecisionBits(), 79990);
}

TEST(RealTest, QuotientsThatAreNotNumbersFail) {
    const Real one(53, 1), zero(53, 0);
    EXPECT_EQ(ThrownCode([&] { one / zero; }), 157);
    EXPECT_EQ(ThrownCode([&] { zero / zero; }), 157);
    EXPECT_EQ(ThrownCode([&] { one / 0; }), 157);
    EXPECT_EQ(ThrownCode([&] { one / 0.0; }), 157);
    EXPECT_EQ(ThrownCode([&] { 1 / zero; }), 157);
    // Metres by seconds is a valid quotient of units, so this fails for the zero alone, hence 157
    // and not 389.
    EXPECT_EQ(ThrownCode([&] { Meters(1) / Real(53, 0, CompoundNumberMeasure(u"s", 1)); }), 157);
    // So does every operator whose operand or value is no number, and a
    // quotient by an infinity, which would be a finite 0.
    const Real nan = Read("nan", 53), inf = Read("inf", 53);
    EXPECT_EQ(ThrownCode([&] { nan + one; }), 157);
    EXPECT_EQ(ThrownCode([&] { inf - inf; }), 157);
    EXPECT_EQ(ThrownCode([&] { 1 - inf; }), 157);
    EXPECT_EQ(ThrownCode([&] { inf* zero; }), 157);
    EXPECT_EQ(ThrownCode([&] { inf * 2.0; }), 157);
    EXPECT_EQ(ThrownCode([&] { one / inf; }), 157);
    EXPECT_EQ(ThrownCode([&] { 1 / inf; }), 157);
    EXPECT_EQ(ThrownCode([&] { one / INFINITY; }), 157);
    // An overflow of a sum or product, also in place.
    Real largest(53);
    // Stepping down once from infinity gives the largest finite value of 53 bits. Doubling it must
    // overflow, whichever operator does it.
    mpfr_set_inf(largest.Mpfr(), 1);
    mpfr_nextbelow(largest.Mpfr());
    EXPECT_EQ(ThrownCode([&] { largest + largest; }), 157);
    EXPECT_EQ(ThrownCode([&] { largest * 2; }), 157);
    Real accumulated = largest;
    EXPECT_EQ(ThrownCode([&] { accumulated += largest; }), 157);
    // The failed addition must leave the old value in place, so the outcome has to be checked
    // before the operand is overwritten.
    EXPECT_TRUE(accumulated == largest);
}

TEST(RealTest, UnitsOfArithmetic) {
    EXPECT_TRUE(Meters(2) + Meters(3) == Meters(5));
    EXPECT_EQ(ThrownCode([] { Meters(2) + Seconds(3); }), 389);
    // A plain number is not taken as metres: adding 1 to a length fails just as adding seconds
    // does.
    EXPECT_EQ(ThrownCode([] { Meters(2) + 1; }), 389);
    EXPECT_EQ(ThrownCode([] { Meters(2) - Seconds(3); }), 389);
    EXPECT_EQ(ThrownCode([] { 1 - Meters(2); }), 389);

    const Real product = Meters(2) * Seconds(3);
    EXPECT_TRUE(product == 6 * Real(53, 1,
                                    MeasureProduct(CompoundNumberMeasure(u"m", 1),
                                                   CompoundNumberMeasure(u"s", 1))));
    EXPECT_TRUE(Meters(6) / 2 == Meters(3));
    EXPECT_TRUE(Meters(6) * 0.5 == Meters(3));
    // 2 / (4 s) is 0.5 with the unit s^-1. The value is read without its units so that the text
    // shows the number alone.
    const Real perSecond = 2 / Seconds(4);
    EXPECT_EQ(perSecond.GetMeasure(), CompoundNumberMeasure(u"s", -1));
    EXPECT_EQ(perSecond.WithoutMeasure().ToText(), u"5.0000000000000000e-01");
    EXPECT_TRUE(IsDimensionless((Meters(6) / Meters(2)).GetMeasure()));
    EXPECT_EQ((-Meters(2)).GetMeasure(), CompoundNumberMeasure(u"m", 1));
    EXPECT_TRUE((-Meters(2)) == Meters(-2));

    Real x = Meters(2);
    EXPECT_EQ(ThrownCode([&] { x += Seconds(1); }), 389);
    EXPECT_TRUE(x == Meters(2));  // a failed compound assignment leaves the operand
    // The exponents would add up to 2147483647, the largest 32-bit integer, and the expected code
    // is 292. The construction is inside the lambda too, so a failure there would also be caught.
    EXPECT_EQ(ThrownCode([&] {
                  Real big(53, 1, CompoundNumberMeasure(u"m", 2147483646));
                  big *= Meters(1);
              }),
              292);
}

struct ComparisonCase {
    const char* name;
    Real x, y;
    // All six outcomes are listed because none follows from another when units differ: for 5 m and
    // 1 s, both < and >= are false.
    bool eq, ne, gt, ge, lt, le;
};
// With different units, only != holds for 5 m and 1 s, but 5 m counts as greater than 0 s. A Real
// zero without units is not equal to 0 m, unlike the int 0 in the next table. Precision plays no
// part, as the 80-bit row shows.
const ComparisonCase kComparisonCases[] = {
    {"5 m, 5 m", Meters(5), Meters(5), true, false, false, true, false, true},
    {"5 m, 3 m", Meters(5), Meters(3), false, true, true, true, false, false},
    {"5 m, 0 s", Meters(5), Seconds(0), false, true, true, false, false, false},
    {"5 m, 1 s", Meters(5), Seconds(1), false, true, false, false, false, false},
    {"2 m, 3 s", Meters(2), Seconds(3), false, true, false, false, false, false},
    {"0 m, 0", Meters(0), Real(53, 0), false, true, false, false, false, false},
    {"1, 2 at 80 bits", Real(53, 1), Real(80, 2), false, true, false, false, true, true},
    {"-inf, 2", Read("-inf", 53), Real(53, 2), false, true, false, false, true, true},
};

class RealComparisonTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealComparisonTest, ComparisonsRespectUnits) {
    const ComparisonCase& c = kComparisonCases[GetParam()];
    EXPECT_EQ(c.x == c.y, c.eq);
    EXPECT_EQ(c.x != c.y, c.ne);
    EXPECT_EQ(c.x > c.y, c.gt);
    EXPECT_EQ(c.x >= c.y, c.ge);
    EXPECT_EQ(c.x < c.y, c.lt);
    EXPECT_EQ(c.x <= c.y, c.le);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealComparisonTest, test::Rows(kComparisonCases),
                         test::RowNames(kComparisonCases, [](const ComparisonCase& c) {
                             return std::string(c.name);
                         }));

// There is no column for !=, which the test takes as the opposite of ==, nor for <=, which is not
// tested here.
struct LongComparisonCase {
    const char* name;
    Real x;
    std::int32_t n;
    bool eq, gt, ge, lt;
};
// An int 0 compares with a length by its sign, so 5 m > 0, -1 m < 0 and 0 m == 0. An int 1 does
// not compare with 5 m: every column of that row is false.
const LongComparisonCase kLongComparisonCases[] = {
    {"5 m, 0", Meters(5), 0, false, true, true, false},
    {"5 m, 1", Meters(5), 1, false, false, false, false},
    {"0 m, 0", Meters(0), 0, true, false, true, false},
    {"-1 m, 0", Meters(-1), 0, false, false, false, true},
    {"5, 5", Real(53, 5), 5, true, false, true, false},
    {"5, 6", Real(53, 5), 6, false, false, false, true},
    {"5.5, 5", Read("5.5", 53), 5, false, true, true, false},
};

class RealLongComparisonTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealLongComparisonTest, ComparisonsRespectUnits) {
    const LongComparisonCase& c = kLongComparisonCases[GetParam()];
    EXPECT_EQ(c.x == c.n, c.eq);
    EXPECT_EQ(c.x != c.n, !c.eq);
    EXPECT_EQ(c.x > c.n, c.gt);
    EXPECT_EQ(c.x >= c.n, c.ge);
    EXPECT_EQ(c.x < c.n, c.lt);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealLongComparisonTest, test::Rows(kLongComparisonCases),
                         test::RowNames(kLongComparisonCases, [](const LongComparisonCase& c) {
                             return std::string(c.name);
                         }));

TEST(RealTest, ComparisonsWithNaNFail) {
    const Real nan = Read("nan", 53);
    EXPECT_EQ(ThrownCode([&] { (void)(nan == nan); }), 157);
    // In plain floating point, NaN != x is true and the other comparisons are false. Here != fails
    // like the rest, so a NaN cannot steer a branch unnoticed.
    EXPECT_EQ(ThrownCode([&] { (void)(nan != Real()); }), 157);
    EXPECT_EQ(ThrownCode([&] { (void)(Real() < nan); }), 157);
    EXPECT_EQ(ThrownCode([&] { (void)(nan >= 0); }), 157);
    EXPECT_EQ(ThrownCode([&] { (void)(nan <= nan); }), 157);
}

TEST(RealTest, UnitsOfRealPowers) {
    const CompoundNumberMeasure m(u"m", 1);
    EXPECT_EQ(MeasureRealPower(m, Real(53, 2)), CompoundNumberMeasure(u"m", 2));
    EXPECT_TRUE(IsDimensionless(MeasureRealPower({}, Read("0.5", 53))));
    // A unit needs a whole exponent, so m^2.5 is refused, while the line before shows that a pure
    // number takes 0.5 freely.
    EXPECT_EQ(ThrownCode([&] { MeasureRealPower(m, Read("2.5", 53)); }), 389);
    // The exponent itself must carry no units, even when the base has none.
    EXPECT_EQ(ThrownCode([&] { MeasureRealPower({}, Seconds(2)); }), 389);
    // 1e10 is whole but does not fit in 32 bits, so it gives the code for a number out of range
    // and not the one for units.
    EXPECT_EQ(ThrownCode([&] { MeasureRealPower(m, Read("1e10", 53)); }), 388);
}

// The leading digit moves to 10^target by an exact power of ten: values far
// beyond the range of single floats, and decades at high precision, scale
// to within the last bit of the value.
struct ScaleCase {
    // The field leading is the decimal exponent of x's first digit, which the call returns, and
    // scaled is x * 10^(target - leading). For -0.05 with target 3, leading is -2, so the factor
    // is 10^5 and the result -5000.
    const char* x;
    std::int32_t bits;
    std::int64_t target;
    std::int64_t leading;
    const char* scaled;
};
// Exact powers of ten sit on the edge between two exponents, where an estimate through logarithms
// could be off by one. 9.999 must keep the exponent 0 and not be taken for 10, and for 123.456 the
// digit is already in place, so the factor is 1.
constexpr ScaleCase kScaleCases[] = {
    {"2500", 53, 0, 3, "2.5"},         {"0.0009765625", 53, 0, -4, "9.765625"},
    {"4.5e45", 200, 0, 45, "4.5"},     {"1e50", 200, 0, 50, "1"},
    {"1.5e-50", 200, 0, -50, "1.5"},   {"1e-50", 200, 0, -50, "1"},
    {"1e11", 120, 0, 11, "1"},         {"3e400", 300, 0, 400, "3"},
    {"123.456", 100, 2, 2, "123.456"}, {"-0.05", 53, 3, -2, "-5000"},
    {"9.999", 53, 0, 0, "9.999"},      {"0.1", 53, -1, -1, "0.1"},
};

class RealScaleTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealScaleTest, ScaleToDecimalExponentMovesTheLeadingDigit) {
    const ScaleCase& c = kScaleCases[GetParam()];
    Real x = Read(c.x, c.bits);
    x.SetMeasure(CompoundNumberMeasure(u"m", 1));
    EXPECT_EQ(x.ScaleToDecimalExponent(c.target), c.leading) << c.x;
    // With 64 bits to spare, the rounding of the expected value itself is negligible beside the
    // error being measured.
    const Real expected = Read(c.scaled, c.bits + 64);
    Real error(c.bits + 64);
    mpfr_sub(error.Mpfr(), x.Mpfr(), expected.Mpfr(), MPFR_RNDN);
    mpfr_abs(error.Mpfr(), error.Mpfr(), MPFR_RNDN);
    // Within one unit in the last place of the value.
    mpfr_div(error.Mpfr(), error.Mpfr(), expected.Mpfr(), MPFR_RNDN);
    // Needed again because the expected value can be negative, as in the row of -5000, and a
    // negative quotient would pass the bound below whatever its size.
    mpfr_abs(error.Mpfr(), error.Mpfr(), MPFR_RNDN);
    // The bound is relative: 2^(1 - bits), which is 2^-52 for a value of 53 bits.
    EXPECT_LE(mpfr_cmp_d(error.Mpfr(), std::ldexp(1.0, 1 - c.bits)), 0) << c.x;
    EXPECT_EQ(x.GetPrecisionBits(), c.bits) << c.x;
    EXPECT_EQ(x.GetMeasure(), CompoundNumberMeasure(u"m", 1)) << c.x;
}

INSTANTIATE_TEST_SUITE_P(Cases, RealScaleTest, test::Rows(kScaleCases),
                         test::RowNames(kScaleCases, [](const ScaleCase& c) {
                             return std::string(c.x) + " to " + std::to_string(c.target);
                         }));

TEST(RealTest, ScaleToDecimalExponentLeavesZero) {
    Real zero(53);
    // Zero has no leading digit to move, so the call returns 0 and leaves the value as it is.
    EXPECT_EQ(zero.ScaleToDecimalExponent(0), 0);
    EXPECT_TRUE(zero.IsZero());
}

}  // namespace
}  // namespace tq
