// Whether two evaluations round alike at the digits shown (see
// DigitsCheck.h).

#include "engine/DigitsCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace tq {

namespace {

// Values more than this many decades from the digits shown are checked by a
// decimal conversion, not by scaling.
constexpr double kMostScalePower = 400;
// Powers of ten kept, at most.
constexpr std::size_t kMostPowersKept = 32;

// Whether the value whose last three of `digits` + 3 digits read `tail`
// (with its fraction) rounds at `digits` alike wherever within `reach` of
// them it lies (both in units of that last digit): rounding goes over at 500;
// below the leading digit's decade the next shorter step is ten times finer.
bool TailRoundsAlike(double tail, double reach) {
    return (tail + reach < 500 && tail - reach > -50) ||
           (tail - reach > 500 && tail + reach < 1500);
}

}  // namespace

Reach Reach::Of(long double count, long exponent) {
    // Past every range: a reach no value lies beyond.
    if (!std::isfinite(count))
        return {1, LONG_MAX / 2};
    int e = 0;
    // Rounded up by a part in 2^-60 (a long double holds 64 bits).
    const long double m = std::frexp(count * (1 + 0x1p-60L), &e);
    return {m, exponent + e};
}

Reach Reach::Scaled(const Real& x, long double count, long shift) {
    if (x.IsZero() || !mpfr_number_p(x.Mpfr()))
        return {};
    long e = 0;
    const double m = std::fabs(mpfr_get_d_2exp(&e, x.Mpfr(), MPFR_RNDA));
    return Of(static_cast<long double>(m) * count, e + shift);
}

bool Reach::Below(const Reach& other) const {
    if (mantissa == 0 || other.mantissa == 0)
        return mantissa == 0 && other.mantissa != 0;
    return exponent != other.exponent ? exponent < other.exponent : mantissa < other.mantissa;
}

const Real& DigitsCheck::PowerOfTen(unsigned long k) {
    if (auto it = powers_.find(k); it != powers_.end())
        return it->second;
    // 10^k = 5^k 2^k: exact with 2.33 k bits.
    Real power(static_cast<std::int32_t>(k * 7 / 3 + 8));
    mpfr_ui_pow_ui(power.Mpfr(), 10, k, MPFR_RNDN);
    return powers_.emplace(k, std::move(power)).first->second;
}

// The usual case without a decimal conversion: b scaled by an exact power
// of ten to a whole number of `digits` digits and a fraction, the last
// three digits beyond them.
DigitsCheck::Scaled DigitsCheck::ScaledVerdict(const Reach& distance, const Real& b,
                                               std::size_t digits) {
    long binaryExponent = 0;
    const double mantissa = std::fabs(mpfr_get_d_2exp(&binaryExponent, b.Mpfr(), MPFR_RNDN));
    const double log10Value =
        std::log10(mantissa) + static_cast<double>(binaryExponent) * std::log10(2.0);
    const double power = static_cast<double>(digits) - 1 - std::floor(log10Value);
    if (!(std::fabs(power) < kMostScalePower))
        return Scaled::kUndecided;
    const auto magnitude = static_cast<unsigned long>(std::fabs(power));
    const Real& scale = PowerOfTen(magnitude);
    // Rounded at 64 bits more than the whole number and three more digits
    // need: the error stays below 2^-64 of a thousandth.
    const auto bits = static_cast<std::int32_t>((digits + 3) * 10 / 3 + 1 + 64);
    Real scaled(bits);
    if (power >= 0)
        mpfr_mul(scaled.Mpfr(), b.Mpfr(), scale.Mpfr(), MPFR_RNDN);
    else
        mpfr_div(scaled.Mpfr(), b.Mpfr(), scale.Mpfr(), MPFR_RNDN);
    mpfr_abs(scaled.Mpfr(), scaled.Mpfr(), MPFR_RNDN);
    // The estimate of the decade may be one off: the whole number must have
    // exactly `digits` digits.
    if (mpfr_cmp(scaled.Mpfr(), PowerOfTen(digits - 1).Mpfr()) < 0 ||
        mpfr_cmp(scaled.Mpfr(), PowerOfTen(digits).Mpfr()) >= 0)
        return Scaled::kUndecided;
    // The reach in units of the last digit shown, from logarithms: a margin
    // of a part in 10^9 covers their roundings.
    const long double unitsLog2 = std::log2(distance.mantissa) +
                                  static_cast<long double>(distance.exponent) +
                                  static_cast<long double>(power) * 3.32192809488736234787L;
    // No digit's step is wider than ten of the last digit of b's decade
    // (the reach stays below b, so within the next decade): a span wider
    // than that holds two roundings.
    if (unitsLog2 > 3.33L)
        return Scaled::kApart;
    const auto reach = static_cast<double>(std::exp2(unitsLog2) * (1 + 1e-9L));
    // The fraction in thousandths of the last digit shown.
    mpfr_frac(scaled.Mpfr(), scaled.Mpfr(), MPFR_RNDN);
    const double tail = mpfr_get_d(scaled.Mpfr(), MPFR_RNDN) * 1000;
    return TailRoundsAlike(tail, reach * 1000 * 1.01 + 1e-6) ? Scaled::kAlike : Scaled::kUndecided;
}

