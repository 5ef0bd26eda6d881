#include "numbers/RealFunctions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "numbers/ThrownCode.h"
#include "numbers/Tolerance.h"

#include "numbers/NumberReaders.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::ThrownCode;

struct FunctionCase {
    const char* name;
    const char* x;
    const char* y;
    std::int32_t angle;
    std::int32_t bits;
    std::int32_t resultBits;
    const char16_t* result;
};

#include "RealFunctionsExpected.inc"

struct ExtremeRealCase {
    const char* name;
    const char* x;
    std::int32_t angle;
    std::int32_t bits;
    std::int32_t code;
    std::int32_t resultBits;
    const char* result;
};

struct CeilingArithmeticCase {
    const char* operation;
    const char *x, *y;
    std::int32_t bits;
    std::int32_t resultBits;
    const char* result;
};

#include "ExtremeRealExpected.inc"

using test::Read;

Real Pi(std::int32_t bits) {
    Real pi;
    ConstPi(pi, bits);
    return pi;
}

Real Meters(std::int32_t n, std::int32_t power = 1) {
    return Real(53, n, CompoundNumberMeasure(u"m", power));
}

using Function = std::function<Real(const Real& x, const Real& y, AngleMeasure m)>;

Function Unary(Real (*f)(const Real&)) {
    return [f](const Real& x, const Real&, AngleMeasure) { return f(x); };
}

Function Angle(Real (*f)(const Real&, AngleMeasure)) {
    return [f](const Real& x, const Real&, AngleMeasure m) { return f(x, m); };
}

const std::map<std::string, Function>& Functions() {
    static const std::map<std::string, Function> functions = {
        {"Exp", Unary(Exp)},
        {"Ln", Unary(Ln)},
        {"Log10", Unary(Log10)},
        {"LogBase", [](const Real& x, const Real& y, AngleMeasure) { return LogBase(x, y); }},
        {"Pow", [](const Real& x, const Real& y, AngleMeasure) { return Pow(x, y); }},
        {"PowLong", [](const Real& x, const Real& y, AngleMeasure) { return Pow(x, y.ToLong()); }},
        {"Sqrt", Unary(Sqrt)},
        {"Root", [](const Real& x, const Real& y, AngleMeasure) { return Root(x, y); }},
        {"Abs", Unary(Abs)},
        {"Trunc", Unary(Trunc)},
        {"Frac", Unary(Frac)},
        {"Round", Unary(Round)},
        {"Factorial", Unary(Factorial)},
        {"ConstPi",
         [](const Real& x, const Real&, AngleMeasure) { return Pi(x.GetPrecisionBits()); }},
        {"ConstE",
         [](const Real& x, const Real&, AngleMeasure) {
             Real e;
             ConstE(e, x.GetPrecisionBits());
             return e;
         }},
        {"DegToRad", Unary(DegToRad)},
        {"RadToDeg", Unary(RadToDeg)},
        {"GradToRad", Unary(GradToRad)},
        {"RadToGrad", Unary(RadToGrad)},
        {"DegToGrad", Unary(DegToGrad)},
        {"GradToDeg", Unary(GradToDeg)},
        {"AngleFromRadians", Angle(AngleFromRadians)},
        {"AngleFromDegrees", Angle(AngleFromDegrees)},
        {"AngleFromMinutes", Angle(AngleFromMinutes)},
        {"AngleFromSeconds", Angle(AngleFromSeconds)},
        {"AngleFromGrads", Angle(AngleFromGrads)},
        {"Sin", Angle(Sin)},
        {"Cos", Angle(Cos)},
        {"Tan", Angle(Tan)},
        {"Cot", Angle(Cot)},
        {"Sec", Angle(Sec)},
        {"Csc", Angle(Csc)},
        {"ArcSin", Angle(ArcSin)},
        {"ArcCos", Angle(ArcCos)},
        {"ArcTan", Angle(ArcTan)},
        {"ArcCot", Angle(ArcCot)},
        {"ArcSec", Angle(ArcSec)},
        {"ArcCsc", Angle(ArcCsc)},
        {"Sinh", Angle(Sinh)},
        {"Cosh", Angle(Cosh)},
        {"Tanh", Angle(Tanh)},
        {"Coth", Angle(Coth)},
        {"Sech", Angle(Sech)},
        {"Csch", Angle(Csch)},
        {"ArSinh", Angle(ArSinh)},
        {"ArCosh", Angle(ArCosh)},
        {"ArTanh", Angle(ArTanh)},
        {"ArCoth", Angle(ArCoth)},
        {"ArSech", Angle(ArSech)},
        {"ArCsch", Angle(ArCsch)},
    };
    return functions;
}

