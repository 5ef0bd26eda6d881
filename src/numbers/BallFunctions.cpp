#include "numbers/BallFunctions.h"

#include <arb.h>

#include <optional>

namespace tq {

namespace {

// Bits of the ball beyond the output's: its radius is a few units of its
// last bit, so a ball seldom straddles a rounding boundary and sends the
// call on to MPFR (none of 20,000 at each of 90 to 4,000 bits; at 12 bits
// more, one in 200).
constexpr slong kBallGuardBits = 24;
// Arguments whose binary exponent lies outside these take MPFR's path: the
// reduction of large angles and exponents costs the ball its lead, and the
// range bounds the results' exponents far inside MPFR's.
constexpr mpfr_exp_t kLeastArgumentExponent = -1024;
constexpr mpfr_exp_t kMostArgumentExponent = 24;
// The most bits of the midpoint read past the rounding boundary beneath it:
// within a limb, and a ball that close to a boundary is too rare to matter.
constexpr slong kWindowBits = 60;

// The ball Arb writes into.
class Ball {
public:
    Ball() { arb_init(value_); }
    ~Ball() { arb_clear(value_); }
    Ball(const Ball&) = delete;
    Ball& operator=(const Ball&) = delete;
    arb_ptr Get() { return value_; }

private:
    arb_t value_;
};

// An MPFR number as an exact ball that reads the number's own limbs: Arb
// never writes an argument, so nothing is copied, nor freed after. The
// number must be regular with an exponent Arb keeps in a word.
class ArgumentBall {
public:
    explicit ArgumentBall(mpfr_srcptr x) {
        // Arb keeps no zero limbs below a mantissa, MPFR may.
        auto* limbs = static_cast<mp_limb_t*>(mpfr_custom_get_significand(x));
        mp_size_t size = (mpfr_get_prec(x) + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
        while (limbs[0] == 0) {
            ++limbs;
            --size;
        }
        arf_ptr mid = arb_midref(value_);
        ARF_EXP(mid) = mpfr_get_exp(x);
        ARF_XSIZE(mid) = ARF_MAKE_XSIZE(size, mpfr_signbit(x) ? 1 : 0);
        if (size <= ARF_NOPTR_LIMBS) {
            for (mp_size_t i = 0; i < size; ++i)
                ARF_NOPTR_D(mid)[i] = limbs[i];
        } else {
            ARF_PTR_D(mid) = limbs;
            ARF_PTR_ALLOC(mid) = size;
        }
        mag_init(arb_radref(value_));
    }
    ArgumentBall(const ArgumentBall&) = delete;
    ArgumentBall& operator=(const ArgumentBall&) = delete;
    arb_srcptr Get() const { return value_; }

private:
    arb_t value_;
};

void Evaluate(BallFunction f, arb_ptr value, arb_srcptr argument, slong bits) {
    switch (f) {
        case BallFunction::Exp:
            return arb_exp(value, argument, bits);
        case BallFunction::Sin:
            return arb_sin(value, argument, bits);
        case BallFunction::Cos:
            return arb_cos(value, argument, bits);
        case BallFunction::Log:
            return arb_log(value, argument, bits);
    }
}

// The limb of a mantissa's bits from the `start`th from the top on (the top
// one is the 0th), zeros past its end.
mp_limb_t BitsFrom(mp_srcptr limbs, mp_size_t size, mpfr_uprec_t start) {
    const auto top = static_cast<mp_size_t>(start / GMP_NUMB_BITS);
    const auto shift = static_cast<unsigned>(start % GMP_NUMB_BITS);
    const mp_limb_t high = top < size ? limbs[size - 1 - top] : 0;
    if (shift == 0)
        return high;
    const mp_limb_t low = top + 1 < size ? limbs[size - 2 - top] : 0;
    return (high << shift) | (low >> (GMP_NUMB_BITS - shift));
}

// Whether rounding in the mode moves the magnitude up, for a value that
// lies strictly between a number of the output's precision and the next
// half-way point (`pastHalf`: between that point and the next number).
bool AwayFromZero(mpfr_rnd_t rnd, bool negative, bool pastHalf) {
    switch (rnd) {
        case MPFR_RNDN:
            return pastHalf;
        case MPFR_RNDZ:
            return false;
        case MPFR_RNDU:
            return !negative;
        case MPFR_RNDD:
            return negative;
        default:
            return true;
    }
}

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

int Through(BallFunction f, MpfrFunction direct, mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd) {
    if (const std::optional<int> ternary = RoundedFromBall(f, out, x, rnd))
        return *ternary;
    return direct(out, x, rnd);
}

}  // namespace

// The numbers of one bit more than the output's precision are its numbers
// and the half-way points between them. Every mode rounds all the values
// strictly between two neighbours of these alike, to a number outside that
// gap, so a ball inside one gap rounds as its midpoint: the midpoint's bits
// past the output's say which way, and the gap's side that the rounded
// number lies on gives the ternary sign. A ball that reaches a boundary (an
// exact result, a tie, or one too close to tell), whose midpoint lies near
// the exponent range's ends, and every argument the ranges above do not
// vouch for, is MPFR's to give.
std::optional<int> RoundedFromBall(BallFunction f, mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd) {
    const mpfr_prec_t bits = mpfr_get_prec(out);
    if (bits > kBallCeilingBits || mpfr_get_prec(x) > kBallCeilingBits || rnd < MPFR_RNDN ||
        rnd > MPFR_RNDA || !mpfr_regular_p(x) || mpfr_get_exp(x) < kLeastArgumentExponent ||
        mpfr_get_exp(x) > kMostArgumentExponent)
        return std::nullopt;
    Ball value;
    Evaluate(f, value.Get(), ArgumentBall(x).Get(), bits + kBallGuardBits);
    arf_srcptr mid = arb_midref(value.Get());
    mag_srcptr radius = arb_radref(value.Get());
    const fmpz exponent = ARF_EXP(mid);
    if (ARF_IS_SPECIAL(mid) || COEFF_IS_MPZ(exponent))
        return std::nullopt;
    // The boundaries lie 2^(exponent - bits - 1) apart and the radius is
    // below 2^MAG_EXP: where the window (the midpoint's bits past the
    // boundary beneath it, as many as that ratio allows) is neither all 0s
    // nor all 1s, the ball keeps clear of the boundaries on both sides.
    slong window = kWindowBits;
    if (MAG_MAN(radius) != 0) {
        const fmpz radiusExponent = MAG_EXP(radius);
        if (COEFF_IS_MPZ(radiusExponent) || radiusExponent >= exponent - bits - 2)
            return std::nullopt;
        if (radiusExponent > exponent - bits - 1 - kWindowBits)
            window = exponent - bits - 1 - radiusExponent;
    } else if (MAG_EXP(radius) != 0) {
        return std::nullopt;
    }
    mp_srcptr limbs;
    mp_size_t size;
    ARF_GET_MPN_READONLY(limbs, size, mid);
    // The midpoint's first bit past the output's precision, then the window.
    const mp_limb_t past = BitsFrom(limbs, size, static_cast<mpfr_uprec_t>(bits));
    const mp_limb_t below = (past << 1) >> (GMP_NUMB_BITS - window);
    if (below == 0 || below == (mp_limb_t{1} << window) - 1)
        return std::nullopt;
    // The result has the midpoint's exponent, or one more where rounding
    // up reaches a power of two: neither overflows nor underflows.
    if (exponent < mpfr_get_emin() || exponent >= mpfr_get_emax())
        return std::nullopt;

    const bool negative = ARF_SGNBIT(mid) != 0;
    const bool away = AwayFromZero(rnd, negative, (past >> (GMP_NUMB_BITS - 1)) != 0);
    auto* const result = static_cast<mp_limb_t*>(mpfr_custom_get_significand(out));
    const auto resultSize = static_cast<mp_size_t>(
        (static_cast<mpfr_uprec_t>(bits) + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS);
    const mp_size_t copied = resultSize < size ? resultSize : size;
    for (mp_size_t i = 1; i <= copied; ++i)
        result[resultSize - i] = limbs[size - i];
    for (mp_size_t i = 0; i < resultSize - copied; ++i)
        result[i] = 0;
    const mp_limb_t unit = mp_limb_t{1}
                           << (static_cast<unsigned>(resultSize * GMP_NUMB_BITS - bits));
    result[0] &= ~(unit - 1);
    mpfr_exp_t resultExponent = exponent;
    if (away && mpn_add_1(result, result, resultSize, unit) != 0) {
        result[resultSize - 1] = mp_limb_t{1} << (GMP_NUMB_BITS - 1);
        ++resultExponent;
    }
    // out keeps its own limbs and precision.
    mpfr_custom_init_set(out, negative ? -MPFR_REGULAR_KIND : MPFR_REGULAR_KIND, resultExponent,
                         bits, result);
    mpfr_set_inexflag();
    return away != negative ? 1 : -1;
}

int BallExp(mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd) {
    return Through(BallFunction::Exp, mpfr_exp, out, x, rnd);
}

int BallSin(mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd) {
    return Through(BallFunction::Sin, mpfr_sin, out, x, rnd);
}

int BallCos(mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd) {
    return Through(BallFunction::Cos, mpfr_cos, out, x, rnd);
}

int BallLog(mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd) {
    return Through(BallFunction::Log, mpfr_log, out, x, rnd);
}

}  // namespace tq
