// Evaluation: the recursive-descent rules that compute the value of an
// expression's text in each number type as they read it (no syntax tree),
// and the argument readers of built-in calls.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <type_traits>
#include <utility>

#include "numbers/ExactLimits.h"
#include "numbers/Precision.h"

#include "engine/CompactBody.h"
#include "engine/EngineCallGuards.h"
#include "engine/EngineGuards.h"
#include "engine/EngineNumberTraits.h"
#include "engine/Evaluation.h"
#include "numbers/ErrorCodes.h"
#include "text/CharClass.h"

namespace tq {

template <typename Number>
Number Evaluation::Placeholder() const {
    if constexpr (EngineNumber<Number>::kFloating)
        return Number(workingBits_);
    else
        return Number();
}

namespace {

bool IsAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Where a decimal literal (digits with at most one ".") stops being one:
// the index of the first character that does not fit, the last character
// when there are no digits, or the length when the text is a literal.
std::size_t DecimalLiteralEnd(std::u16string_view text) {
    bool dot = false;
    bool digit = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsAsciiDigit(c))
            digit = true;
        else if (c == u'.' && !dot)
            dot = true;
        else
            return i;
    }
    return digit ? text.size() : text.size() - 1;
}

// A literal's digits beyond the check's highest precision change no digit it
// may confirm, and reading them all would hold the evaluation up past a
// break: more than this many are cut to this many significant digits.
constexpr std::size_t kMaxLiteralDigits = Evaluation::kMaxCheckDigits + 20;

// A decimal literal (digits and at most one point) of more significant
// digits than `keep`, as its first `keep` with an exponent.
std::u16string ShortenedLiteral(std::u16string_view text, std::size_t keep) {
    std::u16string significant;
    std::int64_t exponent = 0;  // of 0.significant
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'.') {
            point = true;
        } else if (significant.empty() && c == u'0') {
            exponent -= point ? 1 : 0;
        } else {
            exponent += point ? 0 : 1;
            significant += c;
            if (significant.size() == keep) {
                // The rest only moves the point: a million digits are not
                // walked one by one.
                if (!point) {
                    const std::size_t dot = text.find(u'.', i + 1);
                    exponent += static_cast<std::int64_t>(
                        (dot == std::u16string_view::npos ? text.size() : dot) - i - 1);
                }
                break;
            }
        }
    }
    if (significant.empty())
        return u"0";
    const std::string power = std::to_string(exponent);
    return u"0." + significant + u"e" + std::u16string(power.begin(), power.end());
}

bool IsDigitOfBase(char16_t c, std::int32_t notation) {
    switch (notation) {
        case kNotationBinary:
            return c == u'0' || c == u'1';
        case kNotationOctal:
            return c >= u'0' && c <= u'7';
        case kNotationDecimal:
            return IsAsciiDigit(c);
        case kNotationHex:
            return IsAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        default:
            return false;
    }
}

bool StartsName(std::u16string_view text) {
    return !text.empty() && !IsDigitChar(text[0]) && text[0] != u'.';
}

}  // namespace

std::int32_t Evaluation::ArgumentBitsEnough(const Real& part, std::int32_t workingBits) {
    if (!mpfr_regular_p(part.Mpfr()))
        return workingBits;
    const std::int64_t size = std::max<std::int64_t>(mpfr_get_exp(part.Mpfr()), 0);
    return static_cast<std::int32_t>(std::min<std::int64_t>(
        std::int64_t{workingBits} + size + kArgumentMarginBits, kPrecisionLimitBits - 1));
}

bool Evaluation::OnlyDigits(std::int32_t begin, std::int32_t end) const {
    const ParserString& text = tokens_.GetInput();
    for (std::int32_t i = begin; i < end; ++i) {
        const char16_t c = text.GetChar(i);
        if (c != u' ' && !IsDigitOfBase(c, notation_))
            return false;
    }
    return true;
}

void Evaluation::NoteSum(const Real& a, const Real& b, bool plus, bool rounded) {
    // Terms of one direction add their relative errors; others magnify them
    // by as much as the largest term exceeds what is left, unless nothing
    // was rounded yet.
    const int direction = mpfr_sgn(a.Mpfr()) * mpfr_sgn(b.Mpfr()) * (plus ? 1 : -1);
    if (direction < 0 && rounded)
        ScaleRoundings(CancellationBound(a, b, plus), 0, 1);
    else
        ++pass_.roundings;
}

void Evaluation::ScaleRoundings(long double factor, std::int32_t before, std::int32_t after) {
    // The count bounds every value computed so far: scaled whole, it still
    // bounds each and the one just made.
    if (!pass_.bounded)
        return;
    // Each bound says how far it may be carried.
    if (!(factor <= kMaxCondition)) {
        Unbounded();
        return;
    }
    // The product rounded up: a whole one rounded to nearest may lie just
    // below the true one, which its rounding error tells (fmal is slow, so
    // only then).
    const long double magnified = std::max(factor, 1.0L);
    const auto count = static_cast<long double>(pass_.roundings + before);
    const long double product = magnified * count;
    long double scaled = std::ceil(product);
    if (scaled == product && magnified != 1 && std::fma(magnified, count, -product) > 0)
        scaled += 1;
    if (scaled <= static_cast<long double>(kMaxRoundings - after)) {
        pass_.roundings = static_cast<std::int64_t>(scaled) + after;
        return;
    }
    // Past what the count holds it keeps its leading bits and counts in
    // units of a power of two, of which `after` is at most one.
    constexpr int kKeptBits = 40;
    int exponent = 0;
    const long double leading = std::frexp(scaled, &exponent);
    pass_.roundings = static_cast<std::int64_t>(std::ceil(std::ldexp(leading, kKeptBits))) + 1;
    pass_.roundingsShift += exponent - kKeptBits;
}

void Evaluation::AddRoundings(std::int64_t count, std::int64_t shift) {
    if (!pass_.bounded)
        return;
    // Both in the larger unit, each rounded up into it, then as many halvings
    // of both as the sum needs to fit.
    const std::int64_t unit = std::max(shift, pass_.roundingsShift);
    const auto inUnit = [unit](std::int64_t c, std::int64_t s) {
        return s == unit ? c : unit - s >= 62 ? 1 : (c >> (unit - s)) + 1;
    };
    std::int64_t a = inUnit(pass_.roundings, pass_.roundingsShift);
    std::int64_t b = inUnit(count, shift);
    pass_.roundingsShift = unit;
    while (a > kMaxRoundings - b) {
        a = a / 2 + 1;
        b = b / 2 + 1;
        ++pass_.roundingsShift;
    }
    pass_.roundings = a + b;
}