// |a - b| <= 2^-bits relative to b (b not 0), for values "to the working precision".
bool Close(const Real& a, const Real& b, std::int32_t bits) {
    MPFR_DECL_INIT(difference, 64);
    mpfr_sub(difference, a.Mpfr(), b.Mpfr(), MPFR_RNDN);
    return mpfr_zero_p(difference) ||
           mpfr_get_exp(difference) <= mpfr_get_exp(b.Mpfr()) - static_cast<mpfr_exp_t>(bits);
}

// One test per row of the reference table, named by the function, its
// arguments and the bits.
class RealFunctionsReferenceTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealFunctionsReferenceTest, AgreesWithTheReferenceDigitForDigit) {
    const FunctionCase& c = kFunctionCases[GetParam()];
    const auto found = Functions().find(c.name);
    ASSERT_NE(found, Functions().end()) << c.name;
    const Real x = Read(c.x, c.bits);
    const Real y = *c.y ? Read(c.y, c.bits) : Real(c.bits);
    const Real r = found->second(x, y, static_cast<AngleMeasure>(c.angle));
    EXPECT_EQ(r.GetPrecisionBits(), c.resultBits)
        << c.name << '(' << c.x << ' ' << c.y << ") at " << c.bits << " bits, mode " << c.angle;
    EXPECT_EQ(r.ToText(), c.result)
        << c.name << '(' << c.x << ' ' << c.y << ") at " << c.bits << " bits, mode " << c.angle;
}

INSTANTIATE_TEST_SUITE_P(Reference, RealFunctionsReferenceTest, test::Rows(kFunctionCases),
                         test::RowNames(kFunctionCases, [](const FunctionCase& c) {
                             return std::string(c.name) + " " + c.x + " " + c.y + " at " +
                                    std::to_string(c.bits) + " mode " + std::to_string(c.angle);
                         }));

// What each of the six functions gives at k quarter turns, by k mod 4: a
// value exactly, a pole (157), or any value (not checked here).
enum Expect { kZero, kOne, kMinusOne, kPole, kAny };
constexpr Expect kAtQuarterTurns[4][6] = {
    // sin, cos, tan, cot, sec, csc
    {kZero, kOne, kZero, kPole, kAny, kPole},
    {kAny, kZero, kPole, kZero, kPole, kAny},
    {kZero, kMinusOne, kZero, kPole, kAny, kPole},
    {kAny, kZero, kPole, kZero, kPole, kAny},
};

::testing::AssertionResult Gives(Real (*f)(const Real&, AngleMeasure), const Real& x,
                                 AngleMeasure m, Expect expect) {
    Real r;
    const std::int32_t code = ThrownCode([&] { r = f(x, m); });
    if (expect == kPole)
        return code == 157 ? ::testing::AssertionSuccess()
                           : ::testing::AssertionFailure() << "no pole, code " << code;
    if (code != -1)
        return ::testing::AssertionFailure() << "fails with " << code;
    const bool ok = expect == kAny || (expect == kZero && r.IsZero() && !r.IsNegative()) ||
                    (expect == kOne && r == 1) || (expect == kMinusOne && r == -1);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mpfr_get_d(r.Mpfr(), MPFR_RNDN);
}

