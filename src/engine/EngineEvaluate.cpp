// Evaluation: the evaluation of one expression (a checking pass, then a
// computing pass per number type) and the check of every Real and Complex
// value at a higher precision before it is shown.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/EngineGuards.h"
#include "engine/EngineNumberTraits.h"
#include "engine/Evaluation.h"
#include "engine/ResultTypeCodes.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Precision.h"
#include "resources/ExceptionText.h"

namespace tq {
namespace {

// Values more than this many decades from the digits shown are checked by a
// decimal conversion, not by scaling.
constexpr double kMostScalePower = 400;

// The digits on which two evaluations of one value agree; 0 when none.
std::int32_t AgreedDigits(const Real& last, const Real& previous) {
    if (last.IsZero() || previous.IsZero())
        return 0;
    const Real difference = last - previous;
    if (difference.IsZero())
        return std::min(last.GetPrecisionDigits(), previous.GetPrecisionDigits());
    const std::int64_t bits = mpfr_get_exp(last.Mpfr()) - mpfr_get_exp(difference.Mpfr()) - 1;
    if (bits <= 0)
        return 0;
    return static_cast<std::int32_t>(std::floor(static_cast<double>(bits) * std::log10(2.0)));
}

// Whether a residue became clearly smaller as the precision grew.
bool Shrank(const Real& last, const Real& previous) {
    if (last.IsZero())
        return true;
    if (previous.IsZero())
        return false;
    return mpfr_get_exp(last.Mpfr()) + 3 < mpfr_get_exp(previous.Mpfr());
}

}  // namespace

// --- One evaluation

void Evaluation::SetWorkingPrecision(std::int32_t digits) {
    // Exact types carry the precision only as a cache key, which may be
    // anything; floating values need at least one digit.
    workingBits_ = DigitsToBits(std::max(digits, 1));
    working_ = digits;
}

void Evaluation::StartComputingPass() {
    tokens_.SetPosition(0);
    tokens_.SetKind(TokenKind::End);
    computing_ = true;
    depth_ = 0;
    unitCategoryText_.clear();
    unitNameText_.clear();
    lastUnitMeasure_ = CompoundNumberMeasure();
    writtenMeasure_ = CompoundNumberMeasure();
    saw_ = {false, false};
    literalBits_ = 0;
    passLiteralBits_ = 0;
    absorbed_ = false;
}

void Evaluation::CheckEnd() const {
    BreakTest();
    if (GetTokenKind() != TokenKind::End)
        throw SyntaxError(err::kUnexpectedSymbol);
}

void Evaluation::CheckPass() {
    const std::int32_t precision = Current().GetPrecision();
    switch (numberType_) {
        case NUMBER_TYPE_REAL:
        case NUMBER_TYPE_COMPLEX:
            if (precision > CCalcEngine::kMaxResultPrecision)
                throw MathException(err::kPrecisionTooLarge);
            SetWorkingPrecision(precision + 4);
            storage_ = precision + 4;
            if (numberType_ == NUMBER_TYPE_REAL) {
                ParseExpression<Real>();
            } else {
                branch_ = 0;
                ParseExpression<Complex>();
            }
            break;
        case NUMBER_TYPE_INTEGER:
            SetWorkingPrecision(precision);
            storage_ = 0;
            ParseExpression<Integer>();
            break;
        case NUMBER_TYPE_RATIONAL:
            SetWorkingPrecision(precision);
            storage_ = 0;
            ParseExpression<Rational>();
            break;
        default:
            throw SyntaxError(err::kUnexpectedSymbol);
    }
}

void Evaluation::Evaluate() {
    tokens_.SetInput(Current().GetText());
    notation_ = Current().GetNotation();
    angleMeasure_ = Current().GetAngleMeasure();
    numberType_ = Current().GetNumberType();
    unitCategoryText_.clear();
    unitNameText_.clear();
    computing_ = false;
    depth_ = 0;
    guardDigits_ = 0;
    checkDigits_ = 0;
    definitionDepth_ = 0;
    postingHolds_ = 0;
    engine_.SetPosting(true);
    if (Current().GetKind() == EXPRESSION_RESULT)
        CheckPass();
    CheckEnd();
    StartComputingPass();
    if (Current().GetKind() != EXPRESSION_RESULT)
        return;
    switch (numberType_) {
        case NUMBER_TYPE_REAL: {
            RecomputeUserUnits<Real>();
            Real value = ComputeReal();
            FileMeasure();
            StoreResultReal(std::move(value));
            break;
        }
        case NUMBER_TYPE_INTEGER: {
            Integer value = ParseExpression<Integer>();
            CheckEnd();
            FileMeasure();
            StoreResultInteger(std::move(value));
            break;
        }
        case NUMBER_TYPE_RATIONAL: {
            RecomputeUserUnits<Rational>();
            StartComputingPass();
            Rational value = ParseExpression<Rational>();
            CheckEnd();
            FileMeasure();
            StoreResultRational(std::move(value));
            break;
        }
        default: {
            RecomputeUserUnits<Complex>();
            ComplexList values = ComputeComplex();
            FileMeasure();
            StoreResultComplexList(std::move(values));
            break;
        }
    }
}

void Evaluation::FileMeasure() {
    CriticalSectionGuard lock(engine_.TableLock());
    if (ParserExpression* result = engine_.Table().FindResult(Current().GetKey())) {
        result->SetMeasureCategory(unitCategoryText_);
        result->SetMeasure(writtenMeasure_);
    }
}

// --- The check at a higher precision

bool Evaluation::LostDigits(const Real& part, std::size_t axis, std::int32_t precision) const {
    if (!saw_[axis] || part.IsNaN() || part.IsInf())
        return false;
    if (part.IsZero())
        return true;
    const std::int64_t lost = largest_[axis] - mpfr_get_exp(part.Mpfr());
    const std::int64_t guard =
        std::int64_t{workingBits_} -
        DigitsToBits(std::clamp(precision, 1, CCalcEngine::kMaxResultPrecision));
    return lost + 4 > guard;
}

Real Evaluation::ComputeRealOnce() {
    StartComputingPass();
    Real value = ParseExpression<Real>();
    if (!EngineNumber<Real>::IsFinite(value))
        throw MathException(err::kOutOfRange);
    CheckEnd();
    return value;
}

template <typename Values>
Evaluation::Attempt<Values> Evaluation::TryAt(std::int32_t digits, Values (Evaluation::*once)()) {
    WorkingPrecisionGuard at(*this, digits);
    Attempt<Values> attempt;
    try {
        attempt.values = (this->*once)();
        attempt.literalBits = passLiteralBits_;
        attempt.absorbed = absorbed_;
        if constexpr (std::is_same_v<Values, Real>) {
            attempt.cancelled = LostDigits(*attempt.values, 0, Current().GetPrecision());
        } else {
            attempt.cancelled =
                std::any_of(branchLost_.begin(), branchLost_.end(),
                            [](const std::array<bool, 2>& l) { return l[0] || l[1]; });
        }
    } catch (const MathException& e) {
        attempt.literalBits = passLiteralBits_;
        attempt.absorbed = absorbed_;
        // Only a math failure may be a matter of precision (a pole taken for
        // one, a value rounded past its domain); syntax, breaks and cancels
        // are what they are.
        attempt.error = e;
    }
    return attempt;
}

// Ziv's strategy over the whole expression: a value is shown once two
// evaluations at different precisions round alike at the digits shown;
// until then the precision grows, doubling, within a bound of rounds and
// digits. A 0, a failure, or a value a function may have absorbed its
// argument into, is believed only at several times the first precision (a
// tiny term vanishes into a rounding at every precision below its size); a 0
// that came from a cancellation, or a failure after an absorption, only at
// the last.
template <typename Values>
Values Evaluation::Confirm(Values (Evaluation::*once)(), const PartsAlike<Values>& alike,
                           const SettleUnconfirmed<Values>& unconfirmed) {
    const std::int32_t precision = std::max(Current().GetPrecision(), 1);
    const std::int32_t working = working_;
    const std::int32_t zeroFloor = 4 * working;
    const std::int32_t ceiling = std::max(working, CheckCeilingDigits(working));
    Attempt<Values> last = TryAt(working, once);
    std::optional<Attempt<Values>> before;
    std::int32_t digits = working;
    std::int32_t shrinks = 0;
    for (std::int32_t round = 0; round <= kMaxCheckRounds; ++round) {
        // The first check must also pass the precision of every literal: a
        // part of the evaluation that does not follow the working precision
        // would otherwise err alike twice.
        const std::int32_t next =
            round == 0 ? std::max(working, BitsToDigits(last.literalBits) + 1) + kFirstCheckDigits
                       : static_cast<std::int32_t>(
                             std::min<std::int64_t>(std::int64_t{digits} * 2, ceiling));
        if (next <= digits)
            break;
        digits = next;
        checkDigits_ = round == 0 ? digits - working : 0;
        Attempt<Values> attempt = TryAt(digits, once);
        checkDigits_ = 0;
        const bool absorbed = attempt.absorbed || last.absorbed;
        if (attempt.error) {
            // A failure is believed only well above the working precision (a
            // root of a cosine whose argument lost its fraction fails at some
            // precisions), and one reached through an absorbed argument
            // (arcoth of a cosh rounded to 1) only at the last.
            if (last.error && last.error->Code() == attempt.error->Code() &&
                digits >= (absorbed ? ceiling : zeroFloor))
                throw *attempt.error;
        } else if (last.values) {
            const bool zeroBelieved =
                digits >= (attempt.cancelled || last.cancelled ? ceiling : zeroFloor);
            const PartsVerdict verdict =
                alike(*last.values, *attempt.values, precision, zeroBelieved);
            // A value far below the terms that made it errs alike at nearby
            // precisions (a function grown just past 1, then 1 taken away): it
            // holds only once it no longer cancels.
            if (verdict.alike && (!absorbed || digits >= zeroFloor) &&
                (verdict.bothZero || !(attempt.cancelled || last.cancelled)))
                return std::move(*attempt.values);
            // A residue that shrinks as the precision grows is 0, once it has
            // shrunk at the last rounds (below some precision it may be what a
            // function absorbed, the same at each).
            shrinks = verdict.shrinking ? shrinks + 1 : 0;
        } else {
            shrinks = 0;
        }
        before = std::exchange(last, std::move(attempt));
    }
    if (last.error)
        throw *last.error;
    const Values* previous = before && before->values ? &*before->values : nullptr;
    return unconfirmed(std::move(*last.values), previous, shrinks >= kShrinkingRounds, precision);
}

namespace {

// Whether the value whose last three of `digits` + 3 digits read `tail`
// (with its fraction) rounds at `digits` alike wherever within `reach` of
// them it lies (both in units of that last digit): rounding goes over at 500;
// below the leading digit's decade the next shorter step is ten times finer.
bool TailRoundsAlike(double tail, double reach) {
    return (tail + reach < 500 && tail - reach > -50) ||
           (tail - reach > 500 && tail + reach < 1500);
}

// The usual case without a decimal conversion: b scaled by an exact power
// of ten to a whole number of `digits` + 3 digits and a fraction. False
// leaves it undecided.
bool SurelyRoundAlikeScaled(const Real& distance, const Real& b, std::size_t digits) {
    long binaryExponent = 0;
    const double mantissa = std::fabs(mpfr_get_d_2exp(&binaryExponent, b.Mpfr(), MPFR_RNDN));
    const double log10Value =
        std::log10(mantissa) + static_cast<double>(binaryExponent) * std::log10(2.0);
    const double power = static_cast<double>(digits) + 2 - std::floor(log10Value);
    if (!(std::fabs(power) < kMostScalePower))
        return false;
    const auto magnitude = static_cast<unsigned long>(std::fabs(power));
    // 10^k = 5^k 2^k: exact with 2.33 k bits.
    Real scale(static_cast<std::int32_t>(magnitude * 7 / 3 + 8));
    mpfr_ui_pow_ui(scale.Mpfr(), 10, magnitude, MPFR_RNDN);
    // A product is exact; a quotient's rounding stays far below one unit.
    Real scaled(b.GetPrecisionBits() + scale.GetPrecisionBits() + 64);
    if (power >= 0)
        mpfr_mul(scaled.Mpfr(), b.Mpfr(), scale.Mpfr(), MPFR_RNDN);
    else
        mpfr_div(scaled.Mpfr(), b.Mpfr(), scale.Mpfr(), MPFR_RNDN);
    mpfr_abs(scaled.Mpfr(), scaled.Mpfr(), MPFR_RNDN);
    Real whole(scaled.GetPrecisionBits());
    mpfr_floor(whole.Mpfr(), scaled.Mpfr());
    // The estimate of the decade may be one off: the whole number must have
    // exactly digits + 3 digits.
    Real bound(static_cast<std::int32_t>((digits + 3) * 7 / 3 + 8));
    mpfr_ui_pow_ui(bound.Mpfr(), 10, digits + 2, MPFR_RNDN);
    if (mpfr_cmp(whole.Mpfr(), bound.Mpfr()) < 0)
        return false;
    mpfr_mul_ui(bound.Mpfr(), bound.Mpfr(), 10, MPFR_RNDN);
    if (mpfr_cmp(whole.Mpfr(), bound.Mpfr()) >= 0)
        return false;
    // The last three digits: the whole number less its thousands.
    Real thousands(whole.GetPrecisionBits());
    mpfr_div_ui(thousands.Mpfr(), whole.Mpfr(), 1000, MPFR_RNDZ);
    mpfr_trunc(thousands.Mpfr(), thousands.Mpfr());
    mpfr_mul_ui(thousands.Mpfr(), thousands.Mpfr(), 1000, MPFR_RNDN);
    mpfr_sub(thousands.Mpfr(), scaled.Mpfr(), thousands.Mpfr(), MPFR_RNDN);
    const double tail = mpfr_get_d(thousands.Mpfr(), MPFR_RNDN);
    Real units(distance.GetPrecisionBits() + scale.GetPrecisionBits() + 8);
    if (power >= 0)
        mpfr_mul(units.Mpfr(), distance.Mpfr(), scale.Mpfr(), MPFR_RNDU);
    else
        mpfr_div(units.Mpfr(), distance.Mpfr(), scale.Mpfr(), MPFR_RNDU);
    return TailRoundsAlike(tail, mpfr_get_d(units.Mpfr(), MPFR_RNDU) * 1.01 + 1e-6);
}

// Whether no value within `distance` of b can round otherwise than b at
// `digits`: first by scaling, else with one conversion of b to three digits
// more and how far the distance reaches in units of the last of them. False
// leaves it undecided.
bool SurelyRoundAlike(const Real& distance, const Real& b, std::size_t digits) {
    if (SurelyRoundAlikeScaled(distance, b, digits))
        return true;
    std::int64_t exponent = 0;
    const std::string text = b.RoundedDigits(digits + 3, exponent);
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() != start + digits + 3)
        return false;
    const int tail = std::stoi(text.substr(text.size() - 3));
    // The tail's own rounding, with room.
    double reach = 1;
    if (!distance.IsZero()) {
        long binaryExponent = 0;
        const double mantissa = mpfr_get_d_2exp(&binaryExponent, distance.Mpfr(), MPFR_RNDU);
        const double units = std::log10(mantissa) +
                             static_cast<double>(binaryExponent) * std::log10(2.0) -
                             static_cast<double>(exponent - static_cast<std::int64_t>(digits) - 3);
        if (!(units < 2))
            return false;
        reach += 1.01 * std::pow(10.0, units);
    }
    return TailRoundsAlike(tail, reach);
}

// Whether every value within |a - b| of b rounds to the same digits as b
// does, at the digits b shows (its precision may vouch for fewer than the
// result's). b is the later, more precise evaluation.
bool RoundAlike(const Real& a, const Real& b, std::int32_t precision) {
    if (a.IsZero() || b.IsZero() || a.IsNegative() != b.IsNegative())
        return false;
    const auto digits = static_cast<std::size_t>(
        std::clamp(std::min(precision, b.GetPrecisionDigits()), 1, Real::kMaxDisplayCount));
    const mpfr_prec_t bits = std::max(mpfr_get_prec(a.Mpfr()), mpfr_get_prec(b.Mpfr())) + 8;
    Real distance(static_cast<std::int32_t>(bits));
    mpfr_sub(distance.Mpfr(), b.Mpfr(), a.Mpfr(), MPFR_RNDU);
    mpfr_abs(distance.Mpfr(), distance.Mpfr(), MPFR_RNDU);
    if (SurelyRoundAlike(distance, b, digits))
        return true;
    Real low(static_cast<std::int32_t>(bits));
    Real high(static_cast<std::int32_t>(bits));
    mpfr_sub(low.Mpfr(), b.Mpfr(), distance.Mpfr(), MPFR_RNDD);
    mpfr_add(high.Mpfr(), b.Mpfr(), distance.Mpfr(), MPFR_RNDU);
    if (low.IsZero() || high.IsZero() || low.IsNegative() != high.IsNegative())
        return false;
    std::int64_t lowExponent = 0;
    std::int64_t highExponent = 0;
    const std::string lowDigits = low.RoundedDigits(digits, lowExponent);
    return lowDigits == high.RoundedDigits(digits, highExponent) && lowExponent == highExponent;
}

Evaluation::PartsVerdict PartAlike(const Real& a, const Real& b, std::int32_t precision,
                                   bool zeroBelieved) {
    if (a.IsZero() && b.IsZero())
        return {zeroBelieved, true, true};
    // A residue may come out exactly 0 at one precision and tiny at the next.
    return {RoundAlike(a, b, precision), a.IsZero() || Shrank(b, a), false};
}

// A part the evaluations never agreed on: 0 for a residue that kept
// shrinking, else the digits the last two agree on; none fails.
Real SettlePart(Real part, const Real* before, bool shrinking, std::int32_t precision) {
    if (shrinking) {
        Real zero(part.GetPrecisionBits());
        zero.SetMeasure(part.GetMeasure());
        return zero;
    }
    const std::int32_t agreed = before == nullptr ? 0 : AgreedDigits(part, *before);
    if (agreed < 1)
        throw MathException(err::kDigitsUnconfirmed);
    part.LimitPrecisionDigits(std::min(agreed, precision));
    return part;
}

}  // namespace

