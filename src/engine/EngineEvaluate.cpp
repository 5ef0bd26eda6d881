// Evaluation: the evaluation of one expression (a checking pass, then a
// computing pass per number type) and the check of every Real and Complex
// value at a higher precision before it is shown.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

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

// Whether a residue fell by at least half the bits the precision gained, as
// the roundings that make it do.
bool ShrankWithPrecision(const Real& last, const Real& previous, std::int64_t gainedBits) {
    if (previous.IsZero())
        return false;
    return last.IsZero() || std::int64_t{mpfr_get_exp(last.Mpfr())} + gainedBits / 2 <=
                                mpfr_get_exp(previous.Mpfr());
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

void Evaluation::ClearPassUnits() {
    passUnits_.unitCategoryText.clear();
    passUnits_.unitNameText.clear();
    passUnits_.lastUnitMeasure.Clear();
    passUnits_.writtenMeasure.Clear();
}

void Evaluation::StartComputingPass() {
    tokens_.SetPosition(0);
    tokens_.SetKind(TokenKind::End);
    pass_ = Pass{};
    pass_.computing = true;
    ClearPassUnits();
    mpfr_clear_inexflag();
}

void Evaluation::ExpectToken(TokenKind kind) const {
    if (GetTokenKind() != kind)
        throw SyntaxError(err::kUnexpectedSymbol);
}

std::u16string Evaluation::OpeningName() {
    NextToken();
    ExpectToken(TokenKind::OpenParenthesis);
    NextToken();
    if (GetTokenKind() != TokenKind::Name)
        throw SyntaxError(err::kNameExpected);
    return std::u16string(GetTokenText());
}

void Evaluation::CheckEnd() const {
    BreakTest();
    ExpectToken(TokenKind::End);
}

void Evaluation::SetPassPrecision() {
    SetPassPrecision(Current().GetPrecision());
}

void Evaluation::SetPassPrecision(std::int32_t precision) {
    switch (numberType_) {
        case NUMBER_TYPE_REAL:
        case NUMBER_TYPE_COMPLEX:
            if (precision > CCalcEngine::kMaxResultPrecision)
                throw MathException(err::kPrecisionTooLarge);
            SetWorkingPrecision(precision + 4);
            storage_ = precision + 4;
            break;
        case NUMBER_TYPE_INTEGER:
        case NUMBER_TYPE_RATIONAL:
            SetWorkingPrecision(precision);
            storage_ = 0;
            break;
        default:
            throw SyntaxError(err::kUnexpectedSymbol);
    }
}

void Evaluation::CheckPass() {
    SetPassPrecision();
    switch (numberType_) {
        case NUMBER_TYPE_REAL:
            ParseExpression<Real>();
            break;
        case NUMBER_TYPE_COMPLEX:
            branch_ = 0;
            ParseExpression<Complex>();
            break;
        case NUMBER_TYPE_INTEGER:
            ParseExpression<Integer>();
            break;
        default:
            ParseExpression<Rational>();
            break;
    }
}

void Evaluation::Begin() {
    tokens_.SetInput(Current().GetText());
    tokens_.RememberTokens();
    notation_ = Current().GetNotation();
    angleMeasure_ = Current().GetAngleMeasure();
    numberType_ = Current().GetNumberType();
    pass_ = Pass{};
    ClearPassUnits();
    reading_ = Reading{};
    if (!resolved_.empty()) {
        std::uint64_t generation = 0;
        {
            CriticalSectionGuard lock(engine_.TableLock());
            generation = engine_.Table().GetDefinitionGeneration();
        }
        // Names of keys and positions gone would fill the list: it starts
        // again.
        if (generation != resolvedGeneration_ || resolved_.size() >= kMaxResolvedNames / 2)
            resolved_.clear();
    }
    ++evaluationSerial_;
    engine_.SetPosting(true);
}

std::uint64_t Evaluation::BothPassesMark() const {
    const ExpressionKey key = Current().GetKey();
    const std::uint64_t text = std::hash<std::u16string_view>{}(Current().GetText().GetText());
    return text ^ ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.formulaKey)) << 32 |
                    static_cast<std::uint32_t>(key.nodeId)) *
                   0x9E3779B97F4A7C15ULL);
}

Evaluation::Alone Evaluation::ComputeAlone() {
    if (Current().GetKind() != EXPRESSION_RESULT)
        return Alone::NotTried;
    const bool floating = numberType_ == NUMBER_TYPE_REAL || numberType_ == NUMBER_TYPE_COMPLEX;
    if (!floating && numberType_ != NUMBER_TYPE_INTEGER && numberType_ != NUMBER_TYPE_RATIONAL)
        return Alone::NotTried;
    if (floating && Current().GetPrecision() > CCalcEngine::kMaxResultPrecision)
        return Alone::NotTried;
    SetPassPrecision();
    if (numberType_ != NUMBER_TYPE_INTEGER) {
        // The units are valued before the computing pass where a precision
        // is new to them: that stays with the two passes.
        CriticalSectionGuard lock(engine_.TableLock());
        if (engine_.IsUnitPrecisionMissing(numberType_, working_))
            return Alone::NotTried;
    }
    computingAlone_ = true;
    aloneMemoMiss_.reset();
    try {
        switch (numberType_) {
            case NUMBER_TYPE_REAL: {
                Real value = ComputeReal();
                computingAlone_ = false;
                StoreResultReal(std::move(value));
                break;
            }
            case NUMBER_TYPE_COMPLEX: {
                ComplexList values = ComputeComplex();
                computingAlone_ = false;
                StoreResultComplexList(std::move(values));
                break;
            }
            case NUMBER_TYPE_INTEGER: {
                StartComputingPass();
                Integer value = ComputeExact<Integer>();
                computingAlone_ = false;
                StoreResultInteger(std::move(value));
                break;
            }
            default: {
                StartComputingPass();
                Rational value = ComputeExact<Rational>();
                computingAlone_ = false;
                StoreResultRational(std::move(value));
                break;
            }
        }
    } catch (...) {
        // Whatever the pass met (an error, a break, a definition), the two
        // passes decide it from the start: an error is reported where they
        // report it, a syntax error before any math error further left.
        if (!computingAlone_)
            throw;
        computingAlone_ = false;
        return Alone::GivenUp;
    }
    return Alone::Done;
}

bool Evaluation::TakesBothPassesAfterMemoMiss(std::uint64_t mark, std::uint64_t generation) {
    if (memoMisses_.size() >= kMaxBothPasses)
        memoMisses_.clear();
    const auto [it, first] = memoMisses_.try_emplace(mark, generation);
    if (first || it->second != generation) {
        it->second = generation;
        return false;
    }
    return true;
}