// Where the sine or cosine snaps to 0 the other four agree with it: tan pi is
// 0, not 1e-16, and tan pi/2 a pole, not 1.6e16. In radians pi may arrive at
// the argument's precision, rounded at a neighbouring one, or as a multiple
// computed from it; degrees and grads are exact.
TEST(RealFunctionsTest, TheSixTrigonometricFunctionsAgreeAtQuarterTurns) {
    using Function = Real (*)(const Real&, AngleMeasure);
    const Function functions[6] = {Sin, Cos, Tan, Cot, Sec, Csc};
    const char* names[6] = {"sin", "cos", "tan", "cot", "sec", "csc"};
    for (std::int32_t bits : {20, 53, 54, 60, 64, 113, 200, 333, 1000, 3322}) {
        std::vector<std::pair<AngleMeasure, Real>> halfTurns = {
            {ANGLE_RADIANS, Pi(bits)},      {ANGLE_RADIANS, Pi(bits - 1)},
            {ANGLE_RADIANS, Pi(bits + 1)},  {ANGLE_DEGREES, Real(bits, 180)},
            {ANGLE_GRADS, Real(bits, 200)},
        };
        halfTurns[2].second.SetPrecisionBits(bits);
        halfTurns[1].second.SetPrecisionBits(bits);
        for (const auto& [m, halfTurn] : halfTurns) {
            for (std::int32_t k : {0, 1, 2, 3, 4, -2, -3, -6, -7, 2002}) {
                const Real x = halfTurn * k / 2;
                for (int f = 0; f < 6; ++f)
                    EXPECT_TRUE(Gives(functions[f], x, m, kAtQuarterTurns[((k % 4) + 4) % 4][f]))
                        << names[f] << " of " << k << " quarter turns at " << bits
                        << " bits, measure " << m;
            }
        }
    }
}

// The pair computed together is, bit for bit and precision for precision,
// what the two functions give apart: ordinary, tiny, huge and snapped angles,
// in every measure, and the failures alike.
TEST(RealFunctionsTest, CosineAndSineTogetherAreTheTwoApart) {
    const char* angles[] = {"1",
                            "-2.5",
                            "0.5",
                            "1e-30",
                            "3.14159265358979323846",
                            "1e30",
                            "-7e100",
                            "1e-300",
                            "0.785398163397448309615660845819875721"};
    for (std::int32_t bits : {20, 53, 64, 113, 333, 1000}) {
        std::vector<Real> xs;
        for (const char* text : angles) {
            Real x(bits);
            ASSERT_TRUE(x.SetFromCString(text)) << text;
            xs.push_back(x);
        }
        xs.push_back(Pi(bits));
        xs.push_back(Pi(bits) / 2);
        for (const Real& x : xs) {
            for (AngleMeasure m : {ANGLE_RADIANS, ANGLE_DEGREES, ANGLE_GRADS}) {
                SCOPED_TRACE(std::to_string(mpfr_get_d(x.Mpfr(), MPFR_RNDN)) + " at " +
                             std::to_string(bits) + " bits, measure " + std::to_string(m));
                const auto [c, s] = CosAndSin(x, m);
                const Real cos = Cos(x, m);
                const Real sin = Sin(x, m);
                EXPECT_EQ(c.GetPrecisionBits(), cos.GetPrecisionBits());
                EXPECT_EQ(s.GetPrecisionBits(), sin.GetPrecisionBits());
                EXPECT_TRUE(mpfr_equal_p(c.Mpfr(), cos.Mpfr()));
                EXPECT_TRUE(mpfr_equal_p(s.Mpfr(), sin.Mpfr()));
            }
        }
    }
    Real huge(64);
    ASSERT_TRUE(huge.SetFromCString("1e1000000"));
    EXPECT_EQ(ThrownCode([&] { CosAndSin(huge, ANGLE_RADIANS); }),
              ThrownCode([&] { Cos(huge, ANGLE_RADIANS); }));
}

