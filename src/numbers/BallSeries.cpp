// Ball Taylor series (see BallSeries.h) on Arb's polynomials.

#include "numbers/BallSeries.h"

#include <arb.h>
#include <arb_poly.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tq {

namespace {

// Exponents beyond these are left alone: MPFR's range and a double's log2
// hold them with room to spare.
constexpr slong kMostExponent = slong{1} << 24;
// Whole exponents up to this size are taken by repeated products.
constexpr slong kMostWholePower = slong{1} << 20;

// The exponent e of a nonzero finite magnitude m, m <= 2^e.
std::optional<double> MagLog2(const mag_t m) {
    // Zero and infinity have no finite log2. The exponent is an arbitrary-size integer, so whether
    // it fits a slong is checked before the conversion below.
    if (mag_is_zero(m) || mag_is_inf(m) || !fmpz_fits_si(MAG_EXPREF(m)))
        return std::nullopt;
    const slong e = fmpz_get_si(MAG_EXPREF(m));
    if (e > kMostExponent || e < -kMostExponent)
        return std::nullopt;
    // The mantissa lies in [1/2, 1), so a power of two reports one more than its own log2: 3 = 3/4
    // * 2^2 gives 2, but 4 = 1/2 * 2^3 gives 3.
    return static_cast<double>(e);
}

}  // namespace

// Arb drops trailing exact zeros from a polynomial, so its stored length can fall below the number
// of terms the series stands for. `length` keeps that number, and readers treat the gap as zeros.
// Copying is deleted because the polynomial owns heap memory that must be cleared once.
struct BallSeries::Poly {
    Poly() { arb_poly_init(p); }
    ~Poly() { arb_poly_clear(p); }
    Poly(const Poly&) = delete;
    Poly& operator=(const Poly&) = delete;

    arb_poly_t p;
    slong length = 0;
};

BallSeries::BallSeries() : poly_(std::make_unique<Poly>()) {}
// Defined here, where Poly is complete, since unique_ptr needs its destructor.
BallSeries::~BallSeries() = default;
// A moved-from series holds a null poly_, which the other methods dereference: it may only be
// assigned to or destroyed.
BallSeries::BallSeries(BallSeries&&) noexcept = default;
BallSeries& BallSeries::operator=(BallSeries&&) noexcept = default;

BallSeries BallSeries::Variable(mpfr_srcptr center, std::optional<std::int64_t> radiusExponent,
                                std::int32_t length) {
    BallSeries s;
    s.poly_->length = length;
    arb_t c;
    arb_init(c);
    arf_set_mpfr(arb_midref(c), center);
    // Without an exponent the radius stays 0 from arb_init and the centre is exact. With -10, say,
    // coefficient 0 becomes center +- 2^-10, and results computed from it hold for every point of
    // that interval.
    if (radiusExponent)
        mag_set_ui_2exp_si(arb_radref(c), 1, static_cast<slong>(*radiusExponent));
    arb_poly_set_coeff_arb(s.poly_->p, 0, c);
    // The coefficient of t is dx/dt = 1. A one-term series has no room for it.
    if (length > 1)
        arb_poly_set_coeff_si(s.poly_->p, 1, 1);
    arb_clear(c);
    return s;
}

BallSeries BallSeries::Constant(mpfr_srcptr value, std::int32_t length) {
    BallSeries s;
    s.poly_->length = length;
    arb_t c;
    arb_init(c);
    arf_set_mpfr(arb_midref(c), value);
    // Only coefficient 0 is written; the higher ones read as 0. A zero value is trimmed away too
    // and leaves a polynomial of stored length 0, the case Divide tests for.
    arb_poly_set_coeff_arb(s.poly_->p, 0, c);
    arb_clear(c);
    return s;
}

BallSeries BallSeries::Copy() const {
    BallSeries s;
    s.poly_->length = poly_->length;
    arb_poly_set(s.poly_->p, poly_->p);
    return s;
}

BallSeries BallSeries::Negate(const BallSeries& x) {
    BallSeries s;
    s.poly_->length = x.poly_->length;
    arb_poly_neg(s.poly_->p, x.poly_->p);
    return s;
}

