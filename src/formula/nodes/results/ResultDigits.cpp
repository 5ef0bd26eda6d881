#include "formula/nodes/results/ResultDigits.h"

#include <mpfr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

std::u16string Decimal(std::int64_t n) {
    return WidenString(std::to_string(n));
}

}  // namespace

void SplitResultDigits(const Real& value, std::int32_t expCount, std::int32_t digits,
                       RealDisplayParts& parts) {
    if (value.IsNaN() || value.IsInf())
        throw MathException(err::kOutOfRange);
    parts.negative = value.IsNegative();
    parts.exponentNegative = false;
    parts.exponent.clear();
    if (value.IsZero()) {
        parts.mantissa = u"0.";
        return;
    }
    const std::int64_t a = std::min(expCount, Real::kMaxDisplayCount);
    // Never more digits than the value's precision vouches for: an integral
    // the rule could not refine, digits two evaluations did not agree on.
    const auto count = static_cast<std::size_t>(
        std::clamp(std::min(digits, value.GetPrecisionDigits()), 1, Real::kMaxDisplayCount));
    // The one rounding: the value's own bits to `count` digits, 0.D x 10^e.
    std::int64_t e = 0;
    std::string d = value.RoundedDigits(count, e);
    if (!d.empty() && d[0] == '-')
        d.erase(0, 1);
    while (d.size() > 1 && d.back() == '0')
        d.pop_back();

    std::string mantissa;
    const auto pointAfterFirst = [&d] { return d.substr(0, 1) + "." + d.substr(1); };
    if (e >= 1 && e <= a) {
        // Whole places beyond the significant digits are zeros of place value.
        const auto whole = static_cast<std::size_t>(e);
        if (d.size() < whole)
            d.append(whole - d.size(), '0');
        mantissa = d.substr(0, whole) + "." + d.substr(whole);
    } else if (e >= 1) {
        mantissa = pointAfterFirst();
        parts.exponent = Decimal(e - 1);
    } else if (-static_cast<std::int64_t>(e) < a) {
        mantissa = "0." + std::string(static_cast<std::size_t>(-e), '0') + d;
    } else {
        mantissa = pointAfterFirst();
        parts.exponentNegative = true;
        parts.exponent = Decimal(1 - static_cast<std::int64_t>(e));
    }
    parts.mantissa = WidenString(mantissa);
}

}  // namespace tq