Evaluation::BoundBefore Evaluation::StartOwnBound() {
    const BoundBefore before{pass_.bounded, OwnBoundSoFar(), pass_.unflaggedRounding};
    pass_.bounded = true;
    pass_.roundings = 0;
    pass_.roundingsShift = 0;
    pass_.zerosHeld = true;
    mpfr_clear_inexflag();
    pass_.unflaggedRounding = false;
    return before;
}

Evaluation::OwnBound Evaluation::OwnBoundSoFar() const {
    return {pass_.bounded ? pass_.roundings : -1, pass_.roundingsShift, pass_.zerosHeld,
            RoundedSoFar()};
}

void Evaluation::JoinOwnBound(const BoundBefore& before, const OwnBound& own) {
    pass_.bounded = before.bounded;
    pass_.roundings = before.own.roundings;
    pass_.roundingsShift = before.own.roundingsShift;
    pass_.zerosHeld = before.own.zerosHeld && own.zerosHeld;
    // Rounded before, or in the definition: MPFR's flag says it for both.
    pass_.unflaggedRounding = before.unflagged;
    if (before.own.rounded || own.rounded)
        mpfr_set_inexflag();
    if (own.roundings < 0)
        Unbounded();
    else
        AddRoundings(own.roundings, own.roundingsShift);
    pass_.partBounds.Lose();
}

namespace {

// |z| rounded up (down with `down`) at a few bits.
Real RoughModulus(const Complex& z, bool down) {
    Real m(32);
    mpfr_hypot(m.Mpfr(), z.RealPart().Mpfr(), z.ImagPart().Mpfr(), down ? MPFR_RNDD : MPFR_RNDU);
    return m;
}

}  // namespace

Complex Evaluation::NotedSum(Complex a, const Complex& b, bool plus, bool rounded) {
    const std::array<bool, 2> made = PartsMade(a, b, false);
    Complex sum = plus ? a + b : a - b;
    pass_.partBounds.Sum(a, b, sum, plus, rounded);
    if (rounded)
        NoteVanishedParts(sum, made);
    NoteSumOfModuli(a, b, sum, rounded);
    return sum;
}

void Evaluation::NoteSumOfModuli(const Complex& a, const Complex& b, const Complex& sum,
                                 bool rounded) {
    // Each part of the sum is rounded once, within a rounding of the modulus.
    ++pass_.roundings;
    if (!rounded || !pass_.bounded)
        return;
    // The terms' errors, each within pass_.roundings of its own modulus, together
    // within (|a| + |b|) / |a + b| times that of the sum's.
    const Real ma = RoughModulus(a, false);
    const Real mb = RoughModulus(b, false);
    Real terms(32);
    mpfr_add(terms.Mpfr(), ma.Mpfr(), mb.Mpfr(), MPFR_RNDU);
    const Real m = RoughModulus(sum, true);
    if (m.IsZero() || !mpfr_number_p(terms.Mpfr())) {
        Unbounded();
        return;
    }
    mpfr_div(terms.Mpfr(), terms.Mpfr(), m.Mpfr(), MPFR_RNDU);
    ScaleRoundings(mpfr_get_ld(terms.Mpfr(), MPFR_RNDU), 0, 1);
}

template <typename Number>
Number Evaluation::Multiplied(Number a, const Number& b, bool divide) {
    if constexpr (std::is_same_v<Number, Complex>) {
        const std::array<bool, 2> products = PartsMade(a, b, true);
        Complex result = divide ? a / b : a * b;
        pass_.partBounds.Product(a, b, result, divide);
        NoteVanishedParts(result, products);
        return result;
    } else {
        return divide ? std::move(a) / b : std::move(a) * b;
    }
}

std::array<bool, 2> Evaluation::PartsMade(const Complex& a, const Complex& b, bool product) {
    const bool ar = !a.RealPart().IsZero(), ai = !a.ImagPart().IsZero();
    const bool br = !b.RealPart().IsZero(), bi = !b.ImagPart().IsZero();
    if (!product)
        return {ar || br, ai || bi};
    return {(ar && br) || (ai && bi), (ar && bi) || (ai && br)};
}

void Evaluation::NoteVanishedParts(const Complex& value, const std::array<bool, 2>& made) {
    if ((made[0] && value.RealPart().IsZero()) || (made[1] && value.ImagPart().IsZero()))
        pass_.zerosHeld = false;
}

Evaluation::PartsExactness Evaluation::ExactnessOf(const Complex& z,
                                                   const std::array<bool, 2>& exact) {
    return {exact, {exact[0] && z.RealPart().IsZero(), exact[1] && z.ImagPart().IsZero()}};
}

std::array<bool, 2> Evaluation::ExactSumParts(const PartsExactness& a, const PartsExactness& b,
                                              bool flagFree) {
    // An exact 0 added keeps the other exactly (a sum grows its precision).
    std::array<bool, 2> parts{};
    for (std::size_t k = 0; k < 2; ++k)
        parts[k] = a.exact[k] && b.exact[k] && (a.zero[k] || b.zero[k] || flagFree);
    return parts;
}

std::array<bool, 2> Evaluation::ExactProductParts(const PartsExactness& a, const PartsExactness& b,
                                                  bool divide, bool flagFree) {
    // The real part's terms pair a's real part with b's and a's imaginary
    // part with b's; the imaginary part's pair them crosswise (a quotient's
    // numerator too). A term with an exact 0 factor is an exact 0.
    const bool all = a.exact[0] && a.exact[1] && b.exact[0] && b.exact[1];
    const auto part = [&](std::size_t x1, std::size_t y1, std::size_t x2, std::size_t y2) {
        const bool zero1 = a.zero[x1] || b.zero[y1];
        const bool zero2 = a.zero[x2] || b.zero[y2];
        if (zero1 && zero2)
            return true;
        if (!flagFree)
            return false;
        if (divide)
            return all;
        return (zero1 || (a.exact[x1] && b.exact[y1])) && (zero2 || (a.exact[x2] && b.exact[y2]));
    };
    return {part(0, 0, 1, 1), part(0, 1, 1, 0)};
}

void Evaluation::NoteZeroParts(const Complex& value, bool onAxes) {
    if (!onAxes && (value.RealPart().IsZero() || value.ImagPart().IsZero()))
        pass_.zerosHeld = false;
}

template Real Evaluation::Multiplied(Real, const Real&, bool);
template Complex Evaluation::Multiplied(Complex, const Complex&, bool);
template Rational Evaluation::Multiplied(Rational, const Rational&, bool);
template Integer Evaluation::Multiplied(Integer, const Integer&, bool);