// The result takes x's length and Arb's sum is not truncated, so both operands should have the
// same length. Subtract works alike.
BallSeries BallSeries::Add(const BallSeries& x, const BallSeries& y, std::int64_t bits) {
    BallSeries s;
    s.poly_->length = x.poly_->length;
    arb_poly_add(s.poly_->p, x.poly_->p, y.poly_->p, bits);
    return s;
}

BallSeries BallSeries::Subtract(const BallSeries& x, const BallSeries& y, std::int64_t bits) {
    BallSeries s;
    s.poly_->length = x.poly_->length;
    arb_poly_sub(s.poly_->p, x.poly_->p, y.poly_->p, bits);
    return s;
}

BallSeries BallSeries::Multiply(const BallSeries& x, const BallSeries& y, std::int64_t bits) {
    BallSeries s;
    s.poly_->length = x.poly_->length;
    // Terms from t^length up are dropped as the product is formed: at length 2, (x + t)^2 keeps
    // x^2 + 2x t and loses t^2.
    arb_poly_mullow(s.poly_->p, x.poly_->p, y.poly_->p, s.poly_->length, bits);
    return s;
}

BallSeries BallSeries::Divide(const BallSeries& x, const BallSeries& y, std::int64_t bits) {
    BallSeries s;
    s.poly_->length = x.poly_->length;
    if (arb_poly_length(y.poly_->p) == 0) {
        // Arb inverts only a divisor with a constant term; 0 has none.
        s.MakeIndeterminate();
        return s;
    }
    arb_poly_div_series(s.poly_->p, x.poly_->p, y.poly_->p, s.poly_->length, bits);
    return s;
}

BallSeries BallSeries::Apply(SeriesRule rule, const BallSeries& x, std::int64_t bits) {
    BallSeries s;
    const slong n = x.poly_->length;
    s.poly_->length = n;
    arb_poly_struct* out = s.poly_->p;
    const arb_poly_struct* in = x.poly_->p;
    switch (rule) {
        case SeriesRule::Sin:
            arb_poly_sin_series(out, in, n, bits);
            break;
        case SeriesRule::Cos:
            arb_poly_cos_series(out, in, n, bits);
            break;
        case SeriesRule::Tan:
            arb_poly_tan_series(out, in, n, bits);
            break;
        case SeriesRule::Exp:
            arb_poly_exp_series(out, in, n, bits);
            break;
        case SeriesRule::Ln:
            arb_poly_log_series(out, in, n, bits);
            break;
        case SeriesRule::Sqrt:
            arb_poly_sqrt_series(out, in, n, bits);
            break;
        default:
            // None and Power land here. The non-finite coefficient makes Finite() false, so the
            // caller sees that there is no value.
            s.MakeIndeterminate();
            break;
    }
    return s;
}

BallSeries BallSeries::Power(const BallSeries& x, const BallSeries& y, std::int64_t bits) {
    BallSeries s;
    const slong n = x.poly_->length;
    s.poly_->length = n;
    // A stored length of at most 1 means that y does not vary with t. An exact 0 has length 0 and
    // still passes, because the missing coefficient reads as the whole number 0; then x^0 gives 1.
    if (arb_poly_length(y.poly_->p) <= 1 && y.IsExactInteger(0)) {
        arb_t e;
        arb_init(e);
        arb_poly_get_coeff_arb(e, y.poly_->p, 0);
        // The size is tested before the conversion, because arf_get_si aborts on a value that does
        // not fit. The test is strict: 1048575 is taken here, 1048576 goes to the general power
        // below.
        const bool small = arf_cmpabs_2exp_si(arb_midref(e), 20) < 0;
        const slong whole = small ? arf_get_si(arb_midref(e), ARF_RND_DOWN) : 0;
        arb_clear(e);
        if (small && std::labs(whole) <= kMostWholePower) {
            // Products need no logarithm, so a negative base works: (-2)^3 gives -8. A negative
            // exponent raises x to its absolute value first and inverts afterwards, in place,
            // which Arb allows.
            arb_poly_pow_ui_trunc_binexp(s.poly_->p, x.poly_->p,
                                         static_cast<ulong>(std::labs(whole)), n, bits);
            if (whole < 0)
                arb_poly_inv_series(s.poly_->p, s.poly_->p, n, bits);
            return s;
        }
    }
    arb_poly_pow_series(s.poly_->p, x.poly_->p, y.poly_->p, n, bits);
    return s;
}