std::int32_t Evaluation::CheckCeilingDigits(std::int32_t working) {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{working} << (kMaxCheckRounds + 1), kMaxCheckDigits));
}

Real Evaluation::ComputeReal() {
    return Confirm<Real>(
        &Evaluation::ComputeRealOnce,
        [](const Real& a, const Real& b, std::int32_t precision, bool zeroBelieved) {
            return PartAlike(a, b, precision, zeroBelieved);
        },
        [](Real last, const Real* before, bool shrinking, std::int32_t precision) {
            return SettlePart(std::move(last), before, shrinking, precision);
        });
}

ComplexList Evaluation::CollectBranches() {
    const std::int32_t precision = Current().GetPrecision();
    const std::int32_t wanted = settings_->GetComplexParams().ResultsCount;
    ComplexList values;
    branchLost_.clear();
    for (std::int32_t pass = 0; pass < kMaxBranchPasses && values.GetCount() < wanted; ++pass) {
        StartComputingPass();
        branch_ = static_cast<BranchSelector>(pass);
        branched_ = false;
        Complex value = ParseExpression<Complex>();
        if (!EngineNumber<Complex>::IsFinite(value))
            throw MathException(err::kOutOfRange);
        // What is left of the counter after every choice was taken: once it
        // is not 0, every combination of branches has been met.
        if (pass > 0 && branch_ != 0)
            break;
        if (values.Find(value) >= 0)
            continue;
        branchLost_.push_back({LostDigits(value.RealPart(), 0, precision),
                               LostDigits(value.ImagPart(), 1, precision)});
        values.Add(std::move(value));
        if (!branched_)
            break;  // one value only
    }
    CheckEnd();
    return values;
}

