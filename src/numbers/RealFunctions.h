#pragma once
// The elementary functions of Real that formulas call as built-ins and the
// Complex functions build on: exponential and logarithms, powers and roots,
// rounding, factorial, pi and e, the trigonometric and hyperbolic functions
// with their inverses, and the conversions between angle measures.
//
// Each returns a new value and leaves its operands; where the value of a
// number would be NaN or infinite (ln 0, csch 0, exp 1e20) it fails with 157.
// Most results start at the argument's precision and grow in steps of 5 bits while MPFR rounds them
// below the exact value ("growth"), stopping at the last step below
// GrowthCeiling with the value rounded to nearest there. Functions of angles
// read or give them in the angle measure passed; the hyperbolic functions
// take and give plain numbers in every measure.

#include <cstdint>
#include <utility>

#include "numbers/AngleMeasure.h"
#include "numbers/Precision.h"
#include "numbers/Real.h"

namespace tq {

// The largest count Factorial accepts (its result has 5.5 million digits).
inline constexpr std::int32_t kMaxFactorialArgument = 1000000;
// The trigonometric functions of an angle in radians reduce it by a multiple
// of pi taken to about as many bits as the angle's binary exponent, seconds of
// work for 1e1000000. They fail with 157 for an angle of 2^kMaxRadianExponent
// (about 1e19728) or more; degrees and grads reduce exactly and have no bound.
inline constexpr std::int32_t kMaxRadianExponent = kGrowthHeadroomBits;

// Exponential and logarithms; x dimensionless (389). 157 for Ln(0), Ln of a
// negative x and an Exp beyond the exponent range.
Real Exp(const Real& x);
Real Ln(const Real& x);
// Ln(x) / Ln(10) and Ln(x) / Ln(base) as Real quotients: 157 for 0, negative
// operands and base 1.
Real Log10(const Real& x);
Real LogBase(const Real& base, const Real& x);

// x^y at max(px, py) bits; 157 when the result is NaN or infinite; units need
// a whole plain exponent (389, 388).
Real Pow(const Real& x, const Real& y);
// x^n with the units raised to n.
Real Pow(const Real& x, std::int32_t n);
// The form the unit converter calls with an argument it does not need.
template <typename Unused>
Real Pow(const Real& x, std::int32_t n, const Unused&) {
    return Pow(x, n);
}
// Square root, the unit powers halved (389 unless all even).
Real Sqrt(const Real& x);
// Pow(x, 1 / n): 157 for n = 0; a dimensioned x needs n = 1 or -1.
Real Root(const Real& x, const Real& n);

// At the argument's precision, units kept.
Real Abs(const Real& x);
Real Trunc(const Real& x);
// x - Trunc(x), with x's sign.
Real Frac(const Real& x);
// To the nearest integer, halves away from zero.
Real Round(const Real& x);
// x! for a whole x from 0 to kMaxFactorialArgument: 161 when x is not whole,
// 388 for a negative or larger count. Dimensionless.
Real Factorial(const Real& x);

// The constants at `bits` bits, in the form of the engine's constant getters.
void ConstPi(Real& result, std::int32_t bits);
void ConstE(Real& result, std::int32_t bits);

// Angle conversions, rounded once at x's precision; units kept.
Real DegToRad(const Real& x);
Real RadToDeg(const Real& x);
Real GradToRad(const Real& x);
Real RadToGrad(const Real& x);
Real DegToGrad(const Real& x);
Real GradToDeg(const Real& x);
// x read in a fixed unit, expressed in the measure m; units kept.
Real AngleFromRadians(const Real& x, AngleMeasure m);
Real AngleFromDegrees(const Real& x, AngleMeasure m);
Real AngleFromMinutes(const Real& x, AngleMeasure m);
Real AngleFromSeconds(const Real& x, AngleMeasure m);
Real AngleFromGrads(const Real& x, AngleMeasure m);

// Trigonometric functions of an angle in the measure m; x dimensionless (389).
// In radians, an argument within a few units in its last place of a multiple
// of pi/2 gives the exact value there (sin pi = 0, cos pi = -1, cos pi/2 = 0,
// tan pi = 0), and all six agree on it; in degrees and grads whole angles are
// exact. A pole fails with 157 in every measure (tan pi/2, cot pi, csc 0,
// sec 90 degrees, csc 200 grads), as do Tan and Cot of NaN in radians.
Real Sin(const Real& x, AngleMeasure m);
Real Cos(const Real& x, AngleMeasure m);
// Whether Sin and Cos of x in m give a value of such a multiple in place of
// their own (a nonzero x in radians within their tolerance of one).
bool SnapsToTurn(const Real& x, AngleMeasure m);
// {Cos(x, m), Sin(x, m)}, the two computed together where they can be.
std::pair<Real, Real> CosAndSin(const Real& x, AngleMeasure m);
Real Tan(const Real& x, AngleMeasure m);
Real Cot(const Real& x, AngleMeasure m);
Real Sec(const Real& x, AngleMeasure m);
Real Csc(const Real& x, AngleMeasure m);
// Inverse functions giving an angle in the measure m. ArcSin and ArcCos fail
// with 157 outside -1 to 1; ArcSec and ArcCsc with 157 for 0.
Real ArcSin(const Real& x, AngleMeasure m);
Real ArcCos(const Real& x, AngleMeasure m);
Real ArcTan(const Real& x, AngleMeasure m);
Real ArcCot(const Real& x, AngleMeasure m);
Real ArcSec(const Real& x, AngleMeasure m);
Real ArcCsc(const Real& x, AngleMeasure m);
// Hyperbolic functions and their inverses; m plays no part.
Real Sinh(const Real& x, AngleMeasure m);
Real Cosh(const Real& x, AngleMeasure m);
Real Tanh(const Real& x, AngleMeasure m);
Real Coth(const Real& x, AngleMeasure m);
Real Sech(const Real& x, AngleMeasure m);
Real Csch(const Real& x, AngleMeasure m);
Real ArSinh(const Real& x, AngleMeasure m);
Real ArCosh(const Real& x, AngleMeasure m);
Real ArTanh(const Real& x, AngleMeasure m);
Real ArCoth(const Real& x, AngleMeasure m);
Real ArSech(const Real& x, AngleMeasure m);
Real ArCsch(const Real& x, AngleMeasure m);

}  // namespace tq
