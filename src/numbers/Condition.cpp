#include "numbers/Condition.h"

#include <cmath>
#include <limits>

#include "numbers/ComplexFunctions.h"

namespace tq {

namespace {

// Enough bits that the few roundings below stay far inside the margin.
constexpr std::int32_t kBits = 40;
constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

// Keeps the evaluation's MPFR flags (its inexact flag tells whether an
// argument was rounded) across the bound's own arithmetic, and tells whether
// that arithmetic left MPFR's range.
class FlagsKept {
public:
    FlagsKept() : saved_(mpfr_flags_save()) { mpfr_flags_clear(MPFR_FLAGS_ALL); }
    ~FlagsKept() { mpfr_flags_restore(saved_, MPFR_FLAGS_ALL); }
    FlagsKept(const FlagsKept&) = delete;
    FlagsKept& operator=(const FlagsKept&) = delete;
    bool LeftRange() const {
        return mpfr_flags_test(MPFR_FLAGS_OVERFLOW | MPFR_FLAGS_UNDERFLOW | MPFR_FLAGS_NAN |
                               MPFR_FLAGS_DIVBY0) != 0;
    }

private:
    mpfr_flags_t saved_;
};

Real Magnitude(const Real& x) {
    Real r(kBits);
    mpfr_abs(r.Mpfr(), x.Mpfr(), MPFR_RNDN);
    return r;
}

Real Times(const Real& a, const Real& b) {
    Real r(kBits);
    mpfr_mul(r.Mpfr(), a.Mpfr(), b.Mpfr(), MPFR_RNDN);
    return r;
}

Real Over(const Real& a, const Real& b) {
    Real r(kBits);
    mpfr_div(r.Mpfr(), a.Mpfr(), b.Mpfr(), MPFR_RNDN);
    return r;
}

Real Root(const Real& a) {
    Real r(kBits);
    mpfr_sqrt(r.Mpfr(), a.Mpfr(), MPFR_RNDN);
    return r;
}

// |1 - x^2| as ||x| - 1| (|x| + 1): the first factor is rounded once from
// the whole x, so it keeps its relative accuracy right next to 1.
Real DistanceOfSquareToOne(const Real& x) {
    Real near(kBits);
    if (mpfr_sgn(x.Mpfr()) < 0)
        mpfr_add_ui(near.Mpfr(), x.Mpfr(), 1, MPFR_RNDN);
    else
        mpfr_sub_ui(near.Mpfr(), x.Mpfr(), 1, MPFR_RNDN);
    mpfr_abs(near.Mpfr(), near.Mpfr(), MPFR_RNDN);
    Real far = Magnitude(x);
    mpfr_add_ui(far.Mpfr(), far.Mpfr(), 1, MPFR_RNDN);
    return Times(near, far);
}

Real OnePlusSquare(const Real& x) {
    Real r(kBits);
    mpfr_sqr(r.Mpfr(), x.Mpfr(), MPFR_RNDN);
    mpfr_add_ui(r.Mpfr(), r.Mpfr(), 1, MPFR_RNDN);
    return r;
}

Real Reciprocal(const Real& x) {
    Real r(kBits);
    mpfr_ui_div(r.Mpfr(), 1, x.Mpfr(), MPFR_RNDN);
    mpfr_abs(r.Mpfr(), r.Mpfr(), MPFR_RNDN);
    return r;
}

// |ln a|, rounded once from the whole a.
Real LnMagnitude(const Real& a) {
    Real r(kBits);
    mpfr_log(r.Mpfr(), a.Mpfr(), MPFR_RNDN);
    mpfr_abs(r.Mpfr(), r.Mpfr(), MPFR_RNDN);
    return r;
}

// A positive bound of at most kBits bits times 1 + 2^-20, rounded up to
// kBits as MPFR rounds it, where long double holds the product exactly (40
// and 21 bits) and the result is a normal number; else 0. MPFR's own product
// and conversion cost more than the rest of a bound.
long double MarginInLongDouble(const Real& bound) {
    static_assert(std::numeric_limits<long double>::digits >= kBits + 21);
    constexpr long kRange = 16000;
    if (mpfr_sgn(bound.Mpfr()) <= 0 || mpfr_get_prec(bound.Mpfr()) > kBits)
        return 0;
    long exponent = 0;
    const long double mantissa = mpfr_get_d_2exp(&exponent, bound.Mpfr(), MPFR_RNDU);
    if (exponent < -kRange || exponent > kRange)
        return 0;
    const long double product = mantissa * (1 + 0x1p-20L);
    // Its kBits bits begin at 2^-1 below 1, at 2^0 from 1 on.
    const int scale = product < 1 ? kBits : kBits - 1;
    return std::ldexp(std::ceil(std::ldexp(product, scale)), static_cast<int>(exponent) - scale);
}

// The bound with a margin for the roundings that made it: each of the few
// operations above errs by 2^-40 at most.
long double Finished(const FlagsKept& flags, Real bound) {
    if (flags.LeftRange() || !mpfr_number_p(bound.Mpfr()))
        return kInfinity;
    long double d = MarginInLongDouble(bound);
    if (d == 0) {
        mpfr_mul_d(bound.Mpfr(), bound.Mpfr(), 1 + 0x1p-20, MPFR_RNDU);
        d = mpfr_get_ld(bound.Mpfr(), MPFR_RNDU);
    }
    return d > kMaxCondition ? kInfinity : d;
}

// The bound of kind c from |x| and |f|, and for the inverse functions
// |1 - x^2| and |1 + x^2| (`fromOne(false)`, `fromOne(true)`, made only when
// asked); +infinity for a kind without one.
template <typename FromOne>
long double BoundOf(Condition c, const FlagsKept& flags, const Real& ax, const Real& af,
                    FromOne fromOne) {
    switch (c) {
        case Condition::AtMostOne:
            return 1;
        case Condition::Half:
            return 0.5;
        case Condition::Argument:
            return Finished(flags, ax);
        case Condition::ArgumentPlusOne: {
            Real r(kBits);
            mpfr_add_ui(r.Mpfr(), ax.Mpfr(), 1, MPFR_RNDN);
            return Finished(flags, std::move(r));
        }
        case Condition::ArgumentOverValue:
            return Finished(flags, Over(ax, af));
        case Condition::TanCot:
            return Finished(flags, Over(Times(ax, OnePlusSquare(af)), af));
        case Condition::SecCsc:
            return Finished(flags, Times(ax, af));
        case Condition::ArgumentRootOverValue:
            return Finished(flags, Over(Times(ax, Root(OnePlusSquare(af))), af));
        case Condition::ArgumentRoot:
            return Finished(flags, Times(ax, Root(OnePlusSquare(af))));
        case Condition::Logarithm:
            return Finished(flags, Reciprocal(af));
        case Condition::ArcSinCos:
        case Condition::ArCosh:
            return Finished(flags, Over(ax, Times(Root(fromOne(false)), af)));
        case Condition::ArTanhCoth:
            return Finished(flags, Over(ax, Times(fromOne(false), af)));
        case Condition::ArcSecCsc:
        case Condition::ArSech:
            return Finished(flags, Reciprocal(Times(Root(fromOne(false)), af)));
        case Condition::ArCsch:
            return Finished(flags, Reciprocal(Times(Root(fromOne(true)), af)));
        case Condition::ArcCot:
        case Condition::ArcTanOfComplex:
            return Finished(flags, Over(ax, Times(fromOne(true), af)));
        case Condition::ArSinhOfComplex:
            return Finished(flags, Over(ax, Times(Root(fromOne(true)), af)));
        default:
            return kInfinity;
    }
}

Real Modulus(const Complex& z) {
    Real r(kBits);
    mpfr_hypot(r.Mpfr(), z.RealPart().Mpfr(), z.ImagPart().Mpfr(), MPFR_RNDN);
    return r;
}

// |1 - z^2| as |1 - z| |1 + z|, each difference rounded once from the whole
// z (its relative accuracy kept next to 1 and -1); with `plus`, |1 + z^2| as
// |z - j| |z + j|.
Real SquareFromOne(const Complex& z, bool plus) {
    const std::int32_t bits = z.GetPrecisionBits() + 8;
    const Complex one = plus ? Complex(Real(bits, 0), Real(bits, 1)) : Complex(bits, 1);
    Complex w = z;
    w.RealPart().SetPrecisionBits(bits);
    w.ImagPart().SetPrecisionBits(bits);
    return Times(Modulus(w - one), Modulus(w - (-one)));
}

// An upper bound of |ln z| for a nonzero z: |ln |z|| + pi, with a margin for
// the modulus rounded at a few bits.
Real LnBound(const Complex& z) {
    Real r = LnMagnitude(Modulus(z));
    mpfr_add_d(r.Mpfr(), r.Mpfr(), 4.2, MPFR_RNDU);
    return r;
}

// 1 / |ln z| from the whole z (a modulus close to 1 keeps its distance).
Real ReciprocalLn(const Complex& z) {
    const Complex l = Ln(z, ANGLE_RADIANS);
    return Reciprocal(Modulus(l));
}

}  // namespace

long double ConditionBound(Condition c, const Real& x, const Real& fx) {
    if (!mpfr_number_p(x.Mpfr()) || !mpfr_regular_p(fx.Mpfr()))
        return kInfinity;
    // The Complex forms hold no Real function.
    if (c == Condition::ArgumentRootOverValue || c == Condition::ArgumentRoot ||
        c == Condition::ArcTanOfComplex || c == Condition::ArSinhOfComplex)
        return kInfinity;
    FlagsKept flags;
    const Real ax = Magnitude(x);
    return BoundOf(c, flags, ax, Magnitude(fx),
                   [&](bool plus) { return plus ? OnePlusSquare(ax) : DistanceOfSquareToOne(x); });
}

long double ConditionBound(Condition c, const Real& a, const Real& b, bool bExact) {
    if (!mpfr_regular_p(a.Mpfr()) || !mpfr_regular_p(b.Mpfr()))
        return kInfinity;
    FlagsKept flags;
    const bool positive = mpfr_sgn(a.Mpfr()) > 0;
    switch (c) {
        case Condition::Power: {
            // d ln(a^b) = b da/a + ln(a) db.
            const Real ab = Magnitude(b);
            if (bExact)
                return Finished(flags, ab);
            if (!positive)
                return kInfinity;
            Real r = LnMagnitude(a);
            mpfr_add_ui(r.Mpfr(), r.Mpfr(), 1, MPFR_RNDN);
            return Finished(flags, Times(ab, r));
        }
        case Condition::RootIndex: {
            // a^(1/b): da/a and db/b magnified by 1/|b| and |ln a / b|; the
            // rounding of 1/b, where the root is taken as a power, as much.
            if (!positive)
                return kInfinity;
            Real r = LnMagnitude(a);
            mpfr_add_ui(r.Mpfr(), r.Mpfr(), 1, MPFR_RNDN);
            return Finished(flags, Over(r, Magnitude(b)));
        }
        case Condition::LogBase: {
            if (!positive || mpfr_sgn(b.Mpfr()) <= 0)
                return kInfinity;
            Real r = Reciprocal(LnMagnitude(a));
            Real s = Reciprocal(LnMagnitude(b));
            return Finished(flags, mpfr_cmp(r.Mpfr(), s.Mpfr()) > 0 ? std::move(r) : std::move(s));
        }
        default:
            return kInfinity;
    }
}

bool HasComplexBound(Condition c) {
    switch (c) {
        case Condition::AtMostOne:
        case Condition::Half:
        case Condition::Argument:
        case Condition::ArgumentRootOverValue:
        case Condition::TanCot:
        case Condition::ArgumentRoot:
        case Condition::Logarithm:
        case Condition::ArcSinCos:
        case Condition::ArCosh:
        case Condition::ArTanhCoth:
        case Condition::ArcSecCsc:
        case Condition::ArSech:
        case Condition::ArCsch:
        case Condition::ArcCot:
        case Condition::ArcTanOfComplex:
        case Condition::ArSinhOfComplex:
            return true;
        default:
            return false;
    }
}

bool OfReciprocal(Condition c) {
    return c == Condition::ArcCot || c == Condition::ArcSecCsc || c == Condition::ArSech ||
           c == Condition::ArCsch || c == Condition::ArTanhCoth;
}

long double ConditionBound(Condition c, const Complex& z, const Complex& fz) {
    if (!HasComplexBound(c))
        return kInfinity;
    for (const Real* part : {&z.RealPart(), &z.ImagPart(), &fz.RealPart(), &fz.ImagPart()})
        if (!mpfr_number_p(part->Mpfr()))
            return kInfinity;
    FlagsKept flags;
    const Real af = Modulus(fz);
    if (af.IsZero())
        return kInfinity;
    return BoundOf(c, flags, Modulus(z), af, [&](bool plus) { return SquareFromOne(z, plus); });
}

long double ConditionBound(Condition c, const Complex& a, const Complex& b, bool bExact) {
    for (const Real* part : {&a.RealPart(), &a.ImagPart(), &b.RealPart(), &b.ImagPart()})
        if (!mpfr_number_p(part->Mpfr()))
            return kInfinity;
    const bool aZero = a.RealPart().IsZero() && a.ImagPart().IsZero();
    const bool bZero = b.RealPart().IsZero() && b.ImagPart().IsZero();
    if (aZero || bZero)
        return kInfinity;
    switch (c) {
        case Condition::Power: {
            FlagsKept flags;
            const Real ab = Modulus(b);
            if (bExact)
                return Finished(flags, ab);
            Real r = LnBound(a);
            mpfr_add_ui(r.Mpfr(), r.Mpfr(), 1, MPFR_RNDU);
            return Finished(flags, Times(ab, r));
        }
        case Condition::LogBase: {
            FlagsKept flags;
            Real r = ReciprocalLn(a);
            const Real s = ReciprocalLn(b);
            mpfr_add(r.Mpfr(), r.Mpfr(), s.Mpfr(), MPFR_RNDU);
            return Finished(flags, std::move(r));
        }
        default:
            return kInfinity;
    }
}

long double CancellationBound(const Real& a, const Real& b, bool plus) {
    if (!mpfr_number_p(a.Mpfr()) || !mpfr_number_p(b.Mpfr()))
        return kInfinity;
    FlagsKept flags;
    // One rounding from the whole terms: the result's relative accuracy.
    Real result(kBits);
    if (plus)
        mpfr_add(result.Mpfr(), a.Mpfr(), b.Mpfr(), MPFR_RNDN);
    else
        mpfr_sub(result.Mpfr(), a.Mpfr(), b.Mpfr(), MPFR_RNDN);
    if (result.IsZero())
        return kInfinity;
    const Real& larger = mpfr_cmpabs(a.Mpfr(), b.Mpfr()) >= 0 ? a : b;
    return Finished(flags, Over(Magnitude(larger), Magnitude(result)));
}

}  // namespace tq
