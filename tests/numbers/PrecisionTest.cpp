/*
 * Checks the conversions between decimal digits and bits of precision, their accepted ranges and
 * the ceiling for growing a precision.
 */
#include "numbers/Precision.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "numbers/ThrownCode.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::ThrownCode;

// One row type serves both directions, but each has its own table, because rounding makes the two
// conversions differ for the same pair.
struct DigitsBitsCase {
    std::int32_t digits;
    std::int32_t bits;
};

#include "PrecisionExpected.inc"

class DigitsToBitsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DigitsToBitsTest, DigitsToBitsUsesTheTrueBitsPerDigit) {
    const DigitsBitsCase& c = kDigitsToBitsCases[GetParam()];
    EXPECT_EQ(DigitsToBits(c.digits), c.bits) << c.digits << " digits";
}

INSTANTIATE_TEST_SUITE_P(Reference, DigitsToBitsTest, test::Rows(kDigitsToBitsCases),
                         test::RowNames(kDigitsToBitsCases, [](const DigitsBitsCase& c) {
                             return std::to_string(c.digits) + " digits";
                         }));

class BitsToDigitsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BitsToDigitsTest, BitsToDigitsCountsOnlyDigitsThatAreTrue) {
    const DigitsBitsCase& c = kBitsToDigitsCases[GetParam()];
    EXPECT_EQ(BitsToDigits(c.bits), c.digits) << c.bits << " bits";
}

INSTANTIATE_TEST_SUITE_P(Reference, BitsToDigitsTest, test::Rows(kBitsToDigitsCases),
                         test::RowNames(kBitsToDigitsCases, [](const DigitsBitsCase& c) {
                             return std::to_string(c.bits) + " bits";
                         }));

TEST(PrecisionTest, NoBitsCountNoDigits) {
    EXPECT_EQ(BitsToDigits(0), 0);
    EXPECT_EQ(BitsToDigits(-5), 0);
}

TEST(PrecisionTest, DigitsSurviveTheRoundTripThroughBits) {
    // Small counts are tested without gaps; above 20000 the loop steps down by 1037389 so that the
    // range up to the maximum stays affordable.
    for (std::int32_t d = 0; d <= 20000; ++d)
        ASSERT_EQ(BitsToDigits(DigitsToBits(d)), d);
    for (std::int32_t d = kMaxPrecisionDigits; d > 20000; d -= 7919 * 131)
        ASSERT_EQ(BitsToDigits(DigitsToBits(d)), d);
    // One bit fewer loses the last digit.
    for (std::int32_t d = 1; d <= 2000; ++d)
        ASSERT_EQ(BitsToDigits(DigitsToBits(d) - 1), d - 1);
}

TEST(PrecisionTest, DigitCountsOutsideTheRangeFail) {
    EXPECT_EQ(ThrownCode([] { DigitsToBits(-1); }), 157);
    EXPECT_EQ(ThrownCode([] { DigitsToBits(kMaxPrecisionDigits + 1); }), 157);
    // The largest digit count must still convert to a precision below the limit, which is itself
    // refused.
    EXPECT_LT(DigitsToBits(kMaxPrecisionDigits), kPrecisionLimitBits);
    EXPECT_EQ(ThrownCode([] { CheckedPrecisionBits(0); }), 157);
    EXPECT_EQ(ThrownCode([] { CheckedPrecisionBits(kPrecisionLimitBits); }), 157);
    // An accepted count comes back unchanged, so the check can be used inside an expression.
    EXPECT_EQ(CheckedPrecisionBits(kPrecisionLimitBits - 1), kPrecisionLimitBits - 1);
}

TEST(PrecisionTest, GrowthCeilingStaysBelowTheLimit) {
    EXPECT_EQ(GrowthCeiling(53), 53 + kGrowthHeadroomBits);
    // Near the limit the headroom is cut off, so the ceiling is the limit itself.
    EXPECT_EQ(GrowthCeiling(kPrecisionLimitBits - 10), kPrecisionLimitBits);
    // Growth's last step lies on its five-bit grid, below the ceiling.
    EXPECT_EQ(LastGrowthStep(53), 53 + 65535);
    // Steps of five from limit - 10 reach limit - 5 and then the limit, which is no longer below
    // the ceiling.
    EXPECT_EQ(LastGrowthStep(kPrecisionLimitBits - 10), kPrecisionLimitBits - 5);
}

}  // namespace
}  // namespace tq
