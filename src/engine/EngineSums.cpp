// Evaluation: sums and products over a bound variable, with the variable
// running from a lower to an upper limit in steps of 1 (built-ins 231 and
// 232 of every number type), and the bookkeeping of bound names they share
// with the integral and the derivative.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/CompactBody.h"
#include "engine/EngineCallGuards.h"
#include "engine/EngineGuards.h"
#include "engine/EngineNumberTraits.h"
#include "engine/Evaluation.h"
#include "engine/LeadingBits.h"
#include "engine/TemporaryBindings.h"
#include "numbers/ErrorCodes.h"

namespace tq {
namespace {

// Guard bits for adding or multiplying about `count` terms, each rounded
// once: enough that their rounding errors stay below every shown digit.
std::int32_t GuardBitsFor(double count) {
    if (!(count > 1))
        return 8;
    return std::clamp(8 + static_cast<std::int32_t>(std::ceil(std::log2(count))), 8, 80);
}

double Span(const Real& lower, const Real& upper) {
    return mpfr_get_d(upper.Mpfr(), MPFR_RNDU) - mpfr_get_d(lower.Mpfr(), MPFR_RNDD) + 1;
}

double Span(const Complex& lower, const Complex& upper) {
    return Span(lower.RealPart(), upper.RealPart());
}

// acc op= term rounded to acc's own precision, with the units of the exact
// operation; an exact sum could need any number of bits.
void Accumulate(Real& acc, const Real& term, bool product) {
    CompoundNumberMeasure measure = product ? MeasureProduct(acc.GetMeasure(), term.GetMeasure())
                                            : MeasureSum(acc.GetMeasure(), term.GetMeasure());
    if (product)
        mpfr_mul(acc.Mpfr(), acc.Mpfr(), term.Mpfr(), MPFR_RNDN);
    else
        mpfr_add(acc.Mpfr(), acc.Mpfr(), term.Mpfr(), MPFR_RNDN);
    acc.SetMeasure(std::move(measure));
}

// The same for the terms of a Real loop. Plain numbers keep no units; a term
// narrower than the accumulator is first widened, exactly, into `wide`, so
// that MPFR takes its path for equal precisions: the result is rounded once
// all the same.
void AccumulateTerm(Real& acc, const Real& term, bool product, Real& wide) {
    if (!acc.GetMeasure().IsEmpty() || !term.GetMeasure().IsEmpty()) {
        Accumulate(acc, term, product);
        return;
    }
    const mpfr_prec_t bits = mpfr_get_prec(acc.Mpfr());
    const mpfr_srcptr operand =
        mpfr_get_prec(term.Mpfr()) < bits ? CompactBody::Widened(term, bits, wide) : term.Mpfr();
    if (!product)
        mpfr_add(acc.Mpfr(), acc.Mpfr(), operand, MPFR_RNDN);
    else if (!CompactBody::ProductInPlace(acc, operand))
        mpfr_mul(acc.Mpfr(), acc.Mpfr(), operand, MPFR_RNDN);
}

// v + 1 as Real's operator makes it, in place where the step is surely exact
// at v's precision (a plain whole number below 2^(precision - 1)); `one` is
// 1 at that precision, so that MPFR adds numbers of one precision. `whole`
// keeps what the last step learnt: a plain whole number stays one.
void StepByOne(Real& v, Real& one, bool& whole) {
    const mpfr_srcptr x = v.Mpfr();
    whole = whole || (v.GetMeasure().IsEmpty() && mpfr_integer_p(x));
    if (whole && (mpfr_zero_p(x) || mpfr_get_exp(x) < static_cast<mpfr_exp_t>(mpfr_get_prec(x)))) {
        if (mpfr_get_prec(one.Mpfr()) != mpfr_get_prec(x))
            one = Real(v.GetPrecisionBits(), 1);
        mpfr_add(v.Mpfr(), x, one.Mpfr(), MPFR_RNDN);
        return;
    }
    whole = false;
    v = v + 1;
}

// v <= upper as Real's comparison gives it.
bool WithinLimit(const Real& v, const Real& upper) {
    if (v.GetMeasure().IsEmpty() && upper.GetMeasure().IsEmpty() && !v.IsNaN() && !upper.IsNaN())
        return mpfr_lessequal_p(v.Mpfr(), upper.Mpfr()) != 0;
    return v <= upper;
}

void Accumulate(Complex& acc, const Complex& term, bool product) {
    Real& a = acc.RealPart();
    Real& b = acc.ImagPart();
    if (!product) {
        Accumulate(a, term.RealPart(), false);
        Accumulate(b, term.ImagPart(), false);
        return;
    }
    const Real& c = term.RealPart();
    const Real& d = term.ImagPart();
    const std::int32_t bits = a.GetPrecisionBits() + 16;
    CompoundNumberMeasure measure = MeasureProduct(a.GetMeasure(), c.GetMeasure());
    Real ac(bits), bd(bits), ad(bits), bc(bits);
    mpfr_mul(ac.Mpfr(), a.Mpfr(), c.Mpfr(), MPFR_RNDN);
    mpfr_mul(bd.Mpfr(), b.Mpfr(), d.Mpfr(), MPFR_RNDN);
    mpfr_mul(ad.Mpfr(), a.Mpfr(), d.Mpfr(), MPFR_RNDN);
    mpfr_mul(bc.Mpfr(), b.Mpfr(), c.Mpfr(), MPFR_RNDN);
    mpfr_sub(a.Mpfr(), ac.Mpfr(), bd.Mpfr(), MPFR_RNDN);
    mpfr_add(b.Mpfr(), ad.Mpfr(), bc.Mpfr(), MPFR_RNDN);
    a.SetMeasure(measure);
    b.SetMeasure(std::move(measure));
}

// Exact types are combined exactly.
template <typename Number>
void Accumulate(Number& acc, const Number& term, bool product) {
    acc = product ? acc * term : acc + term;
}

// Whether v + 1 from `lower` on is exact up to `upper`: a whole real lower
// limit, both limits well inside its precision and inside `bits`, at which
// the variable is read.
bool StepsExactly(const Real& low, const Real& high, std::int32_t bits) {
    const auto inside = [&](const Real& x) {
        return x.IsZero() ||
               (mpfr_number_p(x.Mpfr()) && mpfr_get_exp(x.Mpfr()) < mpfr_get_prec(low.Mpfr()) - 2 &&
                mpfr_get_exp(x.Mpfr()) < bits - 2);
    };
    return mpfr_integer_p(low.Mpfr()) && inside(low) && inside(high);
}

bool StepsExactly(const Complex& lower, const Complex& upper) {
    const Real& low = lower.RealPart();
    return lower.ImagPart().IsZero() &&
           StepsExactly(low, upper.RealPart(), std::numeric_limits<std::int32_t>::max());
}

// The error bound of a Real loop between whole limits: each term T within
// c * u |T| of its exact value (u = 2^-working bits, c its count), each step
// of the accumulator rounded once at its own bits. A sum errs by at most
// u sum(c |T|) plus its roundings, at most 2^-accBits of each partial sum,
// which lie within twice sum(|T|): an absolute bound, which a cancellation
// magnifies only as far as |value| is below it. While the terms keep one
// sign, sum(|T|) is |value| (within far less than the slack kept), and only
// the largest count is kept; from the first term of the other sign on, the
// magnitudes are summed in doubles, scaled by a binary exponent and rounded
// up. A product errs relatively by the sum of its terms' counts and
// roundings, to first order, the second kept far below it by the cap.
class LoopBound {
public:
    LoopBound(std::int32_t workingBits, bool product)
        : bits_(workingBits), product_(product), cap_(CompactBody::CountCap(workingBits)) {}