void Evaluation::ThrowBadNumber(std::u16string_view text, std::size_t offending) {
    // The token ends at the position; the mark goes on the character that
    // made the text unreadable.
    const std::int32_t start = GetPosition() - static_cast<std::int32_t>(text.size());
    SetPosition(start + static_cast<std::int32_t>(std::min(offending, text.size() - 1)));
    throw SyntaxError(err::kBadNumberText);
}

template <typename Number>
Number Evaluation::ReadNumberToken(std::u16string_view text, bool* exact) {
    if (!pass_.computing) {
        // The checking pass only needs to know that the text is a number.
        std::size_t end = 0;
        if constexpr (std::is_same_v<Number, Integer>) {
            while (end < text.size() && IsDigitOfBase(text[end], notation_))
                ++end;
        } else {
            end = DecimalLiteralEnd(text);
        }
        if (end < text.size())
            ThrowBadNumber(text, end);
        return Placeholder<Number>();
    }
    // Short decimal whole numbers, the most common literals, are exact in
    // every type and need no text reader.
    if (text.size() <= 9 &&
        (notation_ == kNotationDecimal || !std::is_same_v<Number, Integer>)&&std::all_of(
            text.begin(), text.end(), IsAsciiDigit)) {
        std::int32_t n = 0;
        for (char16_t c : text)
            n = n * 10 + (c - u'0');
        if (exact != nullptr)
            *exact = true;
        if constexpr (std::is_same_v<Number, Real> || std::is_same_v<Number, Complex>) {
            // As the text reader does: never fewer digits than the text has.
            const auto digits = static_cast<std::int32_t>(text.size()) + 1;
            return Number(working_ < digits ? DigitsToBits(digits) : workingBits_, n);
        } else {
            return Number(n);
        }
    }
    if constexpr (std::is_same_v<Number, Integer>) {
        Integer value;
        if (!value.Parse(text, notation_)) {
            std::size_t i = 0;
            while (i < text.size() && IsDigitOfBase(text[i], notation_))
                ++i;
            ThrowBadNumber(text, i);
        }
        return value;
    } else {
        const std::size_t end = DecimalLiteralEnd(text);
        if (end < text.size())
            ThrowBadNumber(text, end);
        ++pass_.roundings;
        Number value = Placeholder<Number>();
        // An exact type reads every digit, up to the size of any exact result.
        const bool shortened = EngineNumber<Number>::kFloating && text.size() > kMaxLiteralDigits;
        if constexpr (!EngineNumber<Number>::kFloating)
            CheckExactResultBits(static_cast<double>(text.size()) * std::numbers::ln10 /
                                 std::numbers::ln2);
        if constexpr (std::is_same_v<Number, Complex>) {
            pass_.unflaggedRounding = pass_.unflaggedRounding || shortened;
            pass_.partBounds.Rounded(true, false);
        }
        {
            std::optional<ArgumentExactness> exactness;
            if (exact != nullptr)
                exactness.emplace();
            if (!value.SetFromText(shortened ? ShortenedLiteral(text, kMaxLiteralDigits) : text))
                ThrowBadNumber(text, 0);
            if (exact != nullptr)
                *exact = exactness->Exact() && !shortened;
        }
        std::int32_t bits = 0;
        if constexpr (std::is_same_v<Number, Real>)
            bits = value.GetPrecisionBits();
        else if constexpr (std::is_same_v<Number, Complex>)
            bits = value.RealPart().GetPrecisionBits();
        pass_.literalBits = std::max(pass_.literalBits, bits);
        pass_.passLiteralBits = std::max(pass_.passLiteralBits, bits);
        return value;
    }
}

// --- Expression

namespace {

void NoteExponent(const Real& x, std::int64_t& largest, bool& saw) {
    if (x.IsZero() || x.IsNaN() || x.IsInf())
        return;
    const std::int64_t e = mpfr_get_exp(x.Mpfr());
    if (!saw || e > largest)
        largest = e;
    saw = true;
}

}  // namespace

void Evaluation::NoteMagnitude(const Real& x) {
    NoteExponent(x, pass_.largest[0], pass_.saw[0]);
}

void Evaluation::NoteMagnitude(const Complex& z) {
    NoteExponent(z.RealPart(), pass_.largest[0], pass_.saw[0]);
    NoteExponent(z.ImagPart(), pass_.largest[1], pass_.saw[1]);
}

namespace {

constexpr std::int64_t kNoExponent = CompactBody::kNoExponent;

std::int64_t TopExponent(const Real& x) {
    return mpfr_regular_p(x.Mpfr()) ? std::int64_t{mpfr_get_exp(x.Mpfr())} : kNoExponent;
}

std::int64_t TopExponent(const Complex& z) {
    return std::max(TopExponent(z.RealPart()), TopExponent(z.ImagPart()));
}

}  // namespace

void Evaluation::ArgumentMagnitudes::CarryTops(std::int64_t argumentTop, std::int64_t valueTop,
                                               bool known, long double condition) {
    carried_ = true;
    std::array<std::int64_t, 2> inner = evaluation_.pass_.largest;
    const std::array<bool, 2> innerSaw = evaluation_.pass_.saw;
    if (known && condition <= kMaxCondition && argumentTop != kNoExponent &&
        valueTop != kNoExponent) {
        // The arguments err relatively by as much as their terms exceed
        // them; the value by that times the condition: a term lies at most
        // that far above it. Never above what the terms themselves say.
        std::int64_t top = kNoExponent;
        for (std::size_t axis = 0; axis < 2; ++axis) {
            if (innerSaw[axis])
                top = std::max(top, inner[axis]);
        }
        const std::int64_t lost = std::max<std::int64_t>(top - argumentTop, 0);
        const auto conditionBits =
            static_cast<std::int64_t>(std::ceil(std::log2(std::max(condition, 1.0L))));
        for (std::size_t axis = 0; axis < 2; ++axis)
            inner[axis] = std::min(inner[axis], valueTop + lost + conditionBits);
    }
    evaluation_.pass_.largest = largest_;
    evaluation_.pass_.saw = saw_;
    JoinLargest(evaluation_.pass_.largest, evaluation_.pass_.saw, inner, innerSaw);
}

template <typename Number>
void Evaluation::ArgumentMagnitudes::Carry(const Number& argument, const Number& value,
                                           long double condition) {
    if (NoneAdded()) {
        PutBack();
        return;
    }
    CarryTops(TopExponent(argument), TopExponent(value), true, condition);
}

