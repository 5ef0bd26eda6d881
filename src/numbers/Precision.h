#pragma once
// Precision of Real values: the conversion between the decimal digits that
// users and settings give and the bits that values carry, the ceilings that
// bound precision growth, and the comparison tolerance of each precision.

#include <cstdint>

namespace tq {

class Real;

inline constexpr std::int32_t kDefaultPrecisionBits = 53;
// No value reaches this precision (the largest 32-bit value).
inline constexpr std::int32_t kPrecisionLimitBits = 2147483647;
// The most digits DigitsToBits accepts: its result stays below the limit.
inline constexpr std::int32_t kMaxPrecisionDigits = 646456991;

// Sums and products grow their precision until the result is exact, and some
// functions while their result is rounded below the exact value; neither ever
// grows this many bits beyond its start precision. Past that ceiling the
// operation fails with MathException 157, so that no input can hang the
// engine or exhaust memory.
inline constexpr std::int32_t kGrowthHeadroomBits = 65536;

// 4 guard bits plus ceil(digits * log2 10): every digit shown is then true.
// MathException 157 for a negative count or one above kMaxPrecisionDigits.
std::int32_t DigitsToBits(std::int32_t digits);
// The inverse: the most digits d with DigitsToBits(d) <= bits (0 when none),
// so that BitsToDigits(DigitsToBits(d)) == d.
std::int32_t BitsToDigits(std::int32_t bits);

// The first precision an operation starting at startBits may not reach.
std::int32_t GrowthCeiling(std::int64_t startBits);
// MathException 157 unless 1 <= bits < kPrecisionLimitBits.
std::int32_t CheckedPrecisionBits(std::int64_t bits);

// The comparison tolerance for x's precision: 0.1^(digits - 2), dimensionless.
// Computed once per precision and kept for the life of the process; safe to
// use from several threads.
Real Epsilon(const Real& x);
// The cached tolerance stored under `bits`, computed on a miss as
// 0.1^(digits - 2) at `bits` (the form a Complex with parts of different
// precision needs).
Real EpsilonAt(std::int32_t bits, std::int32_t digits);

}  // namespace tq
