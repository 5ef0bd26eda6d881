// Evaluation: the definite integral (adaptive bisection with the 61-point
// Gauss-Kronrod rule, the rule made at the working precision) and the
// derivative by a symmetric difference quotient, or from the body's series
// where that gives the same (EngineDerivativeSeries.cpp) (built-ins 286 and
// 284, Real only).

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/CompactBody.h"
#include "engine/EngineCallGuards.h"
#include "engine/EngineGuards.h"
#include "engine/Evaluation.h"
#include "engine/TemporaryBindings.h"
#include "numbers/ErrorCodes.h"

namespace tq {
namespace {

// The Gauss rule inside the 61-point Kronrod rule.
constexpr std::int32_t kGaussPoints = 30;
// At most this many bisections; the intervals are never merged.
constexpr std::int32_t kMaxBisections = 99;
// Rules kept for the precisions met most recently.
constexpr std::size_t kRulesKept = 8;
// Extra digits at which the integrand is evaluated, so that the rounding of
// the 61 terms of one estimate stays below the working precision.
constexpr std::int32_t kIntegrandDigits = 2;

// One subinterval: its Kronrod estimate, the difference from the Gauss
// estimate, and the estimate of the integral of |f| over it.
struct Interval {
    Real error;
    Real result;
    Real magnitude;
    Real lower;
    Real upper;
};

// log10 |x| of a nonzero finite x, also where x lies beyond a double's
// range: an error estimate below 1e-308 read as a double would be 0 and
// vouch for every digit.
double Log10Abs(const Real& x) {
    const double d = std::fabs(mpfr_get_d(x.Mpfr(), MPFR_RNDN));
    if (d >= std::numeric_limits<double>::min() && d <= std::numeric_limits<double>::max())
        return std::log10(d);
    long exponent = 0;
    const double m = std::fabs(mpfr_get_d_2exp(&exponent, x.Mpfr(), MPFR_RNDN));
    return std::log10(m) + static_cast<double>(exponent) * std::log10(2.0);
}

// |x| of a number, x itself or a view of its digits with the sign dropped:
// no copy.
mpfr_srcptr Absolute(mpfr_srcptr x, mpfr_t view) {
    if (mpfr_signbit(x) == 0)
        return x;
    const bool zero = mpfr_zero_p(x) != 0;
    mpfr_custom_init_set(view, zero ? MPFR_ZERO_KIND : MPFR_REGULAR_KIND,
                         zero ? 0 : mpfr_custom_get_exp(x), mpfr_get_prec(x),
                         mpfr_custom_get_significand(x));
    return view;
}

bool SmallerError(const Interval& a, const Interval& b) {
    return mpfr_cmpabs(a.error.Mpfr(), b.error.Mpfr()) < 0;
}

// The estimates over [p, q] of the integral and of the integral of |f|, at
// `bits`; `f` gives the integrand's value at a node carrying the variable's
// measure.
template <typename Integrand>
Interval Estimate(const GaussKronrodRule& rule, std::int32_t bits, const Real& p, const Real& q,
                  const CompoundNumberMeasure& variableMeasure, Integrand&& f) {
    Interval in{Real(bits), Real(bits, 0), Real(bits, 0), p, q};
    Real half(bits), mid(bits), x(bits), y(bits), g(bits, 0), t(bits);
    mpfr_sub(half.Mpfr(), q.Mpfr(), p.Mpfr(), MPFR_RNDN);
    mpfr_div_2ui(half.Mpfr(), half.Mpfr(), 1, MPFR_RNDN);
    mpfr_add(mid.Mpfr(), p.Mpfr(), q.Mpfr(), MPFR_RNDN);
    mpfr_div_2ui(mid.Mpfr(), mid.Mpfr(), 1, MPFR_RNDN);
    // The integrand reads the node's value only: one measure serves them all.
    x.SetMeasure(variableMeasure);
    const auto& nodes = rule.Nodes();
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        mpfr_mul(t.Mpfr(), half.Mpfr(), nodes[k].Mpfr(), MPFR_RNDN);
        for (const int side : {1, -1}) {
            if (side < 0 && nodes[k].IsZero())
                break;
            if (side > 0)
                mpfr_add(x.Mpfr(), mid.Mpfr(), t.Mpfr(), MPFR_RNDN);
            else
                mpfr_sub(x.Mpfr(), mid.Mpfr(), t.Mpfr(), MPFR_RNDN);
            // The value at the rule's bits, where MPFR's fma is quickest: a
            // narrower one widened exactly, with no rounding to do.
            const Real& value = f(x);
            mpfr_srcptr v = nullptr;
            if (mpfr_get_prec(value.Mpfr()) > bits) {
                mpfr_set(y.Mpfr(), value.Mpfr(), MPFR_RNDN);
                v = y.Mpfr();
            } else {
                v = CompactBody::Widened(value, bits, y);
            }
            if (mpfr_nan_p(v) || mpfr_inf_p(v))
                throw MathException(err::kOutOfRange);
            mpfr_fma(in.result.Mpfr(), rule.KronrodWeights()[k].Mpfr(), v, in.result.Mpfr(),
                     MPFR_RNDN);
            // Half the nodes are the Kronrod rule's alone: their term is an
            // exact 0, which leaves g as it is.
            if (!rule.GaussWeights()[k].IsZero())
                mpfr_fma(g.Mpfr(), rule.GaussWeights()[k].Mpfr(), v, g.Mpfr(), MPFR_RNDN);
            mpfr_t absolute;
            mpfr_fma(in.magnitude.Mpfr(), rule.KronrodWeights()[k].Mpfr(), Absolute(v, absolute),
                     in.magnitude.Mpfr(), MPFR_RNDN);
        }
    }
    mpfr_mul(in.result.Mpfr(), in.result.Mpfr(), half.Mpfr(), MPFR_RNDN);
    mpfr_mul(g.Mpfr(), g.Mpfr(), half.Mpfr(), MPFR_RNDN);
    mpfr_mul(in.magnitude.Mpfr(), in.magnitude.Mpfr(), half.Mpfr(), MPFR_RNDN);
    mpfr_abs(in.magnitude.Mpfr(), in.magnitude.Mpfr(), MPFR_RNDN);
    mpfr_sub(in.error.Mpfr(), g.Mpfr(), in.result.Mpfr(), MPFR_RNDN);
    mpfr_abs(in.error.Mpfr(), in.error.Mpfr(), MPFR_RNDN);
    return in;
}

// The error estimates are differences of two rules, far above the error of
// the Kronrod result for smooth integrands; the tolerance is one unit of
// `digits` relative to the integral of |f|, which the rounding of the terms
// leaves reachable.
bool Converged(const std::vector<Interval>& heap, std::int32_t bits, std::int32_t digits) {
    Real error(bits, 0), magnitude(bits, 0);
    for (const Interval& in : heap) {
        mpfr_add(error.Mpfr(), error.Mpfr(), in.error.Mpfr(), MPFR_RNDU);
        mpfr_add(magnitude.Mpfr(), magnitude.Mpfr(), in.magnitude.Mpfr(), MPFR_RNDN);
    }
    if (error.IsZero())
        return true;
    if (magnitude.IsZero())
        return false;
    const double ratio = Log10Abs(magnitude) - Log10Abs(error);
    // Both in range of a double: exponents far apart decide directly.
    const long spread = mpfr_get_exp(magnitude.Mpfr()) - mpfr_get_exp(error.Mpfr());
    if (spread > 4 * static_cast<long>(digits) + 64)
        return true;
    return std::isfinite(ratio) && ratio >= digits;
}

}  // namespace

