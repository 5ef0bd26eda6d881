#include "engine/PartBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "numbers/Condition.h"

namespace tq {

namespace {

const Real& PartOf(const Complex& z, std::size_t k) {
    return k == 0 ? z.RealPart() : z.ImagPart();
}

// Beyond a quarter of MPFR's exponent range a product of parts, or the
// square of a divisor's, may leave it (a quotient then scales its divisor,
// which may round a part away).
mpfr_exp_t RangeLimit() {
    return std::min(mpfr_get_emax(), -mpfr_get_emin()) / 4;
}

bool WithinRange(const Complex& z, mpfr_exp_t limit) {
    for (std::size_t k = 0; k < 2; ++k) {
        const Real& part = PartOf(z, k);
        if (!mpfr_number_p(part.Mpfr()))
            return false;
        if (mpfr_regular_p(part.Mpfr()) && std::abs(mpfr_get_exp(part.Mpfr())) > limit)
            return false;
    }
    return true;
}

// A magnitude m 2^e of a few bits, for the counts' factors: MPFR's own
// arithmetic, with its flags to keep, would cost more than the operation
// noted.
struct Rough {
    long double m = 0;
    std::int64_t e = 0;
};

// |x| rounded up, or down with `down`.
Rough RoughOf(const Real& x, bool down) {
    if (x.IsZero())
        return {};
    long e = 0;
    const double m = std::fabs(mpfr_get_d_2exp(&e, x.Mpfr(), down ? MPFR_RNDZ : MPFR_RNDA));
    return {m, e};
}

Rough Times(Rough a, Rough b) {
    return {a.m * b.m, a.e + b.e};
}

Rough Plus(Rough a, Rough b) {
    if (a.m == 0)
        return b;
    if (b.m == 0)
        return a;
    if (a.e < b.e)
        std::swap(a, b);
    const std::int64_t shift = std::max<std::int64_t>(b.e - a.e, -20000);
    return {a.m + std::ldexp(b.m, static_cast<int>(shift)), a.e};
}

// a / b rounded up, with a margin for the roundings above; +infinity past
// what a condition may carry.
long double Over(Rough a, Rough b) {
    if (b.m == 0)
        return std::numeric_limits<long double>::infinity();
    const std::int64_t e = a.e - b.e;
    if (e > 16100)
        return std::numeric_limits<long double>::infinity();
    if (e < -16100)
        return 0;
    return std::ldexp(a.m / b.m, static_cast<int>(e)) * (1 + 0x1p-40L);
}

// How much a part of a product or quotient magnifies its terms' relative
// errors: (|x1 y1| + |x2 y2|) / |part|, the quotient's part over |divisor|^2.
long double TermsBound(const Real& x1, const Real& y1, const Real& x2, const Real& y2,
                       const Real& part, const Complex* divisor) {
    const Rough terms = Plus(Times(RoughOf(x1, false), RoughOf(y1, false)),
                             Times(RoughOf(x2, false), RoughOf(y2, false)));
    Rough whole = RoughOf(part, true);
    if (divisor != nullptr) {
        const Rough c = RoughOf(divisor->RealPart(), true);
        const Rough d = RoughOf(divisor->ImagPart(), true);
        whole = Times(whole, Plus(Times(c, c), Times(d, d)));
    }
    return Over(terms, whole);
}

// |z| / |part|, within 1 + |other part| / |part|: the exponents alone tell
// it within twice, as often as every function's value asks.
long double ModulusOverPart(const Real& part, const Real& other) {
    if (other.IsZero())
        return 1;
    const std::int64_t e = std::int64_t{mpfr_get_exp(other.Mpfr())} - mpfr_get_exp(part.Mpfr()) + 1;
    if (e > 16100)
        return std::numeric_limits<long double>::infinity();
    return 1 + std::ldexp(1.0L, static_cast<int>(std::max<std::int64_t>(e, -16100)));
}

}  // namespace

void PartBounds::Reset() {
    counts_ = {0, 0};
    held_ = true;
}

void PartBounds::Set(std::size_t part, long double count) {
    if (!(count <= kMaxCondition))
        held_ = false;
    else
        counts_[part] = count;
}

void PartBounds::Rounded(bool realPart, bool imagPart) {
    if (realPart)
        Set(0, counts_[0] + 1);
    if (imagPart)
        Set(1, counts_[1] + 1);
}

void PartBounds::Sum(const Complex& a, const Complex& b, const Complex& sum, bool plus,
                     bool rounded) {
    if (!held_)
        return;
    if (!WithinRange(sum, RangeLimit())) {
        held_ = false;
        return;
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const Real& x = PartOf(a, k);
        const Real& y = PartOf(b, k);
        if (x.IsZero() && y.IsZero())
            continue;  // exactly 0
        if (PartOf(sum, k).IsZero()) {
            // Exact terms that cancel leave an exact 0; others a residue.
            if (rounded)
                held_ = false;
            continue;
        }
        // Terms of one direction, or exact ones, add only the sum's
        // rounding; others magnify their errors as the larger exceeds the
        // sum.
        const bool cancels = !x.IsZero() && !y.IsZero() &&
                             mpfr_sgn(x.Mpfr()) * mpfr_sgn(y.Mpfr()) * (plus ? 1 : -1) < 0;
        const long double factor = cancels && rounded ? CancellationBound(x, y, plus) : 1;
        Set(k, counts_[k] * factor + 1);
    }
}

void PartBounds::Product(const Complex& a, const Complex& b, const Complex& result, bool divide) {
    if (!held_)
        return;
    const mpfr_exp_t limit = RangeLimit();
    if (!WithinRange(a, limit) || !WithinRange(b, limit) || !WithinRange(result, limit)) {
        held_ = false;
        return;
    }
    const long double both = counts_[0] + counts_[1];
    // A quotient's parts are over |b|^2, which errs by twice its parts'
    // errors and a rounding, and are rounded once more.
    const long double quotient = divide ? 2 * both + 3 : 0;
    std::array<long double, 2> next = counts_;
    for (std::size_t k = 0; k < 2; ++k) {
        // The real part's terms are products of like parts, the imaginary
        // part's of unlike ones.
        const Real& x1 = a.RealPart();
        const Real& y1 = PartOf(b, k);
        const Real& x2 = a.ImagPart();
        const Real& y2 = PartOf(b, 1 - k);
        const bool first = !x1.IsZero() && !y1.IsZero();
        const bool second = !x2.IsZero() && !y2.IsZero();
        if (!first && !second)
            continue;  // exactly 0
        const Real& part = PartOf(result, k);
        if (part.IsZero()) {
            held_ = false;
            return;
        }
        if (first && second) {
            // Terms that cancel magnify their errors as much as they exceed
            // the part.
            const long double terms = TermsBound(x1, y1, x2, y2, part, divide ? &b : nullptr);
            next[k] = terms * (both + 1) + 1 + quotient;
        } else {
            // One term: its factors' counts, with the other part's where a
            // factor is the other's, and its rounding and the part's.
            const bool ownOnly = k == 0 && first;
            next[k] = counts_[k] + (ownOnly ? 0 : counts_[1 - k]) + 2 + quotient;
        }
    }
    Set(0, next[0]);
    Set(1, next[1]);
}

void PartBounds::Bounded(const Complex& value, long double roundings, bool zerosHeld) {
    if (!held_)
        return;
    if (!mpfr_number_p(value.RealPart().Mpfr()) || !mpfr_number_p(value.ImagPart().Mpfr())) {
        held_ = false;
        return;
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const Real& part = PartOf(value, k);
        if (part.IsZero()) {
            if (!zerosHeld)
                held_ = false;
            continue;
        }
        Set(k, counts_[k] + roundings * ModulusOverPart(part, PartOf(value, 1 - k)));
    }
}

std::array<long double, 2> PartBounds::Counts() const {
    if (!held_)
        return {-1, -1};
    return counts_;
}

}  // namespace tq
