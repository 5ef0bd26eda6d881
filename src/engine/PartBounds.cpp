// The per-part counts of roundings of a Complex pass (see PartBounds.h).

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

// A part as a long double, where it lies well inside a long double's range.
bool AsLong(const Real& x, long double& v) {
    v = 0;
    if (x.IsZero())
        return true;
    if (!mpfr_regular_p(x.Mpfr()) || std::abs(mpfr_get_exp(x.Mpfr())) > 16000)
        return false;
    v = std::fabs(mpfr_get_ld(x.Mpfr(), MPFR_RNDN));
    return true;
}

// Radians per unit of the measure, a little above.
long double RadiansPer(AngleMeasure measure) {
    const long double pi = 3.14159265358979323847L;
    switch (measure) {
        case ANGLE_DEGREES:
            return pi / 180;
        case ANGLE_GRADS:
            return pi / 200;
        default:
            return 1;
    }
}

// Where the hyperbolic functions of a part stay inside a long double.
constexpr long double kHyperbolicLimit = 11000;

// The count of a part c(a) h(b) of size `part` (nonzero): a circular
// function of the angle a times cosh b or sinh b, the arguments' parts
// erring by ea and eb roundings. c(a)'s condition is at most |a| / |c(a)|,
// with |c(a)| = |part| / |h(b)|; cosh's is |b tanh b|, sinh's |b / tanh b|.
long double CircularTimesHyperbolic(long double part, long double a, long double ea, long double b,
                                    long double eb, bool cosh) {
    const long double h = cosh ? std::cosh(b) : std::sinh(b);
    const long double t = std::tanh(b);
    return a * h / part * ea + (cosh ? b * t : b / t) * eb;
}

// |x| as a long double: 0 far below a long double's range (a rounding's
// count then outweighs what it adds), false far above it.
bool MagnitudeOf(const Real& x, long double& m) {
    m = 0;
    if (x.IsZero())
        return true;
    if (!mpfr_regular_p(x.Mpfr()) || mpfr_get_exp(x.Mpfr()) > 16000)
        return false;
    if (mpfr_get_exp(x.Mpfr()) >= -16000)
        m = std::fabs(mpfr_get_ld(x.Mpfr(), MPFR_RNDA));
    return true;
}

// |2a cot 2a|, the condition of sin 2a over itself at an angle a in
// radians; +infinity where a long double's reduction of 2a by pi cannot
// tell it (near a multiple of pi, or past 2^30).
long double TwiceCot(long double a) {
    const long double t = 2 * a;
    if (t == 0)
        return 1;
    if (std::fabs(t) > 0x1p30L)
        return std::numeric_limits<long double>::infinity();
    const long double pi = 3.14159265358979323846264338327950288L;
    const long double r = std::remainder(t, pi);
    const long double error = std::fabs(t) * 0x1p-60L + 0x1p-62L;
    const long double s = std::sin(r);
    if (std::fabs(s) <= 64 * error)
        return std::numeric_limits<long double>::infinity();
    return std::fabs(t * std::cos(r) / s) * (1 + 0x1p-20L);
}

// |2h coth 2h|, the same of sinh 2h.
long double TwiceCoth(long double h) {
    const long double t = 2 * h;
    if (t == 0)
        return 1;
    return std::fabs(t / std::tanh(t)) * (1 + 0x1p-40L);
}

// An angle read in degrees or grads is converted once more.
long double ConversionRoundings(AngleMeasure measure) {
    return measure == ANGLE_RADIANS ? 0 : 2;
}

// A product rule's argument x + jy with each part's error in roundings, its
// value u + jv, and how an angle part is read in radians: the conditions
// below are of sin, cos, sinh and cosh of one part, their factors' sizes
// read off the value's parts (sin x = u / cosh y, of sin(x + jy)).
struct ProductParts {
    long double x = 0, y = 0, u = 0, v = 0;
    long double ex = 0, ey = 0;
    // An angle's conversion's roundings, and radians per unit of its measure.
    long double conversion = 0;
    long double scale = 1;

    // An angle part in radians, and its error with the conversion's.
    std::pair<long double, long double> Radians(long double a, long double ea) const {
        return {a * scale, a == 0 ? 0 : ea + conversion};
    }
};

constexpr long double kNoCondition = std::numeric_limits<long double>::infinity();

// e^x (cos y + j sin y), y read in the measure.
std::array<long double, 2> ExpConditions(const ProductParts& p) {
    std::array<long double, 2> c{kNoCondition, kNoCondition};
    const long double m = std::hypot(p.u, p.v);
    const auto [ya, eya] = p.Radians(p.y, p.ey);
    if (p.u != 0)
        c[0] = p.x * p.ex + ya * m / p.u * eya;
    if (p.v != 0)
        c[1] = p.x * p.ex + ya * m / p.v * eya;
    return c;
}

// Each part a circular function of the angle `a` times a hyperbolic one of
// `h`, the real part's cosh where `coshReal` (sinh otherwise), the imaginary
// part's the other; none past a long double's hyperbolics.
std::optional<std::array<long double, 2>> CircularTimesHyperbolicConditions(
    const ProductParts& p, long double a, long double ea, long double h, long double eh,
    bool coshReal) {
    if (h > kHyperbolicLimit)
        return std::nullopt;
    std::array<long double, 2> c{kNoCondition, kNoCondition};
    const auto [ar, ear] = p.Radians(a, ea);
    if (p.u != 0)
        c[0] = CircularTimesHyperbolic(p.u, ar, ear, h, eh, coshReal);
    if (p.v != 0)
        c[1] = CircularTimesHyperbolic(p.v, ar, ear, h, eh, !coshReal);
    return c;
}