const GaussKronrodRule& Evaluation::RuleAt(std::int32_t bits) {
    auto it = rules_.find(bits);
    if (it == rules_.end()) {
        // A break leaves the making half-way, before anything is filed.
        auto rule =
            std::make_shared<const GaussKronrodRule>(kGaussPoints, bits, [this] { BreakTest(); });
        if (rules_.size() >= kRulesKept)
            rules_.erase(rules_.begin());
        it = rules_.emplace(bits, std::move(rule)).first;
    }
    return *it->second;
}

Real Evaluation::Integrate(BindingScope& binding, const std::u16string& variable, const Real& a,
                           const Real& b, std::int32_t bodyStart) {
    const std::int32_t resultBits = workingBits_;
    // The first check of a value computes at more digits but aims at the
    // same tolerance: the rule's error is estimated on its own, and refining
    // to the check's digits would cost many times the value.
    const std::int32_t digits = std::max(working_ - reading_.checkDigits, 1);
    WorkingPrecisionGuard more(*this, working_ + kIntegrandDigits);
    const std::int32_t bits = workingBits_ + 8;
    const std::shared_ptr<const GaussKronrodRule> keep = [&] {
        RuleAt(bits);
        return rules_.at(bits);
    }();
    const GaussKronrodRule& rule = *keep;
    const CompoundNumberMeasure variableMeasure = MeasureSum(a.GetMeasure(), b.GetMeasure());
    std::optional<CompoundNumberMeasure> bodyMeasure;
    LoopBody body{variable, bodyStart};

    auto estimate = [&](const Real& p, const Real& q) {
        return Estimate(rule, bits, p, q, variableMeasure, [&](const Real& x) -> const Real& {
            BreakTest();
            const Real& value = LoopBodyValue(body, binding, x);
            // The values are added: their units must agree.
            if (!bodyMeasure)
                bodyMeasure = value.GetMeasure();
            else if (*bodyMeasure != value.GetMeasure())
                throw MathException(err::kUnitsMismatch);
            return value;
        });
    };

    Real lower(bits), upper(bits);
    mpfr_set(lower.Mpfr(), a.Mpfr(), MPFR_RNDN);
    mpfr_set(upper.Mpfr(), b.Mpfr(), MPFR_RNDN);
    std::vector<Interval> heap;
    heap.push_back(estimate(lower, upper));
    bool done = Converged(heap, bits, digits);
    for (std::int32_t n = 1; n <= kMaxBisections && !done; ++n) {
        std::pop_heap(heap.begin(), heap.end(), SmallerError);
        Interval worst = std::move(heap.back());
        heap.pop_back();
        Real middle(bits);
        mpfr_add(middle.Mpfr(), worst.lower.Mpfr(), worst.upper.Mpfr(), MPFR_RNDN);
        mpfr_div_2ui(middle.Mpfr(), middle.Mpfr(), 1, MPFR_RNDN);
        heap.push_back(estimate(worst.lower, middle));
        std::push_heap(heap.begin(), heap.end(), SmallerError);
        heap.push_back(estimate(middle, worst.upper));
        std::push_heap(heap.begin(), heap.end(), SmallerError);
        done = Converged(heap, bits, digits);
    }

    Real sum(bits, 0), magnitude(bits, 0), error(bits, 0);
    for (const Interval& in : heap) {
        mpfr_add(sum.Mpfr(), sum.Mpfr(), in.result.Mpfr(), MPFR_RNDN);
        mpfr_add(magnitude.Mpfr(), magnitude.Mpfr(), in.magnitude.Mpfr(), MPFR_RNDN);
        mpfr_add(error.Mpfr(), error.Mpfr(), in.error.Mpfr(), MPFR_RNDU);
    }
    more.Restore();
    // A result far below the integral of |f| cancelled: the evaluation's
    // second look at cancelled results sees it through the magnitude.
    NoteMagnitude(magnitude);
    NoteMagnitude(sum);
    sum.SetPrecisionBits(resultBits);
    if (!done && !sum.IsZero() && !error.IsZero()) {
        // Only the digits the error estimate vouches for are shown, less one:
        // on an oscillating integrand the estimate can be a digit optimistic.
        const double sure = std::floor(Log10Abs(sum) - Log10Abs(error)) - 1;
        if (std::isfinite(sure) && sure < digits)
            sum.LimitPrecisionDigits(std::max(1, static_cast<std::int32_t>(sure)));
    }
    sum.SetMeasure(MeasureProduct(bodyMeasure.value_or(CompoundNumberMeasure()), variableMeasure));
    return sum;
}