TEST(RealFunctionsTest, SnappingNeedsTheArgumentToBeAMultipleOfPiAtItsPrecision) {
    // A small argument is not a multiple of pi: its sine is itself.
    const Real tiny = Read("1e-20", 53);
    EXPECT_TRUE(Close(Sin(tiny, ANGLE_RADIANS), tiny, 50));
    // pi from a much coarser precision is another number at this one.
    Real coarse = Pi(30);
    coarse.SetPrecisionBits(333);
    EXPECT_FALSE(Sin(coarse, ANGLE_RADIANS).IsZero());
    EXPECT_FALSE(Cos(coarse / 2, ANGLE_RADIANS).IsZero());
    // Near but not at pi, at a precision that tells them apart.
    const Real offset = Pi(333) + Read("1e-60", 333);
    EXPECT_TRUE(Close(Sin(offset, ANGLE_RADIANS), -Read("1e-60", 333), 100));
    // Near but not at a half turn in degrees.
    EXPECT_TRUE(Close(Sin(Read("180.0000000001", 53), ANGLE_DEGREES),
                      Read("-1.74511237347475442095899922124e-12", 200), 50));
    // A huge argument is a definite number, not a multiple of pi; nor is an
    // argument of one digit (8 bits), whose tolerance would take in most numbers.
    struct Case {
        Real (*f)(const Real&, AngleMeasure);
        const char* x;
        std::int32_t bits;
        const char* expected;  // mpmath, of x rounded to bits
    };
    const Case unsnapped[] = {
        {Sin, "1e20", 53, "-0.645251285265780844205811711313"},
        {Cos, "1e20", 53, "0.763970404441728300400146802738"},
        {Sin, "3", 8, "0.141120008059867222100744802808"},
        {Cos, "3.5", 8, "-0.936456687290796337698657626672"},
    };
    for (const Case& c : unsnapped)
        EXPECT_TRUE(Close(c.f(Read(c.x, c.bits), ANGLE_RADIANS), Read(c.expected, 200), c.bits - 1))
            << c.x << " at " << c.bits << " bits";
    // A NaN fails in both.
    EXPECT_EQ(ThrownCode([] { Cos(Read("nan", 53), ANGLE_RADIANS); }), 157);
    EXPECT_EQ(ThrownCode([] { Sin(Read("nan", 53), ANGLE_RADIANS); }), 157);
}

// Degrees and grads are read as such, not through a rounded pi/180: whole
// angles give exact values and large angles keep their digits. The inverse
// functions and those of a reciprocal keep theirs where a difference or a
// rounded reciprocal would cancel them away.
struct ExactAngleCase {
    Real (*f)(const Real&, AngleMeasure);
    std::int32_t x;
    AngleMeasure m;
    std::int32_t expected;
};
constexpr ExactAngleCase kExactAngleCases[] = {
    {Sin, 180, ANGLE_DEGREES, 0},  {Cos, 90, ANGLE_DEGREES, 0},   {Cos, 100, ANGLE_GRADS, 0},
    {Sin, -360, ANGLE_DEGREES, 0}, {Tan, 45, ANGLE_DEGREES, 1},   {Cot, 225, ANGLE_DEGREES, 1},
    {Sec, 60, ANGLE_DEGREES, 2},   {Csc, -30, ANGLE_DEGREES, -2}, {Tan, 200, ANGLE_GRADS, 0},
};

class RealExactAngleTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealExactAngleTest, AnglesAndReciprocalsKeepTheirDigits) {
    const ExactAngleCase& c = kExactAngleCases[GetParam()];
    const Real r = c.f(Real(53, c.x), c.m);
    EXPECT_TRUE(r == c.expected && (c.expected != 0 || !r.IsNegative()))
        << c.x << " in measure " << c.m;
}

INSTANTIATE_TEST_SUITE_P(Cases, RealExactAngleTest, test::Rows(kExactAngleCases),
                         test::RowNames(kExactAngleCases, [](const ExactAngleCase& c) {
                             return std::to_string(c.x) + " in measure " + std::to_string(c.m);
                         }));

