/*
 * Converts decimal digits to bits and back in integer fixed-point arithmetic, so no floating-point
 * rounding enters. BitsToDigits estimates by division, then corrects itself against the forward
 * formula. GrowthCeiling caps its 64-bit sum before narrowing, and LastGrowthStep works back from
 * that ceiling.
 */
#include "numbers/Precision.h"

#include <algorithm>

#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"

namespace tq {

namespace {

// floor(log2(10) * 2^62). With it, d * log2(10) is known to within d * 2^-62,
// which for every d up to kMaxPrecisionDigits never straddles an integer, so
// the ceiling below is exact over the whole range.
constexpr unsigned __int128 kLog2Of10Fixed = 15319689349413178110ULL;
constexpr int kFixedShift = 62;

std::int32_t DigitsToBitsUnchecked(std::int32_t digits) {
    const unsigned __int128 scaled = static_cast<unsigned __int128>(digits) * kLog2Of10Fixed;
    const unsigned __int128 one = static_cast<unsigned __int128>(1) << kFixedShift;
    // Adding one - 1 before the shift rounds up: 1 digit gives 4 + ceil(3.32) = 8 bits.
    return 4 + static_cast<std::int32_t>((scaled + one - 1) >> kFixedShift);
}

}  // namespace

std::int32_t DigitsToBits(std::int32_t digits) {
    if (digits < 0 || digits > kMaxPrecisionDigits)
        throw MathException(err::kOutOfRange);
    return DigitsToBitsUnchecked(digits);
}

std::int32_t BitsToDigits(std::int32_t bits) {
    if (bits < 4)
        return 0;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(bits - 4) << kFixedShift;
    auto digits = static_cast<std::int32_t>(
        std::min<unsigned __int128>(scaled / kLog2Of10Fixed, kMaxPrecisionDigits));
    // Settles the estimate on the largest count that fits: 53 bits give 14 digits, since 15 need
    // 54.
    while (digits < kMaxPrecisionDigits && DigitsToBitsUnchecked(digits + 1) <= bits)
        ++digits;
    while (digits > 0 && DigitsToBitsUnchecked(digits) > bits)
        --digits;
    return digits;
}

std::int32_t GrowthCeiling(std::int64_t startBits) {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(startBits + kGrowthHeadroomBits, kPrecisionLimitBits));
}

std::int64_t LastGrowthStep(std::int64_t startBits) {
    // The division drops a partial step: from 2147483640, 6 bits of room allow one step, to
    // 2147483645.
    return startBits + (GrowthCeiling(startBits) - 1 - startBits) / 5 * 5;
}

std::int32_t CheckedPrecisionBits(std::int64_t bits) {
    if (bits < 1 || bits >= kPrecisionLimitBits)
        throw MathException(err::kOutOfRange);
    return static_cast<std::int32_t>(bits);
}

}  // namespace tq