    bool Holds() const { return held_; }
    void Lose() { held_ = false; }

    // A term about to be added to `acc`.
    void Add(const Real& term, double count, const Real& acc) {
        terms_ += 1;
        if (!(count >= 0 && count <= cap_) || !mpfr_number_p(term.Mpfr())) {
            held_ = false;
            return;
        }
        if (product_) {
            counts_ += count;
            return;
        }
        const int sign = mpfr_sgn(term.Mpfr());
        if (sign == 0)
            return;
        if (!mixed_) {
            if (sign_ == 0 || sign == sign_) {
                sign_ = sign;
                largest_ = std::max(largest_, count);
                return;
            }
            // The terms so far: sum(|T|) within |acc| and the slack.
            mixed_ = true;
            if (!mpfr_regular_p(acc.Mpfr())) {
                held_ = false;
                return;
            }
            reference_ = mpfr_get_exp(acc.Mpfr());
            moduli_ = LeadingAbove(acc) * kOneSignSlack;
            counts_ = largest_ * moduli_;
        }
        const std::int64_t shift = std::int64_t{mpfr_get_exp(term.Mpfr())} - reference_;
        if (shift > 900) {
            held_ = false;
            return;
        }
        const double size = LeadingAbove(term) * PowerOfTwo(std::max<std::int64_t>(shift, -1000));
        counts_ += count * size;
        moduli_ += size;
    }