void Evaluation::Evaluate(FirstPass first) {
    Begin();
    if (first == FirstPass::ComputingWhereSimple && !MarkedForBothPasses()) {
        const Alone alone = ComputeAlone();
        if (alone == Alone::Done)
            return;
        const std::optional<std::uint64_t> memoMiss = std::exchange(aloneMemoMiss_, {});
        if (alone == Alone::GivenUp) {
            // The current expression is the same again: every definition the
            // pass entered was left.
            const std::uint64_t mark = BothPassesMark();
            if (!memoMiss || TakesBothPassesAfterMemoMiss(mark, *memoMiss)) {
                if (bothPasses_.size() >= kMaxBothPasses)
                    bothPasses_.clear();
                bothPasses_.insert(mark);
            }
        }
        Begin();
    }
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
            StoreResultReal(std::move(value));
            break;
        }
        case NUMBER_TYPE_INTEGER: {
            Integer value = ParseExpression<Integer>();
            CheckEnd();
            StoreResultInteger(std::move(value));
            break;
        }
        case NUMBER_TYPE_RATIONAL: {
            RecomputeUserUnits<Rational>();
            StartComputingPass();
            Rational value = ParseExpression<Rational>();
            CheckEnd();
            StoreResultRational(std::move(value));
            break;
        }
        default: {
            RecomputeUserUnits<Complex>();
            ComplexList values = ComputeComplex();
            StoreResultComplexList(std::move(values));
            break;
        }
    }
}

void Evaluation::ValueUserUnits(std::int32_t precision) {
    Begin();
    numberType_ = NUMBER_TYPE_REAL;
    SetPassPrecision(precision);
    StartComputingPass();
    RecomputeUserUnits<Real>();
}

// --- The check at a higher precision

