// Evaluation: the derivative from the body's Taylor series in balls (see
// SeriesDerivative) where they prove that the difference quotient would give
// the same value and the same notes, at one evaluation at the working
// precision in place of two at twice it.

#include <algorithm>
#include <array>
#include <optional>

#include "engine/CompactBody.h"
#include "engine/Evaluation.h"
#include "engine/TemporaryBindings.h"

namespace tq {
namespace {

// The proofs' balls are this precise: they need only the sizes of things,
// and at the ends the roundings the grammar makes, scaled up (kWidenBits).
constexpr std::int64_t kSizeBits = 64;
constexpr std::int64_t kEndBits = 128;
// The grammar rounds each value within 2^(4 - working bits) of itself; the
// proof widens each of its balls by at most 2^-kWidenBits instead, far above
// its own roundings, and scales the radius this leaves down again: Arb's
// radii grow with their arguments' at most linearly.
constexpr std::int64_t kWidenBits = 96;
// The value's series works this far past the result's bits.
constexpr std::int64_t kValueGuardBits = 64;
// The quotient's error, and the value series' radius, lie this far below the
// result's last bit.
constexpr double kQuotientMarginBits = 8;
constexpr double kValueMarginBits = 32;
// A call's value this far (relatively) inside its binade is far from every
// power of two the grammar looks for an absorbed argument at.
constexpr std::int32_t kAbsorbedMarginBits = 36;
// Bits spared on each side of a resolving or deviation threshold.
constexpr double kThresholdMarginBits = 4;

// Whether ResolvingBitsOf would find every argument in `x` resolved at `have`
// bits or more, `wanted` shown.
bool Resolved(FastChange f, const BallSeries& x, std::int64_t have, std::int64_t wanted) {
    const double spare = static_cast<double>(have - wanted) - kThresholdMarginBits;
    const std::optional<double> upper = x.Log2Upper(0);
    const std::optional<double> lower = x.Log2Lower(0);
    switch (f) {
        case FastChange::None:
        case FastChange::Tame:
            return true;
        case FastChange::Exp:
            return lower && *lower >= -spare;
        case FastChange::Periodic:
            return !upper || *upper <= spare;
        case FastChange::Circular:
            return upper && lower && *upper <= spare && 2 * *lower - 1 >= -spare;
        default:
            return false;
    }
}

}  // namespace

bool Evaluation::SeriesCallNotesNothing(const CompactBody::SeriesCall& call, bool& inexact) const {
    const std::int64_t have = workingBits_;
    const std::int64_t wanted = ShownBits();
    if (call.oneArgument) {
        if (!call.value.InsideBinade(0, kAbsorbedMarginBits) ||
            !Resolved(call.fastChange, call.argument, have, wanted))
            return false;
        // Of a number other than these, each is irrational.
        const bool irrational = call.rule == SeriesRule::Ln     ? call.argument.Excludes(0, 1)
                                : call.rule == SeriesRule::Sqrt ? false
                                                                : call.argument.Excludes(0, 0);
        inexact = inexact || irrational;
        return true;
    }
    if (!call.value.Finite() || !call.value.Log2Upper(0) || call.exponent == nullptr)
        return false;
    // A power of a positive base notes how far b ln a lies from 0.
    const int sign = call.argument.Sign(0);
    if (sign < 0)
        return true;
    if (sign == 0)
        return false;
    const BallSeries ln = BallSeries::Apply(SeriesRule::Ln, call.argument, kSizeBits);
    const BallSeries d = BallSeries::Multiply(ln, *call.exponent, kSizeBits);
    const std::optional<double> lower = d.Log2Lower(0);
    return lower && *lower + static_cast<double>(have - wanted) >= kThresholdMarginBits;
}

std::optional<Real> Evaluation::SeriesDerivative(BindingScope& binding,
                                                 const std::u16string& variable,
                                                 std::int32_t bodyStart, const QuotientPoints& at) {
    // Inside a definition the grammar's reading of the body counts the
    // nesting the definition learns.
    if (!compactBodies_ || reading_.definitionDepth > 0 || workingBits_ <= kSeriesFromBits ||
        !at.c.GetMeasure().IsEmpty())
        return std::nullopt;
    const std::int32_t position = tokens_.GetPosition();
    const TokenKind kind = tokens_.GetKind();
    const std::u16string text(tokens_.GetTokenText());
    auto refuse = [&]() -> std::optional<Real> {
        tokens_.SetPosition(position);
        tokens_.SetKind(kind);
        tokens_.SetTokenText(text);
        return std::nullopt;
    };
    binding.Bind(variable, at.c);
    std::int32_t peakDepth = 0;
    std::unique_ptr<CompactBody> body = CompileDerivativeBody(bodyStart, variable, peakDepth);
    // A sum notes its magnitudes for the check, which a series cannot; the
    // grammar's nesting is a few levels a factor at most.
    if (!body || body->HasSums() || pass_.depth + 4 * peakDepth + 8 > kMaxNestingDepth)
        return refuse();
    bool inexact = false;
    std::optional<double> radius;
    const std::int64_t rounding = workingBits_ - 4;
    const std::int64_t widen = std::min(rounding, kWidenBits);
    for (const Real* end : {&at.left, &at.right}) {
        const std::optional<BallSeries> f =
            body->Series(BallSeries::Variable(end->Mpfr(), std::nullopt, 1), kEndBits, -widen,
                         [&](const CompactBody::SeriesCall& call) {
                             return SeriesCallNotesNothing(call, inexact);
                         });
        if (!f)
            return refuse();
        if (std::optional<double> r = f->Log2Radius(0)) {
            *r -= static_cast<double>(rounding - widen);
            radius = std::max(radius.value_or(*r), *r);
        }
    }
    // With no call that surely rounds, the quotient may be exact, and leave
    // MPFR's flag down where the series would raise it.
    if (!inexact || !QuotientAsNear(*body, at, radius))
        return refuse();
    const std::optional<BallSeries> value = body->Series(
        BallSeries::Variable(at.c.Mpfr(), std::nullopt, 2), at.resultBits + kValueGuardBits,
        std::nullopt, [](const CompactBody::SeriesCall&) { return true; });
    if (!value || !value->ExcludesZero(1))
        return refuse();
    const std::optional<double> spread = value->Log2Radius(1);
    if (spread && *spread > *value->Log2Lower(1) - at.resultBits - kValueMarginBits)
        return refuse();
    Real result(at.resultBits);
    value->Midpoint(1, result.Mpfr());
    mpfr_set_inexflag();
    // The grammar read the body twice, once at each end.
    NoteCompactEvaluation(*body);
    NoteCompactEvaluation(*body);
    return result;
}

bool Evaluation::QuotientAsNear(const CompactBody& body, const QuotientPoints& at,
                                std::optional<double> radius) const {
    // Over [c - h, c + h] the quotient is f' at c within h^2 |f'''| / 6 (the
    // series' third coefficient bounds f''' / 6 there) and the ends' errors
    // over h; its own subtraction and division add two roundings.
    const std::optional<BallSeries> f =
        body.Series(BallSeries::Variable(at.c.Mpfr(), at.stepExponent, 4), kSizeBits, std::nullopt,
                    [](const CompactBody::SeriesCall&) { return true; });
    if (!f || !f->ExcludesZero(1))
        return false;
    const double least = *f->Log2Lower(1);
    double error = *f->Log2Upper(1) + 2 - workingBits_;
    if (const std::optional<double> third = f->Log2Upper(3))
        error = std::max(error, *third + 2 * static_cast<double>(at.stepExponent));
    if (radius)
        error = std::max(error, *radius + 1 - static_cast<double>(at.stepExponent));
    // Three terms at most, each within its bound: four times the largest.
    return error + 2 <= least - at.resultBits - kQuotientMarginBits;
}

}  // namespace tq
