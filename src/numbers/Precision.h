#pragma once
// Precision of Real values: the conversion between the decimal digits that
// users and settings give and the bits that values carry, and the ceilings
// that bound precision growth.

#include <cstdint>

namespace tq {

inline constexpr std::int32_t kDefaultPrecisionBits = 53;
// No value reaches this precision (the largest 32-bit value).
inline constexpr std::int32_t kPrecisionLimitBits = 2147483647;
// The most digits DigitsToBits accepts: its result stays below the limit.
inline constexpr std::int32_t kMaxPrecisionDigits = 646456991;

// Sums and products grow their precision until the result is exact, and some
// functions while their result is rounded below the exact value; neither ever
// grows this many bits beyond its start precision, so that no input can hang
// the engine or exhaust memory. Both stop at their last step below this
// ceiling, with the value rounded to nearest there.
inline constexpr std::int32_t kGrowthHeadroomBits = 65536;

// 4 guard bits plus ceil(digits * log2 10): every digit shown is then true.
// MathException 157 for a negative count or one above kMaxPrecisionDigits.
std::int32_t DigitsToBits(std::int32_t digits);
// The inverse: the most digits d with DigitsToBits(d) <= bits (0 when none),
// so that BitsToDigits(DigitsToBits(d)) == d.
std::int32_t BitsToDigits(std::int32_t bits);

// The first precision an operation starting at startBits may not reach.
std::int32_t GrowthCeiling(std::int64_t startBits);
// The last of the steps startBits + 5k below that ceiling, where growth
// stops and rounds to nearest.
std::int64_t LastGrowthStep(std::int64_t startBits);
// MathException 157 unless 1 <= bits < kPrecisionLimitBits.
std::int32_t CheckedPrecisionBits(std::int64_t bits);

}  // namespace tq
