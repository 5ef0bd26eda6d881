#include "numbers/ComplexFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "numbers/ParserException.h"
#include "numbers/Precision.h"
#include "numbers/RealFunctions.h"

namespace tq {

namespace {

constexpr std::int32_t kOutOfRange = 157;
constexpr std::int32_t kNotWhole = 161;
constexpr std::int32_t kUnitsNotAllowed = 389;

bool IsZero(const Complex& z) {
    return z.RealPart().IsZero() && z.ImagPart().IsZero();
}

bool IsPlainReal(const Complex& z) {
    return z.ImagPart().IsZero() && IsDimensionless(z.RealPart().GetMeasure()) &&
           IsDimensionless(z.ImagPart().GetMeasure());
}

// j z and -j z, exactly.
Complex TimesJ(const Complex& z) {
    return Complex(-z.ImagPart(), z.RealPart());
}
Complex TimesMinusJ(const Complex& z) {
    return Complex(z.ImagPart(), -z.RealPart());
}

// quarters quarter turns in the measure a, at `bits` bits.
Real Turns(std::int32_t quarters, AngleMeasure a, std::int32_t bits) {
    if (a == ANGLE_DEGREES)
        return Real(bits, 90 * quarters);
    if (a == ANGLE_GRADS)
        return Real(bits, 100 * quarters);
    Real pi;
    ConstPi(pi, bits);
    return pi * quarters / 2;
}

Real ToRadians(const Real& angle, AngleMeasure a) {
    if (a == ANGLE_DEGREES)
        return DegToRad(angle);
    if (a == ANGLE_GRADS)
        return GradToRad(angle);
    return angle;
}

// The quadrant (0 to 3) of the nonzero multiple of a quarter turn that the
// angle lies at, within 16 units in the last place of the precision the angle
// was computed from; -1 when it lies at none. Turns rounded at a neighbouring
// precision, or multiplied and divided on the way, stay within it.
int QuarterTurnQuadrant(const Real& angle, AngleMeasure a, std::int32_t sourceBits) {
    if (angle.IsNaN() || angle.IsInf() || !IsDimensionless(angle.GetMeasure()))
        return -1;
    const Real quarters = angle / Turns(1, a, angle.GetPrecisionBits());
    const Real nearest = Round(quarters);
    if (!mpfr_fits_slong_p(nearest.Mpfr(), MPFR_RNDN))
        return -1;
    const long n = mpfr_get_si(nearest.Mpfr(), MPFR_RNDN);
    // Near 0 a small angle is a value of its own (sin x = x), not a residue.
    if (n == 0)
        return -1;
    const Real distance = Abs(quarters - nearest);
    MPFR_DECL_INIT(tolerance, 2);
    mpfr_set_ui_2exp(tolerance, 1, 4 - sourceBits + mpfr_get_exp(nearest.Mpfr()), MPFR_RNDN);
    if (mpfr_cmp(distance.Mpfr(), tolerance) > 0)
        return -1;
    return static_cast<int>(((n % 4) + 4) % 4);
}

// Cosine and sine of an angle in the measure a. At a multiple of a quarter
// turn they are exact, so that branches such as sqrt(-4) = j2 and the cube
// root -2 of -8 carry no spurious parts.
std::pair<Real, Real> CosSin(const Real& angle, AngleMeasure a, std::int32_t sourceBits) {
    const int quadrant = QuarterTurnQuadrant(angle, a, sourceBits);
    if (quadrant >= 0) {
        static constexpr int kCos[] = {1, 0, -1, 0};
        static constexpr int kSin[] = {0, 1, 0, -1};
        const std::int32_t bits = angle.GetPrecisionBits();
        return {Real(bits, kCos[quadrant]), Real(bits, kSin[quadrant])};
    }
    const Real radians = ToRadians(angle, a);
    return {Cos(radians, ANGLE_RADIANS), Sin(radians, ANGLE_RADIANS)};
}

// modulus (cos angle + j sin angle)
Complex Polar(const Real& modulus, const Real& angle, AngleMeasure a, std::int32_t sourceBits) {
    auto [c, s] = CosSin(angle, a, sourceBits);
    return Complex(modulus * c, modulus * s);
}

// The branch index below `count` that the selector gives; the selector keeps
// the rest for the operations after this one.
std::uint32_t TakeBranch(BranchSelector* selector, std::uint64_t count) {
    if (selector == nullptr)
        return 0;
    const std::uint64_t counter = *selector;
    *selector = static_cast<BranchSelector>(counter / count);
    return static_cast<std::uint32_t>(counter % count);
}

// |n|-th root of a modulus, inverted for a negative n, correctly rounded so
// that exact roots stay exact. Units as Root(Real, Real) gives them: a
// dimensioned modulus needs n = 1 or -1.
Real ModulusRoot(const Real& m, std::int32_t n, std::int32_t indexBits) {
    CompoundNumberMeasure units;
    if (!IsDimensionless(m.GetMeasure())) {
        if (n != 1 && n != -1)
            throw MathException(kUnitsNotAllowed);
        units = MeasurePower(m.GetMeasure(), n);
    }
    const std::uint64_t count = static_cast<std::uint64_t>(std::llabs(n));
    Real r(std::max(m.GetPrecisionBits(), indexBits));
    mpfr_rootn_ui(r.Mpfr(), m.Mpfr(), static_cast<unsigned long>(count), MPFR_RNDN);
    if (n < 0)
        r = 1 / r;
    r.SetMeasure(std::move(units));
    return r;
}

// The whole number n when 1/x lies within x's tolerance of it and |n| >= 2,
// else 0: a power to 1/3 is then the cube root.
std::int32_t ReciprocalWholeNumber(const Real& x) {
    if (x.IsZero() || x.IsInteger() || x.IsNaN() || x.IsInf())
        return 0;
    const Real inverse = 1 / x;
    const Real nearest = Round(inverse);
    if (!mpfr_fits_sint_p(nearest.Mpfr(), MPFR_RNDN) || mpfr_cmpabs_ui(nearest.Mpfr(), 2) < 0)
        return 0;
    const Real distance = Abs(inverse - nearest);
    if (distance > Epsilon(x))
        return 0;
    return nearest.ToLong();
}

Complex Half(const Complex& z) {
    return z * 0.5;
}

}  // namespace

Complex Exp(const Complex& z, AngleMeasure a) {
    const std::int32_t p = z.GetPrecisionBits();
    Complex w = z;
    w.RealPart().SetPrecisionBits(p + 1);
    w.ImagPart().SetPrecisionBits(p + 1);
    const Real r = Exp(w.RealPart());
    Complex result = Polar(r, w.ImagPart(), a, p);
    result.RealPart().SetPrecisionBits(p);
    result.ImagPart().SetPrecisionBits(p);
    return result;
}

Complex Ln(const Complex& z, AngleMeasure a) {
    Real t = Arg(z, a);
    return Complex(Ln(Abs(z)), std::move(t));
}

Complex Log10(const Complex& z, AngleMeasure) {
    return Ln(z, ANGLE_RADIANS) / Ln(Complex(z.GetPrecisionBits(), 10), ANGLE_RADIANS);
}

Complex LogBase(const Complex& base, const Complex& x, AngleMeasure) {
    const Complex lnX = Ln(x, ANGLE_RADIANS);
    return lnX / Ln(base, ANGLE_RADIANS);
}

Complex Pow(const Complex& z, const Complex& w, AngleMeasure a, BranchSelector* selector) {
    if (IsPlainReal(w)) {
        if (const std::int32_t n = ReciprocalWholeNumber(w.RealPart()); n != 0)
            return Root(z, Complex(w.GetPrecisionBits(), n), a, selector);
    }
    if (z.ImagPart().IsZero() && w.ImagPart().IsZero() &&
        (z.RealPart() >= 0 || w.RealPart().IsInteger())) {
        Real re = Pow(z.RealPart(), w.RealPart());
        Real im(w.GetPrecisionBits());
        im.SetMeasure(re.GetMeasure());
        return Complex(std::move(re), std::move(im));
    }
    return Exp(w * Ln(z, ANGLE_RADIANS), ANGLE_RADIANS);
}

Complex Sqrt(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    if (IsZero(z))
        return Complex(z.GetPrecisionBits());
    const std::uint32_t k = TakeBranch(selector, 2);
    const Real m = Abs(z);
    const Real t = Arg(z, a);
    const Real s = Sqrt(m);
    const Real angle = k == 0 ? t / 2 : (t + Turns(4, a, t.GetPrecisionBits())) / 2;
    return Polar(s, angle, a, z.GetPrecisionBits());
}

Complex Root(const Complex& z, const Complex& n, AngleMeasure a, BranchSelector* selector) {
    if (IsZero(z)) {
        // A root of negative index divides by the root of 0.
        if (n.ImagPart().IsZero() && n.RealPart() < 0)
            throw MathException(kOutOfRange);
        return Complex(z.GetPrecisionBits());
    }
    if (!n.ImagPart().IsZero() || !n.RealPart().IsInteger())
        return Pow(z, 1 / n, a, nullptr);
    const std::int32_t index = n.RealPart().ToLong();
    if (index == 0)
        throw MathException(kOutOfRange);
    // Widened: |INT_MIN| does not fit 32 bits.
    const auto k = static_cast<std::int32_t>(
        TakeBranch(selector, static_cast<std::uint64_t>(std::llabs(index))));
    const Real m = Abs(z);
    const Real t = Arg(z, a);
    const Real e = ModulusRoot(m, index, n.RealPart().GetPrecisionBits());
    const Real angle = (t + Turns(4, a, t.GetPrecisionBits()) * k) / index;
    return Polar(e, angle, a, z.GetPrecisionBits());
}

Complex Sin(const Complex& z, AngleMeasure a) {
    const Complex d = Exp(TimesJ(z), a) - Exp(TimesMinusJ(z), a);
    // d / 2j = -j d / 2
    return Half(TimesMinusJ(d));
}

Complex Cos(const Complex& z, AngleMeasure a) {
    return Half(Exp(TimesJ(z), a) + Exp(TimesMinusJ(z), a));
}

Complex Tan(const Complex& z, AngleMeasure a) {
    const Complex e1 = Exp(TimesJ(z), a), e2 = Exp(TimesMinusJ(z), a);
    return (e1 - e2) / TimesJ(e1 + e2);
}

Complex Cot(const Complex& z, AngleMeasure a) {
    const Complex e1 = Exp(TimesJ(z), a), e2 = Exp(TimesMinusJ(z), a);
    return TimesJ(e1 + e2) / (e1 - e2);
}

Complex Sec(const Complex& z, AngleMeasure a) {
    return 1 / Cos(z, a);
}

Complex Csc(const Complex& z, AngleMeasure a) {
    return 1 / Sin(z, a);
}

Complex Sinh(const Complex& z, AngleMeasure a) {
    return Half(Exp(z, a) - Exp(-z, a));
}

Complex Cosh(const Complex& z, AngleMeasure a) {
    return Half(Exp(z, a) + Exp(-z, a));
}

Complex Tanh(const Complex& z, AngleMeasure a) {
    const Complex e1 = Exp(z, a), e2 = Exp(-z, a);
    return (e1 - e2) / (e1 + e2);
}

Complex Coth(const Complex& z, AngleMeasure a) {
    const Complex e1 = Exp(z, a), e2 = Exp(-z, a);
    return (e1 + e2) / (e1 - e2);
}

Complex Sech(const Complex& z, AngleMeasure a) {
    return 1 / Cosh(z, a);
}

Complex Csch(const Complex& z, AngleMeasure a) {
    return 1 / Sinh(z, a);
}

Complex ArcSin(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    const Complex u = TimesJ(z) + Sqrt(1 - Pow(z, 2), a, selector);
    return TimesMinusJ(Ln(u, a));
}

Complex ArcCos(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    const Complex u = z + Sqrt(Pow(z, 2) - 1, a, selector);
    return TimesJ(Ln(u, a));
}

Complex ArcTan(const Complex& z, AngleMeasure a) {
    const Complex jz = TimesJ(z);
    return Half(TimesJ(Ln(1 - jz, a) - Ln(1 + jz, a)));
}

Complex ArcCot(const Complex& z, AngleMeasure a) {
    const Complex jOverZ = TimesJ(1 / z);
    return Half(TimesJ(Ln(1 - jOverZ, a) - Ln(1 + jOverZ, a)));
}

Complex ArcSec(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    return ArcCos(1 / z, a, selector);
}

Complex ArcCsc(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    return ArcSin(1 / z, a, selector);
}

Complex ArSinh(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    return TimesJ(ArcSin(TimesMinusJ(z), a, selector));
}

Complex ArCosh(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    return TimesJ(ArcCos(z, a, selector));
}

Complex ArTanh(const Complex& z, AngleMeasure a) {
    return TimesJ(ArcTan(TimesMinusJ(z), a));
}

Complex ArCoth(const Complex& z, AngleMeasure a) {
    return ArTanh(1 / z, a);
}

Complex ArSech(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    return ArCosh(1 / z, a, selector);
}

Complex ArCsch(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    return ArSinh(1 / z, a, selector);
}

Real Arg(const Complex& z, AngleMeasure a) {
    const Real& re = z.RealPart();
    const Real& im = z.ImagPart();
    if (re > 0)
        return ArcTan(im / re, a);
    if (re < 0) {
        const Real t = ArcTan(im / re, a);
        const Real halfTurn = Turns(2, a, t.GetPrecisionBits());
        return im >= 0 ? t + halfTurn : t - halfTurn;
    }
    if (im > 0)
        return Turns(1, a, z.GetPrecisionBits());
    if (im < 0)
        return Turns(-1, a, z.GetPrecisionBits());
    throw MathException(kOutOfRange);
}

Complex ArgAsComplex(const Complex& z, AngleMeasure a) {
    return Complex(Arg(z, a));
}

Complex Factorial(const Complex& z) {
    if (!(z.ImagPart() == 0) || !z.RealPart().IsInteger())
        throw MathException(kNotWhole);
    return Complex(Factorial(z.RealPart()));
}

Complex Re(const Complex& z) {
    return Complex(z.RealPart());
}

Complex Im(const Complex& z) {
    return Complex(z.ImagPart());
}

Complex AngleFromRadians(const Complex& z, AngleMeasure a) {
    return Complex(AngleFromRadians(z.RealPart(), a), AngleFromRadians(z.ImagPart(), a));
}

Complex AngleFromDegrees(const Complex& z, AngleMeasure a) {
    return Complex(AngleFromDegrees(z.RealPart(), a), AngleFromDegrees(z.ImagPart(), a));
}

Complex AngleFromMinutes(const Complex& z, AngleMeasure a) {
    return Complex(AngleFromMinutes(z.RealPart(), a), AngleFromMinutes(z.ImagPart(), a));
}

Complex AngleFromSeconds(const Complex& z, AngleMeasure a) {
    return Complex(AngleFromSeconds(z.RealPart(), a), AngleFromSeconds(z.ImagPart(), a));
}

Complex AngleFromGrads(const Complex& z, AngleMeasure a) {
    return Complex(AngleFromGrads(z.RealPart(), a), AngleFromGrads(z.ImagPart(), a));
}

void ConstPi(Complex& result, std::int32_t bits) {
    Real pi;
    ConstPi(pi, bits);
    result = Complex(pi);
}

void ConstE(Complex& result, std::int32_t bits) {
    Real e;
    ConstE(e, bits);
    result = Complex(e);
}

void ConstJ(Complex& result, std::int32_t bits) {
    result = Complex(bits, 0, 1);
}

}  // namespace tq
