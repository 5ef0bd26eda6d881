#pragma once
// exp, sin, cos and ln with MPFR's signature and MPFR's own result: ternary
// sign, value and flags, from a ball (an interval that holds the exact value)
// where every value in it rounds to one number, from MPFR otherwise.

#include <mpfr.h>

#include <optional>

namespace tq {

// Up to this output precision (and argument precision) a ball at a few bits
// more costs well under MPFR's own evaluation; above it MPFR is called.
inline constexpr mpfr_prec_t kBallCeilingBits = 2048;

enum class BallFunction { Exp, Sin, Cos, Log };

// f(x) rounded to out's precision in the mode rnd with its ternary sign, and
// MPFR's inexact flag raised, where a ball vouches for it; otherwise nothing,
// and out and the flags stay as they were.
std::optional<int> RoundedFromBall(BallFunction f, mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd);

// The ball's value where it has one, MPFR's call otherwise.
int BallExp(mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd);
int BallSin(mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd);
int BallCos(mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd);
int BallLog(mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd);

}  // namespace tq