template <typename Number>
void Evaluation::ArgumentMagnitudes::Carry(const Number& a, const Number& b, const Number& value,
                                           long double condition) {
    if (NoneAdded()) {
        PutBack();
        return;
    }
    const std::int64_t ta = TopExponent(a);
    const std::int64_t tb = TopExponent(b);
    // A 0 argument has no size to lose against.
    const std::int64_t smaller = ta == kNoExponent ? tb : tb == kNoExponent ? ta : std::min(ta, tb);
    CarryTops(smaller, TopExponent(value), true, condition);
}

template void Evaluation::ArgumentMagnitudes::Carry(const Real&, const Real&, long double);
template void Evaluation::ArgumentMagnitudes::Carry(const Complex&, const Complex&, long double);
template void Evaluation::ArgumentMagnitudes::Carry(const Real&, const Real&, const Real&,
                                                    long double);
template void Evaluation::ArgumentMagnitudes::Carry(const Complex&, const Complex&, const Complex&,
                                                    long double);

template <typename Number>
Evaluation::SumOperands Evaluation::SumOperandsOf(const Number& a, const Number& b,
                                                  bool rounded) const {
    const std::int64_t ta = TopExponent(a);
    const std::int64_t tb = TopExponent(b);
    SumOperands operands{std::max(ta, tb), std::min(ta, tb), {}, rounded};
    if constexpr (std::is_same_v<Number, Complex>) {
        operands.partBottoms = {std::min(TopExponent(a.RealPart()), TopExponent(b.RealPart())),
                                std::min(TopExponent(a.ImagPart()), TopExponent(b.ImagPart()))};
    }
    return operands;
}

template <typename Number>
void Evaluation::NoteSumResult(const Number& sum, const SumOperands& operands) {
    if constexpr (std::is_same_v<Number, Complex>) {
        // A part far below the other (200 + 0.3e-20j) is no term absorbed.
        if (operands.top != kNoExponent) {
            NoteAbsorbedTerm(operands.partBottoms[0], TopExponent(sum.RealPart()));
            NoteAbsorbedTerm(operands.partBottoms[1], TopExponent(sum.ImagPart()));
        }
        NoteSumTops(TopExponent(sum), operands, false);
    } else {
        NoteSumTops(TopExponent(sum), operands);
    }
}

void Evaluation::NoteAbsorbedTerm(std::int64_t bottom, std::int64_t top) {
    // A 0 made after it (the cosine of 270 + 10^-300 degrees) may hide it.
    if (bottom != kNoExponent && top != kNoExponent && bottom < top - std::int64_t{workingBits_}) {
        attemptNotes_.termAbsorbed = true;
        attemptNotes_.absorbedTermBits = std::max(attemptNotes_.absorbedTermBits, top - bottom);
        pass_.zerosHeld = false;
    }
}

void Evaluation::NoteSumTops(std::int64_t top, const SumOperands& operands, bool absorbed) {
    if (operands.top == kNoExponent)
        return;
    if (attemptNotes_.cutLiteralBits > 0 && top + kArgumentMarginBits < operands.top)
        attemptNotes_.cutCancelled = true;
    if (absorbed)
        NoteAbsorbedTerm(operands.bottom, top);
    if (!operands.rounded)
        return;
    // As LostDigits tells a result that cancelled, but of this sum alone.
    const std::int64_t guard = std::int64_t{workingBits_} - ShownBits();
    // A sum of 0 lost every bit.
    const std::int64_t lost =
        top == kNoExponent ? std::numeric_limits<std::int64_t>::max() / 4 : operands.top - top;
    if (lost + 4 > guard)
        pass_.noiseTop = std::max(pass_.noiseTop, operands.top);
    if (lost >= kCancelledBits)
        pass_.cancelTop = std::max(pass_.cancelTop, operands.top);
}

template <typename Number>
ResolvingBits Evaluation::NoiseResolving(const Number& value) const {
    const std::int64_t valueTop = TopExponent(value);
    // Below the floor by more than this, a value is not a residue of it.
    constexpr std::int64_t kBelowFloorBits = 64;
    if (pass_.noiseTop == kNoNoise || valueTop == kNoExponent ||
        valueTop + kBelowFloorBits >= pass_.noiseTop - workingBits_)
        return {};
    return {Resolution::Unresolved,
            std::min<std::int64_t>(pass_.noiseTop - valueTop + ShownBits() + kArgumentMarginBits,
                                   kPrecisionLimitBits)};
}

std::int32_t Evaluation::ShownBits() const {
    return DigitsToBits(std::clamp(Current().GetPrecision(), 1, CCalcEngine::kMaxResultPrecision));
}

bool Evaluation::AtNoiseFloor(const Real& part) const {
    if (pass_.cancelTop == kNoNoise)
        return false;
    if (part.IsZero())
        return true;
    // A residue is a few roundings of the terms that cancelled, their
    // count's bits at most above their last bit.
    constexpr std::int64_t kResidueBits = 32;
    return mpfr_regular_p(part.Mpfr()) &&
           mpfr_get_exp(part.Mpfr()) <= pass_.cancelTop - workingBits_ + kResidueBits;
}

template Evaluation::SumOperands Evaluation::SumOperandsOf(const Real&, const Real&, bool) const;
template Evaluation::SumOperands Evaluation::SumOperandsOf(const Complex&, const Complex&,
                                                           bool) const;
template void Evaluation::NoteSumResult(const Real&, const SumOperands&);
template void Evaluation::NoteSumResult(const Complex&, const SumOperands&);
template ResolvingBits Evaluation::NoiseResolving(const Real&) const;
template ResolvingBits Evaluation::NoiseResolving(const Complex&) const;

template <typename Number>
Number Evaluation::ParseTermNotingRounding(bool& rounded) {
    const bool outerUnflagged = std::exchange(pass_.unflaggedRounding, false);
    ArgumentExactness exactness;
    Number term = ParseTerm<Number>();
    rounded = !exactness.Exact() || pass_.unflaggedRounding;
    pass_.unflaggedRounding = pass_.unflaggedRounding || outerUnflagged;
    return term;
}

template <typename Number>
Number Evaluation::ParseExpression() {
    if constexpr (EngineNumber<Number>::kFloating) {
        if (pass_.computing)
            return ParseNotedSum<Number>();
    }
    Number value = ParseTerm<Number>();
    BreakTest();
    for (TokenKind kind = GetTokenKind(); kind == TokenKind::Plus || kind == TokenKind::Minus;
         kind = GetTokenKind()) {
        BreakTest();
        if (!pass_.computing) {
            ParseTerm<Number>();
            continue;
        }
        passUnits_.lastUnitMeasure.Clear();
        Number term = ParseTerm<Number>();
        value = kind == TokenKind::Plus ? std::move(value) + term : std::move(value) - term;
    }
    return value;
}

