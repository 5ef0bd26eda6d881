#pragma once
// The digits a result shows of a Real: rounded once, from the value with all
// the digits it holds, to the result's significant digits, so that no digit
// is shown that the value does not hold. Positional up to the exponent
// threshold, else a mantissa d.ddd with a power of ten.

#include <cstdint>

#include "numbers/Real.h"

namespace tq {

// Fills the parts (sign flag, mantissa with its "." and no trailing zeros,
// exponent sign and digits; zero gives "0.") with `digits` significant
// digits in either form; positional while the value has at most `expCount`
// whole places, or fewer than `expCount` zeros after the point. Counts are
// bounded by Real::kMaxDisplayCount. MathException 157 for NaN or an infinity, which a
// result cannot show.
void SplitResultDigits(const Real& value, std::int32_t expCount, std::int32_t digits,
                       RealDisplayParts& parts);

}  // namespace tq
