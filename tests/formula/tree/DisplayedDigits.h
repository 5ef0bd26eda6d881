#pragma once
// The digits a Real result shows, read as the result display reads them (the
// engine's value at the display's guard digits, split by SplitResultDigits),
// judged against a reference's correctly rounded digits. Shared by the
// differential test of the display and the digits survey.

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/ParserExpression.h"
#include "formula/nodes/results/ResultDigits.h"
#include "formula/nodes/results/ResultDisplay.h"
#include "numbers/ParserException.h"
#include "text/StringHelpers.h"

namespace tq::test {

// What the reference says of an expression. Only kValue and kZero are
// compared: without a real value, with a reference that two working
// precisions disagree on, with a value past MPFR's exponent range or at a
// tie of the rounding (where the binary neighbours of a decimal round apart),
// the case is left out.
enum class Reference { kValue, kZero, kNoValue, kUnstable, kRange, kTie };

struct DigitsCase {
    std::u16string_view text;
    std::int32_t precision;
    Reference reference;
    std::string_view digits;  // sign and digits, correctly rounded
    std::int32_t exponent;    // value = 0.digits * 10^exponent
};

// kFewerDigits: right, but fewer digits than asked for, as a value shows
// whose precision vouches for no more (an integral the rule could not refine).
enum class Verdict {
    kRight,
    kWrongDigit,
    kZeroForNonzero,
    kNonzeroForZero,
    kError,
    kFewerDigits,
    kLeftOut
};
inline constexpr std::size_t kVerdictCount = 7;
inline constexpr std::array<std::string_view, kVerdictCount> kVerdictNames = {
    "right",
    "wrong digit",
    "0 for a nonzero value",
    "nonzero for 0",
    "error where a value exists",
    "right, fewer digits",
    "left out"};

// Digits as sign, significant digits without trailing zeros and exponent,
// value = 0.digits * 10^exponent; "0" and 0 for zero.
struct ShownDigits {
    std::string digits;
    std::int32_t exponent = 0;
    // How many significant digits the display rounded to.
    std::int32_t count = 0;

    bool IsZero() const { return digits == "0"; }
    // As d.ddde-n, the digits as the display shows them.
    std::string Text() const {
        if (IsZero())
            return "0";
        const bool negative = digits.front() == '-';
        const std::string d = digits.substr(negative ? 1 : 0);
        return (negative ? "-" : "") + d.substr(0, 1) + (d.size() > 1 ? "." + d.substr(1) : "") +
               "e" + std::to_string(exponent - 1);
    }
    bool operator==(const ShownDigits& other) const {
        return digits == other.digits && exponent == other.exponent;
    }
};

inline ShownDigits Normalized(std::string_view signedDigits, std::int32_t exponent) {
    ShownDigits d;
    const bool negative = !signedDigits.empty() && signedDigits.front() == '-';
    std::string digits(signedDigits.substr(negative ? 1 : 0));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (digits.empty() || digits == "0") {
        d.digits = "0";
        return d;
    }
    d.digits = (negative ? "-" : "") + digits;
    d.exponent = exponent;
    return d;
}

// The parts of a display in that form: "0.00123" and "1.23 x 10^-3" alike.
inline ShownDigits ReadParts(const RealDisplayParts& parts) {
    const std::string mantissa = NarrowString(parts.mantissa);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::string digits =
        mantissa.substr(0, point) + mantissa.substr(std::min(point + 1, mantissa.size()));
    std::int32_t exponent = static_cast<std::int32_t>(point);
    const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
    digits.erase(0, lead);
    exponent -= static_cast<std::int32_t>(lead);
    if (!parts.exponent.empty()) {
        const std::int32_t power = std::stoi(NarrowString(parts.exponent));
        exponent += parts.exponentNegative ? -power : power;
    }
    return Normalized((parts.negative ? "-" : "") + digits, exponent);
}

// What a result of `precision` digits shows of the engine's record, as
// ResultDisplay::BuildRealDisplay does; false where it shows an error.
inline bool ShownOf(ParserExpression result, std::int32_t precision, ShownDigits& shown) {
    if (result.IsFailed())
        return false;
    RealDisplayParts parts;
    std::int32_t count = 0;
    try {
        const Real value = result.GetShownRealValue(precision + ResultDisplay::kGuardDigits);
        count = std::min(precision, value.GetPrecisionDigits());
        // Every value in powers of ten: no positional form to read.
        SplitResultDigits(value, 0, precision, parts);
    } catch (const MathException&) {
        return false;
    } catch (const std::out_of_range&) {
        return false;
    }
    shown = ReadParts(parts);
    shown.count = count;
    return true;
}

// Correctly rounded digits (sign and digits, 0.digits * 10^exponent) rounded
// again to `count` digits, half up.
inline ShownDigits RoundedTo(std::string_view signedDigits, std::int32_t exponent,
                             std::int32_t count) {
    const bool negative = !signedDigits.empty() && signedDigits.front() == '-';
    std::string digits(signedDigits.substr(negative ? 1 : 0));
    const auto keep = static_cast<std::size_t>(std::max(count, 1));
    if (digits.size() > keep) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        for (std::size_t i = keep; up && i-- > 0;) {
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    return Normalized((negative ? "-" : "") + digits, exponent);
}

inline Verdict Judge(const DigitsCase& c, const ParserExpression& result, ShownDigits& shown) {
    const bool hasValue = ShownOf(result, c.precision, shown);
    if (c.reference != Reference::kValue && c.reference != Reference::kZero)
        return Verdict::kLeftOut;
    if (!hasValue)
        return Verdict::kError;
    const ShownDigits expected = Normalized(c.digits, c.exponent);
    if (shown == expected)
        return Verdict::kRight;
    if (shown.count < c.precision && !expected.IsZero() &&
        shown == RoundedTo(c.digits, c.exponent, shown.count))
        return Verdict::kFewerDigits;
    if (expected.IsZero())
        return Verdict::kNonzeroForZero;
    return shown.IsZero() ? Verdict::kZeroForNonzero : Verdict::kWrongDigit;
}

}  // namespace tq::test