template <typename Number>
Number Evaluation::ParseNotedSum() {
    bool valueRounded = false;
    Number value = ParseTermNotingRounding<Number>(valueRounded);
    std::array<bool, 2> parts = exactParts_;
    BreakTest();
    for (TokenKind kind = GetTokenKind(); kind == TokenKind::Plus || kind == TokenKind::Minus;
         kind = GetTokenKind()) {
        BreakTest();
        passUnits_.lastUnitMeasure.Clear();
        bool termRounded = false;
        Number term = ParseTermNotingRounding<Number>(termRounded);
        const bool rounded = valueRounded || termRounded;
        const bool plus = kind == TokenKind::Plus;
        // Exact terms that cancel leave an exact value, not a residue. A
        // loop's compact body notes every sum's terms, and so does its
        // grammar, so that both give the same bits.
        if (rounded || reading_.postingHolds != 0) {
            NoteMagnitude(value);
            NoteMagnitude(term);
        }
        if constexpr (std::is_same_v<Number, Real>)
            NoteSum(value, term, plus, rounded);
        const SumOperands operands = SumOperandsOf(value, term, rounded);
        ArgumentExactness sumExactness;
        // The left operand goes: a type that can keeps its storage.
        if constexpr (std::is_same_v<Number, Complex>) {
            // An operand nothing rounded is exact in both parts, whatever
            // made it (a call's value, pow(10, 21), notes no parts of its
            // own): an angle of it keeps its exact turn beside a rounded
            // part.
            constexpr std::array<bool, 2> kUnrounded{true, true};
            const PartsExactness a = ExactnessOf(value, valueRounded ? parts : kUnrounded);
            const PartsExactness b = ExactnessOf(term, termRounded ? exactParts_ : kUnrounded);
            value = NotedSum(std::move(value), term, plus, rounded);
            parts = ExactSumParts(a, b, sumExactness.Exact());
        } else {
            value = plus ? std::move(value) + term : std::move(value) - term;
        }
        valueRounded = rounded || !sumExactness.Exact();
        NoteSumResult(value, operands);
    }
    exactParts_ = parts;
    return value;
}

// --- Term

namespace {

bool IsZeroValue(const Real& x) {
    return x.IsZero();
}

bool IsZeroValue(const Complex& z) {
    return z.RealPart().IsZero() && z.ImagPart().IsZero();
}

// Keeps apart, within one term, the saturations beyond the check's reach
// its left operand and each factor met, and joins them with those met
// before the term when it ends.
class TermBeyondReach {
public:
    explicit TermBeyondReach(bool& beyond)
        : beyond_(beyond), outer_(std::exchange(beyond, false)) {}
    ~TermBeyondReach() { beyond_ = beyond_ || outer_; }
    TermBeyondReach(const TermBeyondReach&) = delete;
    TermBeyondReach& operator=(const TermBeyondReach&) = delete;

private:
    bool& beyond_;
    const bool outer_;
};

}  // namespace

template <typename Number>
Number Evaluation::ParseTerm() {
    const TermBeyondReach termBeyond(pass_.resolving.saturatedBeyondReach);
    Number value = ParseFactor<Number>();
    // Which parts of the Complex value are exact; the steps below that do
    // not tell make none.
    std::array<bool, 2> parts = exactParts_;
    // A number literal right before "(" may start a mixed number.
    std::int32_t sign = literalSign_;
    BreakTest();
    for (;;) {
        const TokenKind kind = GetTokenKind();
        if (kind == TokenKind::Times || kind == TokenKind::Divide) {
            BreakTest();
            const bool divide = kind == TokenKind::Divide;
            const bool leftBeyond = std::exchange(pass_.resolving.saturatedBeyondReach, false);
            Number factor = ParseFactor<Number>();
            // A product with a 0 is 0 whatever the other operand saturated
            // to beyond reach: only the 0's own saturations may have made it.
            if constexpr (EngineNumber<Number>::kFloating) {
                const bool factorBeyond = pass_.resolving.saturatedBeyondReach;
                pass_.resolving.saturatedBeyondReach = IsZeroValue(value) ? leftBeyond
                                                       : !divide && IsZeroValue(factor)
                                                           ? factorBeyond
                                                           : leftBeyond || factorBeyond;
            } else {
                pass_.resolving.saturatedBeyondReach =
                    leftBeyond || pass_.resolving.saturatedBeyondReach;
            }
            sign = literalSign_;
            if (sign != 0 && GetTokenKind() == TokenKind::OpenParenthesis) {
                ParseBracketedQuotient<Number>(value, &factor, divide, sign);
                parts = {false, false};
                sign = 0;
                continue;
            }
            if (pass_.computing)
                MultiplyNoted(value, factor, divide, parts);
        } else if (kind == TokenKind::Name) {
            BreakTest();
            if constexpr (std::is_same_v<Number, Integer>) {
                CriticalSectionGuard lock(engine_.TableLock());
                if (engine_.Table().FindBuiltinFunctionTagged(
                        GetTokenText(), NUMBER_TYPE_INTEGER, SIGNATURE_INTEGER_OPERATOR) != nullptr)
                    break;
            }
            Number named = ResolveName<Number>(GetTokenText());
            NextToken();
            if (pass_.computing) {
                ++pass_.roundings;
                if constexpr (std::is_same_v<Number, Complex>)
                    pass_.roundings += kComplexProductRoundings;
                value = Multiplied(std::move(value), named, false);
            }
            parts = {false, false};
            sign = 0;
        } else if (kind == TokenKind::OpenParenthesis) {
            BreakTest();
            ParseBracketedQuotient<Number>(value, nullptr, false, sign);
            parts = {false, false};
            sign = 0;
        } else {
            break;
        }
    }
    exactParts_ = parts;
    if constexpr (std::is_same_v<Number, Integer>) {
        if (GetTokenKind() == TokenKind::Name)
            ApplyIntegerOperators(value);
    }
    return value;
}

template <typename Number>
void Evaluation::MultiplyNoted(Number& value, const Number& factor, bool divide,
                               std::array<bool, 2>& parts) {
    ++pass_.roundings;
    if constexpr (std::is_same_v<Number, Complex>) {
        pass_.roundings += divide ? kComplexQuotientRoundings : kComplexProductRoundings;
        const PartsExactness a = ExactnessOf(value, parts);
        const PartsExactness b = ExactnessOf(factor, exactParts_);
        // The flag is asked only where the exact factors leave a part
        // undecided.
        std::optional<ArgumentExactness> exactness;
        if (ExactProductParts(a, b, divide, true) != ExactProductParts(a, b, divide, false))
            exactness.emplace();
        value = Multiplied(std::move(value), factor, divide);
        parts = ExactProductParts(a, b, divide, exactness && exactness->Exact());
    } else {
        value = Multiplied(std::move(value), factor, divide);
    }
    if constexpr (EngineNumber<Number>::kUnits) {
        if (divide)
            passUnits_.writtenMeasure = passUnits_.lastUnitMeasure;
        passUnits_.lastUnitMeasure.Clear();
    }
}

