#pragma once
// The elementary functions, constants and multi-valued operations of Complex.
//
// Angles follow the angle measure passed; nothing else does. The imaginary
// part of the argument of Exp and the imaginary part of Ln (the argument of
// z) are angles, so the trigonometric functions built on them read the real
// part of their argument in the measure and their inverses give the real part
// of their result in it (the hyperbolic ones, the other way round). Moduli,
// powers and logarithms to a base are plain numbers in every measure.
//
// The multi-valued operations (square root, n-th root, a power whose exponent
// is the reciprocal of a whole number, and the inverse functions that contain
// a square root) take their branch from a BranchSelector and leave the rest of
// it for the operations evaluated after them, so that the counter values
// 0, 1, 2, ... enumerate every combination of branches of a formula.

#include <cstdint>
#include <optional>
#include <vector>

#include "numbers/AngleMeasure.h"
#include "numbers/Complex.h"
#include "numbers/Real.h"

namespace tq {

// The engine's branch counter. A square root takes its lowest bit (0 the
// principal root) and halves it; an n-th root takes it modulo |n| and divides
// it by |n|. A null selector always gives the principal value.
using BranchSelector = std::uint32_t;

// e^Re(z) (cos Im(z) + j sin Im(z)), Im(z) read in the measure.
Complex Exp(const Complex& z, AngleMeasure a);
// Whether Pow(z, w) takes the n-th root of z (w real and within its
// tolerance of 1/n, |n| >= 2), which lists the root's branches.
bool PowTakesRoot(const Complex& w);
// Whether a function of z may have set a sine or cosine of a part, or of
// twice a part, to its value at a quarter turn that the part only lies
// within a tolerance of: its value then errs by more than its roundings.
bool MaySnapToTurn(const Complex& z, AngleMeasure a);
// The same of one part, read at `bits`.
bool MaySnapToTurn(const Real& part, AngleMeasure a, std::int32_t bits);
// ln|z| + j Arg(z, a); 157 for 0.
Complex Ln(const Complex& z, AngleMeasure a);
// ln(z) / ln(10) and ln(x) / ln(base); the measure plays no part.
Complex Log10(const Complex& z, AngleMeasure a);
Complex LogBase(const Complex& base, const Complex& x, AngleMeasure a);
// The principal value of z^w, the measure playing no part. A real power of a
// real base with a real result is the Real power. When w is real and 1/w a
// whole number n, this is Root(z, n) with its branches.
Complex Pow(const Complex& z, const Complex& w, AngleMeasure a, BranchSelector* selector);
// pow(z, n) for the unit converter, which passes an argument it does not need.
template <typename Unused>
Complex Pow(const Complex& z, std::int32_t n, const Unused&) {
    return Pow(z, Complex(z.GetPrecisionBits(), n), ANGLE_RADIANS, nullptr);
}
// Both square roots; 0 for 0 without using the counter.
Complex Sqrt(const Complex& z, AngleMeasure a, BranchSelector* selector);
// For a whole real n, the |n| roots (157 for n = 0, 388 beyond 32 bits); for
// any other n the principal value of z^(1/n), the counter untouched.
Complex Root(const Complex& z, const Complex& n, AngleMeasure a, BranchSelector* selector);

// What Root computed of the last z and whole n it was given with the memo:
// the root of the modulus, the argument and the branches by index. A list
// of the n roots evaluates the same arguments once per branch, and once
// more to find the branches run through.
class RootMemo {
public:
    // Root(z, n, a, selector), the same to the bit, taken from the memo
    // where it holds these arguments.
    Complex Root(const Complex& z, const Complex& n, AngleMeasure a, BranchSelector* selector);
    void Clear();

private:
    static constexpr std::uint32_t kMostBranches = 64;
    bool Holds(const Complex& z, const Complex& n, AngleMeasure a) const;

    bool valid_ = false;
    Complex z_;
    Complex n_;
    AngleMeasure a_ = ANGLE_RADIANS;
    Real modulusRoot_;
    Real argument_;
    Real turn_;
    std::vector<std::optional<Complex>> branches_;
};

Complex Sin(const Complex& z, AngleMeasure a);
Complex Cos(const Complex& z, AngleMeasure a);
Complex Tan(const Complex& z, AngleMeasure a);
Complex Cot(const Complex& z, AngleMeasure a);
Complex Sec(const Complex& z, AngleMeasure a);
Complex Csc(const Complex& z, AngleMeasure a);
Complex Sinh(const Complex& z, AngleMeasure a);
Complex Cosh(const Complex& z, AngleMeasure a);
Complex Tanh(const Complex& z, AngleMeasure a);
Complex Coth(const Complex& z, AngleMeasure a);
Complex Sech(const Complex& z, AngleMeasure a);
Complex Csch(const Complex& z, AngleMeasure a);

// -j ln(jz + sqrt(1 - z^2)) and -j ln(z + j sqrt(1 - z^2)), the square
// root's branch from the selector: counter 0 gives the principal values
// (acos 0.5 = 60 degrees).
Complex ArcSin(const Complex& z, AngleMeasure a, BranchSelector* selector);
Complex ArcCos(const Complex& z, AngleMeasure a, BranchSelector* selector);
// (j/2)(ln(1 - jz) - ln(1 + jz)), and the same of 1/z (at z = 0 its limit, a
// quarter turn).
Complex ArcTan(const Complex& z, AngleMeasure a);
Complex ArcCot(const Complex& z, AngleMeasure a);
Complex ArcSec(const Complex& z, AngleMeasure a, BranchSelector* selector);
Complex ArcCsc(const Complex& z, AngleMeasure a, BranchSelector* selector);
// j ArcSin(-jz), +-j ArcCos(z) with a real part >= 0 for counter 0 (the
// principal acosh 2 = 1.317), j ArcTan(-jz), and those of 1/z (ArCoth(0) is
// j times a quarter turn).
Complex ArSinh(const Complex& z, AngleMeasure a, BranchSelector* selector);
Complex ArCosh(const Complex& z, AngleMeasure a, BranchSelector* selector);
Complex ArTanh(const Complex& z, AngleMeasure a);
Complex ArCoth(const Complex& z, AngleMeasure a);
Complex ArSech(const Complex& z, AngleMeasure a, BranchSelector* selector);
Complex ArCsch(const Complex& z, AngleMeasure a, BranchSelector* selector);

// The argument of z in (-half turn, half turn] of the measure; the parts need
// equal units; 157 for 0.
Real Arg(const Complex& z, AngleMeasure a);
Complex ArgAsComplex(const Complex& z, AngleMeasure a);
// The Real factorial of a whole real z; 161 for any other z.
Complex Factorial(const Complex& z);
// The part as the real part of a new Complex.
Complex Re(const Complex& z);
Complex Im(const Complex& z);

// The Real conversions applied to each part.
Complex AngleFromRadians(const Complex& z, AngleMeasure a);
Complex AngleFromDegrees(const Complex& z, AngleMeasure a);
Complex AngleFromMinutes(const Complex& z, AngleMeasure a);
Complex AngleFromSeconds(const Complex& z, AngleMeasure a);
Complex AngleFromGrads(const Complex& z, AngleMeasure a);

// The constants at `bits` bits, in the form of the engine's constant getters.
// e is the same in every angle measure.
void ConstPi(Complex& result, std::int32_t bits);
void ConstE(Complex& result, std::int32_t bits);
void ConstJ(Complex& result, std::int32_t bits);

}  // namespace tq