void BallSeries::MakeIndeterminate() {
    arb_t nan;
    arb_init(nan);
    arb_indeterminate(nan);
    // One non-finite coefficient is enough: Finite, ExcludesZero, Excludes and InsideBinade then
    // answer false, Sign(0) gives 0, and the log2 bounds give nothing.
    arb_poly_set_coeff_arb(poly_->p, 0, nan);
    arb_clear(nan);
}

void BallSeries::WidenRelative(std::int64_t exponent) {
    mag_t m;
    mag_init(m);
    const slong stored = std::min<slong>(poly_->length, arb_poly_length(poly_->p));
    for (slong k = 0; k < stored; ++k) {
        arb_ptr c = arb_poly_get_coeff_ptr(poly_->p, k);
        // An upper bound of |c|, radius included, is scaled by 2^exponent and added to the radius.
        // An exact 8 widened with exponent -10 gets a radius of about 0.0078; an exact 0 stays
        // exact.
        arb_get_mag(m, c);
        mag_mul_2exp_si(m, m, static_cast<slong>(exponent));
        arb_add_error_mag(c, m);
    }
    mag_clear(m);
}

std::int32_t BallSeries::Length() const {
    return static_cast<std::int32_t>(poly_->length);
}

namespace {

// Coefficient k of p, in place; 0 past its stored length.
class Coefficient {
public:
    Coefficient(const arb_poly_t p, std::int32_t k) {
        // A stored coefficient is pointed at, not copied, so the polynomial must not change while
        // this object lives.
        if (k < arb_poly_length(p)) {
            c_ = arb_poly_get_coeff_ptr(p, k);
        } else {
            arb_init(zero_);
            c_ = zero_;
        }
    }
    ~Coefficient() {
        // zero_ is initialised only on the constructor's second path, and c_ pointing at it is the
        // record of that. Clearing it otherwise would touch uninitialised memory.
        if (c_ == zero_)
            arb_clear(zero_);
    }
    Coefficient(const Coefficient&) = delete;
    Coefficient& operator=(const Coefficient&) = delete;
    arb_srcptr Get() const { return c_; }

private:
    arb_t zero_;
    arb_srcptr c_ = nullptr;
};

}  // namespace

bool BallSeries::Finite() const {
    // Past the stored length every coefficient is 0.
    const slong stored = std::min<slong>(poly_->length, arb_poly_length(poly_->p));
    for (slong k = 0; k < stored; ++k) {
        const Coefficient c(poly_->p, static_cast<std::int32_t>(k));
        if (!arb_is_finite(c.Get()))
            return false;
        mag_t m;
        mag_init(m);
        arb_get_mag(m, c.Get());
        bool inRange = mag_is_zero(m) || MagLog2(m).has_value();
        // The upper bound alone says nothing about how near to 0 the ball reaches, so a ball that
        // excludes 0 must have its lower bound in the exponent range as well.
        if (inRange && !arb_contains_zero(c.Get())) {
            arb_get_mag_lower(m, c.Get());
            inRange = MagLog2(m).has_value();
        }
        mag_clear(m);
        if (!inRange)
            return false;
    }
    return true;
}

int BallSeries::Sign(std::int32_t k) const {
    const Coefficient c(poly_->p, k);
    if (arb_is_positive(c.Get()))
        return 1;
    return arb_is_negative(c.Get()) ? -1 : 0;
}

bool BallSeries::ExcludesZero(std::int32_t k) const {
    const Coefficient c(poly_->p, k);
    return arb_is_finite(c.Get()) && !arb_contains_zero(c.Get());
}