// ln |z| + j arg z: ln |z| errs by (x^2 ex + y^2 ey) / |z|^2 (near 1, of
// ln(1 + 0.0004j), by the small part's share alone); the angle by |x y| /
// |z|^2 of theirs together. In radians only.
std::optional<std::array<long double, 2>> LnConditions(const ProductParts& p,
                                                       AngleMeasure measure) {
    if (measure != ANGLE_RADIANS)
        return std::nullopt;
    const long double r = std::hypot(p.x, p.y);
    if (r == 0)
        return std::nullopt;
    std::array<long double, 2> c{kNoCondition, kNoCondition};
    const long double xr = p.x / r, yr = p.y / r;
    if (p.u != 0)
        c[0] = (xr * xr * p.ex + yr * yr * p.ey) / p.u;
    if (p.v != 0)
        c[1] = xr * yr * (p.ex + p.ey) / p.v;
    return c;
}

// Each part's condition under the rule; none where it cannot tell.
std::optional<std::array<long double, 2>> ProductConditions(PartsRule rule, const ProductParts& p,
                                                            AngleMeasure measure) {
    switch (rule) {
        case PartsRule::Exp:
            return ExpConditions(p);
        case PartsRule::Sin:
        case PartsRule::Cos:
            // sin x cosh y + j cos x sinh y; cos x cosh y - j sin x sinh y:
            // x read in the measure.
            return CircularTimesHyperbolicConditions(p, p.x, p.ex, p.y, p.ey, true);
        case PartsRule::Sinh:
        case PartsRule::Cosh:
            // sinh x cos y + j cosh x sin y; cosh x cos y + j sinh x sin y:
            // y read in the measure.
            return CircularTimesHyperbolicConditions(p, p.y, p.ey, p.x, p.ex,
                                                     rule == PartsRule::Cosh);
        case PartsRule::Ln:
            return LnConditions(p, measure);
        case PartsRule::None:
        case PartsRule::TanhCoth:
        case PartsRule::TanCot:
            break;
    }
    return std::nullopt;
}

}  // namespace

long double PartBounds::ArgumentError(std::size_t part, long double size,
                                      const std::array<bool, 2>& exactParts, bool cut) const {
    if (exactParts[part] || size == 0)
        return 0;
    return counts_[part] + (cut ? 1 : 0);
}

void PartBounds::ProposeQuotient(PartsRule rule, const Complex& argument, const Complex& value,
                                 AngleMeasure measure, const std::array<bool, 2>& exactParts,
                                 bool cut, long double own) {
    // tanh(h + ja) = (sinh 2h + j sin 2a) / (cosh 2h + cos 2a), coth with
    // the divisor's cos 2a subtracted, a read in the measure; tan and cot
    // of x + jy are these of (-y) + jx turned by a right angle: their real
    // part is the angle's. Each part's factor over its divisor is the part
    // itself, so the divisor's condition is |2h u| and |2a v| (u the
    // hyperbolic part's size, v the angle's): no cancellation is hidden.
    const bool circular = rule == PartsRule::TanCot;
    const std::size_t hyperbolic = circular ? 1 : 0;
    const std::size_t angle = 1 - hyperbolic;
    long double h = 0, a = 0, mh = 0, ma = 0;
    if (!AsLong(PartOf(argument, hyperbolic), h) || !AsLong(PartOf(argument, angle), a) ||
        !MagnitudeOf(PartOf(value, hyperbolic), mh) || !MagnitudeOf(PartOf(value, angle), ma))
        return;
    const long double eh = ArgumentError(hyperbolic, h, exactParts, cut);
    const long double ea =
        a == 0 ? 0 : ArgumentError(angle, a, exactParts, cut) + ConversionRoundings(measure);
    a *= RadiansPer(measure);
    const long double divisor = 2 * h * mh * eh + 2 * a * ma * ea;
    std::array<long double, 2> c{};
    c[hyperbolic] = TwiceCoth(h) * eh + divisor;
    c[angle] = TwiceCot(a) * ea + divisor;
    for (long double& count : c)
        count = count * (1 + 0x1p-40L) + own;
    proposal_ = c;
}

void PartBounds::Propose(PartsRule rule, const Complex& argument, const Complex& value,
                         AngleMeasure measure, const std::array<bool, 2>& exactParts, bool cut,
                         long double own) {
    proposal_.reset();
    if (!held_ || rule == PartsRule::None)
        return;
    if (rule == PartsRule::TanhCoth || rule == PartsRule::TanCot) {
        ProposeQuotient(rule, argument, value, measure, exactParts, cut, own);
        return;
    }
    ProductParts p;
    if (!AsLong(argument.RealPart(), p.x) || !AsLong(argument.ImagPart(), p.y) ||
        !AsLong(value.RealPart(), p.u) || !AsLong(value.ImagPart(), p.v))
        return;
    p.ex = ArgumentError(0, p.x, exactParts, cut);
    p.ey = ArgumentError(1, p.y, exactParts, cut);
    p.conversion = ConversionRoundings(measure);
    p.scale = RadiansPer(measure);
    std::optional<std::array<long double, 2>> c = ProductConditions(rule, p, measure);
    if (!c)
        return;
    for (long double& count : *c)
        count = count * (1 + 0x1p-40L) + own;
    proposal_ = c;
}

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
    std::optional<std::array<long double, 2>> proposal = std::exchange(proposal_, std::nullopt);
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
        long double count = roundings * ModulusOverPart(part, PartOf(value, 1 - k));
        if (proposal && (*proposal)[k] < count)
            count = (*proposal)[k];
        Set(k, counts_[k] + count);
    }
}

std::array<long double, 2> PartBounds::Counts() const {
    if (!held_)
        return {-1, -1};
    return counts_;
}

}  // namespace tq
