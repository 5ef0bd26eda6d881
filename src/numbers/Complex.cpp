/*
 * Carries out arithmetic, ordering, powers and moduli on pairs of Reals, nearly all of it through
 * the Real operators, which bring their rounding and unit rules along. Integer and double operands
 * are first turned into a Complex at the other operand's precision and then take the same path as
 * two Complex values. Division and the modulus leave that path when squaring a part would pass
 * MPFR's exponent range; there they call MPFR directly and must look after number checks or units
 * themselves.
 */
#include "numbers/Complex.h"

#include <algorithm>

#include "numbers/NumbersInternal.h"
#include "numbers/Precision.h"
#include "numbers/RealFunctions.h"
#include "numbers/Tolerance.h"

namespace tq {

Complex::Complex() = default;

Complex::Complex(std::int32_t bits) : re_(bits), im_(bits) {}

Complex::Complex(std::int32_t bits, std::int32_t n) : re_(bits, n), im_(bits) {}

Complex::Complex(std::int32_t bits, std::int32_t re, std::int32_t im)
    : re_(bits, re), im_(bits, im) {}

Complex::Complex(std::int32_t bits, double x) : re_(bits, x), im_(bits) {}

// The imaginary 0 gets the units too, because sums and the modulus need matching units in the
// parts they combine.
Complex::Complex(std::int32_t bits, std::int32_t n, const CompoundNumberMeasure& units)
    : re_(bits, n, units), im_(bits, 0, units) {}

Complex::Complex(const Real& x) : re_(x), im_(x.GetPrecisionBits()) {}

Complex::Complex(Real re, Real im) : re_(std::move(re)), im_(std::move(im)) {}

Complex& Complex::operator=(std::int32_t n) {
    re_ = n;
    im_ = 0;
    return *this;
}

Complex& Complex::operator+=(const Complex& w) {
    return *this = *this + w;
}
Complex& Complex::operator-=(const Complex& w) {
    return *this = *this - w;
}
Complex& Complex::operator*=(const Complex& w) {
    // The product is complete before the assignment, so z *= z reads unchanged operands and an
    // exception from the arithmetic leaves *this as it was.
    return *this = *this * w;
}
Complex& Complex::operator/=(const Complex& w) {
    return *this = *this / w;
}

std::int32_t Complex::GetPrecisionBits() const {
    return std::max(re_.GetPrecisionBits(), im_.GetPrecisionBits());
}

std::int32_t Complex::GetPrecisionDigits() const {
    return std::min(re_.GetPrecisionDigits(), im_.GetPrecisionDigits());
}

void Complex::SetPrecisionDigits(std::int32_t digits) {
    // Rounded copies first, so that a failure leaves both parts as they were.
    Real re = re_, im = im_;
    re.SetPrecisionDigits(digits);
    im.SetPrecisionDigits(digits);
    re_ = std::move(re);
    im_ = std::move(im);
}

void Complex::LimitPrecisionDigits(std::int32_t digits) {
    Real re = re_, im = im_;
    re.LimitPrecisionDigits(digits);
    im.LimitPrecisionDigits(digits);
    re_ = std::move(re);
    im_ = std::move(im);
}

void Complex::IncreasePrecisionDigit() {
    // Starts from the smaller digit count and sets both parts: parts of 20 and 30 digits both end
    // at 21, so the finer one loses digits.
    SetPrecisionDigits(GetPrecisionDigits() + 1);
}

void Complex::DecreasePrecisionDigit() {
    SetPrecisionDigits(GetPrecisionDigits() - 1);
}

Complex Complex::WithoutMeasure() const {
    return Complex(re_.WithoutMeasure(), im_.WithoutMeasure());
}

bool Complex::SetFromText(std::u16string_view text) {
    Real re = re_;
    if (!re.SetFromText(text))
        return false;
    // Must come before the move: the precision is read from re, which may have been raised by the
    // text.
    im_ = Real(re.GetPrecisionBits());
    re_ = std::move(re);
    return true;
}

Complex operator-(const Complex& z) {
    return Complex(-z.RealPart(), -z.ImagPart());
}

Complex operator+(const Complex& z, const Complex& w) {
    return Complex(z.RealPart() + w.RealPart(), z.ImagPart() + w.ImagPart());
}

Complex operator-(const Complex& z, const Complex& w) {
    return Complex(z.RealPart() - w.RealPart(), z.ImagPart() - w.ImagPart());
}

// The imaginary part a d - (-(b c)) is the usual a d + b c: (1 + 2j)(3 + 4j) gives 3 - 8 = -5 and
// 4 - (-6) = 10.
Complex operator*(const Complex& z, const Complex& w) {
    const Real& a = z.RealPart();
    const Real& b = z.ImagPart();
    const Real& c = w.RealPart();
    const Real& d = w.ImagPart();
    // Both parts a difference rounded once: an exact sum of a product far
    // below the other would grow to the growth ceiling's bits.
    return Complex(a * c - b * d, a * d - (-(b * c)));
}

Complex operator/(const Complex& z, const Complex& w) {
    const Real& c = w.RealPart();
    const Real& d = w.ImagPart();
    // The larger binary exponent of w's parts. mpfr_get_exp is defined only for regular numbers,
    // so a zero part counts as the smallest exponent.
    const mpfr_exp_t k =
        std::max(mpfr_regular_p(c.Mpfr()) ? mpfr_get_exp(c.Mpfr()) : mpfr_get_emin(),
                 mpfr_regular_p(d.Mpfr()) ? mpfr_get_exp(d.Mpfr()) : mpfr_get_emin());
    // Squaring doubles an exponent, hence the halved limits, with 2 to spare for the sum. When w
    // is 0 neither part is regular, and the plain form below meets the zero divisor.
    if ((mpfr_regular_p(c.Mpfr()) || mpfr_regular_p(d.Mpfr())) &&
        (k > mpfr_get_emax() / 2 - 2 || k < mpfr_get_emin() / 2 + 2)) {
        // |w|^2 would leave the exponent range: the quotient by w 2^-k, whose
        // larger part is near 1, scaled by 2^-k afterwards. Powers of two
        // change no rounding: the value is the plain form's, but for a part
        // of w too small to count beside the other.
        Complex scaled = w;
        mpfr_mul_2si(scaled.RealPart().Mpfr(), c.Mpfr(), -k, MPFR_RNDN);
        mpfr_mul_2si(scaled.ImagPart().Mpfr(), d.Mpfr(), -k, MPFR_RNDN);
        // The larger part of scaled now has exponent 0, so this recursive call takes the plain
        // form. It yields 2^k z/w, and the loop below removes the 2^k.
        Complex q = z / scaled;
        for (Real* part : {&q.RealPart(), &q.ImagPart()}) {
            mpfr_mul_2si(part->Mpfr(), part->Mpfr(), -k, MPFR_RNDN);
            // The scaling bypasses the Real operators and may itself leave the exponent range, so
            // each part is checked here.
            RequireNumber(*part);
        }
        return q;
    }
    const Real& a = z.RealPart();
    const Real& b = z.ImagPart();
    // (1 + 2j) / (3 + 4j) has squared modulus 25 and parts (3 + 8)/25 = 0.44 and (6 - 4)/25 =
    // 0.08.
    const Real squaredModulus = Pow(c, 2) + Pow(d, 2);
    return Complex((a * c + b * d) / squaredModulus, (b * c - a * d) / squaredModulus);
}

namespace {

// n + j0 at z's larger precision and without units, so adding an integer to a z with units fails
// the equal-units rule.
Complex Promoted(const Complex& z, std::int32_t n) {
    return Complex(z.GetPrecisionBits(), n);
}

}  // namespace

Complex operator+(const Complex& z, std::int32_t n) {
    return z + Promoted(z, n);
}
Complex operator+(std::int32_t n, const Complex& z) {
    return Promoted(z, n) + z;
}
Complex operator-(const Complex& z, std::int32_t n) {
    return z - Promoted(z, n);
}
Complex operator-(std::int32_t n, const Complex& z) {
    return Promoted(z, n) - z;
}
Complex operator*(const Complex& z, std::int32_t n) {
    return z * Promoted(z, n);
}
Complex operator*(std::int32_t n, const Complex& z) {
    return Promoted(z, n) * z;
}
Complex operator/(const Complex& z, std::int32_t n) {
    return z / Promoted(z, n);
}
Complex operator/(std::int32_t n, const Complex& z) {
    return Promoted(z, n) / z;
}

Complex operator*(const Complex& z, double x) {
    return z * Complex(z.GetPrecisionBits(), x);
}

bool operator==(const Complex& z, std::int32_t n) {
    const Complex w = Promoted(z, n);
    return z.RealPart() == w.RealPart() && z.ImagPart() == w.ImagPart();
}

namespace {

bool PartsEqual(const Complex& z, const Complex& w) {
    return z.RealPart() == w.RealPart() && z.ImagPart() == w.ImagPart();
}

}  // namespace

bool operator<(const Complex& z, const Complex& w) {
    return z.RealPart() < w.RealPart() ||
           (z.RealPart() == w.RealPart() && z.ImagPart() < w.ImagPart());
}

bool operator>(const Complex& z, const Complex& w) {
    return z.RealPart() > w.RealPart() ||
           (z.RealPart() == w.RealPart() && z.ImagPart() > w.ImagPart());
}

// Built from < and equality rather than as !(z > w): different units compare false, and the
// negation would turn that into true.
bool operator<=(const Complex& z, const Complex& w) {
    return z < w || PartsEqual(z, w);
}

bool operator>=(const Complex& z, const Complex& w) {
    return z > w || PartsEqual(z, w);
}

bool operator<(const Complex& z, std::int32_t n) {
    return z < Promoted(z, n);
}

Complex Pow(const Complex& z, std::int32_t n) {
    // Widened: -INT_MIN does not fit 32 bits.
    std::int64_t e = n;
    Complex b = z;
    if (e < 0) {
        // Inverting first makes a zero base fail in the division, before any product is formed.
        b = Promoted(z, 1) / z;
        e = -e;
    }
    Complex result = Promoted(z, 1);
    // result * b^e stays equal to z^n. For n = 5 the factors taken are z and z^4, and the z^2 step
    // is only squared.
    while (e > 0) {
        if (e % 2 == 1)
            result *= b;
        e /= 2;
        // No square after the last factor: it would only grow precision and
        // units for nothing.
        if (e > 0)
            b *= b;
    }
    return result;
}

Real Abs(const Complex& z) {
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    if (SquaresInRange(z))
        return Sqrt(Pow(x, 2) + Pow(y, 2));
    // Parts whose squares would leave the exponent range (1e200000000) have a
    // modulus all the same: MPFR's hypot, rounded once at the precision of
    // the exact squares.
    Real r(CheckedPrecisionBits(2 * std::int64_t{z.GetPrecisionBits()} + 2));
    // mpfr_hypot avoids overflow in the intermediate squares. For parts of 100 bits the result has
    // 202.
    mpfr_hypot(r.Mpfr(), x.Mpfr(), y.Mpfr(), MPFR_RNDN);
    // MPFR knows only the values, so the units are derived by the steps of sqrt(x^2 + y^2): power,
    // sum, root.
    r.SetMeasure(MeasureSquareRoot(
        MeasureSum(MeasurePower(x.GetMeasure(), 2), MeasurePower(y.GetMeasure(), 2))));
    return r;
}

Complex AbsAsComplex(const Complex& z) {
    // The imaginary 0 carries no units, even where the modulus has some.
    return Complex(Abs(z));
}

Complex Epsilon(const Complex& z) {
    // Parts of 20 and 30 digits give 0.1^18, held at the finer part's bits: the coarser part sets
    // the tolerance.
    return Complex(EpsilonAt(z.GetPrecisionBits(), z.GetPrecisionDigits()));
}

}  // namespace tq