void Evaluation::ApplyIntegerOperators(Integer& value) {
    // Operator names: "a and b" is the callback of "and" on both sides.
    while (GetTokenKind() == TokenKind::Name) {
        FunctionCallback callback;
        {
            CriticalSectionGuard lock(engine_.TableLock());
            const CFunctionExpression* op = engine_.Table().FindBuiltinFunctionTagged(
                GetTokenText(), NUMBER_TYPE_INTEGER, SIGNATURE_INTEGER_OPERATOR);
            if (op == nullptr)
                break;
            callback = op->GetCallback();
        }
        Integer right = ParseFactor<Integer>();
        if (pass_.computing) {
            const auto* f = std::get_if<IntegerOperator>(&callback);
            if (f == nullptr || !*f)
                throw SyntaxError(err::kUnexpectedSymbol);
            value = (*f)(value, &right);
        }
    }
}

// "(" right after a factor: one factor, or a quotient of two, before ")".
// After a whole-number literal a quotient of two more makes a mixed number,
// whose sign is the literal's; anything else is multiplied. With `literal` set, that
// literal is the factor after `value` and its operator, still to be applied.
template <typename Number>
void Evaluation::ParseBracketedQuotient(Number& value, Number* literal, bool divide,
                                        std::int32_t sign) {
    constexpr bool kFloating = EngineNumber<Number>::kFloating;
    constexpr bool kUnits = EngineNumber<Number>::kUnits;
    auto applyLiteral = [&] {
        if (literal != nullptr) {
            value = Multiplied(std::move(value), *literal, divide);
            if constexpr (kUnits) {
                if (divide)
                    passUnits_.writtenMeasure = passUnits_.lastUnitMeasure;
            }
        }
    };
    // The checking pass raises the precision of the passes after it here.
    if constexpr (kFloating)
        LeaveIfAlone();
    if (!pass_.computing && kFloating)
        SetWorkingPrecision(working_ + 1);
    Number x = ParseFactor<Number>();
    const bool wholeNumerator = WholeLiteralRead();
    if (pass_.computing && kUnits)
        passUnits_.lastUnitMeasure.Clear();
    pass_.roundings += 2;
    // Up to two quotients and a product of Complex numbers.
    if constexpr (std::is_same_v<Number, Complex>)
        pass_.roundings += 2 * kComplexQuotientRoundings + kComplexProductRoundings;
    if (GetTokenKind() == TokenKind::Divide) {
        if (!pass_.computing && kFloating)
            SetWorkingPrecision(working_ + 1);
        Number y = ParseFactor<Number>();
        // Only whole numbers written out make a mixed number: a fraction of
        // anything else (pi over 4, m over 2 m) multiplies.
        const bool mixed = sign != 0 && wholeNumerator && WholeLiteralRead();
        if (pass_.computing) {
            if constexpr (kUnits) {
                passUnits_.writtenMeasure = passUnits_.lastUnitMeasure;
                passUnits_.lastUnitMeasure.Clear();
            }
            Number z = Multiplied(x, y, true);
            if (mixed) {
                Number& whole = literal != nullptr ? *literal : value;
                if constexpr (std::is_same_v<Number, Complex>)
                    pass_.partBounds.Lose();
                NoteMagnitude(whole);
                NoteMagnitude(z);
                whole = sign > 0 ? whole + z : whole - z;
                applyLiteral();
            } else {
                // A quotient with units is a conversion written as a
                // fraction (such as km over h): it multiplies only when it
                // names unit coefficients.
                if constexpr (kUnits) {
                    if (!EngineNumber<Number>::IsDimensionless(z) && !NamesUnitQuotient(x, y, z))
                        throw MathException(err::kUnitsMismatch);
                }
                applyLiteral();
                value = Multiplied(std::move(value), z, false);
            }
        }
    } else if (GetTokenKind() == TokenKind::CloseParenthesis) {
        if (pass_.computing) {
            applyLiteral();
            value = Multiplied(std::move(value), x, false);
        }
    }
    if (GetTokenKind() != TokenKind::CloseParenthesis)
        throw SyntaxError(err::kMissingOperand);
    NextToken();
}

// --- Factor

template <typename Number>
Number Evaluation::ParseBracketed(TokenKind closer) {
    const std::int32_t start = GetPosition();
    Number value = ParseExpression<Number>();
    ExpectToken(closer);
    // A fraction's numerator and denominator come bracketed from a formula.
    const bool whole = literalSign_ == 1 && OnlyDigits(start, GetPosition() - 1);
    NextToken();
    literalSign_ = 0;
    bracketedWhole_ = whole;
    return value;
}

Integer Evaluation::ReadIntegerOperand() {
    // A visible symbol of that name wins over the digits (ff in
    // hexadecimal); only a name that is itself unknown reads as a
    // number, so a built-in that failed is never read again.
    const std::u16string_view text = GetTokenText();
    const TokenKind kind = GetTokenKind();
    if (StartsName(text)) {
        Integer named;
        if (LookUpName<Integer>(text, named)) {
            NextToken();
            literalSign_ = 0;
            return named;
        }
        if (kind == TokenKind::Name) {
            std::size_t i = 0;
            while (i < text.size() && IsDigitOfBase(text[i], notation_))
                ++i;
            if (i < text.size())
                throw SyntaxError(err::kUnknownName);
        }
    }
    Integer value = ReadNumberToken<Integer>(text);
    NextToken();
    literalSign_ = 1;
    return value;
}

template <typename Number>
Number Evaluation::ReadOperand() {
    constexpr bool kComplex = std::is_same_v<Number, Complex>;
    exactParts_ = {false, false};
    if (GetTokenKind() == TokenKind::Name) {
        // A built-in constant read here and nothing else read
        // on the way tells its exact parts (j's both); a call's
        // arguments leave theirs, which are not its value's.
        const std::int64_t constants = constantsRead_;
        Number named = ResolveName<Number>(GetTokenText());
        exactParts_ = {false, false};
        if (kComplex && constantsRead_ == constants + 1 && constantDepth_ == pass_.depth)
            exactParts_ = constantParts_;
        NextToken();
        return named;
    }
    if (GetTokenKind() == TokenKind::NumberWithLetters)
        return Placeholder<Number>();
    const bool whole = GetTokenText().find(u'.') == std::u16string::npos;
    bool exact = false;
    Number value =
        ReadNumberToken<Number>(GetTokenText(), kComplex && pass_.computing ? &exact : nullptr);
    if (kComplex && pass_.computing)
        exactParts_ = {exact, true};
    NextToken();
    literalSign_ = whole ? 1 : 0;
    return value;
}

