/*
 * Exercises complex numbers held as two MPFR reals: arithmetic, powers, ordering, modulus, units,
 * precision and reading from text. Reference rows go through a parameterised suite that compares
 * each part within a tolerance, and a second suite runs operations that must fail and compares the
 * thrown code. The plain tests mostly use small integers, whose results are exact, so they compare
 * without a tolerance. Each suite receives a row index, so its table, its row list and its row
 * names must come from the same array.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "numbers/Complex.h"
#include "numbers/ComplexCases.h"
#include "numbers/NearValue.h"
#include "numbers/NumberReaders.h"
#include "numbers/ThrownCode.h"
#include "numbers/Tolerance.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

using test::NearValue;
using test::ThrownCode;

using test::kComplexArithmeticCases;
using test::kComplexFunctionCases;

// 2^-128 is about 3e-39, so for results near 1 the tolerance of 1e-33 leaves more than five
// decimal digits for accumulated rounding.
constexpr std::int32_t kBits = 128;
constexpr double kTolerance = 1e-33;

Complex C(const char* re, const char* im, std::int32_t bits = kBits) {
    return test::ReadComplex(re, im, bits);
}

// Compares the stored values only, so precision and units need their own checks, and a negative
// zero counts as 0.
bool IsExactly(const Complex& z, std::int32_t re, std::int32_t im) {
    return mpfr_cmp_si(z.RealPart().Mpfr(), re) == 0 && mpfr_cmp_si(z.ImagPart().Mpfr(), im) == 0;
}

const CompoundNumberMeasure kMetre(u"m", 1);
const CompoundNumberMeasure kSecond(u"s", 1);

// Takes z by value, so the caller's operand keeps its units. Both parts get the same unit, even a
// part that is zero.
Complex WithUnits(Complex z, const CompoundNumberMeasure& units) {
    z.RealPart().SetMeasure(units);
    z.ImagPart().SetMeasure(units);
    return z;
}

class ComplexArithmeticTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ComplexArithmeticTest, ArithmeticAgreesWithTheReference) {
    {
        const test::ComplexArithmeticCase& c = kComplexArithmeticCases[GetParam()];
        const std::string op = c.operation;
        // Both operands are read before the operation is chosen, so an Abs row must supply texts
        // for w too. PowN takes its exponent from w's real part and ignores the imaginary one.
        const Complex z = C(c.zr, c.zi), w = C(c.wr, c.wi);
        Complex r;
        if (op == "Add")
            r = z + w;
        else if (op == "Sub")
            r = z - w;
        else if (op == "Mul")
            r = z * w;
        else if (op == "Div")
            r = z / w;
        else if (op == "Abs")
            r = AbsAsComplex(z);
        else if (op == "PowN")
            r = Pow(z, w.RealPart().ToLong());
        else
            FAIL() << "unknown operation " << op;
        const std::string label = op + " " + c.zr + "," + c.zi + " " + c.wr + "," + c.wi;
        EXPECT_TRUE(NearValue(r.RealPart(), c.er, kTolerance)) << label;
        EXPECT_TRUE(NearValue(r.ImagPart(), c.ei, kTolerance)) << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, ComplexArithmeticTest, test::Rows(kComplexArithmeticCases),
                         test::RowNames(kComplexArithmeticCases,
                                        [](const test::ComplexArithmeticCase& c) {
                                            // Names hold only the real parts, cut to eight
                                            // characters; the full operands appear in the failure
                                            // label instead.
                                            return std::string(c.operation) + " " +
                                                   std::string(c.zr).substr(0, 8) + " " +
                                                   std::string(c.wr).substr(0, 8);
                                        }));

TEST(ComplexTest, ExactOperandsGiveExactResults) {
    // (1 + 2j)(3 + 4j) has the real part 3 - 8 = -5 and the imaginary part 4 + 6 = 10.
    EXPECT_TRUE(IsExactly(Complex(53, 1, 2) * Complex(53, 3, 4), -5, 10));
    EXPECT_TRUE(IsExactly(Pow(Complex(53, 0, 1), 2), -1, 0));
    EXPECT_TRUE(IsExactly(Pow(Complex(53, 0, 1), 3), 0, -1));
    EXPECT_TRUE(IsExactly(Pow(Complex(53, 1, 1), 1), 1, 1));
    EXPECT_TRUE(IsExactly(Pow(Complex(53, 7, -3), 0), 1, 0));
    EXPECT_TRUE(IsExactly(Complex(53, 6, 3) / 3, 2, 1));
    // Subtracting from an integer must negate the imaginary part as well: 1 - (6 + 3j) = -5 - 3j.
    // Adding an integer moves the real part alone, so 2(6 + 3j) + 1 = 13 + 6j.
    EXPECT_TRUE(IsExactly(1 - Complex(53, 6, 3), -5, -3));
    EXPECT_TRUE(IsExactly(2 * Complex(53, 6, 3) + 1, 13, 6));
    // 0.5 is exact in binary, so the product is exactly 3 + 1.5j; 1.5 is no integer, hence the
    // comparison with a double.
    const Complex halved = Complex(53, 6, 3) * 0.5;
    EXPECT_EQ(mpfr_cmp_si(halved.RealPart().Mpfr(), 3), 0);
    EXPECT_EQ(mpfr_cmp_d(halved.ImagPart().Mpfr(), 1.5), 0);
}

// Each part of a product is its two exact products' difference rounded once,
// at the precision that holds either: a term far below the other leaves it
// there, where an exact sum would carry tens of thousands of bits onward.
TEST(ComplexTest, PartsFarApartKeepTheOperandsPrecision) {
    Real tiny(64, 1);
    // Scaling by a power of two changes only the exponent, so tiny is exactly 2^-200000 and still
    // has 64 bits.
    mpfr_mul_2si(tiny.Mpfr(), tiny.Mpfr(), -200000, MPFR_RNDN);
    const Complex z(Real(64, 3), tiny);
    // The signs make tiny pull each part up or down. For w = 1 - j the exact product is (3 +
    // 2^-200000) + (-3 + 2^-200000)j, which must round to 3 - 3j.
    for (const Complex& w : {Complex(64, 1, 1), Complex(64, -1, 1), Complex(64, 1, -1)}) {
        const Complex product = z * w;
        // Two 64-bit mantissas multiply to at most 128 bits, and the bound allows two more.
        EXPECT_LE(product.GetPrecisionBits(), 2 * 64 + 2);
        EXPECT_EQ(
            mpfr_cmp_si(product.RealPart().Mpfr(), 3 * mpfr_get_si(w.RealPart().Mpfr(), MPFR_RNDN)),
            0);
        EXPECT_EQ(
            mpfr_cmp_si(product.ImagPart().Mpfr(), 3 * mpfr_get_si(w.ImagPart().Mpfr(), MPFR_RNDN)),
            0);
    }
}

TEST(ComplexTest, ExtremeIntegerPowersAreSafe) {
    // The least int32 has no positive counterpart, so negating the exponent in 32 bits would
    // overflow. It is -2^31, which is even and a multiple of 4, so both -1 and j raised to it give
    // 1.
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    EXPECT_TRUE(IsExactly(Pow(Complex(53, -1), kMin), 1, 0));
    EXPECT_TRUE(IsExactly(Pow(Complex(53, 0, 1), kMin), 1, 0));
    EXPECT_TRUE(IsExactly(Pow(Complex(53, 1), std::numeric_limits<std::int32_t>::max()), 1, 0));
}

struct FailureCase {
    const char* name;
    // A plain function pointer, which a lambda converts to only if it captures nothing. The units
    // can be used inside because they live at namespace scope.
    void (*op)();
    std::int32_t code;
};
// The operations run when the test calls them, not while the table is built, so their exceptions
// reach ThrownCode. Code 157 stands for division by zero, zero to a negative power and ordering a
// NaN; 389 stands for mixed units, where a plain 1 does not match metres either.
const FailureCase kFailureCases[] = {
    {"(1 + j) / 0", [] { Complex(53, 1, 1) / Complex(53); }, 157},
    {"(1 + j) / 0 as int", [] { Complex(53, 1, 1) / 0; }, 157},
    {"0^-1", [] { Pow(Complex(53), -1); }, 157},
    {"2 m + 1 s", [] { WithUnits(Complex(53, 2), kMetre) + WithUnits(Complex(53, 1), kSecond); },
     389},
    {"2 m + 1", [] { WithUnits(Complex(53, 2), kMetre) + 1; }, 389},
    {"|3 m + j4 s|", [] { Abs(Complex(Real(53, 3, kMetre), Real(53, 4, kSecond))); }, 389},
    {"NaN < 1", [] { (void)(Complex(Real(53, std::nan("")), Real(53)) < 1); }, 157},
};

class ComplexFailureTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ComplexFailureTest, Failures) {
    const FailureCase& c = kFailureCases[GetParam()];
    EXPECT_EQ(ThrownCode(c.op), c.code) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ComplexFailureTest, test::Rows(kFailureCases),
                         test::RowNames(kFailureCases,
                                        [](const FailureCase& c) { return std::string(c.name); }));

TEST(ComplexTest, LexicographicComparisons) {
    // The real parts decide first and the imaginary parts only break a tie. So 2 + 100j is below 3
    // although its modulus is far larger, while 3 + j is above 3.
    const Complex three(53, 3), threePlusJ(53, 3, 1), twoPlusJ5(53, 2, 5), twoPlusJ100(53, 2, 100);
    EXPECT_TRUE(three < threePlusJ);
    EXPECT_FALSE(threePlusJ < three);
    EXPECT_TRUE(twoPlusJ5 < 3);
    EXPECT_TRUE(three > twoPlusJ100);
    EXPECT_TRUE(threePlusJ >= three);
    EXPECT_TRUE(three >= three);
    EXPECT_TRUE(three <= three);
    EXPECT_FALSE(threePlusJ <= three);
    // Equality with an integer needs a zero imaginary part and no unit, besides the matching real
    // part.
    EXPECT_TRUE(Complex(53, 2) == 2);
    EXPECT_FALSE(Complex(53, 2, 1) == 2);
    EXPECT_FALSE(Complex(53, 2, kMetre) == 2);
    // Different units compare false in every direction.
    const Complex twoM(53, 2, kMetre), oneS(53, 1, kSecond);
    EXPECT_FALSE(twoM < oneS);
    // By number alone 2 > 1 would hold, so this shows that the units are consulted. Unlike a sum
    // of mixed units, the comparison does not throw.
    EXPECT_FALSE(twoM > oneS);
}

TEST(ComplexTest, ModulusKeepsUnits) {
    const Real five = Abs(Complex(53, 3, 4));
    EXPECT_EQ(mpfr_cmp_si(five.Mpfr(), 5), 0);
    const Real fiveM = Abs(Complex(Real(53, 3, kMetre), Real(53, 4, kMetre)));
    EXPECT_EQ(mpfr_cmp_si(fiveM.Mpfr(), 5), 0);
    EXPECT_EQ(fiveM.GetMeasure(), kMetre);
    // The modulus carries the unit in its real part only; the zero imaginary part has to come out
    // dimensionless.
    const Complex asComplex = AbsAsComplex(Complex(Real(53, 3, kMetre), Real(53, 4, kMetre)));
    EXPECT_EQ(asComplex.RealPart().GetMeasure(), kMetre);
    EXPECT_TRUE(asComplex.ImagPart().IsZero());
    EXPECT_TRUE(IsDimensionless(asComplex.ImagPart().GetMeasure()));
}

TEST(ComplexTest, Construction) {
    const Complex plain;
    EXPECT_EQ(plain.GetPrecisionBits(), 53);
    EXPECT_TRUE(IsExactly(plain, 0, 0));
    // A lone integer is a precision, not a value: Complex(80) is zero held in 80 bits.
    EXPECT_EQ(Complex(80).ImagPart().GetPrecisionBits(), 80);
    EXPECT_TRUE(IsExactly(Complex(80, -7), -7, 0));
    EXPECT_TRUE(IsExactly(Complex(80, -7, 9), -7, 9));
    EXPECT_EQ(mpfr_cmp_d(Complex(80, 0.25).RealPart().Mpfr(), 0.25), 0);
    // A unit given to the constructor goes to both parts, the zero imaginary one included.
    // Building from a Real, as below, copies its precision to the imaginary part but not its unit.
    const Complex metres(60, 4, kMetre);
    EXPECT_EQ(metres.RealPart().GetMeasure(), kMetre);
    EXPECT_EQ(metres.ImagPart().GetMeasure(), kMetre);
    EXPECT_TRUE(IsDimensionless(metres.WithoutMeasure().ImagPart().GetMeasure()));
    EXPECT_TRUE(IsDimensionless(metres.WithoutMeasure().RealPart().GetMeasure()));

    const Complex fromReal(Real(70, 5, kMetre));
    EXPECT_EQ(fromReal.RealPart().GetMeasure(), kMetre);
    EXPECT_EQ(fromReal.ImagPart().GetPrecisionBits(), 70);
    EXPECT_TRUE(IsDimensionless(fromReal.ImagPart().GetMeasure()));

    // The differing precisions show that assigning an integer replaces values and units but lets
    // each part keep its own number of bits.
    Complex assigned(Real(90, 5, kMetre), Real(40, 6, kMetre));
    assigned = 3;
    EXPECT_TRUE(IsExactly(assigned, 3, 0));
    EXPECT_EQ(assigned.RealPart().GetPrecisionBits(), 90);
    EXPECT_EQ(assigned.ImagPart().GetPrecisionBits(), 40);
    EXPECT_TRUE(IsDimensionless(assigned.RealPart().GetMeasure()));

    EXPECT_FALSE(plain.IsNaN());
    EXPECT_TRUE(Complex(Real(53), Real(53, std::nan(""))).IsNaN());
}

TEST(ComplexTest, PrecisionInDigits) {
    // With unequal parts the digit count reports the smaller precision and the bit count the
    // larger. A digit step starts from the smaller and sets both parts, so 10 and 20 digits become
    // 11 and 11.
    Complex z(Real(DigitsToBits(10), 1), Real(DigitsToBits(20), 2));
    EXPECT_EQ(z.GetPrecisionDigits(), 10);
    EXPECT_EQ(z.GetPrecisionBits(), DigitsToBits(20));
    z.IncreasePrecisionDigit();
    EXPECT_EQ(z.RealPart().GetPrecisionDigits(), 11);
    EXPECT_EQ(z.ImagPart().GetPrecisionDigits(), 11);
    z.DecreasePrecisionDigit();
    EXPECT_EQ(z.ImagPart().GetPrecisionDigits(), 10);

    Complex w(Real(DigitsToBits(30), 1), Real(DigitsToBits(5), 2));
    // The limit is only a cap: 30 digits drop to 12 while 5 stay 5. Setting the precision, in
    // contrast, widens both parts to 40.
    w.LimitPrecisionDigits(12);
    EXPECT_EQ(w.RealPart().GetPrecisionDigits(), 12);
    EXPECT_EQ(w.ImagPart().GetPrecisionDigits(), 5);
    w.SetPrecisionDigits(40);
    EXPECT_EQ(w.RealPart().GetPrecisionDigits(), 40);
    EXPECT_EQ(w.ImagPart().GetPrecisionDigits(), 40);
}

// A Complex of 10 and 20 digits compares to 10 digits at the larger
// precision, where a Real of 20 digits compares to 20: neither may take the
// other's tolerance, whichever asks first.
TEST(ComplexTest, ToleranceDependsOnTheArgumentAloneNotOnWhoAskedFirst) {
    struct Case {
        std::int32_t realDigits, imagDigits;
        bool complexFirst;
        // 0.1^(digits - 2), and a bound on their error: 0.1 is the double
        // nearest to it, good to about 16 digits.
        const char* complexTolerance;
        double complexError;
        const char* realTolerance;
        double realError;
    };
    // For 10 and 20 digits the complex tolerance is 0.1^8 and the real one 0.1^18. The double 0.1
    // is off by about 5.6e-17 relatively, so its 18th power is off by about 1e-33, within the
    // bound of 1e-32.
    const Case cases[] = {
        {10, 20, true, "1e-8", 1e-22, "1e-18", 1e-32},
        {21, 11, false, "1e-9", 1e-23, "1e-19", 1e-33},
        {17, 17, true, "1e-15", 1e-29, "1e-15", 1e-29},
    };
    for (const Case& c : cases) {
        const Complex z(Real(DigitsToBits(c.realDigits), 1), Real(DigitsToBits(c.imagDigits), 2));
        const std::int32_t larger = DigitsToBits(std::max(c.realDigits, c.imagDigits));
        // x has as many bits as z's larger part, so a tolerance remembered by bits alone would be
        // handed to the wrong kind of argument.
        const Real x(larger, 3);
        for (int round = 0; round < 2; ++round) {
            // Each round asks one kind, and the second round asks the other. With complexFirst
            // set, round 0 takes the complex branch and round 1 the real one; otherwise the order
            // is reversed.
            if (c.complexFirst == (round == 0)) {
                const Complex eps = Epsilon(z);
                EXPECT_EQ(eps.RealPart().GetPrecisionBits(), larger);
                EXPECT_TRUE(NearValue(eps.RealPart(), c.complexTolerance, c.complexError))
                    << c.realDigits;
                EXPECT_TRUE(eps.ImagPart().IsZero());
            } else {
                EXPECT_TRUE(NearValue(Epsilon(x), c.realTolerance, c.realError)) << c.realDigits;
            }
        }
    }
}

TEST(ComplexTest, SetFromTextKeepsEveryDigitOfTheText) {
    // Both parts start nonzero and with units, so anything the reading failed to reset would show.
    Complex z(Real(53, 1, kMetre), Real(53, 7, kMetre));
    ASSERT_TRUE(z.SetFromText(u"2.5"));
    EXPECT_EQ(mpfr_cmp_d(z.RealPart().Mpfr(), 2.5), 0);
    EXPECT_TRUE(z.ImagPart().IsZero());
    EXPECT_TRUE(IsDimensionless(z.RealPart().GetMeasure()));
    EXPECT_TRUE(IsDimensionless(z.ImagPart().GetMeasure()));

    // A literal longer than the working precision must not lose its digits.
    Complex low;
    low.SetPrecisionDigits(3);
    ASSERT_TRUE(low.SetFromText(u"1.0000000001"));
    // The difference is 1e-10 if the digits survived; rounding the text to three digits first
    // would leave 0.
    const Real excess = low.RealPart() - Real(53, 1);
    EXPECT_TRUE(NearValue(excess, "1e-10", 1e-14));
    EXPECT_EQ(low.ImagPart().GetPrecisionBits(), low.RealPart().GetPrecisionBits());

    // A text that is no number reports it and leaves both parts whole.
    Complex kept(Real(20, 4, kMetre), Real(30, 5, kMetre));
    EXPECT_FALSE(kept.SetFromText(u"1.0000000001j"));
    EXPECT_EQ(kept.RealPart().GetPrecisionBits(), 20);
    EXPECT_EQ(kept.ImagPart().GetPrecisionBits(), 30);
    EXPECT_EQ(kept.RealPart().GetMeasure(), kMetre);
    EXPECT_EQ(kept.ImagPart().GetMeasure(), kMetre);
    EXPECT_TRUE(IsExactly(kept, 4, 5));
}

}  // namespace
}  // namespace tq
