#pragma once
// How much a function magnifies the relative error of its argument: an upper
// bound of |x f'(x) / f(x)|, which carries an evaluation's error bound
// through a function of a rounded argument.

#include <cstdint>

#include "numbers/Complex.h"
#include "numbers/Real.h"

namespace tq {

// One kind per shape of the bound; Unknown for a function that gets none
// (a rounding function, a factorial, an angle conversion).
enum class Condition : std::uint8_t {
    Unknown,
    AtMostOne,          // arctan, arsinh, tanh, coth, abs
    Half,               // sqrt
    Argument,           // exp, cosh, sech: |x|
    ArgumentPlusOne,    // sinh, csch: |x coth x| <= |x| + 1
    ArgumentOverValue,  // sin, cos: |x| / |f| (|f'| <= 1)
    TanCot,             // |x| (1 + f^2) / |f|
    SecCsc,             // |x| |f|
    Logarithm,          // ln, log10: 1 / |ln x| <= 1 / |f|
    ArcSinCos,          // |x| / (sqrt(1 - x^2) |f|)
    ArcCot,             // |x| / ((1 + x^2) |f|)
    ArcSecCsc,          // 1 / (sqrt(x^2 - 1) |f|)
    ArCosh,             // |x| / (sqrt(x^2 - 1) |f|)
    ArTanhCoth,         // |x| / (|1 - x^2| |f|)
    ArSech,             // 1 / (sqrt(1 - x^2) |f|)
    ArCsch,             // 1 / (sqrt(1 + x^2) |f|)
    // Complex only, of moduli: |f'| bounded by |f| as for sin, cos, sinh and
    // cosh, whose derivative's square is at most 1 + |f|^2; and as for sec,
    // csc, sech and csch, whose derivative is f times a tan of at most
    // sqrt(1 + |f|^2).
    ArgumentRootOverValue,  // |z| sqrt(1 + |f|^2) / |f|
    ArgumentRoot,           // |z| sqrt(1 + |f|^2)
    // Complex only: arctan and arsinh, |f'| = 1 / |1 + z^2| and its root.
    ArcTanOfComplex,  // |z| / (|1 + z^2| |f|)
    ArSinhOfComplex,  // |z| / (sqrt|1 + z^2| |f|)
    // Two arguments (a, b), each bound covering both.
    Power,      // a^b: |b| for an exact b, else |b| (1 + |ln a|) with a > 0
    RootIndex,  // a^(1/b): (1 + |ln a|) / |b| with a > 0, also covering 1/b rounded
    LogBase,    // ln a / ln b (either order): max(1 / |ln a|, 1 / |ln b|)
};

// Bounds are long doubles: a condition far past a double's range (a
// function next to its branch point, a sum that cancelled hundreds of
// digits) still vouches for the digits at the check's higher precisions,
// where the same count of roundings is that much smaller. Above this limit
// none of those precisions would hold a digit.
inline constexpr long double kMaxCondition = 0x1p16000L;

// An upper bound of the function's condition at x (in radians) where it gave
// fx, with a margin for its own low-precision computation; +infinity where
// none is known or it passes kMaxCondition. MPFR's flags are left as found.
long double ConditionBound(Condition c, const Real& x, const Real& fx);
// The same for a two-argument kind; `bExact` says that b holds no error.
long double ConditionBound(Condition c, const Real& a, const Real& b, bool bExact);
// The same of moduli for a Complex function in radians (a normwise bound:
// |z f'(z)| / |f(z)|), where the kind has one for Complex arguments:
// AtMostOne (abs), Half (sqrt), Argument (exp), ArgumentRootOverValue,
// TanCot (tan, cot, tanh, coth: |f'| <= 1 + |f|^2), ArgumentRoot,
// Logarithm (ln, lg) and the inverse functions in radians, their Real kinds'
// forms with |1 - x^2| as |1 - z| |1 + z| and 1 + x^2 as |z - j| |z + j|;
// +infinity for every other.
long double ConditionBound(Condition c, const Complex& z, const Complex& fz);
// Whether the kind has that Complex bound.
bool HasComplexBound(Condition c);
// Whether a Complex function of that kind may be an inverse of another taken
// of 1/z (arccot, arcsec, arccsc, arcoth, arsech, arcsch; artanh shares
// arcoth's kind): the rounding of the reciprocal is magnified by the
// condition too.
bool OfReciprocal(Condition c);
// The same of moduli for a Complex power a^b through exp(b ln a) (Power:
// |b| for an exact b, else |b| (1 + |ln a|)) and for a logarithm ln b / ln a
// (LogBase: 1 / |ln a| + 1 / |ln b|); +infinity for every other kind.
long double ConditionBound(Condition c, const Complex& a, const Complex& b, bool bExact);
// How much a + b (a - b without `plus`) magnifies its terms' relative
// errors: the larger term over the result; +infinity for a 0 or past
// kMaxCondition.
long double CancellationBound(const Real& a, const Real& b, bool plus);

}  // namespace tq