struct AngleCase {
    Real (*f)(const Real&, AngleMeasure);
    const char* x;
    AngleMeasure m;
    const char* expected;  // mpmath, of x rounded to 53 bits
};
constexpr AngleCase kAngleCases[] = {
    {Sin, "1e20", ANGLE_DEGREES, "-0.98480775301220805936674302459"},
    {Tan, "1e25", ANGLE_GRADS, "1.57574785996865108688647782239"},
    {ArcCot, "1e30", ANGLE_RADIANS, "9.99999999999999980115375161344e-31"},
    {ArcCot, "-1e30", ANGLE_DEGREES, "179.9999999999999999999999999999427042205"},
    {ArcSec, "1.0000000000009094947017729282379150390625", ANGLE_RADIANS,
     "0.00000134869915234809791937744615241"},
    {ArCoth, "1.0000000000009094947017729282379150390625", ANGLE_RADIANS,
     "14.2095172014791062167287016703"},
    {ArSech, "0.9999999999990905052982270717620849609375", ANGLE_GRADS,
     "0.0000013486991523491201149885684018"},
};

class RealAngleTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealAngleTest, AnglesAndReciprocalsKeepTheirDigits) {
    const AngleCase& c = kAngleCases[GetParam()];
    EXPECT_TRUE(Close(c.f(Read(c.x, 53), c.m), Read(c.expected, 200), 51))
        << c.x << " in measure " << c.m;
}

INSTANTIATE_TEST_SUITE_P(Reference, RealAngleTest, test::Rows(kAngleCases),
                         test::RowNames(kAngleCases, [](const AngleCase& c) {
                             return std::string(c.x).substr(0, 16) + " in measure " +
                                    std::to_string(c.m);
                         }));

TEST(RealFunctionsTest, AnglesAndReciprocalsKeepTheirDigits) {
    EXPECT_TRUE(Trunc(ArcSin(Read("0.5", 53), ANGLE_DEGREES)) == 30);

    // A root of a whole index is MPFR's, not a power to a rounded 1/n.
    EXPECT_TRUE(Close(Root(Read("1e500", 53), Real(53, 3)),
                      Read("4.64158883361277893992443152195e+166", 200), 52));
    EXPECT_TRUE(Close(Root(Read("1e500", 53), Real(53, -7)),
                      Read("3.7275937203149401498190190804e-72", 200), 52));
}

TEST(RealFunctionsTest, HyperbolicFunctionsTakePlainNumbersInEveryAngleMeasure) {
    const Real one = Read("1", 53);
    for (auto f : {Sinh, Cosh, Tanh, Coth, Sech, Csch, ArSinh, ArTanh, ArCsch, ArCoth}) {
        const Real x = f == ArTanh ? Read("0.5", 53) : f == ArCoth ? Read("2", 53) : one;
        const Real radians = f(x, ANGLE_RADIANS);
        EXPECT_TRUE(f(x, ANGLE_DEGREES) == radians);
        EXPECT_TRUE(f(x, ANGLE_GRADS) == radians);
    }
    EXPECT_TRUE(Close(Sinh(one, ANGLE_DEGREES), Read("1.1752011936438014568823818505956", 53), 52));
    EXPECT_TRUE(
        Close(ArSinh(one, ANGLE_DEGREES), Read("0.88137358701954302523260932497979", 53), 52));
}

TEST(RealFunctionsTest, AnglesInEveryMeasure) {
    const std::int32_t bits = 64;
    EXPECT_TRUE(Close(ArcSin(Real(bits, 1), ANGLE_DEGREES), Real(bits, 90), 60));
    EXPECT_TRUE(Close(ArcCot(Real(bits, 0), ANGLE_GRADS), Real(bits, 100), 60));
    EXPECT_TRUE(ArcCot(Real(bits, 0), ANGLE_GRADS) == Real(bits + 1, 100));
    EXPECT_TRUE(AngleFromGrads(Real(bits, 100), ANGLE_DEGREES) == 90);
    EXPECT_TRUE(Close(AngleFromRadians(Pi(bits), ANGLE_GRADS), Real(bits, 200), 60));
    EXPECT_TRUE(AngleFromMinutes(Real(bits, 30), ANGLE_DEGREES) == Real(bits, 0.5));
    const Real kept = AngleFromDegrees(Meters(5), ANGLE_RADIANS);
    EXPECT_EQ(kept.GetMeasure(), CompoundNumberMeasure(u"m", 1));
    EXPECT_TRUE(
        Close(ArCoth(Real(bits, 2), ANGLE_DEGREES), ArTanh(Real(bits, 0.5), ANGLE_RADIANS), 60));
}

