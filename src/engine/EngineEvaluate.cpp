// Evaluation: the evaluation of one expression (a checking pass, then a
// computing pass per number type) and the second look at results that
// cancelled.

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

// --- Cancellation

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

// A result far below the terms that made it has lost digits to their
// rounding. It is computed again at twice the working precision until its
// digits hold; a residue that keeps shrinking is 0, and a value that never
// settles keeps only the digits on which the last two rounds agree.
Real Evaluation::ComputeReal() {
    const std::int32_t precision = Current().GetPrecision();
    const std::int32_t working = working_;
    Real value = ComputeRealOnce();
    if (!LostDigits(value, 0, precision))
        return value;
    Real previous = value;
    bool shrinking = true;
    std::int32_t digits = working;
    for (std::int32_t round = 0; round < kMaxCancellationRounds; ++round) {
        digits *= 2;
        WorkingPrecisionGuard more(*this, digits);
        Real next = ComputeRealOnce();
        const bool lost = LostDigits(next, 0, precision);
        more.Restore();
        if (!lost) {
            next.SetPrecisionBits(workingBits_);
            return next;
        }
        shrinking = shrinking && Shrank(next, previous);
        previous = std::exchange(value, std::move(next));
    }
    SetWorkingPrecision(working);
    const std::int32_t agreed = shrinking ? 0 : AgreedDigits(value, previous);
    if (agreed < 1) {
        Real zero(workingBits_);
        zero.SetMeasure(value.GetMeasure());
        return zero;
    }
    value.LimitPrecisionDigits(std::min(agreed, std::max(precision, 1)));
    return value;
}

ComplexList Evaluation::CollectBranches(std::vector<std::array<bool, 2>>& lost) {
    const std::int32_t precision = Current().GetPrecision();
    const std::int32_t wanted = settings_->GetComplexParams().ResultsCount;
    ComplexList values;
    lost.clear();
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
        lost.push_back({LostDigits(value.RealPart(), 0, precision),
                        LostDigits(value.ImagPart(), 1, precision)});
        values.Add(std::move(value));
        if (!branched_)
            break;  // one value only
    }
    CheckEnd();
    return values;
}

ComplexList Evaluation::ComputeComplex() {
    const std::int32_t precision = Current().GetPrecision();
    const std::int32_t working = working_;
    std::vector<std::array<bool, 2>> lost;
    ComplexList values = CollectBranches(lost);
    auto anyLost = [&] {
        return std::any_of(lost.begin(), lost.end(),
                           [](const std::array<bool, 2>& l) { return l[0] || l[1]; });
    };
    if (!anyLost())
        return values;
    ComplexList previous = values;
    std::vector<std::array<bool, 2>> shrinking(lost.size(), {true, true});
    bool settled = false;
    std::int32_t digits = working;
    for (std::int32_t round = 0; round < kMaxCancellationRounds && !settled; ++round) {
        digits *= 2;
        WorkingPrecisionGuard more(*this, digits);
        ComplexList next = CollectBranches(lost);
        more.Restore();
        settled = !anyLost();
        if (next.GetCount() == values.GetCount()) {
            for (std::int32_t i = 0; i < next.GetCount(); ++i) {
                const auto k = static_cast<std::size_t>(i);
                shrinking[k][0] =
                    shrinking[k][0] && Shrank(next.GetAt(i).RealPart(), values.GetAt(i).RealPart());
                shrinking[k][1] =
                    shrinking[k][1] && Shrank(next.GetAt(i).ImagPart(), values.GetAt(i).ImagPart());
            }
        } else {
            shrinking.assign(lost.size(), {true, true});
        }
        previous = std::exchange(values, std::move(next));
    }
    SetWorkingPrecision(working);
    const bool paired = previous.GetCount() == values.GetCount();
    auto settle = [&](Real part, const Real* before, bool partLost, bool partShrinking) {
        if (!partLost) {
            part.SetPrecisionBits(workingBits_);
            return part;
        }
        const std::int32_t agreed =
            partShrinking || before == nullptr ? 0 : AgreedDigits(part, *before);
        if (agreed < 1) {
            Real zero(workingBits_);
            zero.SetMeasure(part.GetMeasure());
            return zero;
        }
        part.LimitPrecisionDigits(std::min(agreed, std::max(precision, 1)));
        return part;
    };
    ComplexList result;
    for (std::int32_t i = 0; i < values.GetCount(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Complex& z = values.GetAt(i);
        const Complex* before = paired ? &previous.GetAt(i) : nullptr;
        Complex settledValue(settle(z.RealPart(), before ? &before->RealPart() : nullptr,
                                    lost[k][0], shrinking[k][0]),
                             settle(z.ImagPart(), before ? &before->ImagPart() : nullptr,
                                    lost[k][1], shrinking[k][1]));
        if (result.Find(settledValue) < 0)
            result.Add(std::move(settledValue));
    }
    return result;
}

}  // namespace tq