    // The loop's count of roundings of `value` (the accumulator, of
    // `accumulatorBits`) as a pass counts them, -1 where none holds.
    std::int64_t Count(const Real& value, std::int32_t accumulatorBits) const {
        if (!held_ || terms_ > 0x1p40)
            return -1;
        // The accumulator's roundings in units of u, and the doubles' own
        // (a sum of n positive terms, each rounded to 53 bits).
        const double rounding = terms_ * std::ldexp(1.0, bits_ - accumulatorBits);
        const double sums = 1 + terms_ * 0x1p-52;
        if (!(rounding <= 0.25))
            return -1;
        double count = 0;
        if (product_) {
            count = (counts_ + rounding) * sums * (1 + 0x1p-16);
        } else if (!mixed_) {
            // The value is 0 only where every term was.
            count = (largest_ + 2 * rounding) * kOneSignSlack;
        } else {
            if (!mpfr_regular_p(value.Mpfr()))
                return -1;
            const std::int64_t shift = std::int64_t{mpfr_get_exp(value.Mpfr())} - reference_;
            if (shift < -1000 || shift > 1000)
                return -1;
            const double size = std::ldexp(LeadingBelow(value), static_cast<int>(shift));
            count = (counts_ + 2 * rounding * moduli_) * sums / size * (1 + 0x1p-50);
        }
        if (!(count <= cap_))
            return -1;
        return static_cast<std::int64_t>(std::ceil(count)) + 1;
    }

private:
    // Terms of one sign: sum(|T|) over |value|, the accumulator's
    // roundings with it.
    static constexpr double kOneSignSlack = 1 + 0x1p-10;