// Operands of the domain cases.
const Real kDomainTwo(53, 2), kDomainZero(53, 0), kDomainOne(53, 1), kDomainNaN = Read("nan", 53);
const Real kDomainNaNMetres = [] {
    Real nanMetres = kDomainNaN;
    nanMetres.SetMeasure(CompoundNumberMeasure(u"m", 1));
    return nanMetres;
}();

struct DomainCase {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
};
const DomainCase kDomainCases[] = {
    {"ArcSin 2", [] { ArcSin(kDomainTwo, ANGLE_RADIANS); }, 157},
    {"ArcCos -2", [] { ArcCos(-kDomainTwo, ANGLE_DEGREES); }, 157},
    {"ArcSin NaN", [] { ArcSin(kDomainNaN, ANGLE_RADIANS); }, 157},
    {"ArcSec 0", [] { ArcSec(kDomainZero, ANGLE_RADIANS); }, 157},
    {"ArcSec 0.5", [] { ArcSec(Read("0.5", 53), ANGLE_RADIANS); }, 157},
    {"ArCoth 0", [] { ArCoth(kDomainZero, ANGLE_RADIANS); }, 157},
    {"ArTanh 1", [] { ArTanh(kDomainOne, ANGLE_RADIANS); }, 157},
    {"ArCosh 0.5", [] { ArCosh(Read("0.5", 53), ANGLE_GRADS); }, 157},
    {"Coth 0", [] { Coth(kDomainZero, ANGLE_DEGREES); }, 157},
    {"Sinh huge", [] { Sinh(Read("1e20", 53), ANGLE_RADIANS); }, 157},
    {"Cot 0", [] { Cot(kDomainZero, ANGLE_RADIANS); }, 157},
    {"Log10 0", [] { Log10(kDomainZero); }, 157},
    {"Log10 -1", [] { Log10(-kDomainOne); }, 157},
    {"LogBase 1 8", [] { LogBase(kDomainOne, Real(53, 8)); }, 157},
    {"Pow -8 1/3", [] { Pow(Real(53, -8), kDomainOne / 3); }, 157},
    {"Pow 0 -1", [] { Pow(kDomainZero, -kDomainOne); }, 157},
    {"Root 8 0", [] { Root(Real(53, 8), kDomainZero); }, 157},
    {"Factorial 2.5", [] { Factorial(Read("2.5", 53)); }, 161},
    {"Factorial NaN", [] { Factorial(kDomainNaN); }, 161},
    {"Factorial -3", [] { Factorial(Real(53, -3)); }, 388},
    {"Factorial 2^31", [] { Factorial(Read("2147483648", 53)); }, 388},
    {"Factorial 2^32 - 1", [] { Factorial(Read("4294967295", 53)); }, 388},
    {"Factorial above the bound", [] { Factorial(Real(53, kMaxFactorialArgument + 1)); }, 388},
    {"Exp of metres", [] { Exp(Meters(1)); }, 389},
    {"Ln of metres", [] { Ln(Meters(1)); }, 389},
    {"Sin of NaN metres", [] { Sin(kDomainNaNMetres, ANGLE_DEGREES); }, 389},
    {"ArSech of metres", [] { ArSech(Meters(0), ANGLE_RADIANS); }, 389},
    {"Pow 2m 0.5", [] { Pow(Meters(2), Read("0.5", 53)); }, 389},
    {"Pow 2 1m", [] { Pow(kDomainTwo, Meters(1)); }, 389},
    {"Root 4m^2 2", [] { Root(Meters(4, 2), kDomainTwo); }, 389},
    {"Sqrt m^3", [] { Sqrt(Meters(4, 3)); }, 389},
    {"Pow 1m 1e10", [] { Pow(Meters(1), Read("1e10", 53)); }, 388},
    // A value that is no number fails where it arises.
    {"Ln 0", [] { Ln(kDomainZero); }, 157},
    {"Sqrt -1", [] { Sqrt(-kDomainOne); }, 157},
    {"Exp 1e20", [] { Exp(Read("1e20", 53)); }, 157},
    {"Pow 0 -1 (whole)", [] { Pow(kDomainZero, -1); }, 157},
    {"Csch 0", [] { Csch(kDomainZero, ANGLE_RADIANS); }, 157},
    {"Sech NaN", [] { Sech(kDomainNaN, ANGLE_RADIANS); }, 157},
    {"Sec NaN", [] { Sec(kDomainNaN, ANGLE_RADIANS); }, 157},
    {"Csc 0 degrees", [] { Csc(kDomainZero, ANGLE_DEGREES); }, 157},
};

class RealDomainTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealDomainTest, ArgumentsOutsideTheDomainFail) {
    const DomainCase& c = kDomainCases[GetParam()];
    EXPECT_EQ(ThrownCode(c.call), c.code) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RealDomainTest, test::Rows(kDomainCases),
                         test::RowNames(kDomainCases,
                                        [](const DomainCase& c) { return std::string(c.what); }));

TEST(RealFunctionsTest, UnitsOfPowersRootsAndRounding) {
    const Real cube = Pow(Meters(2), Real(53, 3));
    EXPECT_TRUE(cube == Real(53, 8, CompoundNumberMeasure(u"m", 3)));
    EXPECT_TRUE(Pow(Meters(2), -2) == Real(53, 1, CompoundNumberMeasure(u"m", -2)) / 4);
    EXPECT_TRUE(Sqrt(Meters(4, 2)) == Meters(2));
    EXPECT_TRUE(Root(Meters(4), Real(53, 1)) == Meters(4));
    EXPECT_TRUE(Round(Read("2.5", 53) * Meters(1)) == Meters(3));
    EXPECT_TRUE(Trunc(Meters(-3) / 2) == Meters(-1));
    EXPECT_TRUE(Abs(Meters(-3)) == Meters(3));
    const Real count = Factorial(Meters(5));
    EXPECT_TRUE(count == 120);
    EXPECT_TRUE(IsDimensionless(count.GetMeasure()));
}

TEST(RealFunctionsTest, GrowthStopsAtTheCeilingInsteadOfHanging) {
    // tanh(-x) = -1 + 2e^-2x lies just above -1: growth needs about 2.9x bits.
    EXPECT_EQ(Tanh(Read("-50", 53), ANGLE_RADIANS).GetPrecisionBits(), 143);
    EXPECT_GT(Tanh(Read("-20000", 53), ANGLE_RADIANS).GetPrecisionBits(), 57700);
    // Beyond the ceiling: -1 rounded there, since tanh(-1e9) is within e^-2e9 of it.
    const Real beyond = Tanh(Read("-1e9", 3322), ANGLE_RADIANS);
    EXPECT_EQ(beyond.GetPrecisionBits(), 3322 + 65535);
    EXPECT_TRUE(beyond == -1);
    // Rounded upward at once: no growth at all.
    EXPECT_EQ(Tanh(Read("50", 53), ANGLE_RADIANS).GetPrecisionBits(), 53);
    // coth(x) = 1 + 2e^-2x lies just above 1: it grows while that shows
    // below the ceiling, and is 1 at the last step before it where it never
    // does, however large x is.
    const Real shows = Coth(Read("22000", 53), ANGLE_RADIANS);
    EXPECT_GT(shows.GetPrecisionBits(), 63400);
    EXPECT_TRUE(shows > 1);
    for (const char* x : {"25000", "1e9", "7.8953910338187e48"}) {
        const Real one = Coth(Read(x, 53), ANGLE_RADIANS);
        EXPECT_EQ(one.GetPrecisionBits(), 53 + 65535) << x;
        EXPECT_TRUE(one == 1) << x;
    }
    // However soon it is known, a value rounded at the ceiling says it was
    // rounded: 1 - 1 of it is no exact 0.
    for (const auto& [f, x] : {std::pair{&Coth, "25000"}, std::pair{&Coth, "1e9"},
                               std::pair{&Tanh, "-1e9"}, std::pair{&Tanh, "-25000"}}) {
        const Real read = Read(x, 53);
        mpfr_clear_inexflag();
        f(read, ANGLE_RADIANS);
        EXPECT_NE(mpfr_inexflag_p(), 0) << x;
    }
}