Real Evaluation::Integral() {
    Unbounded();
    const std::u16string variable = OpeningName();
    BreakTest();
    ClaimBoundName(variable, true);
    NextToken();
    ExpectToken(TokenKind::Comma);
    Real lower = ParseLimitFactor<Real>();
    ExpectToken(TokenKind::Comma);
    if (!pass_.computing)
        AddGuardDigit();
    Real upper = ParseLimitFactor<Real>();
    ExpectToken(TokenKind::Comma);

    BindingScope binding(engine_, Current().GetWindow(), Current().GetKey());
    binding.Bind(variable, lower);
    const std::int32_t bodyStart = GetPosition();
    PostingHold hold(*this, PostingHold::Holder::Integral);
    Real result = Placeholder<Real>();
    if (pass_.computing) {
        const LoopVariableScope loopVariable(*this, variable);
        tokens_.RememberTokens();
        result = Integrate(binding, variable, lower, upper, bodyStart);
    } else
        ParseExpression<Real>();
    ExpectToken(TokenKind::CloseParenthesis);
    return result;
}

// The symmetric quotient (f(c + h) - f(c - h)) / 2h errs by about h^2 f'''/6
// and by the rounding of f divided by h. With the integrand computed at twice
// the working digits and h near the cube root of that precision's epsilon,
// both stay far below the last working digit. A derivative of the same
// variable inside the body starts from the outer one's point and works at
// twice the outer's digits again: rounded back to the outer's precision, its
// error divided by the outer's h still stays below the last working digit.
Real Evaluation::Derivative() {
    Unbounded();
    const std::u16string variable = OpeningName();
    BreakTest();
    CVariableExpression definition;
    // The variable's value where the derivative stands: an enclosing
    // derivative's (or product's) binding of it, else its definition.
    std::optional<CVariableExpression> bound;
    {
        CriticalSectionGuard lock(engine_.TableLock());
        const ExpressionKey key = Current().GetKey();
        engine_.Table().AddBoundName(variable, key);
        const CVariableExpression* found =
            engine_.Table().FindVariableForType(variable, NUMBER_TYPE_NONE, CurrentPosition());
        if (found == nullptr)
            throw SyntaxError(err::kUnknownName);
        definition = found->WithoutValues();
        if (const CVariableExpression* binding = engine_.Table().FindBinding(key, variable);
            binding != nullptr && binding->GetNumberType() == NUMBER_TYPE_REAL)
            bound = *binding;
    }
    NextToken();
    ExpectToken(TokenKind::Comma);
    const std::int32_t bodyStart = GetPosition();
    BindingScope binding(engine_, Current().GetWindow(), Current().GetKey());
    if (!pass_.computing) {
        binding.Bind(variable, Placeholder<Real>());
        ParseExpression<Real>();
        ExpectToken(TokenKind::CloseParenthesis);
        return Placeholder<Real>();
    }
    const std::int32_t resultBits = workingBits_;
    WorkingPrecisionGuard more(*this, 2 * working_ + 2);
    // The point, evaluated without the table lock held.
    const Real c = bound ? BindingValue<Real>(*bound) : EvaluateDefinition<Real>(definition);
    if (c.IsNaN() || c.IsInf())
        throw MathException(err::kOutOfRange);
    const std::int64_t step = workingBits_ / 3 + 2;
    const std::int64_t scale = c.IsZero() ? 0 : mpfr_get_exp(c.Mpfr());
    // h = 2^(scale - step), so that c +- h are exact at this precision.
    const auto pointBits = CheckedPrecisionBits(std::int64_t{c.GetPrecisionBits()} + step + 4);
    Real left(pointBits), right(pointBits), h(2, 1);
    mpfr_mul_2si(h.Mpfr(), h.Mpfr(), static_cast<long>(scale - step), MPFR_RNDN);
    mpfr_sub(left.Mpfr(), c.Mpfr(), h.Mpfr(), MPFR_RNDN);
    mpfr_add(right.Mpfr(), c.Mpfr(), h.Mpfr(), MPFR_RNDN);
    left.SetMeasure(c.GetMeasure());
    right.SetMeasure(c.GetMeasure());
    h.SetMeasure(c.GetMeasure());

    // Beside a derivative or product of the same variable the point is
    // theirs to move: the quotient's error is what theirs was made to bear.
    // At fewer bits the quotient costs less than the series.
    if (!bound && workingBits_ > kSeriesFromBits) {
        const QuotientPoints at{c, left, right, scale - step, resultBits};
        if (std::optional<Real> series = SeriesDerivative(binding, variable, bodyStart, at)) {
            more.Restore();
            ExpectToken(TokenKind::CloseParenthesis);
            return std::move(*series);
        }
    }
    binding.Bind(variable, left);
    const Real f1 = ParseExpression<Real>();
    tokens_.SetPosition(bodyStart);
    binding.Bind(variable, right);
    const Real f2 = ParseExpression<Real>();
    Real result = (f2 - f1) / (h * 2);
    more.Restore();
    result.SetPrecisionBits(resultBits);
    ExpectToken(TokenKind::CloseParenthesis);
    return result;
}

}  // namespace tq