template <typename Number>
Number Evaluation::ParseFactor() {
    NestingGuard nesting(*this);
    BreakTest();
    NextToken();
    literalSign_ = 0;
    bracketedWhole_ = false;
    switch (GetTokenKind()) {
        case TokenKind::End:
        case TokenKind::CloseParenthesis:
        case TokenKind::Comma:
            throw SyntaxError(err::kMissingOperand);
        case TokenKind::Number:
        case TokenKind::Name:
        case TokenKind::NumberWithLetters: {
            if constexpr (std::is_same_v<Number, Integer>)
                return ReadIntegerOperand();
            else
                return ReadOperand<Number>();
        }
        case TokenKind::Plus: {
            Number value = ParseFactor<Number>();
            return value;
        }
        case TokenKind::Minus: {
            Number value = ParseFactor<Number>();
            literalSign_ = -literalSign_;
            if (!pass_.computing)
                return value;
            return -value;
        }
        case TokenKind::Times:
        case TokenKind::Divide:
            throw SyntaxError(err::kUnexpectedSymbol);
        case TokenKind::OpenParenthesis:
            return ParseBracketed<Number>(TokenKind::CloseParenthesis);
        case TokenKind::OpenBracket:
            return ParseBracketed<Number>(TokenKind::CloseBracket);
        case TokenKind::OpenBrace:
            return ParseBracketed<Number>(TokenKind::CloseBrace);
        case TokenKind::CloseBracket:
        case TokenKind::CloseBrace:
            throw SyntaxError(err::kBracketMismatch);
        case TokenKind::Other:
            // Left unconsumed it would be met again for ever; the mark goes
            // on the character itself.
            throw SyntaxError(err::kUnexpectedSymbol);
    }
    throw SyntaxError(err::kUnexpectedSymbol);
}

template <typename Number>
Number Evaluation::ParseLimitFactor() {
    NestingGuard nesting(*this);
    BreakTest();
    NextToken();
    literalSign_ = 0;
    switch (GetTokenKind()) {
        case TokenKind::Comma:
        case TokenKind::NumberWithLetters:
        case TokenKind::Other:
            return Placeholder<Number>();
        case TokenKind::End:
        case TokenKind::CloseParenthesis:
            throw SyntaxError(err::kMissingOperand);
        case TokenKind::Number: {
            // Limits count in decimal whatever the notation.
            Number value = [&] {
                if constexpr (std::is_same_v<Number, Integer>) {
                    NotationGuard decimal(*this, kNotationDecimal);
                    return ReadNumberToken<Integer>(GetTokenText());
                } else {
                    return ReadNumberToken<Number>(GetTokenText());
                }
            }();
            NextToken();
            return value;
        }
        case TokenKind::Name: {
            Number named = ResolveName<Number>(GetTokenText());
            NextToken();
            return named;
        }
        case TokenKind::Plus:
            return ParseFactor<Number>();
        case TokenKind::Minus: {
            Number value = ParseFactor<Number>();
            if (!pass_.computing)
                return value;
            return -value;
        }
        case TokenKind::Times:
        case TokenKind::Divide:
            throw SyntaxError(err::kUnexpectedSymbol);
        case TokenKind::OpenParenthesis:
            return ParseBracketed<Number>(TokenKind::CloseParenthesis);
        case TokenKind::OpenBracket:
            return ParseBracketed<Number>(TokenKind::CloseBracket);
        case TokenKind::OpenBrace:
            return ParseBracketed<Number>(TokenKind::CloseBrace);
        case TokenKind::CloseBracket:
        case TokenKind::CloseBrace:
            throw SyntaxError(err::kBracketMismatch);
    }
    throw SyntaxError(err::kUnexpectedSymbol);
}

// --- Argument lists of built-ins

namespace {

// A part of z lies below the other's last bit: it is made of roundings at the
// precision z was computed at (a literal's, say), which a cut of the
// argument to the working precision does not make follow that precision.
bool HoldsResidue(const Real&) {
    return false;
}

bool HoldsResidue(const Complex& z) {
    const Real& re = z.RealPart();
    const Real& im = z.ImagPart();
    if (!mpfr_regular_p(re.Mpfr()) || !mpfr_regular_p(im.Mpfr()))
        return false;
    const auto below = [](const Real& small, const Real& large) {
        return mpfr_get_exp(small.Mpfr()) <=
               mpfr_get_exp(large.Mpfr()) - static_cast<mpfr_exp_t>(large.GetPrecisionBits());
    };
    return below(re, im) || below(im, re);
}

}  // namespace

template <typename Number>
Number Evaluation::ReadOneArgument(bool smooth, bool& cut) {
    cut = false;
    WorkingPrecisionGuard precision(*this, working_ + 1);
    NextToken();
    TokenKind closer;
    if (GetTokenKind() == TokenKind::OpenBracket)
        closer = TokenKind::CloseBracket;
    else if (GetTokenKind() == TokenKind::OpenParenthesis)
        closer = TokenKind::CloseParenthesis;
    else
        throw SyntaxError(err::kBracketMismatch);
    const std::int32_t outerLiteralBits = std::exchange(pass_.literalBits, 0);
    const std::int32_t outerPassLiteralBits = pass_.passLiteralBits;
    Number argument = ParseExpression<Number>();
    if (GetTokenKind() != closer)
        throw SyntaxError(err::kMissingOperand);
    precision.Restore();
    // Rounded to the working precision, but never below the digits of the
    // literals it was made of: sin(1e30) needs every digit of 1e30. A smooth
    // function needs no more of them than its argument's size and the
    // working precision ask: a literal of a million digits would otherwise
    // make one call that no break can stop.
    const std::int32_t literalBits =
        std::exchange(pass_.literalBits, std::max(outerLiteralBits, pass_.literalBits));
    const bool mayCut = smooth;
    bool reduced = false;
    bool residue = false;
    if constexpr (EngineNumber<Number>::kFloating)
        residue = pass_.computing && HoldsResidue(argument);
    std::int32_t keptBits = 0;
    auto round = [&](Real& part) {
        std::int32_t bits = std::max(workingBits_, std::min(part.GetPrecisionBits(), literalBits));
        if (mayCut && bits > workingBits_) {
            const std::int32_t enough = ArgumentBitsEnough(part, workingBits_);
            if (bits > enough) {
                reduced = true;
                if (static_cast<std::int64_t>(mpfr_min_prec(part.Mpfr())) > enough) {
                    cut = true;
                    attemptNotes_.cutLiteralBits =
                        std::max(attemptNotes_.cutLiteralBits, literalBits);
                }
                bits = enough;
            }
        }
        keptBits = std::max(keptBits, bits);
        if (part.GetPrecisionBits() != bits)
            part.SetPrecisionBits(bits);
    };
    if constexpr (std::is_same_v<Number, Real>) {
        if (pass_.computing)
            round(argument);
    } else if constexpr (std::is_same_v<Number, Complex>) {
        if (pass_.computing) {
            // A part rounded here is exact no more.
            std::array<bool, 2> parts = exactParts_;
            for (std::size_t k = 0; k < 2; ++k) {
                ArgumentExactness exactness;
                round(k == 0 ? argument.RealPart() : argument.ImagPart());
                parts[k] = parts[k] && exactness.Exact();
            }
            exactParts_ = parts;
        }
    }
    // The literals cut here follow the working precision from now on.
    if (reduced && !residue)
        pass_.passLiteralBits =
            std::max(outerPassLiteralBits, std::min(pass_.passLiteralBits, keptBits));
    return argument;
}