bool Evaluation::LostDigits(const Real& part, std::size_t axis, std::int32_t precision) const {
    if (!pass_.saw[axis] || part.IsNaN() || part.IsInf())
        return false;
    if (part.IsZero())
        return true;
    const std::int64_t lost = pass_.largest[axis] - mpfr_get_exp(part.Mpfr());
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

namespace {

// Whether a value's part along the real axis, where the functions' points
// lie, is 0 or beyond every number.
bool RealPartVanished(const Real& value) {
    return value.IsZero() || !mpfr_number_p(value.Mpfr());
}

// Whether a value whose pass saturated beyond the check's reach vanished:
// of a list, only those values count (coth of the fourth roots of 10^26
// lists 1 beside values on the imaginary axis).
template <typename Attempt>
bool SaturatedValueVanished(const Attempt& attempt) {
    if (!attempt.values)
        return false;
    if constexpr (std::is_same_v<std::decay_t<decltype(*attempt.values)>, Real>) {
        return attempt.resolving.saturatedBeyondReach && RealPartVanished(*attempt.values);
    } else {
        const ComplexList& values = *attempt.values;
        const bool perPass =
            attempt.passBounds.size() == static_cast<std::size_t>(values.GetCount());
        for (std::int32_t i = 0; i < values.GetCount(); ++i) {
            const ResolvingBits& r = perPass
                                         ? attempt.passBounds[static_cast<std::size_t>(i)].resolving
                                         : attempt.resolving;
            if (r.saturatedBeyondReach && RealPartVanished(values.GetAt(i).RealPart()))
                return true;
        }
        return false;
    }
}

// Beyond the check's reach, a value that kept its saturated 1 is right as
// it is unless it vanished or failed.
template <typename Attempt>
bool BlockedBeyondReach(const Attempt& attempt) {
    return attempt.resolving.saturatedBeyondReach &&
           (attempt.error || SaturatedValueVanished(attempt));
}

// Whether part k of an attempt lay at the roundings of a cancelled sum.
template <typename Attempt>
bool AtFloorIn(const Attempt& attempt, std::size_t k) {
    return k < attempt.atFloor.size() && attempt.atFloor[k];
}

bool AllZero(const Real& value) {
    return value.IsZero();
}

bool AllZero(const ComplexList& values) {
    for (std::int32_t i = 0; i < values.GetCount(); ++i) {
        if (!values.GetAt(i).RealPart().IsZero() || !values.GetAt(i).ImagPart().IsZero())
            return false;
    }
    return true;
}

}  // namespace

template <typename Values>
bool Evaluation::ResiduesSettle(const PartsVerdict& verdict,
                                const std::vector<std::int32_t>& falling,
                                const Attempt<Values>& attempt, const Attempt<Values>& last) {
    const std::size_t parts = falling.size();
    if (parts == 0 || verdict.partAlike.size() != parts || attempt.lostParts.size() != parts ||
        last.lostParts.size() != parts)
        return false;
    // A cancellation's exact 0 at each of those rounds is a residue too
    // (exp(jx) and cos x + j sin x, each correctly rounded), unless a
    // function may have absorbed what it would show.
    const bool absorbed = attempt.absorbed || last.absorbed;
    bool settling = false;
    for (std::size_t k = 0; k < parts; ++k) {
        if (falling[k] >= kShrinkingRounds && (!verdict.partZero[k] || !absorbed))
            settling = true;
        else if (!verdict.partAlike[k] || attempt.lostParts[k] || last.lostParts[k])
            return false;
    }
    return settling;
}

ResolvingBits Evaluation::PastCutResolving() const {
    return {Resolution::Saturated,
            std::min<std::int64_t>(2 * std::int64_t{attemptNotes_.cutLiteralBits},
                                   DigitsToBits(kMaxCheckDigits - 2))};
}

template <typename Values>
Evaluation::Attempt<Values> Evaluation::TryAt(std::int32_t digits, Values (Evaluation::*once)()) {
    WorkingPrecisionGuard at(*this, digits);
    Attempt<Values> attempt;
    attempt.digits = digits;
    attempt.bits = workingBits_;
    attemptNotes_ = AttemptNotes{};
    // A literal cut for a call may hold what cancelled, vanished or failed:
    // the check goes on past its own precision, where nothing is cut, to
    // twice that, which a cancellation of as many digits leaves.
    auto pastCut = [&] {
        if (attemptNotes_.cutLiteralBits > 0)
            attempt.resolving = WorseResolving(attempt.resolving, PastCutResolving());
    };
    try {
        attempt.values = (this->*once)();
        attempt.literalBits = pass_.passLiteralBits;
        attempt.absorbed = pass_.absorbed;
        attempt.resolving = pass_.resolving;
        attempt.roundings = pass_.bounded ? pass_.roundings : -1;
        attempt.roundingsShift = pass_.roundingsShift;
        if constexpr (std::is_same_v<Values, Real>) {
            attempt.exact = !RoundedSoFar();
            attempt.cancelled = LostDigits(*attempt.values, 0, Current().GetPrecision());
            attempt.lostParts = {attempt.cancelled};
            attempt.resolving = WorseResolving(attempt.resolving, NoiseResolving(*attempt.values));
            attempt.atFloor = {AtNoiseFloor(*attempt.values)};
        } else {
            attempt.cancelled =
                std::any_of(branchLost_.begin(), branchLost_.end(),
                            [](const std::array<bool, 2>& l) { return l[0] || l[1]; });
            attempt.passBounds = branchBounds_;
            attempt.dropped = branchDropped_;
            for (const std::array<bool, 2>& parts : branchAtFloor_)
                attempt.atFloor.insert(attempt.atFloor.end(), parts.begin(), parts.end());
            for (const std::array<bool, 2>& parts : branchLost_)
                attempt.lostParts.insert(attempt.lostParts.end(), parts.begin(), parts.end());
            for (const std::array<bool, 2>& parts : branchHeldZeros_)
                attempt.heldZeros.insert(attempt.heldZeros.end(), parts.begin(), parts.end());
        }
        attempt.termAbsorbed = attemptNotes_.termAbsorbed;
        attempt.absorbedTermBits = attemptNotes_.absorbedTermBits;
        // A 0 after a sum took a term wholly below its rounding may be that
        // term vanished (ln(1 + 10^-20000)): unresolved up to the precision
        // that holds it, past the check's reach a failure.
        if (attemptNotes_.termAbsorbed && AllZero(*attempt.values))
            attempt.resolving = WorseResolving(
                attempt.resolving, {Resolution::Unresolved,
                                    std::min<std::int64_t>(attemptNotes_.absorbedTermBits +
                                                               ShownBits() + kArgumentMarginBits,
                                                           kPrecisionLimitBits)});
        if (attempt.cancelled || attemptNotes_.cutCancelled || AllZero(*attempt.values))
            pastCut();
    } catch (const MathException& e) {
        attempt.literalBits = pass_.passLiteralBits;
        attempt.absorbed = pass_.absorbed;
        attempt.resolving = pass_.resolving;
        attempt.termAbsorbed = attemptNotes_.termAbsorbed;
        attempt.absorbedTermBits = attemptNotes_.absorbedTermBits;
        pastCut();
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
    if (!confirmValues_)
        return (this->*once)();
    const std::int32_t working = working_;
    ConfirmRounds<Values> s;
    s.precision = std::max(Current().GetPrecision(), 1);
    s.working = working;
    s.zeroFloor = 4 * working;
    // A residue that fell with the precision at the last rounds, at least
    // this far up, would only go on falling: the roundings of a cancellation
    // alone make it (what a sum absorbed, a saturation, a cut literal or a
    // huge angle block it until they are resolved).
    s.residueFloor = 2 * working;
    s.ceiling = std::max(working, CheckCeilingDigits(working));
    s.digits = working;
    s.last = TryAt(working, once);
    if (VouchedFor(s.last, s.precision))
        return std::move(*s.last.values);
    s.asked = DigitsTheBoundAsks(s.last, s.precision);
    ++confirmingEvaluations_;
    for (std::int32_t round = 0;
         round <= kMaxCheckRounds ||
         (round <= kMaxBlockedRounds && (Blocked(s.last, s.ceiling) || s.digits < s.confirmTo));
         ++round) {
        const std::int32_t next = NextCheckDigits(s, round);
        if (next <= s.digits)
            break;
        s.digits = next;
        reading_.checkDigits = round == 0 ? s.digits - working : 0;
        reading_.checkRound = true;
        Attempt<Values> attempt = TryAt(s.digits, once);
        ++checkEvaluations_;
        checkDigitsTaken_ += s.digits;
        reading_.checkDigits = 0;
        // The error bound may vouch at the higher precision what it could
        // not at the first (a value next to a rounding boundary, a sum that
        // cancelled some digits): no third evaluation is needed then.
        if (VouchedFor(attempt, s.precision))
            return std::move(*attempt.values);
        if (std::optional<Values> settled = JudgeRound(s, attempt, alike, unconfirmed))
            return std::move(*settled);
        s.before = std::exchange(s.last, std::move(attempt));
    }
    return AfterTheRounds(s, once, alike, unconfirmed);
}

// The precision of the next round: doubling, from the first round past
// every literal's and as far as the bound asked, a few digits where one
// fall is short, and where the last attempt is blocked, as far as it needs.
template <typename Values>
std::int32_t Evaluation::NextCheckDigits(ConfirmRounds<Values>& s, std::int32_t round) {
    // The first check must also pass the precision of every literal: a
    // part of the evaluation that does not follow the working precision
    // would otherwise err alike twice.
    std::int32_t next =
        round == 0 ? std::max(s.working, BitsToDigits(s.last.literalBits) + 1) + kFirstCheckDigits
                   : static_cast<std::int32_t>(std::min<std::int64_t>(
                         std::int64_t{s.digits} * 2, std::max(s.ceiling, s.confirmTo)));
    // Where the bound fell short by a known condition (a sum that
    // cancelled, a function near a pole), the first check goes as far
    // as that asks, below where zeros are believed: its own bound then
    // vouches at once.
    if (round == 0 && s.asked <= s.zeroFloor)
        next = std::max(next, s.asked);
    // A round that went as far as a known need asked is confirmed a quarter
    // above it, not at twice or at the ceiling: its own evaluation tells
    // whether a need beyond it was met. Not below where zeros, failures and
    // residues are believed, which would only take a round more.
    if (round > 0 && s.confirmTo > s.digits) {
        std::int32_t confirming = std::max(s.confirmTo, s.zeroFloor);
        // A residue there settles in two rounds below the ceiling, in one
        // at it: the ceiling where that costs less.
        if (s.last.cancelled && s.ceiling > confirming &&
            2 * std::int64_t{s.ceiling} < 3 * std::int64_t{confirming})
            confirming = s.ceiling;
        next = std::min(next, confirming);
    }
    if (std::exchange(s.oneFallShort, false))
        next = std::min(next, s.digits + kFirstCheckDigits);
    // What lies beyond reach is taken first only where nothing within
    // it is left to take.
    if (!BlockedWithinReach(s.last, s.ceiling) && BlockedBeyondReach(s.last))
        throw MathException(err::kDigitsUnconfirmed);
    if (Blocked(s.last, s.ceiling))
        next = BlockedCheckDigits(s, next);
    return next;
}

// Past the last round only while the last attempt is blocked, and then
// straight to the precision it needs, up to the engine's limit, with a
// round to confirm it: where the precision needed is known, a quarter more,
// as far from the estimate's margin as twice and far cheaper.
template <typename Values>
std::int32_t Evaluation::BlockedCheckDigits(ConfirmRounds<Values>& s, std::int32_t next) const {
    const Attempt<Values>& last = s.last;
    // Where the precision needed is unknown (an argument on a branch
    // point), up to the ceiling, where it is taken to lie there; at
    // once as far as a term a sum absorbed asks, which is likely
    // what the argument lacks (arcosh(1 + 10^-300)).
    const std::int64_t needed =
        last.resolving.bits > 0
            ? std::int64_t{BitsToDigits(static_cast<std::int32_t>(
                               std::min<std::int64_t>(last.resolving.bits, kPrecisionLimitBits))) +
                           2}
            : std::min<std::int64_t>(
                  std::max(std::int64_t{s.digits} * 2, AbsorbedTermDigits(last.absorbedTermBits)),
                  s.ceiling);
    if (needed > kMaxCheckDigits)
        throw MathException(err::kDigitsUnconfirmed);
    next = std::max(next, static_cast<std::int32_t>(needed));
    // An argument taken to lie on a branch point at the ceiling is
    // confirmed at twice that: one just off it (arcsin of coth 3864)
    // may show there.
    const std::int64_t confirming =
        last.resolving.bits > 0
            ? std::min<std::int64_t>(2 * std::int64_t{next}, next + next / 4 + kFirstCheckDigits)
            : 2 * std::int64_t{next};
    s.confirmTo = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::max<std::int64_t>(s.confirmTo, confirming), kMaxCheckDigits));
    return next;
}