bool BallSeries::IsExactInteger(std::int32_t k) const {
    const Coefficient c(poly_->p, k);
    return arb_is_exact(c.Get()) && arf_is_int(arb_midref(c.Get()));
}

std::optional<double> BallSeries::Log2Upper(std::int32_t k) const {
    const Coefficient c(poly_->p, k);
    if (!arb_is_finite(c.Get()))
        return std::nullopt;
    mag_t m;
    mag_init(m);
    arb_get_mag(m, c.Get());
    const std::optional<double> e = MagLog2(m);
    mag_clear(m);
    return e;
}

std::optional<double> BallSeries::Log2Lower(std::int32_t k) const {
    const Coefficient c(poly_->p, k);
    if (!arb_is_finite(c.Get()))
        return std::nullopt;
    mag_t m;
    mag_init(m);
    arb_get_mag_lower(m, c.Get());
    const std::optional<double> e = MagLog2(m);
    mag_clear(m);
    // m <= 2^e, and m > 2^(e - 1) for a normalised magnitude.
    return e ? std::optional<double>(*e - 1) : std::nullopt;
}

std::optional<double> BallSeries::Log2Radius(std::int32_t k) const {
    const Coefficient c(poly_->p, k);
    // An infinite radius also gives nothing, just as an exact coefficient does, so Finite() has to
    // be asked first to tell them apart.
    return MagLog2(arb_radref(c.Get()));
}

bool BallSeries::InsideBinade(std::int32_t k, std::int32_t marginBits) const {
    const Coefficient c(poly_->p, k);
    if (!arb_is_finite(c.Get()) || arb_contains_zero(c.Get()))
        return false;
    // Serves as a range check only: a coefficient too large or too small for MagLog2 is refused.
    const std::optional<double> top = Log2Upper(k);
    if (!top)
        return false;
    arf_t lower, upper;
    arf_init(lower);
    arf_init(upper);
    // The lower bound is rounded down and the upper one up, so the 64-bit rounding can only make
    // the interval wider.
    arb_get_abs_lbound_arf(lower, c.Get(), 64);
    arb_get_abs_ubound_arf(upper, c.Get(), 64);
    // lower = m 2^e, m in [1/2, 1): the binade [2^(e-1), 2^e).
    const slong e = fmpz_fits_si(ARF_EXPREF(lower)) ? fmpz_get_si(ARF_EXPREF(lower)) : 0;
    arf_t bound;
    arf_init(bound);
    arf_set_si_2exp_si(bound, 1, -marginBits);
    // The lower limit is 2^(e-1) (1 + 2^-marginBits). With marginBits 3, the ball 5 +- 0.5 has
    // lower = 4.5 and e = 3, and just meets the limit 4 * 1.125 = 4.5.
    arf_add_si(bound, bound, 1, 64, ARF_RND_DOWN);
    arf_mul_2exp_si(bound, bound, e - 1);
    bool inside = arf_cmp(lower, bound) >= 0;
    arf_set_si_2exp_si(bound, -1, -marginBits);
    // The upper limit is 2^e (1 - 2^-marginBits), here 8 * 0.875 = 7: 5.5 passes, while 7 +- 0.5
    // reaches 7.5 and fails.
    arf_add_si(bound, bound, 1, 64, ARF_RND_DOWN);
    arf_mul_2exp_si(bound, bound, e);
    inside = inside && arf_cmp(upper, bound) <= 0;
    arf_clear(bound);
    arf_clear(upper);
    arf_clear(lower);
    return inside;
}

bool BallSeries::Excludes(std::int32_t k, long value) const {
    const Coefficient c(poly_->p, k);
    return arb_is_finite(c.Get()) && !arb_contains_si(c.Get(), value);
}

void BallSeries::Midpoint(std::int32_t k, mpfr_ptr out) const {
    const Coefficient c(poly_->p, k);
    // The radius is ignored: out can differ from the exact coefficient by the radius plus its own
    // rounding, so the caller has to judge the radius separately.
    arf_get_mpfr(out, arb_midref(c.Get()), MPFR_RNDN);
}

}  // namespace tq
