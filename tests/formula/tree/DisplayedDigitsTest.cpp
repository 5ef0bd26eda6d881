// A differential test of the digits a Real result shows: seeded random
// expressions and known hard shapes, each against mpmath's correctly rounded
// digits (tools/gen_digits_table.py), at 15, 50 and 100 digits in radians.
// No case may show a wrong digit, 0 for a nonzero value, a nonzero value for
// 0 or an error where a value exists; a value whose precision vouches for
// fewer digits may show fewer, each of them right.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "DisplayedDigits.h"
#include "engine/EngineFixture.h"
#include "support/CaseRows.h"

namespace tq::test {
namespace {

#include "DisplayedDigitsExpected.inc"

// One test per case, named by its row, expression and precision. A case
// may show fewer digits than asked when its value vouches for no more; none
// may show a wrong one. A case whose reference has no value to compare is
// skipped.
class DisplayedDigitsTest : public EngineFixture,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(DisplayedDigitsTest, EveryDigitShownIsRight) {
    const DigitsCase& c = kDigitsCases[GetParam()];
    if (c.reference != Reference::kValue && c.reference != Reference::kZero)
        GTEST_SKIP() << kVerdictNames[static_cast<std::size_t>(Verdict::kLeftOut)];
    const ParserExpression r = Run(NUMBER_TYPE_REAL, std::u16string(c.text), c.precision);
    ShownDigits shown;
    const Verdict verdict = Judge(c, r, shown);
    EXPECT_TRUE(verdict == Verdict::kRight || verdict == Verdict::kFewerDigits)
        << "[" << kVerdictNames[static_cast<std::size_t>(verdict)] << "] "
        << NarrowString(std::u16string(c.text)) << " at " << c.precision << ": shown "
        << (verdict == Verdict::kError ? "an error" : shown.Text()) << ", true "
        << Normalized(c.digits, c.exponent).Text();
}

INSTANTIATE_TEST_SUITE_P(Reference, DisplayedDigitsTest, Rows(kDigitsCases),
                         RowNames(kDigitsCases, [](const DigitsCase& c) {
                             return std::u16string(c.text.substr(0, 32)) + u" at " +
                                    WidenString(std::to_string(c.precision));
                         }));

}  // namespace
}  // namespace tq::test
