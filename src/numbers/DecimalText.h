#pragma once
// Splits a decimal number text into sign, digits and a power of ten, so that
// the exact readers of Integer and Rational share one syntax. For the number
// classes' own use; other folders read numbers through those classes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq {

// The value is (negative ? -1 : 1) * digits * 10^exponent. `digits` has no
// leading or trailing zeros; it is empty (and the exponent 0) for zero.
struct DecimalParts {
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
};

enum class ExponentMark { Refused, Allowed };

// Reads "[-]digits[.digits]", with at least one digit on either side of the
// point, followed where allowed by "e" or "E", an optional sign and digits.
// Nothing else is accepted: no spaces, no "+" before the number. An exponent
// too large for any exact value saturates far beyond every size ceiling.
std::optional<DecimalParts> SplitDecimal(std::string_view text, ExponentMark mark);

// A bound on the bits of the value's numerator and denominator together, known
// before either is built: a reader checks it against the exact-size ceiling.
double ExactBitsBound(const DecimalParts& parts);

}  // namespace tq
