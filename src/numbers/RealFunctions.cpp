#include "numbers/RealFunctions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numbers/ParserException.h"

namespace tq {

namespace {

constexpr std::int32_t kOutOfRange = 157;
constexpr std::int32_t kNotWhole = 161;
constexpr std::int32_t kNotALong = 388;
constexpr std::int32_t kUnitsMismatch = 389;

// Extra bits of the one evaluation from which the first few growth steps are
// taken; rounded up to whole limbs, they rarely cost anything.
constexpr std::int64_t kGrowthGuardBits = 10;

std::int64_t Bits(const Real& x) {
    return mpfr_get_prec(x.Mpfr());
}

std::int64_t RoundUpToLimb(std::int64_t bits) {
    const std::int64_t limb = mp_bits_per_limb;
    return (bits + limb - 1) / limb * limb;
}

void RequireDimensionless(const Real& x) {
    if (!IsDimensionless(x.GetMeasure()))
        throw MathException(kUnitsMismatch);
}

void RequireNumber(const Real& r) {
    if (r.IsNaN() || r.IsInf())
        throw MathException(kOutOfRange);
}

bool IsRadians(AngleMeasure m) {
    return m != ANGLE_DEGREES && m != ANGLE_GRADS;
}

// Rounds `fine` (which is `fineTernary` away from the exact value) to nearest
// at r's precision, as if the exact value were rounded, and tells on which
// side of the exact value r lies.
int RoundTowardExact(Real& r, const Real& fine, int fineTernary) {
    const int ternary = mpfr_set(r.Mpfr(), fine.Mpfr(), MPFR_RNDN);
    if (ternary == 0)
        return fineTernary;
    // `fine` halfway between two values of r's precision: the exact value lies
    // on the side away from where `fine` was rounded to.
    if (fineTernary != 0 && mpfr_min_prec(fine.Mpfr()) == r.GetPrecisionBits() + 1)
        return mpfr_set(r.Mpfr(), fine.Mpfr(), fineTernary > 0 ? MPFR_RNDD : MPFR_RNDU);
    return ternary;
}

// Growth: the result at `start` bits, or at start + 5k for the first k at
// which rounding to nearest does not fall below the exact value. One
// evaluation at a few limbs more serves several steps at once; each step gets
// exactly the value a fresh evaluation at its precision would give.
// compute(out) evaluates into `out` rounding to nearest and returns MPFR's
// ternary value.
template <typename Compute>
Real Grow(std::int64_t start, const Compute& compute) {
    const std::int64_t ceiling = GrowthCeiling(start);
    std::int64_t candidate = start;
    std::int64_t working = RoundUpToLimb(start + kGrowthGuardBits);
    for (;;) {
        Real fine(CheckedPrecisionBits(working));
        const int fineTernary = compute(fine.Mpfr());
        if (!mpfr_regular_p(fine.Mpfr())) {
            // Zero, infinite or NaN: nothing to refine.
            Real r(CheckedPrecisionBits(start));
            compute(r.Mpfr());
            return r;
        }
        for (; candidate <= working; candidate += 5) {
            Real r(static_cast<std::int32_t>(candidate));
            if (RoundTowardExact(r, fine, fineTernary) >= 0)
                return r;
            if (candidate + 5 >= ceiling)
                throw MathException(kOutOfRange);
        }
        working = RoundUpToLimb(working + (working - start));
    }
}

using UnaryFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

Real GrowUnary(UnaryFunction f, const Real& x) {
    return Grow(Bits(x), [&](mpfr_ptr out) { return f(out, x.Mpfr(), MPFR_RNDN); });
}

// The function once at x's precision, without growth.
Real Once(UnaryFunction f, const Real& x) {
    Real r(static_cast<std::int32_t>(Bits(x)));
    f(r.Mpfr(), x.Mpfr(), MPFR_RNDN);
    return r;
}

Real Pi(std::int64_t bits) {
    Real pi(CheckedPrecisionBits(bits));
    mpfr_const_pi(pi.Mpfr(), MPFR_RNDN);
    return pi;
}

Real ToRadians(const Real& x, AngleMeasure m) {
    if (m == ANGLE_DEGREES)
        return DegToRad(x);
    if (m == ANGLE_GRADS)
        return GradToRad(x);
    return x;
}

Real FromRadians(Real x, AngleMeasure m) {
    if (m == ANGLE_DEGREES)
        return RadToDeg(x);
    if (m == ANGLE_GRADS)
        return RadToGrad(x);
    return x;
}

Real RoundHalfAway(const Real& x, std::int64_t bits) {
    Real r(CheckedPrecisionBits(bits));
    mpfr_round(r.Mpfr(), x.Mpfr());
    return r;
}

// --- snapping of sine and cosine in radians ---

enum class Snap { None, Zero, One, MinusOne };

// The snapping tolerance: the comparison tolerance of the argument's
// precision, scaled by the argument's size (the error of a multiple of pi
// grows with the multiple), and never above an eighth per unit of it, which
// only matters for values of a digit or two.
Real SnapTolerance(const Real& x) {
    Real tolerance = Epsilon(x);
    if (mpfr_cmp_d(tolerance.Mpfr(), 0.125) > 0)
        tolerance = Real(tolerance.GetPrecisionBits(), 0.125);
    if (mpfr_cmpabs_ui(x.Mpfr(), 1) > 0)
        tolerance = tolerance * Abs(x);
    return tolerance;
}

// A cheap estimate in double precision that rules out the exact test for
// arguments clearly away from every multiple of pi/2.
bool MayBeNearMultipleOfHalfPi(const Real& x) {
    const double value = mpfr_get_d(x.Mpfr(), MPFR_RNDN);
    if (!std::isfinite(value) || std::fabs(value) > 0x1p40)
        return true;
    const double halfPi = std::numbers::pi / 2;
    const double quotient = value / halfPi;
    const double distance = std::fabs(quotient - std::nearbyint(quotient)) * halfPi;
    // Above the tolerance 0.1^(digits - 2), at most 1/8, per unit of |x|: with
    // digits > (bits - 4) / log2(10) - 1 that is below 2^(14 - bits).
    const double epsilon = std::min(
        std::ldexp(1.0, static_cast<int>(std::max<std::int64_t>(14 - Bits(x), -1100))), 0.125);
    const double tolerance = 2 * epsilon * std::max(1.0, std::fabs(value));
    return distance <= tolerance + std::fabs(value) * 0x1p-45 + 0x1p-1000;
}

bool WithinTolerance(const Real& difference, const Real& tolerance) {
    return mpfr_cmpabs(difference.Mpfr(), tolerance.Mpfr()) <= 0;
}

// r = |x - RoundHalfAway(x / 2pi) * 2pi|, the distance of x from the nearest
// whole turn measured in [0, pi], with k the number of turns.
Real DistanceFromTurns(const Real& x, const Real& pi, bool& wholeTurnsNonZero) {
    const Real turn = pi * 2;
    const Real turns = RoundHalfAway(x / turn, Bits(x));
    wholeTurnsNonZero = !turns.IsZero();
    return Abs(x - turns * turn);
}

Snap SineSnap(const Real& x) {
    if (!mpfr_number_p(x.Mpfr()) || !MayBeNearMultipleOfHalfPi(x))
        return Snap::None;
    const Real tolerance = SnapTolerance(x);
    const Real pi = Pi(Bits(x));
    bool wholeTurns = false;
    const Real r = DistanceFromTurns(x, pi, wholeTurns);
    // Close to 0 without whole turns is a small argument, whose sine is itself.
    if ((wholeTurns && WithinTolerance(r, tolerance)) || WithinTolerance(r - pi, tolerance))
        return Snap::Zero;
    return Snap::None;
}

Snap CosineSnap(const Real& x) {
    if (!mpfr_number_p(x.Mpfr()))
        throw MathException(kOutOfRange);
    if (!MayBeNearMultipleOfHalfPi(x))
        return Snap::None;
    const Real tolerance = SnapTolerance(x);
    const Real pi = Pi(Bits(x));
    bool wholeTurns = false;
    const Real r = DistanceFromTurns(x, pi, wholeTurns);
    if (WithinTolerance(r, tolerance))
        return Snap::One;
    if (WithinTolerance(r - pi, tolerance))
        return Snap::MinusOne;
    const Real halfPi = pi / 2;
    if (WithinTolerance(r - halfPi, tolerance) || WithinTolerance(r - halfPi * 3, tolerance))
        return Snap::Zero;
    return Snap::None;
}

Real SnappedValue(Snap snap, const Real& x) {
    const auto bits = static_cast<std::int32_t>(Bits(x));
    return Real(bits, snap == Snap::One ? 1 : snap == Snap::MinusOne ? -1 : 0);
}

// The trigonometric functions other than sine and cosine.
Real Trigonometric(UnaryFunction f, const Real& x, AngleMeasure m, bool requireNumber) {
    RequireDimensionless(x);
    if (!IsRadians(m))
        return GrowUnary(f, ToRadians(x, m));
    Real r = GrowUnary(f, x);
    if (requireNumber)
        RequireNumber(r);
    return r;
}

Real Hyperbolic(UnaryFunction f, const Real& x, bool requireNumber) {
    RequireDimensionless(x);
    Real r = GrowUnary(f, x);
    if (requireNumber)
        RequireNumber(r);
    return r;
}

Real InverseHyperbolic(UnaryFunction f, const Real& x) {
    RequireDimensionless(x);
    Real r = Once(f, x);
    RequireNumber(r);
    return r;
}

}  // namespace

// --- exponential, logarithms, powers and roots ---

Real Exp(const Real& x) {
    RequireDimensionless(x);
    return GrowUnary(mpfr_exp, x);
}

Real Ln(const Real& x) {
    RequireDimensionless(x);
    return GrowUnary(mpfr_log, x);
}

Real Log10(const Real& x) {
    const Real lnX = Ln(x);
    return lnX / Ln(Real(static_cast<std::int32_t>(Bits(x)), 10));
}

Real LogBase(const Real& base, const Real& x) {
    const Real lnX = Ln(x);
    return lnX / Ln(base);
}

Real Pow(const Real& x, const Real& y) {
    const std::int64_t bits = std::max(Bits(x), Bits(y));
    Real r = Grow(bits, [&](mpfr_ptr out) { return mpfr_pow(out, x.Mpfr(), y.Mpfr(), MPFR_RNDN); });
    RequireNumber(r);
    r.SetPrecisionBits(static_cast<std::int32_t>(bits));
    r.SetMeasure(MeasureRealPower(x.GetMeasure(), y));
    return r;
}

Real Pow(const Real& x, std::int32_t n) {
    Real r = Grow(Bits(x), [&](mpfr_ptr out) { return mpfr_pow_si(out, x.Mpfr(), n, MPFR_RNDN); });
    r.SetMeasure(MeasurePower(x.GetMeasure(), n));
    return r;
}

Real Sqrt(const Real& x) {
    CompoundNumberMeasure units = MeasureSquareRoot(x.GetMeasure());
    Real r = GrowUnary(mpfr_sqrt, x);
    r.SetMeasure(std::move(units));
    return r;
}

Real Root(const Real& x, const Real& n) {
    return Pow(x, 1 / n);
}

// --- rounding ---

Real Abs(const Real& x) {
    Real r(x);
    mpfr_abs(r.Mpfr(), r.Mpfr(), MPFR_RNDN);
    return r;
}

Real Trunc(const Real& x) {
    Real r(x);
    mpfr_trunc(r.Mpfr(), x.Mpfr());
    return r;
}

Real Frac(const Real& x) {
    Real r(x);
    mpfr_frac(r.Mpfr(), x.Mpfr(), MPFR_RNDN);
    return r;
}

Real Round(const Real& x) {
    Real r(x);
    mpfr_round(r.Mpfr(), x.Mpfr());
    return r;
}

Real Factorial(const Real& x) {
    if (!x.IsInteger())
        throw MathException(kNotWhole);
    const std::int32_t count = x.ToLong();
    // A negative count is no factorial; a huge one would run for minutes.
    if (count < 0 || count > kMaxFactorialArgument)
        throw MathException(kNotALong);
    Real r(static_cast<std::int32_t>(Bits(x)));
    mpfr_fac_ui(r.Mpfr(), static_cast<unsigned long>(count), MPFR_RNDN);
    return r;
}

// --- constants ---

void ConstPi(Real& result, std::int32_t bits) {
    result = Pi(bits);
}

void ConstE(Real& result, std::int32_t bits) {
    result = Exp(Real(bits, 1));
}

// --- angle conversions ---

Real DegToRad(const Real& x) {
    return (Pi(Bits(x)) / 180) * x;
}

Real RadToDeg(const Real& x) {
    return (180 / Pi(Bits(x))) * x;
}

Real GradToRad(const Real& x) {
    return DegToRad(x) * 9 / 10;
}

Real RadToGrad(const Real& x) {
    return RadToDeg(x) * 10 / 9;
}

Real DegToGrad(const Real& x) {
    return x * 10 / 9;
}

Real GradToDeg(const Real& x) {
    return x * 9 / 10;
}

Real AngleFromRadians(const Real& x, AngleMeasure m) {
    return m == ANGLE_DEGREES ? RadToDeg(x) : m == ANGLE_GRADS ? RadToGrad(x) : x;
}

Real AngleFromDegrees(const Real& x, AngleMeasure m) {
    return m == ANGLE_DEGREES ? x : m == ANGLE_GRADS ? DegToGrad(x) : DegToRad(x);
}

Real AngleFromMinutes(const Real& x, AngleMeasure m) {
    return AngleFromDegrees(x / 60, m);
}

Real AngleFromSeconds(const Real& x, AngleMeasure m) {
    return AngleFromDegrees(x / 3600, m);
}

Real AngleFromGrads(const Real& x, AngleMeasure m) {
    return m == ANGLE_DEGREES ? GradToDeg(x) : m == ANGLE_GRADS ? x : GradToRad(x);
}

// --- trigonometric functions ---

Real Sin(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    if (!IsRadians(m))
        return GrowUnary(mpfr_sin, ToRadians(x, m));
    const Snap snap = SineSnap(x);
    if (snap != Snap::None)
        return SnappedValue(snap, x);
    return GrowUnary(mpfr_sin, x);
}

Real Cos(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    if (!IsRadians(m))
        return GrowUnary(mpfr_cos, ToRadians(x, m));
    const Snap snap = CosineSnap(x);
    if (snap != Snap::None)
        return SnappedValue(snap, x);
    return GrowUnary(mpfr_cos, x);
}

Real Tan(const Real& x, AngleMeasure m) {
    return Trigonometric(mpfr_tan, x, m, true);
}

Real Cot(const Real& x, AngleMeasure m) {
    return Trigonometric(mpfr_cot, x, m, true);
}

Real Sec(const Real& x, AngleMeasure m) {
    return Trigonometric(mpfr_sec, x, m, false);
}

Real Csc(const Real& x, AngleMeasure m) {
    return Trigonometric(mpfr_csc, x, m, false);
}

Real ArcSin(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    if (x.IsNaN() || mpfr_cmpabs_ui(x.Mpfr(), 1) > 0)
        throw MathException(kOutOfRange);
    return FromRadians(GrowUnary(mpfr_asin, x), m);
}

Real ArcCos(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    if (x.IsNaN() || mpfr_cmpabs_ui(x.Mpfr(), 1) > 0)
        throw MathException(kOutOfRange);
    return FromRadians(GrowUnary(mpfr_acos, x), m);
}

Real ArcTan(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return FromRadians(GrowUnary(mpfr_atan, x), m);
}

Real ArcCot(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    const auto bits = static_cast<std::int32_t>(Bits(x));
    const Real quarterTurn = m == ANGLE_DEGREES ? Real(bits, 90)
                             : m == ANGLE_GRADS ? Real(bits, 100)
                                                : Pi(bits) / 2;
    return quarterTurn - ArcTan(x, m);
}

Real ArcSec(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return ArcCos(1 / x, m);
}

Real ArcCsc(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return ArcSin(1 / x, m);
}

// --- hyperbolic functions ---

Real Sinh(const Real& x, AngleMeasure) {
    return Hyperbolic(mpfr_sinh, x, true);
}

Real Cosh(const Real& x, AngleMeasure) {
    return Hyperbolic(mpfr_cosh, x, true);
}

Real Tanh(const Real& x, AngleMeasure) {
    return Hyperbolic(mpfr_tanh, x, true);
}

Real Coth(const Real& x, AngleMeasure) {
    return Hyperbolic(mpfr_coth, x, true);
}

Real Sech(const Real& x, AngleMeasure) {
    return Hyperbolic(mpfr_sech, x, false);
}

Real Csch(const Real& x, AngleMeasure) {
    return Hyperbolic(mpfr_csch, x, false);
}

Real ArSinh(const Real& x, AngleMeasure) {
    return InverseHyperbolic(mpfr_asinh, x);
}

Real ArCosh(const Real& x, AngleMeasure) {
    return InverseHyperbolic(mpfr_acosh, x);
}

Real ArTanh(const Real& x, AngleMeasure) {
    return InverseHyperbolic(mpfr_atanh, x);
}

Real ArCoth(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return ArTanh(1 / x, m);
}

Real ArSech(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return ArCosh(1 / x, m);
}

Real ArCsch(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return ArSinh(1 / x, m);
}

}  // namespace tq
