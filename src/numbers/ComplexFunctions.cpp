#include "numbers/ComplexFunctions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "numbers/ErrorCodes.h"
#include "numbers/NumbersInternal.h"
#include "numbers/ParserException.h"
#include "numbers/Precision.h"
#include "numbers/RealFunctions.h"
#include "numbers/Tolerance.h"

namespace tq {

namespace {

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

// The quadrant (0 to 3) of the nonzero multiple of a quarter turn that the
// angle lies at, within 16 units in the last place of the precision the angle
// was computed from; -1 when it lies at none. Turns rounded at a neighbouring
// precision, or multiplied and divided on the way, stay within it.
int QuarterTurnQuadrant(const Real& angle, AngleMeasure a, std::int32_t sourceBits) {
    if (angle.IsNaN() || angle.IsInf() || !IsDimensionless(angle.GetMeasure()))
        return -1;
    // Most angles lie far from every nonzero quarter turn, farther than the
    // largest tolerance below (a sixteenth): a double tells so within 2^-30
    // of a quarter turn for angles of fewer than 20 bits.
    if (mpfr_cmpabs_ui(angle.Mpfr(), 1UL << 20) < 0) {
        const double quarter = a == ANGLE_DEGREES ? 90.0
                               : a == ANGLE_GRADS ? 100.0
                                                  : std::numbers::pi / 2;
        const double q = mpfr_get_d(angle.Mpfr(), MPFR_RNDN) / quarter;
        if (std::fabs(q) < 0.375 || std::fabs(q - std::nearbyint(q)) > 0.125)
            return -1;
    }
    const Real quarters = angle / QuarterTurns(1, a, angle.GetPrecisionBits());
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
    // A tolerance of a sixteenth of a quarter turn or more (a precision of a
    // digit or two, or a huge angle) would take in angles that are no turns.
    if (mpfr_cmp(distance.Mpfr(), tolerance) > 0 || mpfr_cmp_d(tolerance, 1.0 / 16) >= 0)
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
    return CosAndSin(angle, a);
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
            throw MathException(err::kUnitsMismatch);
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

// --- accurate evaluation ---
//
// The functions are evaluated from the Real functions of the parts by
// formulas without cancellation: sums and products of Reals are exact, so
// only the Real functions and the final quotients round. The textbook forms
// (exp(jz) - exp(-jz)) / 2j and the like would leave nothing but rounding
// errors where their terms cancel: sinh(1e-20) would be 0. Results are
// rounded to the precision of the argument, the larger of its parts'.

// x rounded to `bits`, a zero always positive: -0 is no value of its own here.
Real RoundedPart(Real x, std::int32_t bits) {
    x.SetPrecisionBits(bits);
    if (x.IsZero())
        mpfr_set_zero(x.Mpfr(), 1);
    return x;
}

Complex Rounded(const Complex& z, std::int32_t bits) {
    return Complex(RoundedPart(z.RealPart(), bits), RoundedPart(z.ImagPart(), bits));
}

Real Square(const Real& x) {
    return x * x;
}

// z^2 = x^2 - y^2 + j 2xy, exactly: sums and products of Reals are exact,
// differences rounded, so a - b is written a + (-b).
Complex ExactSquare(const Complex& z) {
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    return Complex(Square(x) + (-Square(y)), x * y * 2);
}

// 1 - z^2, exactly.
Complex OneMinusSquare(const Complex& z) {
    return 1 + (-ExactSquare(z));
}

// The quotient of each part by a positive Real d.
Complex DividedBy(const Complex& z, const Real& d) {
    return Complex(z.RealPart() / d, z.ImagPart() / d);
}

// z at `bits`, both parts (widening is exact).
Complex Widened(const Complex& z, std::int32_t bits) {
    Complex w = z;
    if (w.RealPart().GetPrecisionBits() < bits)
        w.RealPart().SetPrecisionBits(bits);
    if (w.ImagPart().GetPrecisionBits() < bits)
        w.ImagPart().SetPrecisionBits(bits);
    return w;
}

// Guard bits of the evaluations that round a few times on the way.
constexpr std::int32_t kGuardBits = 32;

// The binary exponent of z's larger part, within +-2^30; 0 for 0.
std::int32_t ExponentOfSize(const Complex& z) {
    constexpr mpfr_exp_t kBound = mpfr_exp_t{1} << 30;
    mpfr_exp_t e = std::numeric_limits<mpfr_exp_t>::min();
    for (const Real* part : {&z.RealPart(), &z.ImagPart()})
        if (mpfr_regular_p(part->Mpfr()))
            e = std::max(e, mpfr_get_exp(part->Mpfr()));
    if (e == std::numeric_limits<mpfr_exp_t>::min())
        return 0;
    return static_cast<std::int32_t>(std::clamp(e, -kBound, kBound));
}

// Bits of an upper bound of |ln z| for a nonzero z: |ln|z|| + pi, where
// |z| lies within a factor 2 of 2^e.
std::int32_t LnSizeBits(const Complex& z) {
    const auto e = static_cast<std::uint32_t>(std::abs(ExponentOfSize(z)));
    return static_cast<std::int32_t>(std::bit_width(e + 5U));
}

// ln|z| = ln m + log1p((n / m)^2) / 2 at `bits`, m the larger part in size and
// n the smaller: no square leaves the range (one that vanishes adds nothing).
Real LnOfScaledModulus(const Complex& z, std::int32_t bits) {
    const Real x = Abs(z.RealPart().WithoutMeasure());
    const Real y = Abs(z.ImagPart().WithoutMeasure());
    const bool xLarger = mpfr_cmp(x.Mpfr(), y.Mpfr()) >= 0;
    const Real& m = xLarger ? x : y;
    const Real& n = xLarger ? y : x;
    Real q(bits), r(bits);
    mpfr_div(q.Mpfr(), n.Mpfr(), m.Mpfr(), MPFR_RNDN);
    mpfr_sqr(q.Mpfr(), q.Mpfr(), MPFR_RNDN);
    mpfr_log1p(q.Mpfr(), q.Mpfr(), MPFR_RNDN);
    mpfr_div_2ui(q.Mpfr(), q.Mpfr(), 1, MPFR_RNDN);
    mpfr_log(r.Mpfr(), m.Mpfr(), MPFR_RNDN);
    mpfr_add(r.Mpfr(), r.Mpfr(), q.Mpfr(), MPFR_RNDN);
    return r;
}

// ln|z| = ln(x^2 + y^2) / 2 from the exact squares: a rounded modulus close to
// 1 would leave a logarithm made of its rounding error.
Real LnModulus(const Complex& z, std::int32_t bits) {
    const mpfr_prec_t working = bits + kGuardBits;
    if (!SquaresInRange(z))
        return RoundedPart(LnOfScaledModulus(z, static_cast<std::int32_t>(working)), bits);
    const Real x2 = Square(z.RealPart().WithoutMeasure());
    const Real y2 = Square(z.ImagPart().WithoutMeasure());
    const mpfr_ptr squares[] = {const_cast<mpfr_ptr>(x2.Mpfr()), const_cast<mpfr_ptr>(y2.Mpfr())};
    Real sum(static_cast<std::int32_t>(working));
    mpfr_sum(sum.Mpfr(), squares, 2, MPFR_RNDN);
    Real r(static_cast<std::int32_t>(working));
    if (mpfr_cmp_d(sum.Mpfr(), 0.5) >= 0 && mpfr_cmp_ui(sum.Mpfr(), 2) <= 0) {
        // Near the unit circle: log1p of x^2 + y^2 - 1, rounded once.
        Real minusOne(2, -1);
        const mpfr_ptr terms[] = {squares[0], squares[1], minusOne.Mpfr()};
        Real difference(static_cast<std::int32_t>(working));
        mpfr_sum(difference.Mpfr(), terms, 3, MPFR_RNDN);
        mpfr_log1p(r.Mpfr(), difference.Mpfr(), MPFR_RNDN);
    } else {
        mpfr_log(r.Mpfr(), sum.Mpfr(), MPFR_RNDN);
    }
    mpfr_div_2ui(r.Mpfr(), r.Mpfr(), 1, MPFR_RNDN);
    return RoundedPart(std::move(r), bits);
}

// The principal square root (real part >= 0, the imaginary part's sign where
// it is 0), from the modulus without cancellation, exact for exact roots:
// sqrt(-4) = j2, sqrt(3 + j4) = 2 + j. Units not handled here.
Complex PrincipalSqrt(const Complex& z, std::int32_t bits) {
    const std::int32_t working = bits + kGuardBits;
    if (IsZero(z))
        return Complex(bits);
    const Real x = z.RealPart().WithoutMeasure();
    const Real y = z.ImagPart().WithoutMeasure();
    Real m(working), t(working), other(working);
    mpfr_hypot(m.Mpfr(), x.Mpfr(), y.Mpfr(), MPFR_RNDN);
    // t = sqrt((m + |x|) / 2), the larger part; the other is y / 2t.
    mpfr_set(t.Mpfr(), x.Mpfr(), MPFR_RNDN);
    mpfr_abs(t.Mpfr(), t.Mpfr(), MPFR_RNDN);
    mpfr_add(t.Mpfr(), t.Mpfr(), m.Mpfr(), MPFR_RNDN);
    mpfr_div_2ui(t.Mpfr(), t.Mpfr(), 1, MPFR_RNDN);
    mpfr_sqrt(t.Mpfr(), t.Mpfr(), MPFR_RNDN);
    mpfr_div(other.Mpfr(), y.Mpfr(), t.Mpfr(), MPFR_RNDN);
    mpfr_div_2ui(other.Mpfr(), other.Mpfr(), 1, MPFR_RNDN);
    if (!x.IsNegative() || x.IsZero())
        return Rounded(Complex(std::move(t), std::move(other)), bits);
    // x < 0: the imaginary part is the larger one, with y's sign (+ for 0).
    if (y.IsNegative() && !y.IsZero())
        mpfr_neg(t.Mpfr(), t.Mpfr(), MPFR_RNDN);
    mpfr_abs(other.Mpfr(), other.Mpfr(), MPFR_RNDN);
    return Rounded(Complex(std::move(other), std::move(t)), bits);
}

// The lowest bit of the selector for a square root of u, which takes none
// when u is 0 (its two roots agree).
std::uint32_t TakeSquareRootBranch(BranchSelector* selector, const Complex& u) {
    if (IsZero(u))
        return 0;
    return TakeBranch(selector, 2);
}

// The inverse sine, cosine and hyperbolic cosine by their forms in two square
// roots, sqrt(1 - z) and sqrt(1 + z): each part is one Real function of
// products that do not cancel, so that even a tiny part keeps its digits,
// where -j ln(jz + sqrt(1 - z^2)) leaves a small imaginary part to the
// rounding of the square root. Their values are the principal ones of that
// logarithmic form, on the cuts too; k = 1 gives the other branch of its
// square root.

Real AngleOf(const Real& y, const Real& x, AngleMeasure a, std::int32_t bits) {
    Real r(bits);
    AngleOfPoint(r.Mpfr(), y.Mpfr(), x.Mpfr(), a);
    return r;
}

Real ArSinhOf(const Real& x, std::int32_t bits) {
    Real r(bits);
    mpfr_asinh(r.Mpfr(), x.Mpfr(), MPFR_RNDN);
    return r;
}

// c + sign z, sign and c each 1 or -1, with the real part rounded once at
// `bits`: as good as the exact sum for a square root computed at those bits,
// where the exact sum of a part far below or far above 1 would carry up to
// the growth ceiling's bits into it.
Complex UnitPlus(int c, int sign, const Complex& z, std::int32_t bits) {
    Real re(std::max(bits, z.RealPart().GetPrecisionBits() + 1));
    if (sign > 0)
        mpfr_add_si(re.Mpfr(), z.RealPart().Mpfr(), c, MPFR_RNDN);
    else
        mpfr_si_sub(re.Mpfr(), c, z.RealPart().Mpfr(), MPFR_RNDN);
    RequireNumber(re);
    return Complex(std::move(re), sign > 0 ? z.ImagPart() : -z.ImagPart());
}

// sqrt(1 + sign z) to guard bits.
Complex SqrtOfOnePlus(const Complex& z, int sign, std::int32_t bits) {
    return PrincipalSqrt(UnitPlus(1, sign, z, bits + 2 * kGuardBits), bits + kGuardBits);
}

// The principal inverse sine (cosine with `cosine`): the Real function where
// z is real within [-1, 1], exact at whole angles; else from s1 = sqrt(1 - z)
// = p + jq and s2 = sqrt(1 + z) = u + jv. The sine's real part is the angle
// of (x, Re(s1 s2)), its imaginary part asinh Im(conj(s1) s2); the cosine's
// real part is twice the angle of (Re s2, Re s1), its imaginary part
// asinh Im(conj(s2) s1).
Complex PrincipalArcSinOrCos(const Complex& z, AngleMeasure a, bool cosine) {
    const std::int32_t bits = z.GetPrecisionBits();
    const Real& x = z.RealPart();
    if (z.ImagPart().IsZero() && mpfr_cmpabs_ui(x.Mpfr(), 1) <= 0)
        return Complex(cosine ? ArcCos(x, a) : ArcSin(x, a), Real(bits));
    const std::int32_t working = bits + kGuardBits;
    const Complex s1 = SqrtOfOnePlus(z, -1, bits), s2 = SqrtOfOnePlus(z, 1, bits);
    const Real& p = s1.RealPart();
    const Real& q = s1.ImagPart();
    const Real& u = s2.RealPart();
    const Real& v = s2.ImagPart();
    if (cosine)
        return Complex(AngleOf(p, u, a, working) * 2, ArSinhOf(u * q + (-(v * p)), working));
    Real xPlain = x.WithoutMeasure();
    if (xPlain.IsZero())
        mpfr_set_zero(xPlain.Mpfr(), 1);
    return Complex(AngleOf(xPlain, p * u + (-(q * v)), a, working),
                   ArSinhOf(p * v + (-(q * u)), working));
}

Complex ArcSinBranch(const Complex& z, AngleMeasure a, std::uint32_t k) {
    const std::int32_t bits = z.GetPrecisionBits();
    Complex r = PrincipalArcSinOrCos(z, a, false);
    if (k == 1) {
        // The other root: half a turn minus the value, the half turn on the
        // side of the real part.
        const Real& re = r.RealPart();
        r = Complex(QuarterTurns(re.IsNegative() && !re.IsZero() ? -2 : 2, a, bits), Real(bits)) -
            r;
    }
    return Rounded(r, bits);
}

Complex ArcCosBranch(const Complex& z, AngleMeasure a, std::uint32_t k) {
    const std::int32_t bits = z.GetPrecisionBits();
    Complex r = PrincipalArcSinOrCos(z, a, true);
    if (k == 1) {
        // The negative, but where the value lies on the half turn (z real,
        // below -1) the logarithm's other angle gives a full turn minus it.
        r = -r;
        if (z.ImagPart().IsZero() && mpfr_cmp_si(z.RealPart().Mpfr(), -1) < 0)
            r = r + Complex(QuarterTurns(4, a, bits), Real(bits));
    }
    return Rounded(r, bits);
}

// Re: asinh Re(conj(s3) s4); Im: twice the angle of (Re s4, Im s3), with
// s3 = sqrt(z - 1), s4 = sqrt(z + 1): real part >= 0. k = 1 the negative.
Complex ArCoshBranch(const Complex& z, AngleMeasure a, std::uint32_t k) {
    const std::int32_t bits = z.GetPrecisionBits();
    const std::int32_t working = bits + kGuardBits;
    const Complex s3 = PrincipalSqrt(UnitPlus(-1, 1, z, working + kGuardBits), working),
                  s4 = PrincipalSqrt(UnitPlus(1, 1, z, working + kGuardBits), working);
    const Real& e = s3.RealPart();
    const Real& f = s3.ImagPart();
    const Real& g = s4.RealPart();
    const Real& h = s4.ImagPart();
    Complex r(ArSinhOf(e * g + f * h, working), AngleOf(f, g, a, working) * 2);
    if (k == 1)
        r = -r;
    return Rounded(r, bits);
}

// (j/2)(ln(1 - jz) - ln(1 + jz)): the real part is half the angle of
// (1 - x^2 - y^2, 2x), the imaginary part a quarter of
// log1p(4y / ((1 - y)^2 + x^2)); neither cancels. On the cut (x = 0,
// |y| > 1) the real part is a quarter turn with y's sign, as the principal
// logarithms give it. 157 at z = j and -j.
Complex ArcTanValue(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    const std::int32_t bits = z.GetPrecisionBits();
    const std::int32_t working = bits + kGuardBits;
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    Real twoX = x * 2;
    if (twoX.IsZero())
        mpfr_set_zero(twoX.Mpfr(), y.IsNegative() ? -1 : 1);
    const Real denominator = -Square(x) + (-Square(y)) + 1;
    Real re(working);
    AngleOfPoint(re.Mpfr(), twoX.Mpfr(), denominator.Mpfr(), a);
    mpfr_div_2ui(re.Mpfr(), re.Mpfr(), 1, MPFR_RNDN);
    // |1 + jz|^2 and |1 - jz|^2: the imaginary part is ln(above / below) / 4.
    const Real below = Square(-y + 1) + Square(x);
    const Real above = Square(y + 1) + Square(x);
    if (below.IsZero() || above.IsZero())
        throw MathException(err::kOutOfRange);
    Real im(working);
    const Real ratio = y * 4 / below;  // above / below - 1
    if (mpfr_cmp_d(ratio.Mpfr(), -0.5) >= 0 && mpfr_cmp_d(ratio.Mpfr(), 0.5) <= 0) {
        mpfr_log1p(im.Mpfr(), ratio.Mpfr(), MPFR_RNDN);
    } else {
        const Real quotient = above / below;
        mpfr_log(im.Mpfr(), quotient.Mpfr(), MPFR_RNDN);
    }
    mpfr_div_2ui(im.Mpfr(), im.Mpfr(), 2, MPFR_RNDN);
    RequireNumber(im);
    return Rounded(Complex(std::move(re), std::move(im)), bits);
}

// 1/z = conj z / |z|^2 with the exact |z|^2, so that the quotients carry the
// bits of both parts: near the branch points of acos, acosh and atanh their
// errors are magnified. 157 for 0.
Complex Reciprocal(const Complex& z) {
    if (!SquaresInRange(z))
        return 1 / z;
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    const Real m2 = Square(x) + Square(y);
    return Complex(x / m2, -y / m2);
}

// Near 0, where both squares of cot's and coth's denominator would leave the
// exponent range (and the quotient fail as a division by 0): tan and tanh
// are z to the last bit there, and their reciprocal scales.
bool BelowSquares(const Real& v, std::int32_t bits) {
    return !mpfr_regular_p(v.Mpfr()) || mpfr_get_exp(v.Mpfr()) < mpfr_get_emin() / 2 + bits + 2;
}

// Far from the imaginary axis tanh, coth, sech and csch are functions of
// e^-|x|: sinh^2 x + cos^2 y, which tanh divides by, would overflow (and pass
// the growth ceiling long before) where tanh is within e^-2|x| of +-1, and
// cosh x overflow where sech is a tiny number. Far: e^-2|x| lies below the
// last guard bit of the precision. tan, cot, sec and csc of jz are those
// functions, far from the real axis.
bool FarFromImaginaryAxis(const Real& x, std::int32_t bits) {
    return mpfr_cmpabs_ui(x.Mpfr(), static_cast<unsigned long>(bits + kGuardBits) / 2 + 1) > 0;
}

// e^(-k|x|) at `bits`: 0 where it lies below the exponent range.
Real ExpOfMinus(const Real& x, unsigned long k, std::int32_t bits) {
    Real r(bits);
    mpfr_mul_ui(r.Mpfr(), x.WithoutMeasure().Mpfr(), k, MPFR_RNDN);
    mpfr_abs(r.Mpfr(), r.Mpfr(), MPFR_RNDN);
    mpfr_neg(r.Mpfr(), r.Mpfr(), MPFR_RNDN);
    mpfr_exp(r.Mpfr(), r.Mpfr(), MPFR_RNDN);
    return r;
}

// tanh (coth with `cotangent`) of x + jy far from the imaginary axis, y read
// in the measure: with t = e^-2|x| and s the sign of x,
// s (1 - t^2) / d + j (+-2t sin 2y) / d, d = 1 + t^2 +- 2t cos 2y (- for
// coth), where t is so small that nothing cancels.
Complex FarTanhOrCoth(const Complex& z, AngleMeasure a, bool cotangent) {
    const std::int32_t bits = z.GetPrecisionBits();
    const std::int32_t working = bits + kGuardBits;
    const Real t = ExpOfMinus(z.RealPart(), 2, working);
    const Real twoY = z.ImagPart() * 2;
    const Real twoT = cotangent ? t * -2 : t * 2;
    const Real t2 = Square(t);
    Real d(working), re(working), im(working);
    mpfr_set_ui(re.Mpfr(), 1, MPFR_RNDN);
    mpfr_sub(re.Mpfr(), re.Mpfr(), t2.Mpfr(), MPFR_RNDN);
    if (z.RealPart().IsNegative())
        mpfr_neg(re.Mpfr(), re.Mpfr(), MPFR_RNDN);
    const Real cosine = twoT * Cos(twoY, a);
    mpfr_add_ui(d.Mpfr(), t2.Mpfr(), 1, MPFR_RNDN);
    mpfr_add(d.Mpfr(), d.Mpfr(), cosine.Mpfr(), MPFR_RNDN);
    const Real sine = twoT * Sin(twoY, a);
    mpfr_div(re.Mpfr(), re.Mpfr(), d.Mpfr(), MPFR_RNDN);
    mpfr_div(im.Mpfr(), sine.Mpfr(), d.Mpfr(), MPFR_RNDN);
    return Rounded(Complex(std::move(re), std::move(im)), bits);
}

// sech (csch with `cosecant`) of x + jy far from the imaginary axis, y read
// in the measure: 2e^-|x| (cos y - j s sin y), and (s cos y - j sin y) for
// csch, s the sign of x. The terms left out change each part by less than
// 3e^-2|x| of itself.
Complex FarSechOrCsch(const Complex& z, AngleMeasure a, bool cosecant) {
    const std::int32_t bits = z.GetPrecisionBits();
    const std::int32_t working = bits + kGuardBits;
    const Real twoU = ExpOfMinus(z.RealPart(), 1, working) * 2;
    const Real& y = z.ImagPart();
    const int s = z.RealPart().IsNegative() ? -1 : 1;
    Real re = twoU * Cos(y, a);
    Real im = twoU * Sin(y, a);
    if (cosecant && s < 0)
        re = -re;
    if (cosecant || s > 0)
        im = -im;
    return Rounded(Complex(std::move(re), std::move(im)), bits);
}

// t plus the whole turns, exact where the sum's growth can keep it. An angle
// whose leading bit lies below the last bit that growth keeps beside the
// turns is no part of their sum: the turns alone are, at their own
// precision, not a rounding at the ceiling whose tens of thousands of bits
// the cosine and sine would then be computed to.
Real AngleWithTurns(const Real& t, const Real& turns) {
    if (!t.IsZero() && !turns.IsZero()) {
        const std::int64_t start = std::max(t.GetPrecisionBits(), turns.GetPrecisionBits()) + 1;
        const std::int64_t gap = std::int64_t{mpfr_get_exp(turns.Mpfr())} - mpfr_get_exp(t.Mpfr());
        if (gap > LastGrowthStep(start) + 1)
            return turns;
    }
    return t + turns;
}

// Branch k of the n-th root whose modulus is e, of a number whose argument
// is t; `turn` is a whole turn at t's precision.
Complex RootBranch(const Real& e, const Real& t, const Real& turn, std::int32_t index,
                   std::int32_t k, AngleMeasure a, std::int32_t sourceBits) {
    const Real angle = AngleWithTurns(t, turn * k) / index;
    return Polar(e, angle, a, sourceBits);
}

// The n-th root of z for a whole n beyond 32 bits: its modulus a power, its
// branches the first 2^32 of the |n| (a list shows a few).
Complex HugeIndexRoot(const Complex& z, const Real& n, AngleMeasure a, BranchSelector* selector) {
    constexpr std::uint64_t kMostBranches = std::uint64_t{1} << 32;
    const auto k = TakeBranch(selector, kMostBranches);
    const Real e = Root(Abs(z), n);
    const Real t = Arg(z, a);
    const Real angle = AngleWithTurns(t, QuarterTurns(4, a, t.GetPrecisionBits()) *
                                             Real(t.GetPrecisionBits(), static_cast<double>(k))) /
                       n;
    return Polar(e, angle, a, z.GetPrecisionBits());
}

}  // namespace

bool PowTakesRoot(const Complex& w) {
    return IsPlainReal(w) && ReciprocalWholeNumber(w.RealPart()) != 0;
}

bool MaySnapToTurn(const Complex& z, AngleMeasure a) {
    return MaySnapToTurn(z.RealPart(), a, z.GetPrecisionBits()) ||
           MaySnapToTurn(z.ImagPart(), a, z.GetPrecisionBits());
}

bool MaySnapToTurn(const Real& part, AngleMeasure a, std::int32_t bits) {
    return mpfr_regular_p(part.Mpfr()) && (QuarterTurnQuadrant(part, a, bits) >= 0 ||
                                           SnapsToTurn(part, a) || SnapsToTurn(part * 2, a));
}

Complex Exp(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    const std::int32_t p = z.GetPrecisionBits();
    Complex w = z;
    w.RealPart().SetPrecisionBits(p + 1);
    w.ImagPart().SetPrecisionBits(p + 1);
    const Real r = Exp(w.RealPart());
    return Rounded(Polar(r, w.ImagPart(), a, p), p);
}

Complex Ln(const Complex& z, AngleMeasure a) {
    Real t = Arg(z, a);
    RequireDimensionless(z);
    const std::int32_t p = z.GetPrecisionBits();
    return Complex(LnModulus(z, p), RoundedPart(std::move(t), p));
}

Complex Log10(const Complex& z, AngleMeasure) {
    return Ln(z, ANGLE_RADIANS) / Ln(Complex(z.GetPrecisionBits(), 10), ANGLE_RADIANS);
}

Complex LogBase(const Complex& base, const Complex& x, AngleMeasure) {
    const Complex lnX = Ln(x, ANGLE_RADIANS);
    return lnX / Ln(base, ANGLE_RADIANS);
}

namespace {

constexpr std::int32_t kMostSquaredPower = 1 << 16;

// z^n for a whole 1 <= n <= kMostSquaredPower, by squaring and multiplying
// with each part of each step correctly rounded at bits that hold the
// steps' errors far below the last of p bits: exact where the powers of
// exact parts are ((1+j)^2 is 2j, with no residue of a logarithm's
// rounding), and otherwise within a rounding or two of z^n's modulus.
// Nothing where a step leaves MPFR's range, for exp(n ln z) to report.
std::optional<Complex> PowerBySquaring(const Complex& z, std::int32_t n, std::int32_t p) {
    const int steps = std::bit_width(static_cast<unsigned long>(n));
    const auto bits = static_cast<mpfr_prec_t>(p + 2 * steps + 8);
    const mpfr_flags_t saved = mpfr_flags_save();
    mpfr_flags_clear(MPFR_FLAGS_ALL);
    Real x(z.RealPart()), y(z.ImagPart()), u(static_cast<std::int32_t>(bits)),
        v(static_cast<std::int32_t>(bits));
    x.SetPrecisionBits(static_cast<std::int32_t>(bits));
    y.SetPrecisionBits(static_cast<std::int32_t>(bits));
    const Real& a = z.RealPart();
    const Real& b = z.ImagPart();
    for (int bit = steps - 2; bit >= 0; --bit) {
        // (x + jy)^2 = x^2 - y^2 + j 2xy
        mpfr_fmms(u.Mpfr(), x.Mpfr(), x.Mpfr(), y.Mpfr(), y.Mpfr(), MPFR_RNDN);
        mpfr_mul(v.Mpfr(), x.Mpfr(), y.Mpfr(), MPFR_RNDN);
        mpfr_mul_2ui(v.Mpfr(), v.Mpfr(), 1, MPFR_RNDN);
        std::swap(x, u);
        std::swap(y, v);
        if ((static_cast<unsigned long>(n) >> bit & 1U) != 0) {
            mpfr_fmms(u.Mpfr(), x.Mpfr(), a.Mpfr(), y.Mpfr(), b.Mpfr(), MPFR_RNDN);
            mpfr_fmma(v.Mpfr(), x.Mpfr(), b.Mpfr(), y.Mpfr(), a.Mpfr(), MPFR_RNDN);
            std::swap(x, u);
            std::swap(y, v);
        }
    }
    const bool left = mpfr_flags_test(MPFR_FLAGS_OVERFLOW | MPFR_FLAGS_UNDERFLOW | MPFR_FLAGS_NAN |
                                      MPFR_FLAGS_ERANGE) != 0;
    const bool inexact = mpfr_inexflag_p() != 0;
    mpfr_flags_restore(saved, MPFR_FLAGS_ALL);
    if (left)
        return std::nullopt;
    if (inexact)
        mpfr_set_inexflag();
    return Rounded(Complex(std::move(x), std::move(y)), p);
}

}  // namespace

Complex Pow(const Complex& z, const Complex& w, AngleMeasure a, BranchSelector* selector) {
    // 0 to a power whose real part is positive is 0, whatever its imaginary
    // part: no logarithm of 0 is needed.
    if (IsZero(z) && !w.ImagPart().IsZero() && w.RealPart() > 0) {
        RequireDimensionless(z);
        return Complex(std::max(z.GetPrecisionBits(), w.GetPrecisionBits()));
    }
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
    if (IsPlainReal(w) && w.RealPart().IsInteger() && w.RealPart() >= 1 &&
        !(w.RealPart() > kMostSquaredPower) && IsDimensionless(z.RealPart().GetMeasure()) &&
        IsDimensionless(z.ImagPart().GetMeasure())) {
        const std::int32_t p = std::max(z.GetPrecisionBits(), w.GetPrecisionBits());
        if (auto power = PowerBySquaring(z, w.RealPart().ToLong(), p))
            return std::move(*power);
    }
    // exp(w ln z): ln z's error times |w ln z| becomes the relative error of
    // the power, so ln z takes guard bits beyond that size (j to a power of
    // 52 digits otherwise kept a residue no wider working precision changed).
    const std::int32_t p = std::max(z.GetPrecisionBits(), w.GetPrecisionBits());
    const std::int32_t grows = std::clamp(ExponentOfSize(w) + LnSizeBits(z), 0, kMaxRadianExponent);
    const Complex lnZ = Ln(Widened(z, p + kGuardBits + grows), ANGLE_RADIANS);
    return Rounded(Exp(w * lnZ, ANGLE_RADIANS), p);
}

Complex Sqrt(const Complex& z, AngleMeasure, BranchSelector* selector) {
    if (IsZero(z))
        return Complex(z.GetPrecisionBits());
    // The units of the modulus (the parts' units, 389 unless equal), halved.
    const CompoundNumberMeasure units = MeasureSquareRoot(MeasureSquareRoot(MeasureSum(
        MeasurePower(z.RealPart().GetMeasure(), 2), MeasurePower(z.ImagPart().GetMeasure(), 2))));
    const std::uint32_t k = TakeBranch(selector, 2);
    Complex r = PrincipalSqrt(z, z.GetPrecisionBits());
    if (k == 1)
        r = Rounded(-r, z.GetPrecisionBits());
    r.RealPart().SetMeasure(units);
    r.ImagPart().SetMeasure(units);
    return r;
}

Complex Root(const Complex& z, const Complex& n, AngleMeasure a, BranchSelector* selector) {
    if (IsZero(z)) {
        // A root of negative index divides by the root of 0.
        if (n.ImagPart().IsZero() && n.RealPart() < 0)
            throw MathException(err::kOutOfRange);
        return Complex(z.GetPrecisionBits());
    }
    if (!n.ImagPart().IsZero() || !n.RealPart().IsInteger())
        return Pow(z, 1 / n, a, nullptr);
    if (!mpfr_fits_sint_p(n.RealPart().Mpfr(), MPFR_RNDN))
        return HugeIndexRoot(z, n.RealPart(), a, selector);
    const std::int32_t index = n.RealPart().ToLong();
    if (index == 0)
        throw MathException(err::kOutOfRange);
    // Widened: |INT_MIN| does not fit 32 bits.
    const auto k = static_cast<std::int32_t>(
        TakeBranch(selector, static_cast<std::uint64_t>(std::llabs(index))));
    const Real m = Abs(z);
    const Real t = Arg(z, a);
    const Real e = ModulusRoot(m, index, n.RealPart().GetPrecisionBits());
    return RootBranch(e, t, QuarterTurns(4, a, t.GetPrecisionBits()), index, k, a,
                      z.GetPrecisionBits());
}

namespace {

bool SameReal(const Real& x, const Real& y) {
    return x.GetPrecisionBits() == y.GetPrecisionBits() && mpfr_equal_p(x.Mpfr(), y.Mpfr()) != 0 &&
           mpfr_signbit(x.Mpfr()) == mpfr_signbit(y.Mpfr()) && x.GetMeasure() == y.GetMeasure();
}

bool SameComplex(const Complex& z, const Complex& w) {
    return SameReal(z.RealPart(), w.RealPart()) && SameReal(z.ImagPart(), w.ImagPart());
}

}  // namespace

bool RootMemo::Holds(const Complex& z, const Complex& n, AngleMeasure a) const {
    return valid_ && a == a_ && SameComplex(z, z_) && SameComplex(n, n_);
}

void RootMemo::Clear() {
    valid_ = false;
    branches_.clear();
}

Complex RootMemo::Root(const Complex& z, const Complex& n, AngleMeasure a,
                       BranchSelector* selector) {
    // Only the path of a nonzero z and a whole index of 32 bits is kept.
    if (IsZero(z) || !n.ImagPart().IsZero() || !n.RealPart().IsInteger() ||
        !mpfr_fits_sint_p(n.RealPart().Mpfr(), MPFR_RNDN) || n.RealPart().IsZero())
        return tq::Root(z, n, a, selector);
    const auto index = static_cast<std::int32_t>(mpfr_get_si(n.RealPart().Mpfr(), MPFR_RNDN));
    const auto k = static_cast<std::int32_t>(
        TakeBranch(selector, static_cast<std::uint64_t>(std::llabs(index))));
    if (!Holds(z, n, a)) {
        valid_ = false;
        const Real m = Abs(z);
        argument_ = Arg(z, a);
        turn_ = QuarterTurns(4, a, argument_.GetPrecisionBits());
        modulusRoot_ = ModulusRoot(m, index, n.RealPart().GetPrecisionBits());
        z_ = z;
        n_ = n;
        a_ = a;
        branches_.clear();
        valid_ = true;
    }
    if (static_cast<std::uint32_t>(k) >= kMostBranches)
        return RootBranch(modulusRoot_, argument_, turn_, index, k, a, z.GetPrecisionBits());
    if (branches_.size() <= static_cast<std::size_t>(k))
        branches_.resize(static_cast<std::size_t>(k) + 1);
    std::optional<Complex>& branch = branches_[static_cast<std::size_t>(k)];
    if (!branch)
        branch = RootBranch(modulusRoot_, argument_, turn_, index, k, a, z.GetPrecisionBits());
    return *branch;
}

// sin(x + jy) = sin x cosh y + j cos x sinh y, x read in the measure.
Complex Sin(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    return Rounded(Complex(Sin(x, a) * Cosh(y, a), Cos(x, a) * Sinh(y, a)), z.GetPrecisionBits());
}

// cos(x + jy) = cos x cosh y - j sin x sinh y
Complex Cos(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    return Rounded(Complex(Cos(x, a) * Cosh(y, a), -(Sin(x, a) * Sinh(y, a))),
                   z.GetPrecisionBits());
}

// tan(x + jy) = (sin x cos x + j sinh y cosh y) / (cos^2 x + sinh^2 y)
Complex Tan(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    // tan z = -j tanh jz
    if (FarFromImaginaryAxis(y, z.GetPrecisionBits()))
        return Rounded(TimesMinusJ(FarTanhOrCoth(TimesJ(z), a, false)), z.GetPrecisionBits());
    const Real s = Sin(x, a), c = Cos(x, a), sh = Sinh(y, a), ch = Cosh(y, a);
    const Complex numerator(s * c, sh * ch);
    return Rounded(DividedBy(numerator, Square(c) + Square(sh)), z.GetPrecisionBits());
}

// cot(x + jy) = (sin x cos x - j sinh y cosh y) / (sin^2 x + sinh^2 y)
Complex Cot(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    // cot z = j coth jz
    if (FarFromImaginaryAxis(y, z.GetPrecisionBits()))
        return Rounded(TimesJ(FarTanhOrCoth(TimesJ(z), a, true)), z.GetPrecisionBits());
    const Real s = Sin(x, a), c = Cos(x, a), sh = Sinh(y, a), ch = Cosh(y, a);
    if (BelowSquares(s, z.GetPrecisionBits()) && BelowSquares(sh, z.GetPrecisionBits()))
        return Rounded(Reciprocal(Tan(z, a)), z.GetPrecisionBits());
    const Complex numerator(s * c, -(sh * ch));
    return Rounded(DividedBy(numerator, Square(s) + Square(sh)), z.GetPrecisionBits());
}

// sec z = sech jz, csc z = j csch jz
Complex Sec(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    if (FarFromImaginaryAxis(z.ImagPart(), z.GetPrecisionBits()))
        return FarSechOrCsch(TimesJ(z), a, false);
    return Rounded(Reciprocal(Cos(z, a)), z.GetPrecisionBits());
}

Complex Csc(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    if (FarFromImaginaryAxis(z.ImagPart(), z.GetPrecisionBits()))
        return Rounded(TimesJ(FarSechOrCsch(TimesJ(z), a, true)), z.GetPrecisionBits());
    return Rounded(Reciprocal(Sin(z, a)), z.GetPrecisionBits());
}

// sinh(x + jy) = sinh x cos y + j cosh x sin y, y read in the measure.
Complex Sinh(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    return Rounded(Complex(Sinh(x, a) * Cos(y, a), Cosh(x, a) * Sin(y, a)), z.GetPrecisionBits());
}

// cosh(x + jy) = cosh x cos y + j sinh x sin y
Complex Cosh(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    return Rounded(Complex(Cosh(x, a) * Cos(y, a), Sinh(x, a) * Sin(y, a)), z.GetPrecisionBits());
}

// tanh(x + jy) = (sinh x cosh x + j sin y cos y) / (sinh^2 x + cos^2 y)
Complex Tanh(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    if (FarFromImaginaryAxis(x, z.GetPrecisionBits()))
        return FarTanhOrCoth(z, a, false);
    const Real sh = Sinh(x, a), ch = Cosh(x, a), s = Sin(y, a), c = Cos(y, a);
    const Complex numerator(sh * ch, s * c);
    return Rounded(DividedBy(numerator, Square(sh) + Square(c)), z.GetPrecisionBits());
}

// coth(x + jy) = (sinh x cosh x - j sin y cos y) / (sinh^2 x + sin^2 y)
Complex Coth(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    if (FarFromImaginaryAxis(x, z.GetPrecisionBits()))
        return FarTanhOrCoth(z, a, true);
    const Real sh = Sinh(x, a), ch = Cosh(x, a), s = Sin(y, a), c = Cos(y, a);
    if (BelowSquares(sh, z.GetPrecisionBits()) && BelowSquares(s, z.GetPrecisionBits()))
        return Rounded(Reciprocal(Tanh(z, a)), z.GetPrecisionBits());
    const Complex numerator(sh * ch, -(s * c));
    return Rounded(DividedBy(numerator, Square(sh) + Square(s)), z.GetPrecisionBits());
}

Complex Sech(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    if (FarFromImaginaryAxis(z.RealPart(), z.GetPrecisionBits()))
        return FarSechOrCsch(z, a, false);
    return Rounded(Reciprocal(Cosh(z, a)), z.GetPrecisionBits());
}

Complex Csch(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    if (FarFromImaginaryAxis(z.RealPart(), z.GetPrecisionBits()))
        return FarSechOrCsch(z, a, true);
    return Rounded(Reciprocal(Sinh(z, a)), z.GetPrecisionBits());
}

Complex ArcSin(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    RequireDimensionless(z);
    const std::uint32_t k = TakeSquareRootBranch(selector, OneMinusSquare(z));
    return ArcSinBranch(z, a, k);
}

// The principal value comes first: -j ln(z + j sqrt(1 - z^2)), which is
// acos 0.5 = 60 degrees, where j ln(z + sqrt(z^2 - 1)) would give -60.
Complex ArcCos(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    RequireDimensionless(z);
    const std::uint32_t k = TakeSquareRootBranch(selector, OneMinusSquare(z));
    return ArcCosBranch(z, a, k);
}

Complex ArcTan(const Complex& z, AngleMeasure a) {
    return ArcTanValue(z, a);
}

// At 0, where 1/z has no value, the limit along the positive real axis, as
// arccot is defined there: a quarter turn.
Complex ArcCot(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    if (IsZero(z))
        return Complex(QuarterTurns(1, a, z.GetPrecisionBits()), Real(z.GetPrecisionBits()));
    return Rounded(ArcTanValue(Reciprocal(z), a), z.GetPrecisionBits());
}

Complex ArcSec(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    RequireDimensionless(z);
    return Rounded(ArcCos(Reciprocal(z), a, selector), z.GetPrecisionBits());
}

Complex ArcCsc(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    RequireDimensionless(z);
    return Rounded(ArcSin(Reciprocal(z), a, selector), z.GetPrecisionBits());
}

Complex ArSinh(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    return TimesJ(ArcSin(TimesMinusJ(z), a, selector));
}

// The principal value (real part >= 0) first: acosh 2 = 1.317, where j acos 2
// would be -1.317.
Complex ArCosh(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    RequireDimensionless(z);
    const std::uint32_t k = TakeSquareRootBranch(selector, OneMinusSquare(z));
    return ArCoshBranch(z, a, k);
}

Complex ArTanh(const Complex& z, AngleMeasure a) {
    return TimesJ(ArcTanValue(TimesMinusJ(z), a));
}

// At 0 j times the quarter turn of ArcCot(0): arcoth z = j arccot jz.
Complex ArCoth(const Complex& z, AngleMeasure a) {
    RequireDimensionless(z);
    if (IsZero(z))
        return Complex(Real(z.GetPrecisionBits()), QuarterTurns(1, a, z.GetPrecisionBits()));
    return Rounded(ArTanh(Reciprocal(z), a), z.GetPrecisionBits());
}

Complex ArSech(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    RequireDimensionless(z);
    return Rounded(ArCosh(Reciprocal(z), a, selector), z.GetPrecisionBits());
}

Complex ArCsch(const Complex& z, AngleMeasure a, BranchSelector* selector) {
    RequireDimensionless(z);
    return Rounded(ArSinh(Reciprocal(z), a, selector), z.GetPrecisionBits());
}

// atan2 of the parts in the measure: exact at whole angles (180 degrees for
// -1). A zero imaginary part counts as +0 (a half turn, not minus one).
Real Arg(const Complex& z, AngleMeasure a) {
    const Real& re = z.RealPart();
    const Real& im = z.ImagPart();
    if (re.IsNaN() || im.IsNaN())
        throw MathException(err::kOutOfRange);
    if (re.IsZero() && im.IsZero())
        throw MathException(err::kOutOfRange);
    if (!re.IsZero() && re.GetMeasure() != im.GetMeasure())
        throw MathException(err::kUnitsMismatch);
    Real y = im.WithoutMeasure();
    if (y.IsZero())
        mpfr_set_zero(y.Mpfr(), 1);
    Real r(z.GetPrecisionBits());
    AngleOfPoint(r.Mpfr(), y.Mpfr(), re.Mpfr(), a);
    return r;
}

Complex ArgAsComplex(const Complex& z, AngleMeasure a) {
    return Complex(Arg(z, a));
}

Complex Factorial(const Complex& z) {
    if (!(z.ImagPart() == 0) || !z.RealPart().IsInteger())
        throw MathException(err::kNotWhole);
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