// Where two rounds that agree are believed. What a function or a sum
// absorbed (tanh of 400 - 7j rounded to 1, 1 + 10^-40) errs alike at every
// precision that still absorbs it: such a value holds only from several times
// the first precision, and where the bound could not vouch for it, only from
// as far as the bound asked.
template <typename Values>
std::int32_t Evaluation::BelievedFrom(const ConfirmRounds<Values>& s,
                                      const Attempt<Values>& attempt) const {
    const Attempt<Values>& last = s.last;
    const bool absorbed = attempt.absorbed || last.absorbed;
    const bool termAbsorbed = attempt.termAbsorbed && last.termAbsorbed;
    std::int32_t from = absorbed ? s.zeroFloor : 0;
    if ((absorbed || termAbsorbed) && s.asked > 0)
        from = std::max(from, std::min(s.asked, s.ceiling));
    return from;
}

// A round's attempt against the last: a failure believed, or a value that
// holds or whose residues settled; otherwise no value, and the rounds go on.
template <typename Values>
std::optional<Values> Evaluation::JudgeRound(ConfirmRounds<Values>& s, Attempt<Values>& attempt,
                                             const PartsAlike<Values>& alike,
                                             const SettleUnconfirmed<Values>& unconfirmed) {
    const Attempt<Values>& last = s.last;
    if (attempt.error) {
        // A failure is believed only well above the working precision (a
        // root of a cosine whose argument lost its fraction fails at some
        // precisions), and one reached through an absorbed argument
        // (arcoth of a cosh rounded to 1) only at the last.
        const bool absorbed = attempt.absorbed || last.absorbed;
        if (last.error && last.error->Code() == attempt.error->Code() &&
            s.digits >= (absorbed ? s.ceiling : s.zeroFloor) && !Blocked(attempt, s.ceiling) &&
            !Blocked(last, s.ceiling))
            throw *attempt.error;
        return std::nullopt;
    }
    if (!last.values) {
        s.shrinks.clear();
        s.falling.clear();
        return std::nullopt;
    }
    const bool zeroBelieved =
        s.digits >= (attempt.cancelled || last.cancelled ? s.ceiling : s.zeroFloor);
    PartsVerdict verdict = alike(*last.values, *attempt.values, s.precision, zeroBelieved,
                                 std::int64_t{DigitsToBits(s.digits)} - DigitsToBits(last.digits));
    // A 0 part by symmetry or exact arithmetic at both holds at once.
    for (std::size_t k = 0; k < verdict.partZero.size(); ++k) {
        if (verdict.partZero[k] && k < attempt.heldZeros.size() && k < last.heldZeros.size() &&
            attempt.heldZeros[k] && last.heldZeros[k])
            verdict.partAlike[k] = true;
    }
    verdict.alike =
        !verdict.partAlike.empty() &&
        std::all_of(verdict.partAlike.begin(), verdict.partAlike.end(), [](bool b) { return b; });
    // A value far below the terms that made it errs alike at nearby
    // precisions (a function grown just past 1, then 1 taken away): it
    // holds only once it no longer cancels. The later evaluation alone must
    // not: its guard digits hold what the earlier's lost.
    const std::int32_t believedFrom = BelievedFrom(s, attempt);
    if (verdict.alike && s.digits < believedFrom)
        s.confirmTo = std::max(s.confirmTo, believedFrom);
    if (verdict.alike && s.digits >= believedFrom && (verdict.bothZero || !attempt.cancelled) &&
        !Blocked(attempt, s.ceiling) && !Blocked(last, s.ceiling))
        return std::move(*attempt.values);
    return SettledResidues(s, attempt, verdict, unconfirmed);
}

// A residue that shrinks as the precision grows is 0, once it has shrunk at
// the last rounds (below some precision it may be what a function absorbed,
// the same at each). Each part is judged on its own: a stable part beside a
// residue leaves it a residue.
template <typename Values>
std::optional<Values> Evaluation::SettledResidues(ConfirmRounds<Values>& s,
                                                  Attempt<Values>& attempt,
                                                  const PartsVerdict& verdict,
                                                  const SettleUnconfirmed<Values>& unconfirmed) {
    const Attempt<Values>& last = s.last;
    if (s.shrinks.size() != verdict.shrinking.size())
        s.shrinks.assign(verdict.shrinking.size(), 0);
    for (std::size_t k = 0; k < s.shrinks.size(); ++k)
        s.shrinks[k] = verdict.shrinking[k] ? s.shrinks[k] + 1 : 0;
    if (s.falling.size() != verdict.withPrecision.size())
        s.falling.assign(verdict.withPrecision.size(), 0);
    const bool termAbsorbed = attempt.termAbsorbed || last.termAbsorbed;
    // The floor of a sum that cancelled falls with the precision, whichever
    // roundings lie on it (0 at one round, 2^-90 at the next).
    for (std::size_t k = 0; k < s.falling.size(); ++k)
        s.falling[k] =
            (verdict.withPrecision[k] || (AtFloorIn(attempt, k) && AtFloorIn(last, k))) &&
                    !termAbsorbed
                ? s.falling[k] + 1
                : 0;
    // A residue that fell with the precision at the last rounds is 0 once
    // the precision is well above the first, where the other parts agree
    // and lost nothing: it would only go on falling.
    const bool unblocked = !Blocked(attempt, s.ceiling) && !Blocked(last, s.ceiling);
    if (s.digits >= s.residueFloor && unblocked &&
        ResiduesSettle(verdict, s.falling, attempt, last)) {
        std::vector<bool> settled(s.falling.size());
        for (std::size_t k = 0; k < s.falling.size(); ++k)
            settled[k] = s.falling[k] >= kShrinkingRounds;
        return unconfirmed(std::move(*attempt.values), &*last.values, settled, s.precision);
    }
    // Every part not yet alike fell at all but one of the rounds a residue
    // needs, above residueFloor: a step of a few digits shows the last fall.
    if (s.digits >= s.residueFloor && unblocked) {
        std::vector<std::int32_t> oneMore = s.falling;
        for (std::int32_t& f : oneMore)
            f = f + 1 >= kShrinkingRounds ? kShrinkingRounds : 0;
        s.oneFallShort = ResiduesSettle(verdict, oneMore, attempt, last);
    }
    return std::nullopt;
}

