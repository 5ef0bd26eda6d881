/*
 * Reads a number text from the left, each step taking what it recognises off the front of one
 * shrinking view, so anything left over at the end refuses the text. Whole and fraction digits are
 * then joined into one string, and the exponent alone records where the point stood. The size
 * estimate works from those parts, without building the number.
 */
#include "numbers/DecimalText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace tq {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes the leading run of digits off `text`.
std::string_view TakeDigits(std::string_view& text) {
    std::size_t n = 0;
    while (n < text.size() && IsDigit(text[n]))
        ++n;
    const std::string_view digits = text.substr(0, n);
    text.remove_prefix(n);
    return digits;
}

// Far beyond any exponent an exact value within the size ceiling can have,
// and far from overflowing when the text's own digit counts are added.
constexpr std::int64_t kExponentSaturation = 1'000'000'000'000'000;

}  // namespace

std::optional<DecimalParts> SplitDecimal(std::string_view text, ExponentMark mark) {
    DecimalParts parts;
    if (!text.empty() && text.front() == '-') {
        parts.negative = true;
        text.remove_prefix(1);
    }
    const std::string_view whole = TakeDigits(text);
    std::string_view fraction;
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        fraction = TakeDigits(text);
    }
    if (whole.empty() && fraction.empty())
        return std::nullopt;

    std::int64_t exponent = 0;
    if (mark == ExponentMark::Allowed && !text.empty() &&
        (text.front() == 'e' || text.front() == 'E')) {
        text.remove_prefix(1);
        bool negativeExponent = false;
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            negativeExponent = text.front() == '-';
            text.remove_prefix(1);
        }
        const std::string_view digits = TakeDigits(text);
        if (digits.empty())
            return std::nullopt;
        // Clamping after each digit keeps the next product at or below 10^16 + 9, well inside 64
        // bits however long the exponent is.
        for (char c : digits)
            exponent = std::min(exponent * 10 + (c - '0'), kExponentSaturation);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (!text.empty())
        return std::nullopt;

    std::string digits = std::string(whole) + std::string(fraction);
    // For 12.50e3 the digits are 1250 and the exponent 3 - 2 = 1; dropping the trailing zero
    // raises it to 2, giving 125 * 10^2.
    exponent -= static_cast<std::int64_t>(fraction.size());
    // All zeros leaves digits and exponent at their defaults, but the sign stays: -0 comes back
    // negative.
    const std::size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos)
        return parts;  // zero, whatever its exponent
    exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
    digits.erase(last + 1);
    digits.erase(0, digits.find_first_not_of('0'));
    parts.digits = std::move(digits);
    parts.exponent = exponent;
    return parts;
}

// Each decimal place counts log2(10) bits, whichever sign the exponent has: 125 * 10^2 counts 5
// places, about 16.6 bits.
double ExactBitsBound(const DecimalParts& parts) {
    const double decimals =
        static_cast<double>(parts.digits.size()) + std::abs(static_cast<double>(parts.exponent));
    return decimals * std::numbers::ln10 / std::numbers::ln2;
}

}  // namespace tq
