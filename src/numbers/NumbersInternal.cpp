#include "numbers/NumbersInternal.h"

#include "numbers/Complex.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"
#include "numbers/Real.h"
#include "numbers/RealFunctions.h"

namespace tq {

void RequireDimensionless(const Real& x) {
    if (!IsDimensionless(x.GetMeasure()))
        throw MathException(err::kUnitsMismatch);
}

void RequireDimensionless(const Complex& z) {
    RequireDimensionless(z.RealPart());
    RequireDimensionless(z.ImagPart());
}

void RequireNumber(const Real& x) {
    if (x.IsNaN() || x.IsInf())
        throw MathException(err::kOutOfRange);
}

bool SquaresInRange(const Complex& z) {
    for (const Real* part : {&z.RealPart(), &z.ImagPart()}) {
        if (!mpfr_regular_p(part->Mpfr()))
            continue;
        const mpfr_exp_t e = mpfr_get_exp(part->Mpfr());
        if (e > mpfr_get_emax() / 2 - 2 || e < mpfr_get_emin() / 2 + 2)
            return false;
    }
    return true;
}

Real QuarterTurns(std::int32_t quarters, AngleMeasure m, std::int32_t bits) {
    if (!IsRadians(m))
        return Real(bits, static_cast<std::int32_t>(FullTurn(m) / 4) * quarters);
    Real pi;
    ConstPi(pi, bits);
    return pi * quarters / 2;
}

namespace {

// The angle of a point far off an axis: s (turn - d) when `inward`, else
// s (turn + d), in the measure's units, with 0 < d below any gap between
// neighbours (and their midpoints) at out's precision around `turn`. Every
// such d rounds alike, so the value is that of 2^-(p + 8) in its place.
int NextToTurn(mpfr_ptr out, unsigned long turn, int s, bool inward) {
    const mpfr_prec_t p = mpfr_get_prec(out);
    Real standIn(CheckedPrecisionBits(static_cast<std::int64_t>(p) + 32));
    mpfr_set_ui(standIn.Mpfr(), turn, MPFR_RNDN);
    Real d(2);
    mpfr_set_ui_2exp(d.Mpfr(), 1, -(p + 8), MPFR_RNDN);
    if (inward)
        mpfr_sub(standIn.Mpfr(), standIn.Mpfr(), d.Mpfr(), MPFR_RNDN);
    else
        mpfr_add(standIn.Mpfr(), standIn.Mpfr(), d.Mpfr(), MPFR_RNDN);
    if (s < 0)
        mpfr_neg(standIn.Mpfr(), standIn.Mpfr(), MPFR_RNDN);
    return mpfr_set(out, standIn.Mpfr(), MPFR_RNDN);
}

}  // namespace

// MPFR's atan2 in degrees and grads decides its rounding near a whole angle
// with about as many bits as the exponents of x and y lie apart: seconds for
// the point (1e-1000000, 1). Where they lie further apart than out's precision
// and 8 bits, the angle is a quarter or a half turn off by
// d < |x/y| u/2pi < 2^(7 - gap), less than the gap between representable
// neighbours of 90, 100, 180 or 200 (and at most 1 at low precisions, where
// these are no neighbours), so its rounding is known without MPFR's search.
// Near 0 (x > 0 far above y) MPFR is quick.
int AngleOfPoint(mpfr_ptr out, mpfr_srcptr y, mpfr_srcptr x, AngleMeasure m) {
    if (IsRadians(m))
        return mpfr_atan2(out, y, x, MPFR_RNDN);
    const unsigned long turn = FullTurn(m);
    if (mpfr_regular_p(y) && mpfr_regular_p(x)) {
        const mpfr_exp_t gap = mpfr_get_exp(y) - mpfr_get_exp(x);
        const mpfr_exp_t far = mpfr_get_prec(out) + 8;
        // Off the imaginary axis by |x/y|: inside the quarter turn for x > 0.
        if (gap > far)
            return NextToTurn(out, turn / 4, mpfr_sgn(y), mpfr_sgn(x) > 0);
        // Near the negative real axis: inside the half turn.
        if (-gap > far && mpfr_sgn(x) < 0)
            return NextToTurn(out, turn / 2, mpfr_sgn(y), true);
    }
    return mpfr_atan2u(out, y, x, turn, MPFR_RNDN);
}

}  // namespace tq
