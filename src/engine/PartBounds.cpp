#include "engine/PartBounds.h"

#include <algorithm>
#include <cmath>

#include "numbers/Condition.h"

namespace tq {

namespace {

const Real& PartOf(const Complex& z, std::size_t k) {
    return k == 0 ? z.RealPart() : z.ImagPart();
}

// Beyond a quarter of MPFR's exponent range a product of parts, or the
// square of a divisor's, may leave it (a quotient then scales its divisor,
// which may round a part away).
bool WithinRange(const Complex& z) {
    const mpfr_exp_t limit = std::min(mpfr_get_emax(), -mpfr_get_emin()) / 4;
    for (std::size_t k = 0; k < 2; ++k) {
        const Real& part = PartOf(z, k);
        if (!mpfr_number_p(part.Mpfr()))
            return false;
        if (mpfr_regular_p(part.Mpfr()) && std::abs(mpfr_get_exp(part.Mpfr())) > limit)
            return false;
    }
    return true;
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
    if (!WithinRange(sum)) {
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
    if (!WithinRange(a) || !WithinRange(b) || !WithinRange(result)) {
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
    for (std::size_t k = 0; k < 2; ++k) {
        const Real& part = PartOf(value, k);
        if (part.IsZero()) {
            if (!zerosHeld)
                held_ = false;
            continue;
        }
        Set(k, counts_[k] + roundings * ModulusOverPart(value, part));
    }
}

std::array<long double, 2> PartBounds::Counts() const {
    if (!held_)
        return {-1, -1};
    return counts_;
}

}  // namespace tq