// Whether every value within |a - b| of b rounds to the same digits as b
// does, at the digits b shows (its precision may vouch for fewer than the
// result's). b is the later, more precise evaluation.
bool DigitsCheck::RoundAlike(const Real& a, const Real& b, std::int32_t precision) {
    if (a.IsZero() || b.IsZero() || a.IsNegative() != b.IsNegative())
        return false;
    const mpfr_prec_t bits = std::max(mpfr_get_prec(a.Mpfr()), mpfr_get_prec(b.Mpfr())) + 8;
    Real distance(static_cast<std::int32_t>(bits));
    mpfr_sub(distance.Mpfr(), b.Mpfr(), a.Mpfr(), MPFR_RNDA);
    return WithinRoundsAlike(Reach::Scaled(distance, 1, 0), b, precision);
}

bool DigitsCheck::HoldsWithin(const Real& b, const Reach& reach, std::int32_t precision) {
    // A reach across 0 leaves a value of the other sign, or 0, within it.
    if (b.IsZero() || !mpfr_number_p(b.Mpfr()) || !reach.Below(Reach::Scaled(b, 1, 0)))
        return false;
    return WithinRoundsAlike(reach, b, precision);
}

bool DigitsCheck::WithinRoundsAlike(const Reach& reach, const Real& b, std::int32_t precision) {
    // Dropped only here, so that no reference into them outlives a check.
    if (powers_.size() > kMostPowersKept)
        powers_.clear();
    const auto digits = static_cast<std::size_t>(
        std::clamp(std::min(precision, b.GetPrecisionDigits()), 1, Real::kMaxDisplayCount));
    if (reach.mantissa == 0)
        return true;
    if (const Scaled verdict = ScaledVerdict(reach, b, digits); verdict != Scaled::kUndecided)
        return verdict == Scaled::kAlike;
    Real distance(64);
    mpfr_set_ld(distance.Mpfr(), reach.mantissa, MPFR_RNDU);
    mpfr_mul_2si(distance.Mpfr(), distance.Mpfr(), reach.exponent, MPFR_RNDU);
    const mpfr_prec_t bits = std::max(mpfr_get_prec(distance.Mpfr()), mpfr_get_prec(b.Mpfr())) + 8;
    Real low(static_cast<std::int32_t>(bits));
    Real high(static_cast<std::int32_t>(bits));
    mpfr_sub(low.Mpfr(), b.Mpfr(), distance.Mpfr(), MPFR_RNDD);
    mpfr_add(high.Mpfr(), b.Mpfr(), distance.Mpfr(), MPFR_RNDU);
    if (low.IsZero() || high.IsZero() || low.IsNegative() != high.IsNegative())
        return false;
    std::int64_t lowExponent = 0;
    std::int64_t highExponent = 0;
    const std::string lowDigits = low.RoundedDigits(digits, lowExponent);
    return lowDigits == high.RoundedDigits(digits, highExponent) && lowExponent == highExponent;
}

}  // namespace tq