// Past the last round: digits no precision within the limit resolved are
// never shown, a failure stands, and a value is settled as far as the last
// rounds tell.
template <typename Values>
Values Evaluation::AfterTheRounds(ConfirmRounds<Values>& s, Values (Evaluation::*once)(),
                                  const PartsAlike<Values>& alike,
                                  const SettleUnconfirmed<Values>& unconfirmed) {
    Attempt<Values>& last = s.last;
    const std::optional<Attempt<Values>>& before = s.before;
    if (Blocked(last, s.ceiling))
        throw MathException(err::kDigitsUnconfirmed);
    if (last.error)
        throw *last.error;
    // A value that rose out of a cancellation's roundings only at the last
    // round (a tiny term added after the squares of cosh 8000 cancelled) is
    // confirmed by one more round between the two.
    if (before && before->values && last.values && !last.cancelled &&
        std::any_of(before->atFloor.begin(), before->atFloor.end(), [](bool b) { return b; }) &&
        std::none_of(last.atFloor.begin(), last.atFloor.end(), [](bool b) { return b; })) {
        const Attempt<Values> between = TryAt((before->digits + last.digits) / 2, once);
        ++checkEvaluations_;
        checkDigitsTaken_ += between.digits;
        if (between.values && !between.cancelled && !Blocked(between, s.ceiling) &&
            alike(*between.values, *last.values, s.precision, false, 0).alike)
            return std::move(*last.values);
    }
    const Values* previous = before && before->values ? &*before->values : nullptr;
    // A part at the roundings of a cancelled sum at both last rounds that
    // shrank between them is such a residue: its floor fell as far.
    std::vector<bool> settled(s.shrinks.size());
    for (std::size_t k = 0; k < s.shrinks.size(); ++k)
        settled[k] = s.shrinks[k] >= kShrinkingRounds ||
                     (s.shrinks[k] >= 1 && AtFloorIn(last, k) && before && AtFloorIn(*before, k));
    return unconfirmed(std::move(*last.values), previous, settled, s.precision);
}

std::int64_t Evaluation::AbsorbedTermDigits(std::int64_t absorbedTermBits) const {
    if (absorbedTermBits <= 0)
        return 0;
    return BitsToDigits(static_cast<std::int32_t>(std::min<std::int64_t>(
               absorbedTermBits + ShownBits() + kArgumentMarginBits, kPrecisionLimitBits))) +
           2;
}

template <typename Values>
bool Evaluation::Blocked(const Attempt<Values>& attempt, std::int32_t ceiling) const {
    return BlockedWithinReach(attempt, ceiling) || BlockedBeyondReach(attempt);
}

template <typename Values>
bool Evaluation::BlockedWithinReach(const Attempt<Values>& attempt, std::int32_t ceiling) const {
    const ResolvingBits& r = attempt.resolving;
    const bool short_ = r.bits == 0 || r.bits > DigitsToBits(attempt.digits);
    switch (r.resolution) {
        case Resolution::Unresolved:
            // An argument on a branch point at every precision up to the
            // ceiling is taken to lie there.
            return r.bits == 0 ? attempt.digits < ceiling : short_;
        case Resolution::Saturated:
            // The precision that resolves it is taken: a function grown past
            // the rounding holds a few bits of what it absorbed, alike at
            // every precision below.
            return short_;
        default:
            return false;
    }
}

template <typename Values>
bool Evaluation::VouchedFor(const Attempt<Values>& attempt, std::int32_t precision) {
    if constexpr (std::is_same_v<Values, ComplexList>) {
        return ComplexListVouchedFor(attempt, precision);
    } else {
        // A sum that cancelled is covered by the count, which it scaled by
        // how much it cancelled; so is a value rounded onto 1 (tanh of a
        // large argument), which only a later cancellation would expose. An
        // argument of unknown position (a huge angle, a branch point) is not.
        if (attempt.roundings < 0 || !attempt.values ||
            attempt.resolving.resolution == Resolution::Unresolved)
            return false;
        const Real& value = *attempt.values;
        // A value of a pass that rounded nothing is exact arithmetic's.
        if (attempt.exact && mpfr_number_p(value.Mpfr()))
            return true;
        if (!mpfr_regular_p(value.Mpfr()))
            return false;
        return digitsCheck_.HoldsWithin(value, RealReach(attempt), precision);
    }
}

namespace {

// An upper bound of |z| * count * 2^shift, |z| a few units of 2^-40 above
// it, without MPFR's correctly rounded hypot: only the error bound's reach is
// taken from it.
Reach ModulusReach(const Complex& z, long double count, long shift) {
    long realExponent = 0;
    long imagExponent = 0;
    const double x = mpfr_get_d_2exp(&realExponent, z.RealPart().Mpfr(), MPFR_RNDA);
    const double y = mpfr_get_d_2exp(&imagExponent, z.ImagPart().Mpfr(), MPFR_RNDA);
    const long exponent =
        std::max(x == 0 ? LONG_MIN : realExponent, y == 0 ? LONG_MIN : imagExponent);
    if (exponent == LONG_MIN)
        return {};
    // Each mantissa lies in [0.5, 1) or is 0; a part 2^1000 below the other
    // vanishes into the margin.
    const auto scaled = [exponent](double m, long e) {
        return m == 0 || exponent - e > 1000 ? 0.0 : std::ldexp(m, static_cast<int>(e - exponent));
    };
    const double modulus = std::hypot(scaled(x, realExponent), scaled(y, imagExponent));
    return Reach::Of(static_cast<long double>(modulus * (1 + 0x1p-40)) * count, exponent + shift);
}

}  // namespace

