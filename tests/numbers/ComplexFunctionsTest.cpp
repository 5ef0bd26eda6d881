/*
 * Runs the complex elementary functions against tabulated references, exact branch values,
 * expected failure codes and extreme arguments. Table rows name a function by string, and
 * Functions() maps that name to a callable with one common signature, so four parameterised suites
 * share the same dispatch. The branch counter travels by pointer: a multivalued call takes its own
 * share of it and writes back the rest for the next call, which is why tests compare the counter
 * afterwards and start each call with a fresh copy. AllValues builds on this to list the branches
 * of a formula. Results are judged by exact equality, an absolute tolerance, a relative 2^-48 or a
 * number of decimal digits, whichever the case can promise.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "numbers/ComplexCases.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/ComplexList.h"
#include "numbers/NearValue.h"
#include "numbers/NumberReaders.h"
#include "numbers/Precision.h"
#include "numbers/RealFunctions.h"
#include "numbers/ThrownCode.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

using test::NearValue;
using test::ThrownCode;

using test::kComplexArithmeticCases;
using test::kComplexFunctionCases;
using test::kComplexSmallPartCases;

// 128 bits carry about 38 decimal digits, so the tolerance of 1e-32 leaves some six digits for
// accumulated rounding.
constexpr std::int32_t kBits = 128;
constexpr double kTolerance = 1e-32;
// Tests that loop over this array claim that a result, or a failure, does not depend on the unit
// of angles.
constexpr AngleMeasure kMeasures[] = {ANGLE_RADIANS, ANGLE_DEGREES, ANGLE_GRADS};

// Arguments come as text because a double literal would already have been rounded to 53 bits
// before it reached a 128-bit value.
Complex C(const char* re, const char* im, std::int32_t bits = kBits) {
    return test::ReadComplex(re, im, bits);
}

::testing::AssertionResult IsExactly(const Complex& z, double re, double im) {
    // The comparison is against a double without any tolerance, so expected values must be exact
    // in binary, such as -0.5 or 44. Signed zeros compare equal: a part of -0 passes for 0.
    if (mpfr_cmp_d(z.RealPart().Mpfr(), re) == 0 && mpfr_cmp_d(z.ImagPart().Mpfr(), im) == 0)
        return ::testing::AssertionSuccess();
    // The message rounds both parts to double and prints few digits, so a tiny miss can show the
    // same number on both sides.
    return ::testing::AssertionFailure()
           << mpfr_get_d(z.RealPart().Mpfr(), MPFR_RNDN) << " + j"
           << mpfr_get_d(z.ImagPart().Mpfr(), MPFR_RNDN) << ", not exactly " << re << " + j" << im;
}

using Function =
    std::function<Complex(const Complex&, const Complex&, AngleMeasure, BranchSelector*)>;

// Every function of the table under the name the generator uses.
const std::map<std::string, Function>& Functions() {
    using Unary = Complex (*)(const Complex&, AngleMeasure);
    using Branching = Complex (*)(const Complex&, AngleMeasure, BranchSelector*);
    // Drops the second argument and the selector. The counter therefore comes back as it went in,
    // and a table row for such a function has to expect it unchanged.
    auto unary = [](Unary f) -> Function {
        return [f](const Complex& z, const Complex&, AngleMeasure a, BranchSelector*) {
            return f(z, a);
        };
    };
    // Passes the selector on, so the function can take its branch from the counter and write back
    // what is left; only the second argument is dropped.
    auto branching = [](Branching f) -> Function {
        return [f](const Complex& z, const Complex&, AngleMeasure a, BranchSelector* s) {
            return f(z, a, s);
        };
    };
    // Built once, on the first call, and then shared by reference. The adapters' parameter types
    // fix which signature of a function name is taken. For LogBase the first argument is the base:
    // the failure table expects LogBase(1, 8) to fail, whereas the logarithm of 1 to base 8 would
    // simply be 0.
    static const std::map<std::string, Function> functions = {
        {"Exp", unary(Exp)},
        {"Ln", unary(Ln)},
        {"Log10", unary(Log10)},
        {"LogBase", [](const Complex& z, const Complex& w, AngleMeasure a,
                       BranchSelector*) { return LogBase(z, w, a); }},
        {"Pow", [](const Complex& z, const Complex& w, AngleMeasure a,
                   BranchSelector* s) { return Pow(z, w, a, s); }},
        {"Root", [](const Complex& z, const Complex& w, AngleMeasure a,
                    BranchSelector* s) { return Root(z, w, a, s); }},
        {"Sqrt", branching(Sqrt)},
        {"Sin", unary(Sin)},
        {"Cos", unary(Cos)},
        {"Tan", unary(Tan)},
        {"Cot", unary(Cot)},
        {"Sec", unary(Sec)},
        {"Csc", unary(Csc)},
        {"Sinh", unary(Sinh)},
        {"Cosh", unary(Cosh)},
        {"Tanh", unary(Tanh)},
        {"Coth", unary(Coth)},
        {"Sech", unary(Sech)},
        {"Csch", unary(Csch)},
        {"ArcSin", branching(ArcSin)},
        {"ArcCos", branching(ArcCos)},
        {"ArcTan", unary(ArcTan)},
        {"ArcCot", unary(ArcCot)},
        {"ArcSec", branching(ArcSec)},
        {"ArcCsc", branching(ArcCsc)},
        {"ArSinh", branching(ArSinh)},
        {"ArCosh", branching(ArCosh)},
        {"ArTanh", unary(ArTanh)},
        {"ArCoth", unary(ArCoth)},
        {"ArSech", branching(ArSech)},
        {"ArCsch", branching(ArCsch)},
        {"Arg", unary(ArgAsComplex)},
    };
    return functions;
}

// One test per row of the reference table, named by the function, its
// measure and its arguments.
class ComplexFunctionsReferenceTest : public ::testing::TestWithParam<std::size_t> {};

// Checks three results of one call: both parts of the value and the counter the call leaves
// behind. A right value with a wrong remainder would still spoil the next multivalued function in
// a formula.
TEST_P(ComplexFunctionsReferenceTest, ValuesAndBranchesAgreeWithTheReference) {
    const test::ComplexFunctionCase& c = kComplexFunctionCases[GetParam()];
    const std::string label = std::string(c.function) + " measure " + std::to_string(c.measure) +
                              " z " + c.zr + "," + c.zi + " w " + c.wr + "," + c.wi + " counter " +
                              std::to_string(c.counter);
    // A lookup with find lets an unknown name end in a labelled failure; operator[] is not
    // available on the const map, and at() would throw without the label.
    const auto found = Functions().find(c.function);
    ASSERT_NE(found, Functions().end()) << label;
    // The row is const and the call writes through the pointer, so the counter needs a copy of its
    // own.
    BranchSelector counter = c.counter;
    const Complex r =
        found->second(C(c.zr, c.zi), C(c.wr, c.wi), static_cast<AngleMeasure>(c.measure), &counter);
    EXPECT_TRUE(NearValue(r.RealPart(), c.er, kTolerance)) << label;
    EXPECT_TRUE(NearValue(r.ImagPart(), c.ei, kTolerance)) << label;
    EXPECT_EQ(counter, c.counterAfter) << label;
}

INSTANTIATE_TEST_SUITE_P(
    Reference, ComplexFunctionsReferenceTest, test::Rows(kComplexFunctionCases),
    test::RowNames(kComplexFunctionCases, [](const test::ComplexFunctionCase& c) {
        // GoogleTest wants distinct names within a suite, so the counter is part of the name: rows
        // for two branches of one root differ in nothing else.
        return std::string(c.function) + " measure " + std::to_string(c.measure) + " z " + c.zr +
               " " + c.zi + " w " + c.wr + " " + c.wi + " counter " + std::to_string(c.counter);
    }));

// x within 2^-48 of the expected value relative to that value itself; an
// expected 0 exactly.
::testing::AssertionResult RelativelyNear(const Real& x, const char* expected) {
    // 512 bits for the reference and the difference keep their own rounding far below the allowed
    // error.
    mpfr_t e, d;
    // The argument list is variadic and ends at a null of type mpfr_ptr. A bare 0 would be passed
    // as an int, which need not have the size of a pointer.
    mpfr_inits2(512, e, d, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(e, expected, 10, MPFR_RNDN);
    mpfr_sub(d, x.Mpfr(), e, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    // Scaling the difference by 2^48 and comparing it with the expected value avoids a division,
    // and a power of two adds no rounding. For an expected 1e-20 the error may be at most about
    // 3.6e-35, where an absolute 1e-32 would accept far worse.
    mpfr_mul_2si(d, d, 48, MPFR_RNDN);
    // With an expected 0 there is no relative scale, so only a true zero passes. Otherwise
    // magnitudes are compared, which makes the test work for negative values too.
    const bool near = mpfr_zero_p(e) ? x.IsZero() : mpfr_cmpabs(d, e) <= 0;
    // The verdict is taken first because it reads e and d; clearing here covers both returns
    // below.
    mpfr_clears(e, d, static_cast<mpfr_ptr>(nullptr));
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << mpfr_get_d(x.Mpfr(), MPFR_RNDN) << " is not " << expected;
}

// A part far smaller than the modulus keeps its own digits: the textbook
// forms leave it to the cancellation of their terms (sinh 1e-20 would be 0).
class ComplexSmallPartTest : public ::testing::TestWithParam<std::size_t> {};

// Works at 53 bits, where a part lost to cancellation cannot hide behind spare precision.
TEST_P(ComplexSmallPartTest, SmallPartsKeepTheirOwnDigits) {
    {
        const test::ComplexFunctionCase& c = kComplexSmallPartCases[GetParam()];
        const std::string label = std::string(c.function) + " measure " +
                                  std::to_string(c.measure) + " z " + c.zr + "," + c.zi;
        // Counter 0 asks for the principal value. The second argument below is a plain 0, which
        // the one-argument functions ignore; as an index it would make Root fail.
        BranchSelector counter = 0;
        const Complex r = Functions().at(c.function)(
            C(c.zr, c.zi, 53), Complex(53), static_cast<AngleMeasure>(c.measure), &counter);
        EXPECT_TRUE(RelativelyNear(r.RealPart(), c.er)) << label;
        EXPECT_TRUE(RelativelyNear(r.ImagPart(), c.ei)) << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, ComplexSmallPartTest, test::Rows(kComplexSmallPartCases),
                         test::RowNames(kComplexSmallPartCases,
                                        [](const test::ComplexFunctionCase& c) {
                                            // Long decimals are cut to ten characters for the test
                                            // name; the label inside the test shows them in full.
                                            return std::string(c.function) + " " +
                                                   std::to_string(c.measure) + " " +
                                                   std::string(c.zr).substr(0, 10) + " " +
                                                   std::string(c.zi).substr(0, 10);
                                        }));

// The engine's enumeration: the counter runs from 0 until a value repeats.
std::vector<Complex> AllValues(const std::function<Complex(BranchSelector*)>& formula,
                               std::int32_t resultsCount = 100) {
    // Find compares values exactly, so the enumeration ends only if a repeated branch is
    // reproduced bit for bit. For sqrt(-4), k = 0 gives 2j, k = 1 gives -2j and k = 2 gives 2j
    // again, which ends the list at two values. A formula whose repeats differed in the last bit
    // would run on to resultsCount.
    ComplexList list;
    for (std::int32_t k = 0; k < resultsCount; ++k) {
        // Each round hands the formula its own copy of k, because the functions inside use it up.
        BranchSelector counter = static_cast<BranchSelector>(k);
        const Complex v = formula(&counter);
        // The first repeat counts as the end of the cycle, and the repeated value is not added.
        if (list.Find(v) >= 0)
            break;
        list.Add(v);
    }
    std::vector<Complex> values;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        values.push_back(list.GetAt(i));
    return values;
}

// Turns added at a neighbouring precision must not leave tiny spurious
// parts: these branches are exact in every measure and at every precision.
struct WholeBranchCase {
    // Several rows share a name and differ only by counter, so the name alone does not identify a
    // row.
    const char* name;
    // Builds its arguments at the precision it is given, so one row can be run at any precision
    // and in any measure.
    std::function<Complex(std::int32_t bits, AngleMeasure, BranchSelector*)> f;
    BranchSelector counter;
    // Compared by IsExactly, hence restricted to numbers that a double and the lowest tested
    // precision both hold exactly.
    double re, im;
    // What the call must leave for the next function: the counter divided by the number of
    // branches, without remainder.
    BranchSelector counterAfter;
};
// The counter splits into remainder and quotient. For sqrt(-4) with 3, the remainder 3 mod 2 = 1
// picks -2j and 3 / 2 = 1 is left. For root(16, 4) with 6, the remainder 2 adds two quarter turns
// and gives -2, leaving 1. For root(16, -4) with 9, the remainder 1 turns 0.5 backwards by a
// quarter to -0.5j, leaving 2. For root(-8, 3) with 1, the argument is 180 + 360 = 540 degrees, a
// third of it is 180, and the root is -2.
const WholeBranchCase kWholeBranchCases[] = {
    {"sqrt(-4)", [](auto b, auto a, auto s) { return Sqrt(Complex(b, -4), a, s); }, 0, 0, 2, 0},
    {"sqrt(-4)", [](auto b, auto a, auto s) { return Sqrt(Complex(b, -4), a, s); }, 1, 0, -2, 0},
    {"sqrt(-4)", [](auto b, auto a, auto s) { return Sqrt(Complex(b, -4), a, s); }, 3, 0, -2, 1},
    {"sqrt(4)", [](auto b, auto a, auto s) { return Sqrt(Complex(b, 4), a, s); }, 0, 2, 0, 0},
    {"sqrt(4)", [](auto b, auto a, auto s) { return Sqrt(Complex(b, 4), a, s); }, 1, -2, 0, 0},
    {"sqrt(-1/4)", [](auto b, auto a, auto s) { return Sqrt(Complex(b, -1) / 4, a, s); }, 1, 0,
     -0.5, 0},
    {"root(-8, 3)",
     [](auto b, auto a, auto s) { return Root(Complex(b, -8), Complex(b, 3), a, s); }, 1, -2, 0, 0},
    {"root(8, 3)", [](auto b, auto a, auto s) { return Root(Complex(b, 8), Complex(b, 3), a, s); },
     3, 2, 0, 1},
    {"root(16, 4)",
     [](auto b, auto a, auto s) { return Root(Complex(b, 16), Complex(b, 4), a, s); }, 6, -2, 0, 1},
    {"root(16, -4)",
     [](auto b, auto a, auto s) { return Root(Complex(b, 16), Complex(b, -4), a, s); }, 9, 0, -0.5,
     2},
    {"exp(j pi)",
     [](auto b, auto a, auto) {
         // Half a turn is pi, 180 or 200 depending on the measure, and only pi has to be computed
         // for the precision at hand.
         Complex halfTurn;
         if (a == ANGLE_RADIANS)
             ConstPi(halfTurn, b);
         else
             halfTurn = Complex(b, a == ANGLE_DEGREES ? 180 : 200);
         // In radians the angle is a rounded pi whose true sine at 53 bits is about 1.2e-16. The
         // row still demands an imaginary part of exactly 0.
         return Exp(Complex(Real(b), halfTurn.RealPart()), a);
     },
     0, -1, 0, 0},
    {"j^2", [](auto b, auto a, auto s) { return Pow(Complex(b, 0, 1), Complex(b, 2), a, s); }, 0,
     -1, 0, 0},
    {"(1+j)^2", [](auto b, auto a, auto s) { return Pow(Complex(b, 1, 1), Complex(b, 2), a, s); },
     0, 0, 2, 0},
    {"(3+4j)^3", [](auto b, auto a, auto s) { return Pow(Complex(b, 3, 4), Complex(b, 3), a, s); },
     0, -117, 44, 0},
};

class ComplexWholeBranchTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ComplexWholeBranchTest, BranchesThatAreWholeNumbersComeOutExact) {
    const WholeBranchCase& c = kWholeBranchCases[GetParam()];
    // Three digits are the tightest case and still hold -117 and 44, the largest parts in the
    // table.
    for (const std::int32_t bits : {DigitsToBits(3), 53, 64, 100, 333}) {
        for (const AngleMeasure a : kMeasures) {
            // Reset on every pass; otherwise the second measure would start from what the first
            // one left.
            BranchSelector counter = c.counter;
            const Complex r = c.f(bits, a, &counter);
            const std::string label = std::string(c.name) + " at " + std::to_string(bits) +
                                      " bits, measure " + std::to_string(a) + ", counter " +
                                      std::to_string(c.counter);
            EXPECT_TRUE(IsExactly(r, c.re, c.im)) << label;
            EXPECT_EQ(counter, c.counterAfter) << label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ComplexWholeBranchTest, test::Rows(kWholeBranchCases),
                         test::RowNames(kWholeBranchCases, [](const WholeBranchCase& c) {
                             // The counter tells apart rows such as the three for sqrt(-4).
                             return std::string(c.name) + " counter " + std::to_string(c.counter);
                         }));

// A branch adds whole turns to the argument; one far below every bit their
// sum could keep leaves the turns alone, in every measure.
TEST(ComplexFunctionsTest, RootBranchesOfAnArgumentFarBelowTheTurns) {
    for (const AngleMeasure a : kMeasures) {
        // The number is 1 + j 2^-200000, whose argument is about 2^-200000. Adding that to a turn
        // exactly would take some 200000 bits.
        Real far(64, 1);
        // The factor is applied to the exponent, as 2^-200000 lies far below the smallest double,
        // 2^-1074, and cannot be written as a literal.
        mpfr_mul_2si(far.Mpfr(), far.Mpfr(), -200000, MPFR_RNDN);
        // k = 0 adds no turn and is left out. The values 1 and 2 add one and two turns, which the
        // cube root reduces to 120 and 240 degrees.
        for (BranchSelector k = 1; k < 3; ++k) {
            BranchSelector selector = k;
            const Complex r = Root(Complex(Real(64, 1), far), Complex(64, 3), a, &selector);
            // mpmath: -1/2 and sqrt(3)/2.
            EXPECT_TRUE(NearValue(r.RealPart(), "-0.5", 1e-18)) << a;
            // The two branches are conjugates: the imaginary part is positive for k = 1 and
            // negative for k = 2, so its modulus serves both.
            EXPECT_TRUE(NearValue(Abs(r.ImagPart()), "0.8660254037844386467637232", 1e-18)) << a;
        }
    }
}

TEST(ComplexFunctionsTest, EnumerationListsEveryBranchOnce) {
    const auto sqrtMinus4 =
        AllValues([](BranchSelector* s) { return Sqrt(Complex(53, -4), ANGLE_RADIANS, s); });
    // The size is asserted, not merely expected, because the lines after it index into the vector.
    ASSERT_EQ(sqrtMinus4.size(), 2u);
    EXPECT_TRUE(IsExactly(sqrtMinus4[0], 0, 2));
    EXPECT_TRUE(IsExactly(sqrtMinus4[1], 0, -2));

    // The roots lie at 0, 120 and 240 degrees. Only the first has parts that are exact in binary,
    // so the others get a tolerance.
    const auto cubeRoots = AllValues(
        [](BranchSelector* s) { return Root(Complex(53, 8), Complex(53, 3), ANGLE_DEGREES, s); });
    ASSERT_EQ(cubeRoots.size(), 3u);
    EXPECT_TRUE(IsExactly(cubeRoots[0], 2, 0));
    EXPECT_TRUE(NearValue(cubeRoots[1].RealPart(), "-1", 1e-15));
    EXPECT_TRUE(NearValue(cubeRoots[1].ImagPart(), "1.7320508075688772935", 1e-15));
    EXPECT_TRUE(NearValue(cubeRoots[2].ImagPart(), "-1.7320508075688772935", 1e-15));

    // Two square roots: the first follows the lowest bit, the second the next.
    const auto twoRoots = AllValues([](BranchSelector* s) {
        // The first root needs a statement of its own. C++ does not fix the order in which the
        // operands of + are evaluated, and whichever root runs first takes the lowest bit of the
        // counter.
        const Complex first = Sqrt(Complex(53, 4), ANGLE_RADIANS, s);
        return first + Sqrt(Complex(53, -9), ANGLE_RADIANS, s);
    });
    // At k = 1 the first root takes the 1 and becomes -2, leaving 0 for 3j. At k = 2 it takes 0
    // and leaves 1, which turns the second to -3j. At k = 4 both remainders are 0 again, 2 + 3j
    // repeats and the list closes at four.
    ASSERT_EQ(twoRoots.size(), 4u);
    EXPECT_TRUE(IsExactly(twoRoots[0], 2, 3));
    EXPECT_TRUE(IsExactly(twoRoots[1], -2, 3));
    EXPECT_TRUE(IsExactly(twoRoots[2], 2, -3));
    EXPECT_TRUE(IsExactly(twoRoots[3], -2, -3));

    // A negative index uses the counter modulo |n| like a positive one.
    const auto fourthRoots = AllValues(
        [](BranchSelector* s) { return Root(Complex(53, 16), Complex(53, -4), ANGLE_RADIANS, s); });
    // The modulus is 1/2 and each step goes back a quarter turn: 0.5, -0.5j, -0.5, 0.5j.
    ASSERT_EQ(fourthRoots.size(), 4u);
    EXPECT_TRUE(IsExactly(fourthRoots[0], 0.5, 0));
    EXPECT_TRUE(IsExactly(fourthRoots[1], 0, -0.5));
    EXPECT_TRUE(IsExactly(fourthRoots[2], -0.5, 0));
    EXPECT_TRUE(IsExactly(fourthRoots[3], 0, 0.5));

    // A formula that does not read the counter repeats at k = 1 and so has one value. With a limit
    // of 0 the loop does not run and the result is empty.
    const auto single = AllValues([](BranchSelector*) { return Complex(53, 7); });
    EXPECT_EQ(single.size(), 1u);
    EXPECT_EQ(AllValues([](BranchSelector*) { return Complex(53, 7); }, 0).size(), 0u);
}

// A negative base to a fractional power is a complex value with branches,
// not a failure of the Real power.
TEST(ComplexFunctionsTest, PowerOfANegativeBaseToAThirdHasThreeValues) {
    for (const AngleMeasure a : kMeasures) {
        // A third has no finite binary form, so the exponent is a rounded quotient. The test
        // demands that it still act as a cube root: three values, then an exact repeat.
        const auto values = AllValues([a](BranchSelector* s) {
            return Pow(Complex(53, -8), Complex(53, 1) / Complex(53, 3), a, s);
        });
        ASSERT_EQ(values.size(), 3u) << a;
        // The argument 180 degrees plus 0, 1 or 2 turns, divided by three, gives 60, 180 and 300
        // degrees. That makes 1 + 1.732j, then exactly -2, then 1 - 1.732j.
        EXPECT_TRUE(NearValue(values[0].RealPart(), "1", 1e-15)) << a;
        EXPECT_TRUE(NearValue(values[0].ImagPart(), "1.7320508075688772935", 1e-15)) << a;
        EXPECT_TRUE(IsExactly(values[1], -2, 0)) << a;
        EXPECT_TRUE(NearValue(values[2].ImagPart(), "-1.7320508075688772935", 1e-15)) << a;
    }
    // Without a counter the principal value; a real result stays the Real power.
    const Complex principal =
        Pow(Complex(53, -8), Complex(53, 1) / Complex(53, 3), ANGLE_RADIANS, nullptr);
    EXPECT_TRUE(NearValue(principal.RealPart(), "1", 1e-15));
    // A null selector is accepted here as well. Whole powers of a real base must carry no
    // imaginary residue, even for a negative base.
    EXPECT_TRUE(IsExactly(Pow(Complex(53, -2), Complex(53, 3), ANGLE_DEGREES, nullptr), -8, 0));
    EXPECT_TRUE(IsExactly(Pow(Complex(53, 2), Complex(53, 10), ANGLE_RADIANS, nullptr), 1024, 0));
}

// The measure applies to angles only: never to a modulus, a logarithm to a
// base or a power.
TEST(ComplexFunctionsTest, AngleMeasureScalesAnglesOnly) {
    for (const AngleMeasure a : kMeasures) {
        const std::string label = "measure " + std::to_string(a);
        EXPECT_TRUE(IsExactly(Ln(Complex(53, 1), a), 0, 0)) << label;
        // An implementation that converted the logarithm like an angle would give a different
        // result for degrees or grads; 2 is required in all three.
        const Complex lg = Log10(Complex(53, 100), a);
        EXPECT_TRUE(NearValue(lg.RealPart(), "2", 1e-15)) << label;
        EXPECT_TRUE(lg.ImagPart().IsZero()) << label;
        // The real part of the exponent sets the modulus and is not an angle, so e comes out in
        // each measure.
        const Complex e = Exp(Complex(53, 1), a);
        EXPECT_TRUE(NearValue(e.RealPart(), "2.7182818284590452354", 1e-15)) << label;
        Complex constE;
        ConstE(constE, 53);
        EXPECT_TRUE(NearValue(constE.RealPart(), "2.7182818284590452354", 1e-15)) << label;
    }
    // At 30 the spacing of 53-bit numbers is 2^-48, about 3.6e-15, which is why the bound is wider
    // than the 1e-15 used near 1.
    const Complex arcSin = ArcSin(Complex(53, 0.5), ANGLE_DEGREES, nullptr);
    EXPECT_TRUE(NearValue(arcSin.RealPart(), "30", 1e-13));
    EXPECT_TRUE(NearValue(arcSin.ImagPart(), "0", 1e-15));
    // Half a turn is 180 degrees and a quarter turn 100 grads; both are whole numbers and must
    // come out without rounding error.
    EXPECT_TRUE(IsExactly(ArgAsComplex(Complex(53, -1), ANGLE_DEGREES), 180, 0));
    EXPECT_TRUE(IsExactly(ArgAsComplex(Complex(53, 0, 1), ANGLE_GRADS), 100, 0));
    // A small angle is not a residue of a turn: exp(j 1e-20) keeps its sine.
    const Complex nearOne = Exp(C("0", "1e-20", 53), ANGLE_RADIANS);
    // The bound is 1e-15 of the value itself. An angle dropped as rounding noise would give 0 and
    // miss by 1e-20.
    EXPECT_TRUE(NearValue(nearOne.ImagPart(), "1e-20", 1e-35));
    // Nor is an angle of one digit (8 bits) a turn because it lies within its
    // precision's 16 units of one: they are half a quarter turn there.
    const Complex oneDigit = Exp(Complex(Real(8), Real(8, -6.90625)), ANGLE_RADIANS);
    // -6.90625 fits in 8 bits exactly and lies about 0.623 beyond a full turn of 6.283. Snapped to
    // the turn it would give 1 + 0j and miss both parts, while the allowed 1/64 is four units in
    // the last place of an 8-bit number between 0.5 and 1.
    EXPECT_TRUE(NearValue(oneDigit.RealPart(), "0.81209394305566", 1.0 / 64));
    EXPECT_TRUE(NearValue(oneDigit.ImagPart(), "-0.583526715457237", 1.0 / 64));
    const Complex sin30 = Sin(Complex(53, 30), ANGLE_DEGREES);
    EXPECT_TRUE(NearValue(sin30.RealPart(), "0.5", 1e-15));
    // ln and exp are inverse in every measure.
    for (const AngleMeasure a : kMeasures) {
        // The point lies in the second quadrant, so its argument exceeds a quarter turn and an
        // arctangent of the quotient alone would lose it. Ln writes the angle in measure a and Exp
        // has to read it in the same one.
        const Complex z = C("-1.25", "2");
        const Complex back = Exp(Ln(z, a), a);
        EXPECT_TRUE(NearValue(back.RealPart(), "-1.25", 1e-30)) << a;
        EXPECT_TRUE(NearValue(back.ImagPart(), "2", 1e-30)) << a;
    }
}

// A unit for the rows that give a function a dimensioned value. At namespace scope the lambdas of
// the table can use it without capturing it.
const CompoundNumberMeasure kMetre(u"m", 1);

struct FailureCase {
    const char* name;
    // Stored as a call to be made later, so the exception arises inside the test and not while the
    // table is being initialised.
    std::function<void()> op;
    std::int32_t code;
};
// In these rows 157 goes with points where the function has no value, 389 with arguments that
// carry a unit, and 161 with factorials of anything but a whole real number.
const FailureCase kFailureCases[] = {
    {"Arg(0)", [] { Arg(Complex(53), ANGLE_DEGREES); }, 157},
    {"ln 0", [] { Ln(Complex(53), ANGLE_RADIANS); }, 157},
    {"log base 1", [] { LogBase(Complex(53, 1), Complex(53, 8), ANGLE_RADIANS); }, 157},
    {"root(8, 0)", [] { Root(Complex(53, 8), Complex(53), ANGLE_RADIANS, nullptr); }, 157},
    // An index beyond 32 bits has a root, but no units have its power.
    {"root(8 m, 2^31)",
     [] { Root(Complex(53, 8, kMetre), Complex(Real(53, 2147483648.0)), ANGLE_RADIANS, nullptr); },
     389},
    {"(5 + j)!", [] { Factorial(Complex(53, 5, 1)); }, 161},
    {"2.5!", [] { Factorial(Complex(53, 2.5)); }, 161},
    {"exp(1 m)", [] { Exp(Complex(53, 1, kMetre), ANGLE_RADIANS); }, 389},
    {"sin(1 m)", [] { Sin(Complex(53, 1, kMetre), ANGLE_DEGREES); }, 389},
    {"ln(1 m)", [] { Ln(Complex(53, 1, kMetre), ANGLE_RADIANS); }, 389},
    {"root(8 m, 3)", [] { Root(Complex(53, 8, kMetre), Complex(53, 3), ANGLE_RADIANS, nullptr); },
     389},
    {"sqrt(m)", [] { Sqrt(Complex(53, 4, kMetre), ANGLE_RADIANS, nullptr); }, 389},
    {"tan 90 degrees", [] { Tan(Complex(53, 90), ANGLE_DEGREES); }, 157},
    {"arctan j", [] { ArcTan(Complex(53, 0, 1), ANGLE_RADIANS); }, 157},
    {"0^j", [] { Pow(Complex(53), Complex(53, 0, 1), ANGLE_RADIANS, nullptr); }, 157},
    {"0^-0.5", [] { Pow(Complex(53), Complex(53, -0.5), ANGLE_RADIANS, nullptr); }, 157},
    {"root(0, -2)", [] { Root(Complex(53), Complex(53, -2), ANGLE_RADIANS, nullptr); }, 157},
};

class ComplexFunctionFailureTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ComplexFunctionFailureTest, Failures) {
    const FailureCase& c = kFailureCases[GetParam()];
    // ThrownCode gives -1 when nothing is thrown, so a call that unexpectedly succeeds shows up as
    // -1 against the expected code.
    EXPECT_EQ(ThrownCode(c.op), c.code) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ComplexFunctionFailureTest, test::Rows(kFailureCases),
                         test::RowNames(kFailureCases,
                                        [](const FailureCase& c) { return std::string(c.name); }));

TEST(ComplexFunctionsTest, ExtremeRootIndicesAreSafe) {
    // The index is -2^31, whose modulus does not fit in a signed 32-bit integer: negating it in
    // that type would overflow.
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    BranchSelector counter = std::numeric_limits<BranchSelector>::max();
    const Complex r = Root(Complex(53, 1), Complex(53, kMin), ANGLE_RADIANS, &counter);
    EXPECT_FALSE(r.IsNaN());
    // The counter starts at 2^32 - 1. Divided by 2^31 branches it leaves 1, with remainder 2^31 -
    // 1 choosing the branch.
    EXPECT_EQ(counter, 1u);
    BranchSelector zeroCounter = 5;
    // Zero has a single root, so no branch is chosen and the 5 must survive both calls for
    // whatever function comes next.
    EXPECT_TRUE(IsExactly(Root(Complex(53), Complex(53, 3), ANGLE_RADIANS, &zeroCounter), 0, 0));
    EXPECT_TRUE(IsExactly(Sqrt(Complex(53), ANGLE_RADIANS, &zeroCounter), 0, 0));
    EXPECT_EQ(zeroCounter, 5u);
    // A fractional or complex index gives the principal value only.
    BranchSelector untouched = 5;
    // The results are ignored and only the counter matters. A whole index of 2 would have taken
    // one bit and left 2 of the 5.
    Root(Complex(53, 8), Complex(53, 2.5), ANGLE_RADIANS, &untouched);
    Root(Complex(53, 8), Complex(53, 2, 1), ANGLE_RADIANS, &untouched);
    EXPECT_EQ(untouched, 5u);
}

TEST(ComplexFunctionsTest, PartsConstantsAndConversions) {
    const CompoundNumberMeasure metre(u"m", 1);
    // The parts differ in precision and only one has a unit, so the checks below can tell which
    // part each property was taken from.
    const Complex z(Real(60, 3, metre), Real(70, -4));
    const Complex re = Re(z), im = Im(z);
    EXPECT_TRUE(IsExactly(re, 3, 0));
    EXPECT_EQ(re.RealPart().GetMeasure(), metre);
    // The zero that Re supplies as imaginary part takes the precision of the real part, 60 bits,
    // but not its unit.
    EXPECT_EQ(re.ImagPart().GetPrecisionBits(), 60);
    EXPECT_TRUE(IsDimensionless(re.ImagPart().GetMeasure()));
    EXPECT_TRUE(IsExactly(im, -4, 0));
    EXPECT_EQ(im.RealPart().GetPrecisionBits(), 70);

    EXPECT_TRUE(IsExactly(Factorial(Complex(53, 5)), 120, 0));
    // Unlike exp or ln, the factorial accepts a number with a unit.
    EXPECT_TRUE(IsExactly(Factorial(Complex(53, 5, metre)), 120, 0));

    Complex j, pi;
    ConstJ(j, 80);
    EXPECT_TRUE(IsExactly(j, 0, 1));
    EXPECT_EQ(j.GetPrecisionBits(), 80);
    // At 200 bits the spacing of numbers near pi is 2^-198, about 2.5e-60, so the bound of 1e-59
    // allows four such units.
    ConstPi(pi, 200);
    // mpmath, 70 digits.
    EXPECT_TRUE(NearValue(pi.RealPart(),
                          "3.141592653589793238462643383279502884197169399375105820974944592307816",
                          1e-59));
    EXPECT_TRUE(pi.ImagPart().IsZero());

    // 400 grads are 360 degrees, so each part is scaled by 0.9: 100 becomes 90 and 200 becomes
    // 180. A conversion of the real part alone would fail here.
    const Complex converted = AngleFromGrads(Complex(53, 100, 200), ANGLE_DEGREES);
    EXPECT_TRUE(IsExactly(converted, 90, 180));
    // Sixty minutes make a degree, so 30 give 0.5; below, 7200 seconds divided by 3600 give 2.
    const Complex minutes = AngleFromMinutes(Complex(53, 30), ANGLE_DEGREES);
    EXPECT_EQ(mpfr_cmp_d(minutes.RealPart().Mpfr(), 0.5), 0);
    EXPECT_TRUE(NearValue(AngleFromDegrees(Complex(53, 180), ANGLE_RADIANS).RealPart(),
                          "3.14159265358979323846", 1e-15));
    // With source and target unit equal, the value must pass through unchanged.
    EXPECT_TRUE(IsExactly(AngleFromRadians(Complex(53, 2, -3), ANGLE_RADIANS), 2, -3));
    EXPECT_TRUE(IsExactly(AngleFromSeconds(Complex(53, 7200), ANGLE_DEGREES), 2, 0));

    const Complex mod = AbsAsComplex(Complex(53, 3, 4));
    EXPECT_TRUE(IsExactly(mod, 5, 0));
    EXPECT_TRUE(IsExactly(Pow(Complex(53, 0, 1), 2, 0), -1, 0));
}

// The functions built on the Real sine and cosine follow their snapping: a
// zero is exactly 0 and a pole fails, in every measure.
TEST(ComplexFunctionsTest, TangentAndItsKinAgreeWithTheSnappedSineAndCosine) {
    for (const std::int32_t bits : {20, 53, 64, 333}) {
        for (const AngleMeasure a : kMeasures) {
            Real halfTurn(bits, a == ANGLE_DEGREES ? 180 : 200);
            // In radians the placeholder 200 is replaced by pi, rounded to the precision under
            // test.
            if (a == ANGLE_RADIANS)
                ConstPi(halfTurn, bits);
            // Halving changes only the exponent of the rounded pi, so the quarter turn carries no
            // new rounding error.
            const Complex half(halfTurn, Real(bits)), quarter(halfTurn / 2, Real(bits));
            const std::string label = std::to_string(bits) + " bits, measure " + std::to_string(a);
            EXPECT_TRUE(IsExactly(Tan(half, a), 0, 0)) << label;
            EXPECT_TRUE(IsExactly(Cot(quarter, a), 0, 0)) << label;
            EXPECT_TRUE(IsExactly(Sin(half, a), 0, 0)) << label;
            EXPECT_TRUE(IsExactly(Cos(quarter, a), 0, 0)) << label;
            // The cosine of a 53-bit pi/2 is really about 6.1e-17, so an unsnapped tangent would
            // return roughly 1.6e16 here. A failure with code 157 is required instead.
            EXPECT_EQ(ThrownCode([&] { Tan(quarter, a); }), 157) << label;
            EXPECT_EQ(ThrownCode([&] { Cot(half, a); }), 157) << label;
            EXPECT_EQ(ThrownCode([&] { Sec(quarter, a); }), 157) << label;
            EXPECT_EQ(ThrownCode([&] { Csc(half, a); }), 157) << label;
        }
    }
}

// A row expects either a failure or a value: a nonzero code names the failure and er, ei are then
// not read, while code 0 means that the value must match.
struct ExtremeComplexCase {
    const char* function;
    std::int32_t measure;
    std::int32_t bits;
    const char *zr, *zi;
    std::int32_t code;
    const char *er, *ei;
};

// Precision is given in decimal digits because the same number also sets the allowed error.
struct FarComplexCase {
    const char* function;
    std::int32_t measure;
    std::int32_t digits;
    const char *zr, *zi;
    const char *er, *ei;
};

#include "numbers/ExtremeComplexExpected.inc"

// Huge angles in radians fail at once, huge ones in degrees and grads and
// points far off an axis give their values at once. Arg is one correctly
// rounded atan2: it must give the rounded reference exactly, also at a few
// bits, where a whole angle may lie halfway between its neighbours.
class ComplexExtremeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ComplexExtremeTest, ExtremeArgumentsGiveTheirValueOrFailAtOnce) {
    const ExtremeComplexCase& c = kExtremeComplexCases[GetParam()];
    const std::string label = std::string(c.function) + " measure " + std::to_string(c.measure) +
                              " z " + c.zr + "," + c.zi;
    const Complex z(test::Read(c.zr, c.bits), test::Read(c.zi, c.bits));
    Complex r;
    BranchSelector counter = 0;
    // The result is assigned through the captured reference. If the call throws, r keeps its
    // default, so it may be looked at only after the code has been checked.
    const std::int32_t code = ThrownCode([&] {
        r = Functions().at(c.function)(z, Complex(c.bits), static_cast<AngleMeasure>(c.measure),
                                       &counter);
    });
    // The table writes 0 for no failure, whereas ThrownCode reports that as -1; the two
    // conventions meet here.
    EXPECT_EQ(code, c.code == 0 ? -1 : c.code) << label;
    if (c.code != 0)
        return;
    if (std::string(c.function) == "Arg") {
        Real expected(c.bits);
        char* end = nullptr;
        // The return value 0 says that the conversion was exact. The reference must thus already
        // be a number of c.bits bits, or reading it would round it a second time. Base 0 takes the
        // base from the prefix of the text.
        ASSERT_EQ(mpfr_strtofr(expected.Mpfr(), c.er, &end, 0, MPFR_RNDN), 0) << label;
        EXPECT_TRUE(mpfr_equal_p(r.RealPart().Mpfr(), expected.Mpfr())) << label;
        EXPECT_TRUE(r.ImagPart().IsZero()) << label;
    } else {
        // The bound stays at 2^-48 whatever precision the row asks for.
        EXPECT_TRUE(RelativelyNear(r.RealPart(), c.er)) << label;
        EXPECT_TRUE(RelativelyNear(r.ImagPart(), c.ei)) << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, ComplexExtremeTest, test::Rows(kExtremeComplexCases),
                         test::RowNames(kExtremeComplexCases, [](const ExtremeComplexCase& c) {
                             // The precision belongs to the name because the same point can be
                             // asked for at several of them.
                             return std::string(c.function) + " " + std::to_string(c.measure) +
                                    " " + std::string(c.zr).substr(0, 10) + " " +
                                    std::string(c.zi).substr(0, 10) + " at " +
                                    std::to_string(c.bits);
                         }));

// x within 10^-digits of the expected value relative to it: every digit right.
::testing::AssertionResult DigitsRight(const Real& x, const char* expected, std::int32_t digits) {
    mpfr_t e, d, bound;
    mpfr_inits2(512, e, d, bound, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(e, expected, 10, MPFR_RNDN);
    mpfr_sub(d, x.Mpfr(), e, MPFR_RNDN);
    mpfr_set_ui(bound, 10, MPFR_RNDN);
    // Builds 10^-digits, which the next step multiplies by the expected value. With 15 digits and
    // 5e300000000 the allowed error is 5e299999985, far outside the range of a double but not of
    // MPFR.
    mpfr_pow_si(bound, bound, -digits, MPFR_RNDN);
    mpfr_mul(bound, bound, e, MPFR_RNDN);
    // The bound takes the sign of the expected value, so magnitudes are compared. An expected 0
    // would make the bound 0 and is decided by IsZero.
    const bool near = mpfr_zero_p(e) ? x.IsZero() : mpfr_cmpabs(d, bound) <= 0;
    mpfr_clears(e, d, bound, static_cast<mpfr_ptr>(nullptr));
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << mpfr_get_d(x.Mpfr(), MPFR_RNDN) << " is not " << expected;
}

// Where the textbook forms overflow (sinh^2 x of tanh), divide by zero (1/z of
// arccot 0) or pass the growth ceiling (1 - z^2 of arcsin of a tiny z), the
// value exists and keeps every digit, in each measure.
class ComplexFarTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ComplexFarTest, ValuesWhoseTextbookFormsFailKeepEveryDigit) {
    const FarComplexCase& c = kFarComplexCases[GetParam()];
    const std::string label = std::string(c.function) + " measure " + std::to_string(c.measure) +
                              " z " + c.zr + "," + c.zi + " at " + std::to_string(c.digits) +
                              " digits";
    const std::int32_t bits = DigitsToBits(c.digits);
    const Complex z(test::Read(c.zr, bits), test::Read(c.zi, bits));
    Complex r;
    BranchSelector counter = 0;
    // Stops the test if the call throws, since r would then hold no result to compare.
    ASSERT_EQ(ThrownCode([&] {
                  r = Functions().at(c.function)(z, Complex(bits),
                                                 static_cast<AngleMeasure>(c.measure), &counter);
              }),
              -1)
        << label;
    // The digits that set the working precision also set the tolerance, so the function may not
    // lose a decimal digit on the way.
    EXPECT_TRUE(DigitsRight(r.RealPart(), c.er, c.digits)) << label;
    EXPECT_TRUE(DigitsRight(r.ImagPart(), c.ei, c.digits)) << label;
}

INSTANTIATE_TEST_SUITE_P(Reference, ComplexFarTest, test::Rows(kFarComplexCases),
                         test::RowNames(kFarComplexCases, [](const FarComplexCase& c) {
                             return std::string(c.function) + " " + std::to_string(c.measure) +
                                    " " + std::string(c.zr).substr(0, 10) + " " +
                                    std::string(c.zi).substr(0, 10) + " at " +
                                    std::to_string(c.digits);
                         }));

TEST(ComplexFunctionsTest, TheModulusOfPartsWhoseSquaresOverflowKeepsEveryDigit) {
    // The modulus of parts whose squares overflow: 3, 4, 5 times 10^300000000.
    const std::int32_t bits = DigitsToBits(15);
    // The larger square would be 1.6e600000001, although the modulus itself is hardly larger than
    // the parts.
    const Complex far(test::Read("3e300000000", bits), test::Read("4e300000000", bits));
    EXPECT_TRUE(DigitsRight(Abs(far), "5e300000000", 15));
}

}  // namespace
}  // namespace tq
