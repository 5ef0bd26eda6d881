/*
 * Checks the values of the built-in functions and constants against reference tables, digit for
 * digit. A row holds its arguments as text; a test reads them at a few digits more than it shows,
 * fetches the function from the fixture by id and number type, calls it through whichever callback
 * shape it holds, and compares the rounded digits and decimal exponent. Complex rows also check
 * the branch counter that the call leaves behind. The last tests need no table: they check the
 * imaginary unit and the full list of square and cube roots. Each test calls Register() before it
 * looks anything up.
 */
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "BuiltinFixture.h"
#include "numbers/NumberReaders.h"
#include "numbers/Precision.h"
#include "support/CaseRows.h"

namespace tq::test {
namespace {

// An empty y marks a function that takes no second argument. Both arguments may be decimals or
// quotients p/q, and angle is cast to AngleMeasure.
struct RealBuiltinCase {
    std::int32_t id;
    const char* x;
    const char* y;
    std::int32_t angle;
    std::int32_t digits;
    // Digits without a decimal point, as Shown gives them: 2.5 at 3 digits is "250" with exponent
    // 1.
    const char* shown;
    long exponent;
};

// An empty wRe means there is no second argument; otherwise wIm must hold a number too. An empty
// shownRe or shownIm means that part is 0 in the exact value, and its exponent is then not read.
struct ComplexBuiltinCase {
    std::int32_t id;
    const char* zRe;
    const char* zIm;
    const char* wRe;
    const char* wIm;
    std::int32_t angle;
    BranchSelector counter;
    std::int32_t digits;
    const char* shownRe;
    long exponentRe;
    const char* shownIm;
    long exponentIm;
    // For functions whose callback takes no counter this must equal counter, since CallComplex
    // leaves it untouched.
    BranchSelector counterAfter;
};

// One row serves both the Real and the Complex getter, so it can only describe a constant with no
// imaginary part.
struct ConstantCase {
    std::int32_t id;
    std::int32_t digits;
    const char* shown;
    long exponent;
};

#include "BuiltinExpected.inc"

// A result shown with P digits is computed at P + 4.
std::int32_t WorkingBits(std::int32_t shownDigits) {
    // For 15 shown digits this is DigitsToBits(19). Small errors in the extra digits mostly
    // disappear when Shown rounds to 15.
    return DigitsToBits(shownDigits + 4);
}

// The digits MPFR shows of x rounded to `digits`, as the generator writes
// them: x = 0.digits * 10^exponent.
std::pair<std::string, long> Shown(const Real& x, std::int32_t digits) {
    mpfr_exp_t exponent = 0;
    // With a null buffer MPFR allocates the text itself, so it has to be copied into the pair and
    // then released with mpfr_free_str.
    char* text =
        mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(digits), x.Mpfr(), MPFR_RNDN);
    std::pair<std::string, long> shown{text, static_cast<long>(exponent)};
    mpfr_free_str(text);
    return shown;
}

// A decimal text, or p/q as the quotient of the two read at `bits`.
Real Argument(const std::string& text, std::int32_t bits) {
    const auto slash = text.find('/');
    if (slash == std::string::npos)
        return Read(text.c_str(), bits);
    // A quotient lets a row give a value such as 1/3, which no decimal text can state exactly, at
    // whatever precision the row asks for.
    return Read(text.substr(0, slash).c_str(), bits) / Read(text.substr(slash + 1).c_str(), bits);
}

// A part the exact value lacks must be nothing beside the other at the
// shown digits.
::testing::AssertionResult ShowsAsZero(const Real& part, const Real& other, std::int32_t digits) {
    // Zero has no meaningful exponent, so it is settled before the exponents are compared.
    if (part.IsZero())
        return ::testing::AssertionSuccess();
    const long gap = mpfr_get_exp(other.Mpfr()) - mpfr_get_exp(part.Mpfr());
    // The gap is in binary places: 1 beside 2^-60 gives 1 - (-59) = 60, which must exceed the bits
    // of the shown digits. If the other part is 0 there is nothing to measure against, so a
    // nonzero part fails.
    if (!other.IsZero() && gap > static_cast<long>(DigitsToBits(digits)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "a part that should be 0 is " << Shown(part, 5).first << "e" << Shown(part, 5).second;
}

// The alternative held by the variant decides the call: y reaches only binary functions and m only
// those that depend on the angle. Any other callback throws instead of yielding a value.
Real CallReal(const FunctionCallback& f, const Real& x, const Real& y, AngleMeasure m) {
    if (auto* g = std::get_if<UnaryFunction<Real>>(&f))
        return (*g)(x);
    if (auto* g = std::get_if<BinaryFunction<Real>>(&f))
        return (*g)(x, y);
    if (auto* g = std::get_if<AngleFunction<Real>>(&f))
        return (*g)(x, m);
    throw std::logic_error("not a Real function of arguments");
}

// Only the two branch shapes receive the counter, and only the binary shapes receive w.
Complex CallComplex(const FunctionCallback& f, const Complex& z, const Complex& w, AngleMeasure m,
                    BranchSelector* counter) {
    if (auto* g = std::get_if<AngleFunction<Complex>>(&f))
        return (*g)(z, m);
    if (auto* g = std::get_if<ComplexBranchFunction>(&f))
        return (*g)(z, m, counter);
    if (auto* g = std::get_if<ComplexBinaryFunction>(&f))
        return (*g)(z, w, m);
    if (auto* g = std::get_if<ComplexBinaryBranchFunction>(&f))
        return (*g)(z, w, m, counter);
    throw std::logic_error("not a Complex function of arguments");
}

using BuiltinValuesTest = BuiltinFixture;

// One test per row of a reference table, named by its row, the function's
// string id and the digits shown.
template <typename Case>
class BuiltinCaseTest : public BuiltinFixture, public ::testing::WithParamInterface<std::size_t> {};
template <typename Case>
std::string IdAndDigits(const Case& c) {
    return "id " + std::to_string(c.id) + " at " + std::to_string(c.digits);
}

using RealFunctionsTest = BuiltinCaseTest<RealBuiltinCase>;

TEST_P(RealFunctionsTest, ShowEveryDigitOfTheReference) {
    Register();
    const RealBuiltinCase& c = kRealBuiltinCases[GetParam()];
    const std::int32_t bits = WorkingBits(c.digits);
    const Real x = Argument(c.x, bits);
    // A row without y still needs a Real to hand over; CallReal drops it unless the function is
    // binary.
    const Real y = *c.y ? Argument(c.y, bits) : Real(bits);
    const Real r = CallReal(Function(c.id, NUMBER_TYPE_REAL).GetCallback(), x, y,
                            static_cast<AngleMeasure>(c.angle));
    // There is no tolerance: a difference of one unit in the last shown digit fails.
    EXPECT_EQ(Shown(r, c.digits), std::make_pair(std::string(c.shown), c.exponent))
        << c.id << '(' << c.x << (*c.y ? ", " : "") << c.y << ") in measure " << c.angle << " at "
        << c.digits << " digits";
}

INSTANTIATE_TEST_SUITE_P(Reference, RealFunctionsTest, Rows(kRealBuiltinCases),
                         RowNames(kRealBuiltinCases, IdAndDigits<RealBuiltinCase>));

using ComplexFunctionsTest = BuiltinCaseTest<ComplexBuiltinCase>;

TEST_P(ComplexFunctionsTest, ShowEveryDigitAndTakeTheirBranch) {
    Register();
    const ComplexBuiltinCase& c = kComplexBuiltinCases[GetParam()];
    const std::int32_t bits = WorkingBits(c.digits);
    const Complex z(Argument(c.zRe, bits), Argument(c.zIm, bits));
    const Complex w =
        *c.wRe ? Complex(Argument(c.wRe, bits), Argument(c.wIm, bits)) : Complex(bits);
    // The call may write to the counter, so it gets a copy and the row keeps the starting value
    // for the trace.
    BranchSelector counter = c.counter;
    const Complex r = CallComplex(Function(c.id, NUMBER_TYPE_COMPLEX).GetCallback(), z, w,
                                  static_cast<AngleMeasure>(c.angle), &counter);
    SCOPED_TRACE(::testing::Message()
                 << c.id << '(' << c.zRe << ' ' << c.zIm << "j, " << c.wRe << ' ' << c.wIm
                 << "j) in measure " << c.angle << ", branch counter " << c.counter << " at "
                 << c.digits << " digits");
    if (*c.shownRe)
        EXPECT_EQ(Shown(r.RealPart(), c.digits),
                  std::make_pair(std::string(c.shownRe), c.exponentRe));
    else
        EXPECT_TRUE(ShowsAsZero(r.RealPart(), r.ImagPart(), c.digits));
    if (*c.shownIm)
        EXPECT_EQ(Shown(r.ImagPart(), c.digits),
                  std::make_pair(std::string(c.shownIm), c.exponentIm));
    else
        EXPECT_TRUE(ShowsAsZero(r.ImagPart(), r.RealPart(), c.digits));
    EXPECT_EQ(counter, c.counterAfter);
}

INSTANTIATE_TEST_SUITE_P(Reference, ComplexFunctionsTest, Rows(kComplexBuiltinCases),
                         RowNames(kComplexBuiltinCases, IdAndDigits<ComplexBuiltinCase>));

using ConstantsTest = BuiltinCaseTest<ConstantCase>;

TEST_P(ConstantsTest, ConstantsAtThePrecisionAskedFor) {
    Register();
    const ConstantCase& c = kConstantCases[GetParam()];
    const std::int32_t bits = WorkingBits(c.digits);
    const auto expected = std::make_pair(std::string(c.shown), c.exponent);
    Real real;
    std::get<ConstantGetter<Real>>(
        table_.FindBuiltinConstant(Name(c.id), NUMBER_TYPE_REAL)->GetGetter())(real, bits);
    // The Real starts without the wanted precision, so this shows that the getter set it.
    EXPECT_EQ(real.GetPrecisionBits(), bits);
    EXPECT_EQ(Shown(real, c.digits), expected) << c.id << " at " << c.digits;
    Complex complex;
    std::get<ConstantGetter<Complex>>(
        table_.FindBuiltinConstant(Name(c.id), NUMBER_TYPE_COMPLEX)->GetGetter())(complex, bits);
    EXPECT_EQ(Shown(complex.RealPart(), c.digits), expected) << c.id << " at " << c.digits;
    // Stricter than ShowsAsZero: not even a tiny rounding residue is accepted here.
    EXPECT_TRUE(complex.ImagPart().IsZero());
}

INSTANTIATE_TEST_SUITE_P(Reference, ConstantsTest, Rows(kConstantCases),
                         RowNames(kConstantCases, IdAndDigits<ConstantCase>));

TEST_F(BuiltinValuesTest, TheImaginaryUnitIsExact) {
    Register();
    Complex j;
    std::get<ConstantGetter<Complex>>(
        table_.FindBuiltinConstant(Name(173), NUMBER_TYPE_COMPLEX)->GetGetter())(j, 100);
    EXPECT_TRUE(j.RealPart().IsZero());
    EXPECT_TRUE(j.ImagPart() == 1);
}

// Every branch of a multi-valued built-in, by branch counter 0, 1, 2, ...
// until the counter comes back with branches left over.
std::vector<Complex> AllBranches(const std::function<Complex(BranchSelector*)>& call) {
    std::vector<Complex> values;
    // The loop has no upper bound. It ends only when a call leaves its counter nonzero, so it
    // suits functions with finitely many branches.
    for (BranchSelector k = 0;; ++k) {
        BranchSelector counter = k;
        values.push_back(call(&counter));
        if (counter != 0)
            break;
    }
    // The last call asked for a branch past the end. With two square roots, k = 0 and 1 come back
    // as 0, k = 2 does not, and its value is dropped.
    values.pop_back();
    return values;
}

TEST_F(BuiltinValuesTest, SquareAndCubeRootsListEveryBranch) {
    Register();
    const auto& sqrt = Callback<ComplexBranchFunction>(169, NUMBER_TYPE_COMPLEX);
    const auto& root = Callback<ComplexBinaryBranchFunction>(240, NUMBER_TYPE_COMPLEX);
    const auto& pow = Callback<ComplexBinaryBranchFunction>(168, NUMBER_TYPE_COMPLEX);
    // 1/3 has no finite binary form, so this is a rounded third; pow must still find exactly three
    // branches with it.
    const Complex third = Complex(70, 1) / Complex(70, 3);

    const auto squareRoots =
        AllBranches([&](BranchSelector* s) { return sqrt(Complex(70, 4), ANGLE_RADIANS, s); });
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(squareRoots.size(), 2u);
    EXPECT_TRUE(squareRoots[0] == 2);
    EXPECT_TRUE(squareRoots[1] == -2);

    // root and pow must list the same branches in the same order: the cube roots of -8 lie at 60,
    // 180 and 300 degrees, about 1+1.732j, -2 and 1-1.732j.
    for (const auto& cubeRoots :
         {AllBranches([&](BranchSelector* s) {
              return root(Complex(70, -8), Complex(70, 3), ANGLE_DEGREES, s);
          }),
          AllBranches(
              [&](BranchSelector* s) { return pow(Complex(70, -8), third, ANGLE_DEGREES, s); })}) {
        ASSERT_EQ(cubeRoots.size(), 3u);
        // The principal root, then -2, then the root below the real axis,
        // whatever the angle measure; the digits of each are checked against
        // the reference above.
        EXPECT_TRUE(cubeRoots[0].ImagPart() > 0);
        EXPECT_TRUE(cubeRoots[1] == -2);
        EXPECT_TRUE(cubeRoots[2].ImagPart() < 0);
    }
}

}  // namespace
}  // namespace tq::test