// Each part of each value errs by at most its pass's count of roundings of
// the value's modulus, or of its own count of itself where that holds: a
// part shows its digits where every value within that distance rounds
// alike, and a 0 only where nothing was rounded or the 0 came of symmetry or
// exact arithmetic alone (a real quotient's imaginary part).
bool Evaluation::ComplexListVouchedFor(const Attempt<ComplexList>& attempt,
                                       std::int32_t precision) {
    if (!attempt.values || attempt.resolving.resolution == Resolution::Unresolved)
        return false;
    const ComplexList& values = *attempt.values;
    if (values.GetCount() < 1 ||
        attempt.passBounds.size() != static_cast<std::size_t>(values.GetCount()))
        return false;
    for (std::int32_t i = 0; i < values.GetCount(); ++i) {
        const auto at = 2 * static_cast<std::size_t>(i);
        const std::array<bool, 2> held{
            at < attempt.heldZeros.size() && attempt.heldZeros[at],
            at + 1 < attempt.heldZeros.size() && attempt.heldZeros[at + 1]};
        if (!ComplexVouchedFor(values.GetAt(i), attempt.passBounds[static_cast<std::size_t>(i)],
                               held, attempt.bits, precision))
            return false;
    }
    // A value left out as another's lookalike may be a value of its own that
    // only its roundings made look so (a part far below the other, taken for
    // a residue, may be its own).
    return std::all_of(attempt.dropped.begin(), attempt.dropped.end(), [&](const DroppedValue& d) {
        return !d.residue &&
               ComplexVouchedFor(d.value, d.bound, d.heldZeros, attempt.bits, precision);
    });
}

// A sum that cancelled is covered by the count, which NotedSum grew by how
// much it cancelled; a value far below its arguments (ln of a large one)
// lost nothing the count does not hold.
bool Evaluation::ComplexVouchedFor(const Complex& z, const PassBound& bound,
                                   const std::array<bool, 2>& heldZeros, std::int32_t bits,
                                   std::int32_t precision) {
    if (bound.roundings < 0)
        return false;
    if (!mpfr_number_p(z.RealPart().Mpfr()) || !mpfr_number_p(z.ImagPart().Mpfr()))
        return false;
    // A pass that rounded nothing shows exact arithmetic's digits.
    if (bound.exact)
        return true;
    const std::array<Reach, 2> reaches = PartReaches(z, bound, bits);
    for (std::size_t k = 0; k < 2; ++k) {
        const Real& part = k == 0 ? z.RealPart() : z.ImagPart();
        if (part.IsZero()) {
            // Where the parts' own counts hold, every 0 part is exact.
            if (bound.partRoundings[k] < 0 && !heldZeros[k])
                return false;
            continue;
        }
        // A part the reach spans 0 across never rounds alike.
        if (!digitsCheck_.HoldsWithin(part, reaches[k], precision))
            return false;
    }
    return true;
}

// Each rounding errs by at most 2^-working relatively, and the errors before
// it grow by as little again: twice their count bounds them all.
Reach Evaluation::RealReach(const Attempt<Real>& attempt) {
    return Reach::Scaled(*attempt.values, 2 * static_cast<long double>(attempt.roundings) + 2,
                         attempt.roundingsShift - attempt.bits);
}

// A part's own count may bound it closer than the modulus's; a reach that
// holds, holds every shorter one, so the shorter of the two alone counts.
std::array<Reach, 2> Evaluation::PartReaches(const Complex& z, const PassBound& bound,
                                             std::int32_t bits) {
    const Reach distance = ModulusReach(z, 2 * static_cast<long double>(bound.roundings) + 2,
                                        bound.roundingsShift - bits);
    std::array<Reach, 2> reaches{distance, distance};
    for (std::size_t k = 0; k < 2; ++k) {
        const Real& part = k == 0 ? z.RealPart() : z.ImagPart();
        if (const long double count = bound.partRoundings[k]; count >= 0 && !part.IsZero()) {
            const Reach own = Reach::Scaled(part, 2 * count + 2, -bits);
            if (own.Below(distance))
                reaches[k] = own;
        }
    }
    return reaches;
}

namespace {

// The bits a part needs beyond those `reach` was counted at for it to lie a
// margin below a unit of its last digit shown; 0 or less where it does.
long double BitsBeyond(const Real& part, const Reach& reach, std::int32_t precision) {
    // The margin leaves a value that close to a rounding boundary to the
    // check's usual rounds.
    constexpr long double kMarginBits = 12;
    long e = 0;
    const double m = std::fabs(mpfr_get_d_2exp(&e, part.Mpfr(), MPFR_RNDZ));
    return std::log2(reach.mantissa) + static_cast<long double>(reach.exponent) -
           (std::log2(static_cast<long double>(m)) + static_cast<long double>(e)) +
           static_cast<long double>(precision) * 3.32192809488736234787L + kMarginBits;
}

}  // namespace

template <typename Values>
std::int32_t Evaluation::DigitsTheBoundAsks(const Attempt<Values>& attempt,
                                            std::int32_t precision) {
    if (!attempt.values || attempt.resolving.resolution != Resolution::Resolved)
        return 0;
    long double beyond = 0;
    if constexpr (std::is_same_v<Values, ComplexList>) {
        const ComplexList& values = *attempt.values;
        if (attempt.passBounds.size() != static_cast<std::size_t>(values.GetCount()))
            return 0;
        for (std::int32_t i = 0; i < values.GetCount(); ++i) {
            const PassBound& bound = attempt.passBounds[static_cast<std::size_t>(i)];
            const Complex& z = values.GetAt(i);
            if (bound.roundings < 0 || !mpfr_number_p(z.RealPart().Mpfr()) ||
                !mpfr_number_p(z.ImagPart().Mpfr()))
                return 0;
            if (bound.exact)
                continue;
            const std::array<Reach, 2> reaches = PartReaches(z, bound, attempt.bits);
            for (std::size_t k = 0; k < 2; ++k) {
                const Real& part = k == 0 ? z.RealPart() : z.ImagPart();
                if (part.IsZero())
                    continue;
                if (AtFloorIn(attempt, 2 * static_cast<std::size_t>(i) + k))
                    return 0;
                beyond = std::max(beyond, BitsBeyond(part, reaches[k], precision));
            }
        }
    } else {
        const Real& value = *attempt.values;
        if (attempt.roundings < 0 || !mpfr_regular_p(value.Mpfr()) || AtFloorIn(attempt, 0))
            return 0;
        beyond = BitsBeyond(value, RealReach(attempt), precision);
    }
    if (!(beyond > 0) || beyond > kPrecisionLimitBits)
        return 0;
    return BitsToDigits(static_cast<std::int32_t>(
               std::min<long double>(attempt.bits + std::ceil(beyond), kPrecisionLimitBits))) +
           1;
}