// r at `bits` bits and equal to `result`: a decimal whole number or a
// hexadecimal mantissa with a binary exponent, exact at those bits.
void ExpectExactly(const Real& r, std::int32_t bits, const char* result, const std::string& label) {
    EXPECT_EQ(r.GetPrecisionBits(), bits) << label;
    Real expected(bits);
    char* end = nullptr;
    ASSERT_EQ(mpfr_strtofr(expected.Mpfr(), result, &end, 0, MPFR_RNDN), 0) << label;
    EXPECT_TRUE(mpfr_equal_p(r.Mpfr(), expected.Mpfr())) << label;
}

// Arguments that kept a single MPFR call busy for seconds (huge radian angles,
// points far off an axis in degrees), or that grew up to the ceiling, each
// give their value or fail with 157 at once.
class RealExtremeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealExtremeTest, ExtremeArgumentsGiveTheirValueOrFailAtOnce) {
    const ExtremeRealCase& c = kExtremeRealCases[GetParam()];
    const std::string label = std::string(c.name) + '(' + c.x + ") at " + std::to_string(c.bits) +
                              " bits, measure " + std::to_string(c.angle);
    const Real x = Read(c.x, c.bits);
    Real r;
    const std::int32_t code = ThrownCode(
        [&] { r = Functions().at(c.name)(x, Real(c.bits), static_cast<AngleMeasure>(c.angle)); });
    EXPECT_EQ(code, c.code == 0 ? -1 : c.code) << label;
    if (c.code != 0)
        return;
    ExpectExactly(r, c.resultBits, c.result, label);
}

INSTANTIATE_TEST_SUITE_P(Reference, RealExtremeTest, test::Rows(kExtremeRealCases),
                         test::RowNames(kExtremeRealCases, [](const ExtremeRealCase& c) {
                             return std::string(c.name) + " " + std::string(c.x).substr(0, 16) +
                                    " at " + std::to_string(c.bits);
                         }));

// A sum or product that no step below the growth ceiling holds exactly is
// rounded to nearest at the last step, as growing functions are.
class RealCeilingTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RealCeilingTest, SumsAndProductsBeyondTheCeilingRoundThere) {
    const CeilingArithmeticCase& c = kCeilingArithmeticCases[GetParam()];
    const std::string label = std::string(c.x) + ' ' + c.operation + ' ' + c.y + " at " +
                              std::to_string(c.bits) + " bits";
    const Real x = Read(c.x, c.bits), y = Read(c.y, c.bits);
    const Real r = std::string(c.operation) == "Add" ? x + y : x * y;
    ExpectExactly(r, c.resultBits, c.result, label);
}

INSTANTIATE_TEST_SUITE_P(Reference, RealCeilingTest, test::Rows(kCeilingArithmeticCases),
                         test::RowNames(kCeilingArithmeticCases,
                                        [](const CeilingArithmeticCase& c) {
                                            return std::string(c.x).substr(0, 12) + " " +
                                                   c.operation + " " +
                                                   std::string(c.y).substr(0, 12);
                                        }));

TEST(RealFunctionsTest, EpsilonIsCachedPerPrecisionAndSharedByThreads) {
    const Real a = Read("2", 53), b = Read("7", 53);
    const Real first = Epsilon(a);
    EXPECT_EQ(first.GetPrecisionBits(), 53);
    EXPECT_TRUE(first == Epsilon(b));
    EXPECT_TRUE(Close(first, Read("1e-12", 53), 50));
    // 0.1 is the double nearest to it, so the tolerance is good to about 49 bits.
    EXPECT_TRUE(Close(Epsilon(Real(DigitsToBits(30))), Read("1e-28", 200), 45));

    std::vector<Real> seen(8);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] {
                seen[i] = Epsilon(Real(static_cast<std::int32_t>(90 + i % 3)));
                // MPFR keeps its constants per thread until the thread frees them.
                mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
            });
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i] == Epsilon(Real(static_cast<std::int32_t>(90 + i % 3))));
}

}  // namespace
}  // namespace tq
