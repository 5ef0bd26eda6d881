// A differential test of the digits a Real result shows: seeded random
// expressions and known hard shapes, each against mpmath's correctly rounded
// digits (tools/gen_digits_table.py), at 15, 50 and 100 digits in radians.
// No case may show a wrong digit, 0 for a nonzero value, a nonzero value for
// 0 or an error where a value exists; a value whose precision vouches for
// fewer digits may show fewer, each of them right. Every wrong case is listed.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "DisplayedDigits.h"
#include "engine/EngineFixture.h"

namespace tq::test {
namespace {

#include "DisplayedDigitsExpected.inc"

constexpr std::array<std::int32_t, 3> kPrecisions = {15, 50, 100};

// Cases of each wrong kind allowed, per precision: wrong digit, 0 for a
// nonzero value, nonzero for 0, error where a value exists.
constexpr std::array<std::array<std::int32_t, 4>, 3> kWrongAllowed = {{
    {0, 0, 0, 0},  // 15 digits
    {0, 0, 0, 0},  // 50 digits
    {0, 0, 0, 0},  // 100 digits
}};

std::size_t PrecisionIndex(std::int32_t precision) {
    for (std::size_t i = 0; i < kPrecisions.size(); ++i)
        if (kPrecisions[i] == precision)
            return i;
    return kPrecisions.size();
}

using DisplayedDigitsTest = EngineFixture;

TEST_F(DisplayedDigitsTest, EveryDigitShownIsRight) {
    std::array<std::array<std::int32_t, kVerdictCount>, 3> counts{};
    std::ostringstream wrong;
    for (const DigitsCase& c : kDigitsCases) {
        const std::size_t p = PrecisionIndex(c.precision);
        ASSERT_LT(p, kPrecisions.size()) << c.precision;
        if (c.reference != Reference::kValue && c.reference != Reference::kZero) {
            ++counts[p][static_cast<std::size_t>(Verdict::kLeftOut)];
            continue;
        }
        const ParserExpression r = Run(NUMBER_TYPE_REAL, std::u16string(c.text), c.precision);
        ShownDigits shown;
        const Verdict verdict = Judge(c, r, shown);
        ++counts[p][static_cast<std::size_t>(verdict)];
        if (verdict != Verdict::kRight)
            wrong << "  [" << kVerdictNames[static_cast<std::size_t>(verdict)] << "] "
                  << NarrowString(std::u16string(c.text)) << " at " << c.precision << ": shown "
                  << (verdict == Verdict::kError ? "an error" : shown.Text()) << ", true "
                  << Normalized(c.digits, c.exponent).Text() << "\n";
    }
    std::cout << "Not right in full:\n" << wrong.str();
    for (std::size_t p = 0; p < kPrecisions.size(); ++p) {
        std::cout << kPrecisions[p] << " digits:";
        for (std::size_t v = 0; v < kVerdictCount; ++v)
            std::cout << " " << kVerdictNames[v] << " " << counts[p][v] << ";";
        std::cout << "\n";
        for (std::size_t k = 0; k < kWrongAllowed[p].size(); ++k) {
            const std::int32_t count = counts[p][k + 1];
            SCOPED_TRACE(std::to_string(kPrecisions[p]) + " digits, " +
                         std::string(kVerdictNames[k + 1]));
            EXPECT_LE(count, kWrongAllowed[p][k]);
        }
    }
}

}  // namespace
}  // namespace tq::test