namespace {

// Of one part: alike, shrinking, both zero, shrunk with the precision.
struct PartVerdict {
    bool alike = false;
    bool shrinking = false;
    bool bothZero = false;
    bool withPrecision = false;
};

PartVerdict PartAlike(DigitsCheck& check, const Real& a, const Real& b, std::int32_t precision,
                      bool zeroBelieved, std::int64_t gainedBits = 0) {
    if (a.IsZero() && b.IsZero())
        return {zeroBelieved, true, true, true};
    // A residue may come out exactly 0 at one precision and tiny at the next.
    return {check.RoundAlike(a, b, precision), a.IsZero() || Shrank(b, a), false,
            ShrankWithPrecision(b, a, gainedBits)};
}

// Adds one part's verdict to the verdict of all.
void AddPart(Evaluation::PartsVerdict& all, const PartVerdict& v) {
    all.alike = all.alike && v.alike;
    all.bothZero = all.bothZero && v.bothZero;
    all.shrinking.push_back(v.shrinking);
    all.partAlike.push_back(v.alike);
    all.partZero.push_back(v.bothZero);
    all.withPrecision.push_back(v.withPrecision);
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
        [this](const Real& a, const Real& b, std::int32_t precision, bool zeroBelieved,
               std::int64_t gainedBits) {
            PartsVerdict all{true, true, {}, {}, {}, {}};
            AddPart(all, PartAlike(digitsCheck_, a, b, precision, zeroBelieved, gainedBits));
            return all;
        },
        [](Real last, const Real* before, const std::vector<bool>& shrinking,
           std::int32_t precision) {
            return SettlePart(std::move(last), before, !shrinking.empty() && shrinking[0],
                              precision);
        });
}

namespace {

// Whether two parts show the same digits at `digits`.
bool ShowAlike(const Real& a, const Real& b, std::int32_t digits) {
    if (a.IsZero() || b.IsZero())
        return a.IsZero() && b.IsZero();
    if (a.IsNegative() != b.IsNegative())
        return false;
    if (mpfr_equal_p(a.Mpfr(), b.Mpfr()) != 0)
        return true;
    // Digits alike lie within a unit of the last of them, under |b| 10^(1 -
    // digits): a difference surely beyond needs no conversion (of up to
    // 12,000 digits each).
    Real difference(64);
    mpfr_sub(difference.Mpfr(), a.Mpfr(), b.Mpfr(), MPFR_RNDZ);
    const auto finest = static_cast<std::int64_t>(std::floor((digits - 1) * 3.3219280948873623));
    if (!difference.IsZero() &&
        mpfr_get_exp(difference.Mpfr()) >= mpfr_get_exp(b.Mpfr()) - finest + 2)
        return false;
    std::int64_t ea = 0;
    std::int64_t eb = 0;
    const auto count = static_cast<std::size_t>(digits);
    return a.RoundedDigits(count, ea) == b.RoundedDigits(count, eb) && ea == eb;
}

// Whether the list holds a value that shows the digits of z.
bool HoldsLookalike(const ComplexList& values, const Complex& z, std::int32_t digits) {
    for (std::int32_t k = 0; k < values.GetCount(); ++k) {
        if (ShowAlike(values.GetAt(k).RealPart(), z.RealPart(), digits) &&
            ShowAlike(values.GetAt(k).ImagPart(), z.ImagPart(), digits))
            return true;
    }
    return false;
}

// z with a part within a few roundings of the other's last working bit
// taken as 0: the same value reached by another branch (7 + 0j and 7 -
// 4e-30j from the fifth roots of 7 to the fifth). A part above may be a
// value's own (the roots of 0.00247 to the index 3.5e22 differ by 1.8e-21j).
Complex WithoutResidueParts(const Complex& z, std::int32_t workingBits) {
    constexpr std::int64_t kRoundingsBits = 8;
    const Real& x = z.RealPart();
    const Real& y = z.ImagPart();
    if (!mpfr_regular_p(x.Mpfr()) || !mpfr_regular_p(y.Mpfr()))
        return z;
    const std::int64_t ex = mpfr_get_exp(x.Mpfr());
    const std::int64_t ey = mpfr_get_exp(y.Mpfr());
    const std::int64_t below = std::int64_t{workingBits} - kRoundingsBits;
    if (ey < ex - below)
        return Complex(x, Real(y.GetPrecisionBits()));
    if (ex < ey - below)
        return Complex(Real(x.GetPrecisionBits()), y);
    return z;
}

// The values without those that show the digits of one before them: the
// same value reached by other branches differs only in its roundings.
ComplexList WithoutLookalikes(ComplexList values, std::int32_t digits) {
    ComplexList kept;
    for (std::int32_t i = 0; i < values.GetCount(); ++i) {
        const Complex& z = values.GetAt(i);
        if (!HoldsLookalike(kept, z, digits))
            kept.Add(z);
    }
    return kept;
}

}  // namespace

ComplexList Evaluation::CollectBranches() {
    const std::int32_t wanted = settings_->GetComplexParams().ResultsCount;
    branchLost_.clear();
    branchBounds_.clear();
    branchDropped_.clear();
    branchAtFloor_.clear();
    branchHeldZeros_.clear();
    BranchCollection c;
    // A check's later rounds confirm the digits of the values listed first:
    // the passes that gave none (a product's 2^26 choices of sign that meet
    // two values) are not run again at each precision. The pass that found
    // the counter run through is, to tell that no choice was added.
    const bool replay = !branchesToReplay_.empty();
    const auto passes =
        replay ? static_cast<std::int32_t>(branchesToReplay_.size()) : kMaxBranchPasses;
    for (std::int32_t pass = 0; pass < passes && c.values.GetCount() < wanted && !c.allTaken;
         ++pass) {
        const ReplayedPass* again =
            replay ? &branchesToReplay_[static_cast<std::size_t>(pass)] : nullptr;
        const BranchSelector selector =
            again != nullptr ? again->selector : static_cast<BranchSelector>(pass);
        PassBound bound;
        Complex value = RunBranchPass(selector, c, bound);
        NoteLastChoice(selector, c);
        if (again != nullptr && (again->left != branch_ || again->branched != branched_ ||
                                 again->lastChoice != c.allTaken)) {
            // The choices are others at this precision (a root of 0 here, of
            // -5e-61 higher up): every pass runs.
            branchesToReplay_.clear();
            return CollectBranches();
        }
        // What is left of the counter after every choice was taken: once it
        // is not 0, every combination of branches has been met.
        if (again != nullptr ? !again->listed : pass > 0 && branch_ != 0) {
            c.taken.push_back({selector, branch_, branched_, false, false});
            break;
        }
        if (ListBranchValue(value, bound, selector, c) && !branched_)
            break;  // one value only
    }
    if (!replay && replayBranches_ && !c.doubtful)
        branchesToReplay_ = std::move(c.taken);
    pass_.absorbed = c.absorbed;
    pass_.passLiteralBits = c.literalBits;
    pass_.resolving = c.resolving;
    CheckEnd();
    return std::move(c.values);
}

