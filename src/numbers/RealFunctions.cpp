#include "numbers/RealFunctions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include "numbers/BallFunctions.h"
#include "numbers/ErrorCodes.h"
#include "numbers/NumbersInternal.h"
#include "numbers/ParserException.h"
#include "numbers/Tolerance.h"

namespace tq {

namespace {

// Extra bits of the one evaluation from which the first growth steps are
// taken, at least: five steps, so that it serves all but one value in 32.
// Up to two limbs the cost of exp and sin grows steeply with every bit, so
// the evaluation takes no more; beyond them it runs on to one bit short of
// its last limb, which costs far less than the second evaluation a value in
// 32 would take (the derivative of sin(x)^2 took one for two of its four
// sines). Up to sixteen limbs, where one limb more costs over an eighth of
// an evaluation, the limb that holds ten bits past the start (three steps,
// a second evaluation for one value in eight) ends it.
constexpr std::int64_t kGrowthGuardBits = 20;
constexpr std::int64_t kLimbGuardBits = 10;
constexpr std::int64_t kSteepLimbs = 2;
constexpr std::int64_t kDearLimbs = 16;

std::int64_t RoundUpToLimb(std::int64_t bits) {
    constexpr std::int64_t limb = GMP_NUMB_BITS;
    return (bits + limb - 1) / limb * limb;
}

// The precision of the one evaluation growth from `start` starts with.
std::int64_t FirstGrowthBits(std::int64_t start) {
    const std::int64_t least = start + kGrowthGuardBits;
    if (least <= kSteepLimbs * GMP_NUMB_BITS)
        return least % GMP_NUMB_BITS == 0 ? least - 1 : least;
    const std::int64_t fewer = RoundUpToLimb(start + kLimbGuardBits + 1) - 1;
    if (fewer <= kDearLimbs * GMP_NUMB_BITS)
        return fewer;
    return RoundUpToLimb(least + 1) - 1;
}

// Rounds `fine` (which is `fineTernary` away from the exact value) to nearest
// at r's precision, as if the exact value were rounded, and tells on which
// side of the exact value r lies.
int RoundTowardExact(mpfr_ptr r, mpfr_srcptr fine, int fineTernary) {
    const int ternary = mpfr_set(r, fine, MPFR_RNDN);
    if (ternary == 0)
        return fineTernary;
    // `fine` halfway between two values of r's precision: the exact value lies
    // on the side away from where `fine` was rounded to.
    if (fineTernary != 0 && mpfr_min_prec(fine) == mpfr_get_prec(r) + 1)
        return mpfr_set(r, fine, fineTernary > 0 ? MPFR_RNDD : MPFR_RNDU);
    return ternary;
}

// The steps growth takes from one evaluation `fine`, a regular number none
// of whose steps rounds up past the top of the exponent range (where
// MayCarryFrom says one may, MPFR rounds), read from its limbs:
// RoundTowardExact's side and value at each step, the same bits and
// inexact flag, without MPFR's call. Growth tries several steps, and only
// the one it keeps need be made.
class FineSteps {
public:
    FineSteps(mpfr_srcptr fine, int fineTernary)
        : fine_(fine),
          limbs_(static_cast<const mp_limb_t*>(mpfr_custom_get_significand(fine))),
          size_((mpfr_get_prec(fine) + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS),
          significant_(SignificantBits(limbs_, size_)),
          fineTernary_(fineTernary),
          up_(mpfr_signbit(fine) ? -1 : 1) {}

    // The precision that holds fine exactly.
    mpfr_prec_t Significant() const { return significant_; }

    // Whether rounding up at some step of `least` bits or more may reach
    // the next power of two: only where the mantissa's first `least` bits
    // are all 1s.
    bool MayCarryFrom(mpfr_prec_t least) const {
        const mp_limb_t top = limbs_[size_ - 1];
        return ~top == 0 || std::countl_one(top) >= least;
    }

    // What RoundTowardExact returns at `bits`, no more than fine's precision.
    int SideAt(mpfr_prec_t bits) const {
        if (significant_ <= bits)
            return fineTernary_;
        if (significant_ == bits + 1) {
            if (fineTernary_ != 0)
                return fineTernary_ > 0 ? -1 : 1;
            // A tie, to even.
            return Bit(bits - 1) ? up_ : -up_;
        }
        return Bit(bits) ? up_ : -up_;
    }

    // The value RoundTowardExact gives at `bits`, whose side is `side`;
    // `roundedBefore`: a step before it was rounded, and raised MPFR's
    // inexact flag had it been made.
    Real RoundedAt(mpfr_prec_t bits, int side, bool roundedBefore) const {
        Real r(static_cast<std::int32_t>(bits));
        auto* const result = static_cast<mp_limb_t*>(mpfr_custom_get_significand(r.Mpfr()));
        const mpfr_prec_t resultSize = (bits + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
        for (mpfr_prec_t i = 1; i <= resultSize; ++i)
            result[resultSize - i] = limbs_[size_ - i];
        const mp_limb_t unit = mp_limb_t{1}
                               << static_cast<unsigned>(resultSize * GMP_NUMB_BITS - bits);
        result[0] &= ~(unit - 1);
        mpfr_exp_t exponent = mpfr_get_exp(fine_);
        if (significant_ > bits || roundedBefore)
            mpfr_set_inexflag();
        if (significant_ > bits) {
            if (side == up_ && mpn_add_1(result, result, resultSize, unit) != 0) {
                result[resultSize - 1] = mp_limb_t{1} << (GMP_NUMB_BITS - 1);
                ++exponent;
            }
        }
        mpfr_custom_init_set(r.Mpfr(), up_ < 0 ? -MPFR_REGULAR_KIND : MPFR_REGULAR_KIND, exponent,
                             bits, result);
        return r;
    }

private:
    // mpfr_min_prec of a regular number, without its call.
    static mpfr_prec_t SignificantBits(const mp_limb_t* limbs, mpfr_prec_t size) {
        mpfr_prec_t low = 0;
        while (limbs[low] == 0)
            ++low;
        return (size - low) * GMP_NUMB_BITS - std::countr_zero(limbs[low]);
    }

    // The mantissa's `index`th bit, the top one the 0th.
    bool Bit(mpfr_prec_t index) const {
        const mp_limb_t limb = limbs_[size_ - 1 - index / GMP_NUMB_BITS];
        return ((limb >> (GMP_NUMB_BITS - 1 - index % GMP_NUMB_BITS)) & 1) != 0;
    }

    mpfr_srcptr fine_;
    const mp_limb_t* limbs_;
    mpfr_prec_t size_;
    mpfr_prec_t significant_;
    int fineTernary_;
    // The side of a rounding away from zero.
    int up_;
};

// Growth's evaluations: a number whose limbs lie in the object up to the
// size of most of them, so that one costs no allocation, and none of what
// a Real carries.
class WorkingNumber {
public:
    explicit WorkingNumber(std::int64_t bits) {
        const auto precision = static_cast<mpfr_prec_t>(CheckedPrecisionBits(bits));
        const std::size_t limbs =
            (mpfr_custom_get_size(precision) + sizeof(mp_limb_t) - 1) / sizeof(mp_limb_t);
        mp_limb_t* significand = local_;
        if (limbs > kLocalLimbs) {
            heap_ = std::make_unique_for_overwrite<mp_limb_t[]>(limbs);
            significand = heap_.get();
        }
        mpfr_custom_init(significand, precision);
        mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, precision, significand);
    }
    WorkingNumber(const WorkingNumber&) = delete;
    WorkingNumber& operator=(const WorkingNumber&) = delete;
    mpfr_ptr Get() { return value_; }

private:
    // 1,024 bits: growth's first evaluation up to about 300 digits.
    static constexpr std::size_t kLocalLimbs = 16;

    mpfr_t value_;
    mp_limb_t local_[kLocalLimbs];
    std::unique_ptr<mp_limb_t[]> heap_;
};

// r at `bits` set from `fine` with RoundTowardExact.
Real RoundedToward(std::int64_t bits, mpfr_srcptr fine, int fineTernary) {
    Real r(static_cast<std::int32_t>(bits));
    RoundTowardExact(r.Mpfr(), fine, fineTernary);
    return r;
}

// Growth: the result at `start` bits, or at start + 5k for the first k at
// which rounding to nearest does not fall below the exact value, or for the
// last k below the growth ceiling (exp 1e-30000 is 1 there: rounded to
// nearest, every digit right). One evaluation at a few limbs more serves
// several steps at once; each step gets exactly the value a fresh evaluation
// at its precision would give. compute(out) evaluates into `out` rounding to
// nearest and returns MPFR's ternary value. 157 where the value is NaN or
// infinite (ln 0, csch 0, exp 1e20): no later step may take it for a number.
template <typename Compute>
Real Grow(std::int64_t start, const Compute& compute) {
    const std::int64_t ceiling = GrowthCeiling(start);
    std::int64_t candidate = start;
    std::int64_t working = FirstGrowthBits(start);
    for (;;) {
        WorkingNumber number(working);
        mpfr_ptr fine = number.Get();
        const int fineTernary = compute(fine);
        if (!mpfr_number_p(fine))
            throw MathException(err::kOutOfRange);
        if (mpfr_zero_p(fine)) {
            // Nothing to refine.
            return [&] {
                Real r(CheckedPrecisionBits(start));
                compute(r.Mpfr());
                return r;
            }();
        }
        const FineSteps steps(fine, fineTernary);
        // Where rounding up may overflow, MPFR rounds each step.
        const bool atTop = steps.MayCarryFrom(candidate) && mpfr_get_exp(fine) >= mpfr_get_emax();
        // A step not taken that MPFR would have rounded, raising its flag.
        bool rounded = false;
        for (; candidate <= working; candidate += 5) {
            // A `fine` below the exact value that every step holds whole
            // (1 for coth of a huge argument) falls below it at each: only
            // the last step below the ceiling takes it, and it alone need
            // be made.
            if (fineTernary < 0 && steps.Significant() <= candidate) {
                if (rounded)
                    mpfr_set_inexflag();
                const std::int64_t last = LastGrowthStep(start);
                if (last <= working)
                    return RoundedToward(last, fine, 0);
                candidate += ((working - candidate) / 5 + 1) * 5;
                break;
            }
            const bool lastStep = candidate + 5 >= ceiling;
            if (atTop) {
                WorkingNumber r(candidate);
                if (RoundTowardExact(r.Get(), fine, fineTernary) >= 0 || lastStep)
                    return RoundedToward(candidate, fine, fineTernary);
                continue;
            }
            const int side = steps.SideAt(candidate);
            if (side >= 0 || lastStep)
                return steps.RoundedAt(candidate, side, rounded);
            rounded = rounded || steps.Significant() > candidate;
        }
        if (rounded)
            mpfr_set_inexflag();
        // Past the ceiling no step is needed.
        working = std::min(RoundUpToLimb(working + (working - start)), RoundUpToLimb(ceiling));
    }
}

using UnaryFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

Real GrowUnary(UnaryFunction f, const Real& x) {
    return Grow(Bits(x), [&](mpfr_ptr out) { return f(out, x.Mpfr(), MPFR_RNDN); });
}

Real Pi(std::int64_t bits) {
    Real pi(CheckedPrecisionBits(bits));
    mpfr_const_pi(pi.Mpfr(), MPFR_RNDN);
    return pi;
}

Real RoundHalfAway(const Real& x, std::int64_t bits) {
    Real r(CheckedPrecisionBits(bits));
    mpfr_round(r.Mpfr(), x.Mpfr());
    return r;
}

// --- snapping in radians ---

// Where x lies among the multiples of a quarter turn, within the snapping
// tolerance: the sine is exactly 0 at WholeTurns and HalfTurns, the cosine
// exactly 1, -1 or 0 at WholeTurns or Origin, HalfTurns and QuarterTurns.
// Origin (close to 0 without whole turns) is a small argument, whose sine is
// itself.
enum class TurnPoint { None, Origin, WholeTurns, HalfTurns, QuarterTurns };

// The snapping tolerance: the comparison tolerance of the argument's
// precision, scaled by the argument's size (the error of a multiple of pi
// grows with the multiple), and never above an eighth per unit of it, which
// only matters for values of a digit or two. False when the tolerance itself
// passes an eighth: a good part of all numbers would then lie within it of
// some multiple of pi/2, and a huge argument such as 1e20 (whose sine is a
// definite number) would always come out as 0, 1 or -1.
bool SnapTolerance(const Real& x, Real& tolerance) {
    tolerance = Epsilon(x);
    if (mpfr_cmp_d(tolerance.Mpfr(), 0.125) > 0)
        tolerance = Real(tolerance.GetPrecisionBits(), 0.125);
    if (mpfr_cmpabs_ui(x.Mpfr(), 1) > 0)
        tolerance = tolerance * Abs(x);
    return mpfr_cmp_d(tolerance.Mpfr(), 0.125) <= 0;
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

// One test serves all six functions, so that they agree: where the sine
// snaps to 0 the tangent is 0 and the cotangent a pole, and so on.
TurnPoint LocateInRadians(const Real& x) {
    Real tolerance;
    if (!mpfr_number_p(x.Mpfr()) || !MayBeNearMultipleOfHalfPi(x) || !SnapTolerance(x, tolerance))
        return TurnPoint::None;
    const Real pi = Pi(Bits(x));
    bool wholeTurns = false;
    const Real r = DistanceFromTurns(x, pi, wholeTurns);
    if (WithinTolerance(r, tolerance))
        return wholeTurns ? TurnPoint::WholeTurns : TurnPoint::Origin;
    if (WithinTolerance(r - pi, tolerance))
        return TurnPoint::HalfTurns;
    const Real halfPi = pi / 2;
    if (WithinTolerance(r - halfPi, tolerance) || WithinTolerance(r - halfPi * 3, tolerance))
        return TurnPoint::QuarterTurns;
    return TurnPoint::None;
}

bool SineIsZero(TurnPoint point) {
    return point == TurnPoint::WholeTurns || point == TurnPoint::HalfTurns;
}

bool CosineIsZero(TurnPoint point) {
    return point == TurnPoint::QuarterTurns;
}

Real Exactly(std::int32_t value, const Real& x) {
    return Real(static_cast<std::int32_t>(Bits(x)), value);
}

// MPFR reduces a radian argument by pi to about as many bits as its exponent:
// seconds for 1e1000000. Such an argument fails instead.
void RequireReducible(const Real& x) {
    if (mpfr_regular_p(x.Mpfr()) && mpfr_get_exp(x.Mpfr()) > kMaxRadianExponent)
        throw MathException(err::kOutOfRange);
}

// --- trigonometric functions in degrees and grads ---

using TurnFunction = int (*)(mpfr_ptr, mpfr_srcptr, unsigned long, mpfr_rnd_t);

// 1 / f(x, turn) rounded to nearest in `out`, with its ternary value. f is
// correctly rounded; where its value is exact (0, 1/2, 1 and the like at whole
// angles) MPFR's quotient is the correctly rounded reciprocal at once.
int ReciprocalOf(TurnFunction f, mpfr_ptr out, mpfr_srcptr x, unsigned long turn) {
    const std::int64_t target = mpfr_get_prec(out);
    const std::int64_t ceiling = GrowthCeiling(target);
    for (std::int64_t working = target + 32;; working += working / 2) {
        if (working >= ceiling)
            throw MathException(err::kOutOfRange);
        Real v(static_cast<std::int32_t>(working));
        const int ternary = f(v.Mpfr(), x, turn, MPFR_RNDN);
        if (ternary == 0 || !mpfr_regular_p(v.Mpfr()))
            return mpfr_ui_div(out, 1, v.Mpfr(), MPFR_RNDN);
        // f rounded to a power of two v (the cosine of a tiny angle to 1)
        // lies within 2^-working of v relative to it, and 1 / f as close to
        // 1 / v, which `out` holds exactly: well inside half a unit of `out`,
        // so 1 / v is the rounded reciprocal, on the other side of the exact
        // one than v was. Testing the rounding would need as many bits as the
        // angle is small.
        if (mpfr_min_prec(v.Mpfr()) == 1) {
            mpfr_ui_div(out, 1, v.Mpfr(), MPFR_RNDN);
            return -ternary;
        }
        // Two roundings: within 2^-(working - 2) of 1 / f relative to it.
        mpfr_ui_div(v.Mpfr(), 1, v.Mpfr(), MPFR_RNDN);
        if (mpfr_can_round(v.Mpfr(), static_cast<mpfr_exp_t>(working - 2), MPFR_RNDN, MPFR_RNDZ,
                           static_cast<mpfr_prec_t>(target + 1)))
            return mpfr_set(out, v.Mpfr(), MPFR_RNDN);
    }
}

// f of x read in degrees or grads. The result starts at x's precision, as in
// radians, and is computed from x itself in its measure: whole angles such as
// 30, 90 or 180 degrees give the exact 0.5, 0 or 1, and a large angle keeps
// all its digits, where the radians of a rounded pi/180 would be off by its
// rounding times the angle.
template <typename Compute>
Real InTurns(const Real& x, AngleMeasure m, const Compute& compute) {
    const std::int64_t start = Bits(x);
    Real r = Grow(start, [&](mpfr_ptr out) { return compute(out, FullTurn(m)); });
    // tan 180 degrees is exactly 0, whatever side MPFR gives its zero.
    if (r.IsZero() && !x.IsZero())
        mpfr_set_zero(r.Mpfr(), 1);
    return r;
}

Real DirectInTurns(TurnFunction f, const Real& x, AngleMeasure m) {
    return InTurns(
        x, m, [&](mpfr_ptr out, unsigned long turn) { return f(out, x.Mpfr(), turn, MPFR_RNDN); });
}

Real ReciprocalInTurns(TurnFunction f, const Real& x, AngleMeasure m) {
    return InTurns(x, m, [&](mpfr_ptr out, unsigned long turn) {
        return ReciprocalOf(f, out, x.Mpfr(), turn);
    });
}

// --- tangent, cotangent, secant and cosecant ---

// Whether a function of degrees and grads is MPFR's function of the angle in
// turns itself or its reciprocal.
enum class InTurnsAs { Value, Reciprocal };
// What a function gives where the sine or the cosine snaps to 0.
enum class AtZero { Compute, Zero, Pole };

struct TrigonometricForm {
    UnaryFunction radians;
    TurnFunction turns;
    InTurnsAs turnsAs;
    AtZero whereSineIsZero;
    AtZero whereCosineIsZero;
};

const TrigonometricForm kTangent{mpfr_tan, mpfr_tanu, InTurnsAs::Value, AtZero::Zero, AtZero::Pole};
const TrigonometricForm kCotangent{mpfr_cot, mpfr_tanu, InTurnsAs::Reciprocal, AtZero::Pole,
                                   AtZero::Zero};
const TrigonometricForm kSecant{mpfr_sec, mpfr_cosu, InTurnsAs::Reciprocal, AtZero::Compute,
                                AtZero::Pole};
const TrigonometricForm kCosecant{mpfr_csc, mpfr_sinu, InTurnsAs::Reciprocal, AtZero::Pole,
                                  AtZero::Compute};

// A pole fails in every measure: in degrees and grads the sine and cosine
// are exactly 0 at whole multiples of a half and a quarter turn, where the
// other four give exactly 0 or infinity, which growth refuses.
Real Trigonometric(const TrigonometricForm& form, const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    if (!IsRadians(m))
        return form.turnsAs == InTurnsAs::Reciprocal ? ReciprocalInTurns(form.turns, x, m)
                                                     : DirectInTurns(form.turns, x, m);
    RequireReducible(x);
    const TurnPoint point = LocateInRadians(x);
    const AtZero atZero = SineIsZero(point)     ? form.whereSineIsZero
                          : CosineIsZero(point) ? form.whereCosineIsZero
                                                : AtZero::Compute;
    if (atZero == AtZero::Pole)
        throw MathException(err::kOutOfRange);
    if (atZero == AtZero::Zero)
        return Exactly(0, x);
    return GrowUnary(form.radians, x);
}

// --- inverse functions ---

// 1 / x for the functions of a reciprocal, at twice x's precision and more:
// close to 1, where acos, acosh and atanh magnify an error of their argument by
// up to 2^bits, the reciprocal rounded at x's precision would cost as many of
// the result's bits. 157 for x = 0.
Real FineReciprocal(const Real& x) {
    Real u(CheckedPrecisionBits(2 * Bits(x) + 64));
    mpfr_ui_div(u.Mpfr(), 1, x.Mpfr(), MPFR_RNDN);
    RequireNumber(u);
    return u;
}

// asin, acos or atan of u with growth from `start`, as an angle in the measure
// m. In degrees and grads the value is that of the angle function in the
// measure (asin 0.5 is exactly 30 degrees) at the precision of the radians.
Real InverseCircular(UnaryFunction f, TurnFunction turnF, const Real& u, std::int64_t start,
                     AngleMeasure m) {
    const auto radiansOf = [&] {
        return Grow(start, [&](mpfr_ptr out) { return f(out, u.Mpfr(), MPFR_RNDN); });
    };
    if (IsRadians(m))
        return radiansOf();
    // The radians only tell the precision: MPFR's inexact flag is left to
    // the angle in the measure, so that an exact one (arctan 1 is 50 grads)
    // reads as exact.
    const bool roundedBefore = mpfr_inexflag_p() != 0;
    Real r(radiansOf().GetPrecisionBits());
    if (!roundedBefore)
        mpfr_clear_inexflag();
    turnF(r.Mpfr(), u.Mpfr(), FullTurn(m), MPFR_RNDN);
    return r;
}

Real CheckedArcSinOrArcCos(UnaryFunction f, TurnFunction turnF, const Real& u, std::int64_t start,
                           AngleMeasure m) {
    if (u.IsNaN() || mpfr_cmpabs_ui(u.Mpfr(), 1) > 0)
        throw MathException(err::kOutOfRange);
    return InverseCircular(f, turnF, u, start, m);
}

Real Hyperbolic(UnaryFunction f, const Real& x) {
    RequireDimensionless(x);
    return GrowUnary(f, x);
}

// f of u once at `bits` bits.
Real InverseHyperbolic(UnaryFunction f, const Real& u, std::int64_t bits) {
    Real r(CheckedPrecisionBits(bits));
    f(r.Mpfr(), u.Mpfr(), MPFR_RNDN);
    RequireNumber(r);
    return r;
}

}  // namespace

// --- exponential, logarithms, powers and roots ---

Real Exp(const Real& x) {
    RequireDimensionless(x);
    return GrowUnary(BallExp, x);
}

Real Ln(const Real& x) {
    RequireDimensionless(x);
    return GrowUnary(BallLog, x);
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

// For a whole index and a positive x the value is MPFR's correctly rounded
// root: x^(1/n) with 1/n rounded first is off by ln(x) times that rounding,
// hundreds of units in the last place for x = 1e500. Precision, units and
// failures stay those of the power.
Real Root(const Real& x, const Real& n) {
    const Real inverse = 1 / n;
    if (!mpfr_regular_p(x.Mpfr()) || mpfr_sgn(x.Mpfr()) < 0 || !mpfr_integer_p(n.Mpfr()) ||
        !mpfr_fits_slong_p(n.Mpfr(), MPFR_RNDN))
        return Pow(x, inverse);
    CompoundNumberMeasure units = MeasureRealPower(x.GetMeasure(), inverse);
    Real r(CheckedPrecisionBits(std::max(Bits(x), Bits(inverse))));
    mpfr_rootn_si(r.Mpfr(), x.Mpfr(), mpfr_get_si(n.Mpfr(), MPFR_RNDN), MPFR_RNDN);
    r.SetMeasure(std::move(units));
    return r;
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
        throw MathException(err::kNotWhole);
    const std::int32_t count = x.ToLong();
    // A negative count is no factorial; a huge one would run for minutes.
    if (count < 0 || count > kMaxFactorialArgument)
        throw MathException(err::kNotALong);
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

namespace {

// Guard bits of pi in a conversion: the product is then rounded once.
constexpr std::int64_t kConversionGuardBits = 32;

// x times `factor` (computed at x's precision plus the guard bits) rounded
// once to x's precision, units kept. An exact product would carry twice x's
// bits, half of them the noise of the factor's rounding, below which a
// residue of a later cancellation would seem to lie past every rounding.
template <typename Factor>
Real Converted(const Real& x, const Factor& factor) {
    const Real f = factor(Pi(Bits(x) + kConversionGuardBits));
    Real r(CheckedPrecisionBits(Bits(x)));
    mpfr_mul(r.Mpfr(), f.Mpfr(), x.Mpfr(), MPFR_RNDN);
    RequireNumber(r);
    r.SetMeasure(x.GetMeasure());
    return r;
}

}  // namespace

Real DegToRad(const Real& x) {
    return Converted(x, [](const Real& pi) { return pi / 180; });
}

Real RadToDeg(const Real& x) {
    return Converted(x, [](const Real& pi) { return 180 / pi; });
}

Real GradToRad(const Real& x) {
    return Converted(x, [](const Real& pi) { return pi / 200; });
}

Real RadToGrad(const Real& x) {
    return Converted(x, [](const Real& pi) { return 200 / pi; });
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

bool SnapsToTurn(const Real& x, AngleMeasure m) {
    if (!IsRadians(m) || !mpfr_regular_p(x.Mpfr()))
        return false;
    const TurnPoint point = LocateInRadians(x);
    return point != TurnPoint::None && point != TurnPoint::Origin;
}

namespace {

// Within d of an odd quarter turn where the sine is +1, it is cos d, above
// 1 - d^2/2. MPFR tells that from 1 only once it works at about twice the
// bits d is small in (the real part of arcsin 5 is pi/2 rounded: four
// cosines at 700 bits for a sine at 340); where d^2/2 lies below half a
// unit of growth's first evaluation, that evaluation is 1, above the exact
// value, so growth gives 1 at x's precision, which this gives at once.
bool SineGrowsToOne(const Real& x) {
    if (!mpfr_regular_p(x.Mpfr()))
        return false;
    const std::int64_t magnitude = std::max<std::int64_t>(mpfr_get_exp(x.Mpfr()), 1);
    if (magnitude >= Bits(x))
        return false;
    const std::int64_t working = FirstGrowthBits(Bits(x));
    // k quarter turns, and d = x - k pi/2 with an error below 2^(magnitude +
    // 4 - bits): pi/2, k pi/2 and the difference each rounded once.
    const std::int64_t bits = working + magnitude + 16;
    Real halfPi(CheckedPrecisionBits(bits));
    mpfr_const_pi(halfPi.Mpfr(), MPFR_RNDN);
    mpfr_div_2ui(halfPi.Mpfr(), halfPi.Mpfr(), 1, MPFR_RNDN);
    Real k(CheckedPrecisionBits(bits));
    mpfr_div(k.Mpfr(), x.Mpfr(), halfPi.Mpfr(), MPFR_RNDN);
    mpfr_rint(k.Mpfr(), k.Mpfr(), MPFR_RNDN);
    // k = 1 mod 4: k/4 lies a quarter above a whole number.
    Real quarter(k.GetPrecisionBits());
    mpfr_div_2ui(quarter.Mpfr(), k.Mpfr(), 2, MPFR_RNDN);
    Real whole(k.GetPrecisionBits());
    mpfr_floor(whole.Mpfr(), quarter.Mpfr());
    mpfr_sub(quarter.Mpfr(), quarter.Mpfr(), whole.Mpfr(), MPFR_RNDN);
    if (mpfr_cmp_d(quarter.Mpfr(), 0.25) != 0)
        return false;
    Real d(k.GetPrecisionBits());
    mpfr_mul(d.Mpfr(), halfPi.Mpfr(), k.Mpfr(), MPFR_RNDN);
    mpfr_sub(d.Mpfr(), x.Mpfr(), d.Mpfr(), MPFR_RNDN);
    // |d| below 2^e: d^2/2 below 2^(2e - 1), to stay under 2^-(working + 1).
    const std::int64_t error = magnitude + 4 - bits;
    const std::int64_t e =
        (mpfr_zero_p(d.Mpfr()) ? error : std::max<std::int64_t>(mpfr_get_exp(d.Mpfr()), error)) + 1;
    return 2 * e <= -working - 2;
}

}  // namespace

Real Sin(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    if (!IsRadians(m))
        return DirectInTurns(mpfr_sinu, x, m);
    RequireReducible(x);
    const TurnPoint point = LocateInRadians(x);
    if (SineIsZero(point))
        return Exactly(0, x);
    if (point == TurnPoint::QuarterTurns && SineGrowsToOne(x)) {
        // Rounded, as MPFR's sine would have said.
        mpfr_set_inexflag();
        return Exactly(1, x);
    }
    return GrowUnary(BallSin, x);
}

Real Cos(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    if (!IsRadians(m))
        return DirectInTurns(mpfr_cosu, x, m);
    if (!mpfr_number_p(x.Mpfr()))
        throw MathException(err::kOutOfRange);
    RequireReducible(x);
    switch (LocateInRadians(x)) {
        case TurnPoint::Origin:
        case TurnPoint::WholeTurns:
            return Exactly(1, x);
        case TurnPoint::HalfTurns:
            return Exactly(-1, x);
        case TurnPoint::QuarterTurns:
            return Exactly(0, x);
        case TurnPoint::None:
            break;
    }
    return GrowUnary(BallCos, x);
}

std::pair<Real, Real> CosAndSin(const Real& x, AngleMeasure m) {
    if (!IsRadians(m) || !mpfr_number_p(x.Mpfr()) || LocateInRadians(x) != TurnPoint::None)
        return {Cos(x, m), Sin(x, m)};
    RequireDimensionless(x);
    RequireReducible(x);
    // Both from one evaluation at each precision the growth asks for, which
    // gives each exactly what its own evaluation there would.
    mpfr_prec_t bits = 0;
    Real sine;
    Real cosine;
    int sineTernary = 0;
    int cosineTernary = 0;
    auto both = [&](mpfr_ptr out, bool wantCosine) {
        const mpfr_prec_t p = mpfr_get_prec(out);
        if (p != bits) {
            sine.SetPrecisionBits(static_cast<std::int32_t>(p));
            cosine.SetPrecisionBits(static_cast<std::int32_t>(p));
            const int ternary = mpfr_sin_cos(sine.Mpfr(), cosine.Mpfr(), x.Mpfr(), MPFR_RNDN);
            // Each part's code: 0 exact, 1 rounded up, 2 rounded down.
            auto decode = [](int code) { return code == 0 ? 0 : code == 1 ? 1 : -1; };
            sineTernary = decode(ternary & 3);
            cosineTernary = decode((ternary >> 2) & 3);
            bits = p;
        }
        mpfr_set(out, wantCosine ? cosine.Mpfr() : sine.Mpfr(), MPFR_RNDN);
        return wantCosine ? cosineTernary : sineTernary;
    };
    Real c = Grow(Bits(x), [&](mpfr_ptr out) { return both(out, true); });
    Real s = Grow(Bits(x), [&](mpfr_ptr out) { return both(out, false); });
    return {std::move(c), std::move(s)};
}

Real Tan(const Real& x, AngleMeasure m) {
    return Trigonometric(kTangent, x, m);
}

Real Cot(const Real& x, AngleMeasure m) {
    return Trigonometric(kCotangent, x, m);
}

Real Sec(const Real& x, AngleMeasure m) {
    return Trigonometric(kSecant, x, m);
}

Real Csc(const Real& x, AngleMeasure m) {
    return Trigonometric(kCosecant, x, m);
}

Real ArcSin(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return CheckedArcSinOrArcCos(mpfr_asin, mpfr_asinu, x, Bits(x), m);
}

Real ArcCos(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return CheckedArcSinOrArcCos(mpfr_acos, mpfr_acosu, x, Bits(x), m);
}

Real ArcTan(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return InverseCircular(mpfr_atan, mpfr_atanu, x, Bits(x), m);
}

// The precision is that of the quarter turn minus ArcTan(x); the value is the
// angle of the point (x, 1) itself, since for a large x that difference would
// cancel down to the rounding errors of its two terms.
Real ArcCot(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    const Real quarterTurn = QuarterTurns(1, m, static_cast<std::int32_t>(Bits(x)));
    const Real arcTan = ArcTan(x, m);
    Real r(CheckedPrecisionBits(std::max(Bits(quarterTurn), Bits(arcTan)) + 1));
    const Real one(2, 1);
    AngleOfPoint(r.Mpfr(), one.Mpfr(), x.Mpfr(), m);
    return r;
}

Real ArcSec(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return CheckedArcSinOrArcCos(mpfr_acos, mpfr_acosu, FineReciprocal(x), Bits(x), m);
}

Real ArcCsc(const Real& x, AngleMeasure m) {
    RequireDimensionless(x);
    return CheckedArcSinOrArcCos(mpfr_asin, mpfr_asinu, FineReciprocal(x), Bits(x), m);
}

// --- hyperbolic functions ---

Real Sinh(const Real& x, AngleMeasure) {
    return Hyperbolic(mpfr_sinh, x);
}

Real Cosh(const Real& x, AngleMeasure) {
    return Hyperbolic(mpfr_cosh, x);
}

namespace {

// tanh x and coth x lie within 2e^(-2|x|) of their sign; of an x this far on
// the side `sign` that is within half a unit of it at every step below the
// growth ceiling, on the side Grow refines (coth above 1, tanh above -1):
// Grow would take it at the last step, computing ever finer values of it on
// the way. Nothing elsewhere.
std::optional<Real> SignBeyondTheCeiling(const Real& x, int sign) {
    RequireDimensionless(x);
    const std::int64_t start = Bits(x);
    const double far = 0.35 * static_cast<double>(GrowthCeiling(start) + 2);
    if (!mpfr_number_p(x.Mpfr()) || mpfr_cmp_d(x.Mpfr(), sign * far) * sign <= 0)
        return std::nullopt;
    Real one(CheckedPrecisionBits(LastGrowthStep(start)));
    mpfr_set_si(one.Mpfr(), sign, MPFR_RNDN);
    // A rounded value, as Grow's would be: a 0 made of it is no exact one.
    mpfr_set_inexflag();
    return one;
}

}  // namespace

Real Tanh(const Real& x, AngleMeasure) {
    if (auto minusOne = SignBeyondTheCeiling(x, -1))
        return std::move(*minusOne);
    return Hyperbolic(mpfr_tanh, x);
}

Real Coth(const Real& x, AngleMeasure) {
    if (auto one = SignBeyondTheCeiling(x, 1))
        return std::move(*one);
    return Hyperbolic(mpfr_coth, x);
}

Real Sech(const Real& x, AngleMeasure) {
    return Hyperbolic(mpfr_sech, x);
}

Real Csch(const Real& x, AngleMeasure) {
    return Hyperbolic(mpfr_csch, x);
}

Real ArSinh(const Real& x, AngleMeasure) {
    RequireDimensionless(x);
    return InverseHyperbolic(mpfr_asinh, x, Bits(x));
}

Real ArCosh(const Real& x, AngleMeasure) {
    RequireDimensionless(x);
    return InverseHyperbolic(mpfr_acosh, x, Bits(x));
}

Real ArTanh(const Real& x, AngleMeasure) {
    RequireDimensionless(x);
    return InverseHyperbolic(mpfr_atanh, x, Bits(x));
}

Real ArCoth(const Real& x, AngleMeasure) {
    RequireDimensionless(x);
    return InverseHyperbolic(mpfr_atanh, FineReciprocal(x), Bits(x));
}

Real ArSech(const Real& x, AngleMeasure) {
    RequireDimensionless(x);
    return InverseHyperbolic(mpfr_acosh, FineReciprocal(x), Bits(x));
}

Real ArCsch(const Real& x, AngleMeasure) {
    RequireDimensionless(x);
    return InverseHyperbolic(mpfr_asinh, FineReciprocal(x), Bits(x));
}

}  // namespace tq
