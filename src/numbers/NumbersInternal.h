#pragma once
// Internal to the numbers folder: the checks and small pieces that the bodies
// of Real, Complex and their functions share.

#include <mpfr.h>

#include <cstdint>

#include "numbers/AngleMeasure.h"

namespace tq {

class Complex;
class Real;

// MathException 389 unless x (both parts of z) carries no units.
void RequireDimensionless(const Real& x);
void RequireDimensionless(const Complex& z);
// MathException 157 for NaN or an infinity.
void RequireNumber(const Real& x);
// Whether the squares of both parts of z lie well inside the exponent range:
// otherwise |z|^2 overflows or vanishes though |z| itself is a number.
bool SquaresInRange(const Complex& z);

inline bool IsRadians(AngleMeasure m) {
    return m != ANGLE_DEGREES && m != ANGLE_GRADS;
}
// 360 or 400: the full turn of degrees and grads.
inline unsigned long FullTurn(AngleMeasure m) {
    return m == ANGLE_DEGREES ? 360 : 400;
}
// quarters quarter turns in the measure m at `bits` bits (pi rounded there).
Real QuarterTurns(std::int32_t quarters, AngleMeasure m, std::int32_t bits);

// The angle of the point (x, y) in (-half turn, half turn] of the measure m,
// rounded to nearest in `out`, with MPFR's ternary value: atan2 in radians,
// exact at whole angles in degrees and grads (180 for (-1, 0)).
int AngleOfPoint(mpfr_ptr out, mpfr_srcptr y, mpfr_srcptr x, AngleMeasure m);

}  // namespace tq