Complex Evaluation::RunBranchPass(BranchSelector selector, BranchCollection& c, PassBound& bound) {
    StartComputingPass();
    branch_ = selector;
    branched_ = false;
    branchCalls_ = 0;
    branchCount_ = 0;
    Complex value = ParseExpression<Complex>();
    bound = {pass_.bounded ? pass_.roundings : -1, pass_.roundingsShift,
             mpfr_inexflag_p() == 0 && !pass_.unflaggedRounding,
             WorseResolving(pass_.resolving, NoiseResolving(value)),
             pass_.bounded ? pass_.partBounds.Counts() : std::array<long double, 2>{-1, -1}};
    c.absorbed = c.absorbed || pass_.absorbed;
    c.literalBits = std::max(c.literalBits, pass_.passLiteralBits);
    c.resolving = WorseResolving(c.resolving, bound.resolving);
    if (!EngineNumber<Complex>::IsFinite(value))
        throw MathException(err::kOutOfRange);
    return value;
}

void Evaluation::NoteLastChoice(BranchSelector selector, BranchCollection& c) const {
    // The last branch of the only operation with several values, met as in
    // the first pass, is the last choice: the pass after it would make the
    // first pass's choices again, only to find the counter run through.
    if (selector == 0) {
        c.firstCalls = branchCalls_;
        c.firstCount = branchCount_;
    }
    c.allTaken = branchCalls_ == 1 && c.firstCalls == 1 && branchCount_ > 0 &&
                 branchCount_ == c.firstCount && std::uint64_t{selector} + 1 == branchCount_;
}

bool Evaluation::ListBranchValue(Complex& value, const PassBound& bound, BranchSelector selector,
                                 BranchCollection& c) {
    const std::int32_t shown = Current().GetPrecision();
    const std::int32_t precision = std::max(shown, 1);
    // Residues of cancelled sums are one value, whichever roundings made
    // them: their count would otherwise change from one round to the next.
    const std::array<bool, 2> atFloor{AtNoiseFloor(value.RealPart()),
                                      AtNoiseFloor(value.ImagPart())};
    const bool residue = atFloor[0] && atFloor[1];
    if (residue && c.residueListed) {
        c.doubtful = true;
        return false;
    }
    // A value that shows the digits of one listed is listed once in the
    // end: it must not take the place of another.
    const bool lookalike = c.values.Find(value) >= 0 || HoldsLookalike(c.values, value, precision);
    const bool residueLookalike =
        !lookalike && HoldsLookalike(c.values, WithoutResidueParts(value, workingBits_), precision);
    // Dropped from every list, the first included, where the check then
    // finds the same count at once; it runs every pass again, since a
    // residue may part from its value at a higher precision.
    c.doubtful = c.doubtful || residueLookalike;
    // A 0 part no rounding made lost nothing.
    const std::array<bool, 2> held{pass_.zerosHeld && value.RealPart().IsZero(),
                                   pass_.zerosHeld && value.ImagPart().IsZero()};
    if (lookalike || residueLookalike) {
        branchDropped_.push_back({std::move(value), bound, held, !lookalike});
        // Values alike only through what a rounding took may part at a
        // higher precision: then every pass runs again.
        c.doubtful = c.doubtful || pass_.absorbed;
        // The pass that took the last choice runs again, to tell it.
        if (c.allTaken)
            c.taken.push_back({selector, branch_, branched_, false, true});
        return false;
    }
    c.residueListed = c.residueListed || residue;
    branchLost_.push_back({!held[0] && LostDigits(value.RealPart(), 0, shown),
                           !held[1] && LostDigits(value.ImagPart(), 1, shown)});
    branchHeldZeros_.push_back(held);
    branchBounds_.push_back(bound);
    branchAtFloor_.push_back(atFloor);
    c.values.Add(std::move(value));
    c.taken.push_back({selector, branch_, branched_, true, c.allTaken});
    return true;
}

ComplexList Evaluation::ComputeComplex() {
    auto alike = [this](const ComplexList& a, const ComplexList& b, std::int32_t precision,
                        bool zeroBelieved, std::int64_t gainedBits) {
        if (a.GetCount() != b.GetCount())
            return Evaluation::PartsVerdict{};
        Evaluation::PartsVerdict all{true, true, {}, {}, {}, {}};
        for (std::int32_t i = 0; i < a.GetCount(); ++i) {
            const Complex& x = a.GetAt(i);
            const Complex& y = b.GetAt(i);
            AddPart(all, PartAlike(digitsCheck_, x.RealPart(), y.RealPart(), precision,
                                   zeroBelieved, gainedBits));
            AddPart(all, PartAlike(digitsCheck_, x.ImagPart(), y.ImagPart(), precision,
                                   zeroBelieved, gainedBits));
        }
        return all;
    };
    auto unconfirmed = [this](ComplexList last, const ComplexList* before,
                              const std::vector<bool>& shrinking, std::int32_t precision) {
        const bool paired = before != nullptr && before->GetCount() == last.GetCount();
        const bool counted = shrinking.size() == 2 * static_cast<std::size_t>(last.GetCount());
        ComplexList result;
        for (std::int32_t i = 0; i < last.GetCount(); ++i) {
            const Complex& z = last.GetAt(i);
            const Complex* w = paired ? &before->GetAt(i) : nullptr;
            // A part the two agree on keeps its digits; only a part that moved
            // is settled.
            auto settle = [&](const Real& part, const Real* other, std::size_t k) {
                if (other != nullptr &&
                    PartAlike(digitsCheck_, *other, part, precision, true).alike)
                    return part;
                return SettlePart(part, other, counted && shrinking[k], precision);
            };
            const auto k = 2 * static_cast<std::size_t>(i);
            Complex settled(settle(z.RealPart(), w ? &w->RealPart() : nullptr, k),
                            settle(z.ImagPart(), w ? &w->ImagPart() : nullptr, k + 1));
            if (result.Find(settled) < 0)
                result.Add(std::move(settled));
        }
        return result;
    };
    // Only within this check: a list made outside it runs every pass. The
    // roots kept are this check's too.
    struct ReplayScope {
        Evaluation& e;
        explicit ReplayScope(Evaluation& evaluation) : e(evaluation) {
            e.branchesToReplay_.clear();
            e.replayBranches_ = e.confirmValues_;
            e.rootMemo_.Clear();
        }
        ~ReplayScope() {
            e.branchesToReplay_.clear();
            e.replayBranches_ = false;
            e.rootMemo_.Clear();
        }
        ReplayScope(const ReplayScope&) = delete;
        ReplayScope& operator=(const ReplayScope&) = delete;
    } scope(*this);
    return WithoutLookalikes(Confirm<ComplexList>(&Evaluation::CollectBranches, alike, unconfirmed),
                             std::max(Current().GetPrecision(), 1));
}

}  // namespace tq