    std::int32_t bits_;
    bool product_;
    double cap_;
    bool held_ = true;
    double terms_ = 0;
    // A sum's terms so far of one sign (sign_, 0 before the first nonzero
    // one), and their largest count.
    bool mixed_ = false;
    int sign_ = 0;
    double largest_ = 0;
    // A product's sum of counts; a sum's of count * |T|, and of |T|, in
    // units of 2^reference_.
    double counts_ = 0;
    double moduli_ = 0;
    std::int64_t reference_ = 0;
};

template <typename Number>
Number StartValue(std::int32_t bits, bool product) {
    const std::int32_t start = product ? 1 : 0;
    if constexpr (std::is_same_v<Number, Real>)
        return Real(bits, start);
    else if constexpr (std::is_same_v<Number, Complex>)
        return Complex(Real(bits, start), Real(bits, 0));
    else
        return Number(start);
}

}  // namespace

void Evaluation::ClaimBoundName(const std::u16string& name, bool userVariableClash) {
    CriticalSectionGuard lock(engine_.TableLock());
    const ExpressionKey key = Current().GetKey();
    engine_.Table().AddBoundName(name, key);
    if (engine_.Table().FindBinding(key, name) != nullptr ||
        (userVariableClash &&
         engine_.Table().FindUserVariableVisible(name, CurrentPosition()) != nullptr))
        throw SyntaxError(err::kNameInUse);
}

template <typename Number>
Number Evaluation::SumOrProduct(bool product) {
    constexpr bool kFloating = EngineNumber<Number>::kFloating;
    const std::u16string variable = OpeningName();
    // A product may shadow a user variable; a sum may not.
    ClaimBoundName(variable, !product);
    NextToken();
    ExpectToken(TokenKind::Comma);
    if (kFloating && !pass_.computing)
        AddGuardDigit();
    // Limits read with nothing rounded so far are exact where nothing
    // rounded them.
    const bool flagClear = !RoundedSoFar();
    Number lower = ParseLimitFactor<Number>();
    ExpectToken(TokenKind::Comma);
    Number upper = ParseLimitFactor<Number>();
    ExpectToken(TokenKind::Comma);
    const bool exactLimits = flagClear && !RoundedSoFar();

    BindingScope binding(engine_, Current().GetWindow(), Current().GetKey());
    binding.Bind(variable, lower);
    const std::int32_t bodyStart = GetPosition();
    Number acc = StartValue<Number>(workingBits_, product);
    if (!pass_.computing) {
        ParseExpression<Number>();
    } else if (lower > upper) {
        // Nothing to add: the body is only read, so that a term that could
        // not be computed at the lower limit fails nothing.
        WorkingPrecisionGuard precision(*this, working_);
        CheckingGuard reading(*this);
        ParseExpression<Number>();
    } else {
        PostingHold hold(*this);
        const LoopVariableScope loopVariable(*this, variable);
        tokens_.RememberTokens();
        if constexpr (kFloating)
            acc = StartValue<Number>(workingBits_ + GuardBitsFor(Span(lower, upper)), product);
        // A loop carries the error bound where its variable holds its lower
        // limit's and each step adds 1 exactly: a Complex loop as the
        // grammar counts its terms, a Real one between exact limits by its
        // own count (the pass's count set aside meanwhile).
        if constexpr (std::is_same_v<Number, Complex>) {
            if (StepsExactly(lower, upper))
                loopVariables_.back().exactSteps = true;
            else
                Unbounded();
            AddReadTerms<Number>(acc, lower, upper, product, binding, variable, bodyStart);
        } else if constexpr (std::is_same_v<Number, Real>) {
            AddRealTerms(acc, lower, upper, product, binding, variable, bodyStart, exactLimits);
        } else {
            Unbounded();
            AddReadTerms<Number>(acc, lower, upper, product, binding, variable, bodyStart);
        }
        // The body's end is where the last reading left it; an empty loop
        // never read it.
    }
    ExpectToken(TokenKind::CloseParenthesis);
    return acc;
}

void Evaluation::AddRealTerms(Real& acc, const Real& lower, const Real& upper, bool product,
                              BindingScope& binding, const std::u16string& variable,
                              std::int32_t bodyStart, bool exactLimits) {
    const bool counted = exactLimits && pass_.bounded && lower.GetMeasure().IsEmpty() &&
                         upper.GetMeasure().IsEmpty() && StepsExactly(lower, upper, workingBits_);
    if (!counted) {
        Unbounded();
        AddCompactTerms(acc, lower, upper, product, binding, variable, bodyStart, false);
        return;
    }
    loopVariables_.back().exactSteps = true;
    const std::int64_t roundings = std::exchange(pass_.roundings, 0);
    const std::int64_t shift = std::exchange(pass_.roundingsShift, 0);
    std::int64_t count = -1;
    try {
        count = AddCompactTerms(acc, lower, upper, product, binding, variable, bodyStart, true);
    } catch (...) {
        pass_.roundings = roundings;
        pass_.roundingsShift = shift;
        Unbounded();
        throw;
    }
    pass_.roundings = roundings;
    pass_.roundingsShift = shift;
    pass_.bounded = true;
    if (count < 0)
        Unbounded();
    else
        AddRoundings(count, 0);
}

std::int64_t Evaluation::AddCompactTerms(Real& acc, const Real& lower, const Real& upper,
                                         bool product, BindingScope& binding,
                                         const std::u16string& variable, std::int32_t bodyStart,
                                         bool counted) {
    Real v = lower;
    // A Real body is read once into a compact form where it can be.
    LoopBody body{variable, bodyStart};
    Real wide;
    Real one;
    bool whole = false;
    LoopBound bound(workingBits_, product);
    bool first = true;
    double count = kGrammarReadTerm;
    while (WithinLimit(v, upper)) {
        BreakTest();
        const Real& term = LoopBodyValue(body, binding, v, counted ? &count : nullptr);
        if (counted) {
            // The first term is the grammar's, counted from the loop's
            // start; a term the grammar read later is not counted apart.
            if (count == kGrammarReadTerm)
                count = first && pass_.bounded && pass_.roundingsShift == 0
                            ? 2 * static_cast<double>(pass_.roundings) + 2
                            : CompactBody::kNoCount;
            // A term with units leaves them in the accumulator.
            if (!term.GetMeasure().IsEmpty())
                bound.Lose();
            if (bound.Holds())
                bound.Add(term, count, acc);
            first = false;
        }
        SumOperands operands;
        if (!product) {
            NoteMagnitude(term);
            NoteMagnitude(acc);
            operands = SumOperandsOf(acc, term, RoundedSoFar());
        }
        AccumulateTerm(acc, term, product, wide);
        if (!product)
            NoteSumResult(acc, operands);
        StepByOne(v, one, whole);
    }
    return counted ? bound.Count(acc, acc.GetPrecisionBits()) : -1;
}

template <typename Number>
void Evaluation::AddReadTerms(Number& acc, const Number& lower, const Number& upper, bool product,
                              BindingScope& binding, const std::u16string& variable,
                              std::int32_t bodyStart) {
    constexpr bool kFloating = EngineNumber<Number>::kFloating;
    Number v = lower;
    while (v <= upper) {
        BreakTest();
        tokens_.SetPosition(bodyStart);
        const Number term = ParseExpression<Number>();
        SumOperands operands;
        if constexpr (kFloating) {
            if (!product) {
                NoteMagnitude(term);
                NoteMagnitude(acc);
                operands = SumOperandsOf(acc, term, RoundedSoFar());
            }
        }
        // A part that comes out 0 of nonzero ones may be what their
        // roundings left.
        std::array<bool, 2> made{};
        std::optional<Complex> before;
        if constexpr (std::is_same_v<Number, Complex>) {
            made = PartsMade(acc, term, product);
            if (!product && RoundedSoFar() && pass_.bounded)
                before = acc;
        }
        Accumulate(acc, term, product);
        if constexpr (std::is_same_v<Number, Complex>) {
            NoteVanishedParts(acc, made);
            // As the grammar's product and sum count them; the
            // accumulator's guard bits only shrink its roundings.
            if (product)
                pass_.roundings += 1 + kComplexProductRoundings;
            else
                NoteSumOfModuli(before ? *before : acc, term, acc, before.has_value());
        }
        if constexpr (kFloating) {
            if (!product)
                NoteSumResult(acc, operands);
        }
        v = v + 1;
        binding.Bind(variable, v);
    }
}

#define TQ_INSTANTIATE_SUMS(Number) template Number Evaluation::SumOrProduct<Number>(bool);

TQ_INSTANTIATE_SUMS(Real)
TQ_INSTANTIATE_SUMS(Integer)
TQ_INSTANTIATE_SUMS(Rational)
TQ_INSTANTIATE_SUMS(Complex)

}  // namespace tq
