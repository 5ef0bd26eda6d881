#include "numbers/BallFunctions.h"

#include <arb.h>

#include <array>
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

class BallEnd {
public:
    BallEnd() { arf_init(value_); }
    ~BallEnd() { arf_clear(value_); }
    BallEnd(const BallEnd&) = delete;
    BallEnd& operator=(const BallEnd&) = delete;
    arf_ptr Get() { return value_; }

private:
    arf_t value_;
};

// An MPFR number of at most kBallCeilingBits on the stack.
class Rounded {
public:
    explicit Rounded(mpfr_prec_t bits) {
        mpfr_custom_init(limbs_.data(), bits);
        mpfr_custom_init_set(value_, MPFR_NAN_KIND, 0, bits, limbs_.data());
    }
    Rounded(const Rounded&) = delete;
    Rounded& operator=(const Rounded&) = delete;
    mpfr_ptr Get() { return value_; }

private:
    std::array<mp_limb_t, (kBallCeilingBits + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS> limbs_{};
    mpfr_t value_;
};

// Whether the end's magnitude lies well inside MPFR's exponent range, so
// that rounding it neither overflows nor underflows.
bool InRange(arf_srcptr end) {
    return !arf_is_special(end) && arf_cmpabs_2exp_si(end, mpfr_get_emin() + 1) >= 0 &&
           arf_cmpabs_2exp_si(end, mpfr_get_emax() - 2) < 0;
}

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

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

int Through(BallFunction f, MpfrFunction direct, mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd) {
    if (const std::optional<int> ternary = RoundedFromBall(f, out, x, rnd))
        return *ternary;
    return direct(out, x, rnd);
}

}  // namespace

// Rounding is monotone: where both ends of a ball that holds the exact value
// round to one number, so does the exact value, and a rounded value outside
// the ball tells on which side of it the exact value lies. A rounded value
// inside the ball (an exact result, or one too close to tell) is MPFR's to
// give, as is every argument whose ball the ranges above do not vouch for.
std::optional<int> RoundedFromBall(BallFunction f, mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd) {
    const mpfr_prec_t bits = mpfr_get_prec(out);
    if (bits > kBallCeilingBits || mpfr_get_prec(x) > kBallCeilingBits || rnd == MPFR_RNDF ||
        !mpfr_regular_p(x) || mpfr_get_exp(x) < kLeastArgumentExponent ||
        mpfr_get_exp(x) > kMostArgumentExponent)
        return std::nullopt;
    const slong working = bits + kBallGuardBits;
    Ball argument;
    Ball value;
    arf_set_mpfr(arb_midref(argument.Get()), x);
    Evaluate(f, value.Get(), argument.Get(), working);
    BallEnd low;
    BallEnd high;
    arb_get_lbound_arf(low.Get(), value.Get(), working);
    arb_get_ubound_arf(high.Get(), value.Get(), working);
    if (!InRange(low.Get()) || !InRange(high.Get()) || arf_sgn(low.Get()) != arf_sgn(high.Get()))
        return std::nullopt;
    Rounded lowRounded(bits);
    Rounded highRounded(bits);
    // The conversions round, which MPFR's flags must not show.
    const mpfr_flags_t flags = mpfr_flags_save();
    const int lowTernary = arf_get_mpfr(lowRounded.Get(), low.Get(), rnd);
    const int highTernary = arf_get_mpfr(highRounded.Get(), high.Get(), rnd);
    mpfr_flags_restore(flags, MPFR_FLAGS_ALL);
    if (!mpfr_equal_p(lowRounded.Get(), highRounded.Get()) || (lowTernary >= 0 && highTernary <= 0))
        return std::nullopt;
    mpfr_set(out, lowRounded.Get(), MPFR_RNDN);
    mpfr_set_inexflag();
    return lowTernary < 0 ? -1 : 1;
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