namespace {

// The binary size of a number above 1, 0 for every other.
std::int64_t SizeAboveOne(const Real& x) {
    return mpfr_regular_p(x.Mpfr()) ? std::max<std::int64_t>(mpfr_get_exp(x.Mpfr()), 0) : 0;
}

std::int64_t SizeAboveOne(const Complex& z) {
    return std::max(SizeAboveOne(z.RealPart()), SizeAboveOne(z.ImagPart()));
}

}  // namespace

template <typename Number>
std::pair<Number, Number> Evaluation::ReadTwoArguments(bool smooth, bool& cut,
                                                       std::array<bool, 2>& exact) {
    cut = false;
    NextToken();
    TokenKind closer;
    if (GetTokenKind() == TokenKind::OpenBracket)
        closer = TokenKind::CloseBracket;
    else if (GetTokenKind() == TokenKind::OpenParenthesis)
        closer = TokenKind::CloseParenthesis;
    else
        throw SyntaxError(err::kBracketMismatch);
    const std::int32_t outerLiteralBits = std::exchange(pass_.literalBits, 0);
    const std::int32_t outerPassLiteralBits = pass_.passLiteralBits;
    // Each argument is exact where nothing rounded it, a kept constant's
    // copy (which sets no flag) included.
    const bool outerUnflagged = std::exchange(pass_.unflaggedRounding, false);
    Number first = [&] {
        ArgumentExactness exactness;
        Number read = ParseExpression<Number>();
        exact[0] = exactness.Exact() && !pass_.unflaggedRounding;
        return read;
    }();
    const bool firstUnflagged = std::exchange(pass_.unflaggedRounding, false);
    const std::int32_t firstLiteralBits = std::exchange(pass_.literalBits, 0);
    ExpectToken(TokenKind::Comma);
    Number second = [&] {
        ArgumentExactness exactness;
        Number read = ParseExpression<Number>();
        exact[1] = exactness.Exact() && !pass_.unflaggedRounding;
        return read;
    }();
    pass_.unflaggedRounding = pass_.unflaggedRounding || firstUnflagged || outerUnflagged;
    const std::int32_t secondLiteralBits = pass_.literalBits;
    pass_.literalBits = std::max({outerLiteralBits, firstLiteralBits, secondLiteralBits});
    if (GetTokenKind() != closer)
        throw SyntaxError(err::kMissingOperand);
    if constexpr (EngineNumber<Number>::kFloating) {
        // As for one argument; x^y needs x to the bits of y's size more, and
        // y to those of ln x, which x's size bounds.
        if (smooth && pass_.computing) {
            const bool residue = HoldsResidue(first) || HoldsResidue(second);
            const auto otherSize = static_cast<std::int32_t>(
                std::min<std::int64_t>(SizeAboveOne(first) + SizeAboveOne(second), 1 << 30));
            const std::int32_t cutBits = workingBits_ + otherSize;
            std::int32_t keptBits = 0;
            bool reduced = false;
            // A cut rounds its argument: the error bound must know it.
            auto round = [&](Real& part, std::int32_t literalBits, bool& partExact) {
                const std::int32_t enough = ArgumentBitsEnough(part, cutBits);
                if (part.GetPrecisionBits() > enough) {
                    reduced = true;
                    if (static_cast<std::int64_t>(mpfr_min_prec(part.Mpfr())) > enough) {
                        cut = true;
                        partExact = false;
                        attemptNotes_.cutLiteralBits =
                            std::max(attemptNotes_.cutLiteralBits, literalBits);
                    }
                    part.SetPrecisionBits(enough);
                }
                keptBits = std::max(keptBits, part.GetPrecisionBits());
            };
            if constexpr (std::is_same_v<Number, Real>) {
                round(first, firstLiteralBits, exact[0]);
                round(second, secondLiteralBits, exact[1]);
            } else {
                round(first.RealPart(), firstLiteralBits, exact[0]);
                round(first.ImagPart(), firstLiteralBits, exact[0]);
                round(second.RealPart(), secondLiteralBits, exact[1]);
                round(second.ImagPart(), secondLiteralBits, exact[1]);
            }
            if (reduced && !residue)
                pass_.passLiteralBits =
                    std::max(outerPassLiteralBits, std::min(pass_.passLiteralBits, keptBits));
        }
    }
    return {std::move(first), std::move(second)};
}

#define TQ_INSTANTIATE_GRAMMAR(Number)                                                   \
    template Number Evaluation::Placeholder<Number>() const;                             \
    template Number Evaluation::ParseExpression<Number>();                               \
    template Number Evaluation::ParseTerm<Number>();                                     \
    template Number Evaluation::ParseFactor<Number>();                                   \
    template Number Evaluation::ParseLimitFactor<Number>();                              \
    template Number Evaluation::ReadOneArgument<Number>(bool, bool&);                    \
    template std::pair<Number, Number> Evaluation::ReadTwoArguments<Number>(bool, bool&, \
                                                                            std::array<bool, 2>&);

TQ_INSTANTIATE_GRAMMAR(Real)
TQ_INSTANTIATE_GRAMMAR(Integer)
TQ_INSTANTIATE_GRAMMAR(Rational)
TQ_INSTANTIATE_GRAMMAR(Complex)

// The compact form of a loop's body reads its literals as the grammar does.
template Real Evaluation::ReadNumberToken<Real>(std::u16string_view, bool*);

}  // namespace tq