ComplexList Evaluation::ComputeComplex() {
    auto alike = [](const ComplexList& a, const ComplexList& b, std::int32_t precision,
                    bool zeroBelieved) {
        if (a.GetCount() != b.GetCount())
            return Evaluation::PartsVerdict{false, false, false};
        Evaluation::PartsVerdict all{true, true, true};
        for (std::int32_t i = 0; i < a.GetCount(); ++i) {
            const Complex& x = a.GetAt(i);
            const Complex& y = b.GetAt(i);
            for (const auto& v : {PartAlike(x.RealPart(), y.RealPart(), precision, zeroBelieved),
                                  PartAlike(x.ImagPart(), y.ImagPart(), precision, zeroBelieved)}) {
                all.alike = all.alike && v.alike;
                all.shrinking = all.shrinking && v.shrinking;
                all.bothZero = all.bothZero && v.bothZero;
            }
        }
        return all;
    };
    auto unconfirmed = [](ComplexList last, const ComplexList* before, bool shrinking,
                          std::int32_t precision) {
        const bool paired = before != nullptr && before->GetCount() == last.GetCount();
        ComplexList result;
        for (std::int32_t i = 0; i < last.GetCount(); ++i) {
            const Complex& z = last.GetAt(i);
            const Complex* w = paired ? &before->GetAt(i) : nullptr;
            // A part the two agree on keeps its digits; only a part that moved
            // is settled.
            auto settle = [&](const Real& part, const Real* other) {
                if (other != nullptr && PartAlike(*other, part, precision, true).alike)
                    return part;
                return SettlePart(part, other,
                                  shrinking && (other == nullptr || Shrank(part, *other)),
                                  precision);
            };
            Complex settled(settle(z.RealPart(), w ? &w->RealPart() : nullptr),
                            settle(z.ImagPart(), w ? &w->ImagPart() : nullptr));
            if (result.Find(settled) < 0)
                result.Add(std::move(settled));
        }
        return result;
    };
    return Confirm<ComplexList>(&Evaluation::CollectBranches, alike, unconfirmed);
}

}  // namespace tq
