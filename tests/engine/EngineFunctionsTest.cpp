#include <gtest/gtest.h>

#include <mpfr.h>

#include <cstdint>
#include <string>

#include "EngineFixture.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

struct FunctionCase {
    const char16_t* text;
    std::int32_t angle;
    std::int32_t precision;
    const char* digits;     // sign and significant digits, rounded to nearest
    std::int32_t exponent;  // value = 0.digits * 10^exponent
};

#include "EngineFunctionsExpected.inc"

// One test per row of the table, named by its expression and precision.
class EngineFunctionsTest : public test::EngineFixture,
                            public ::testing::WithParamInterface<std::size_t> {};

// Every digit a result of P digits shows, against mpmath.
TEST_P(EngineFunctionsTest, ShownDigitsMatchTheReference) {
    const FunctionCase& c = kFunctionCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(c.precision));
    ParserExpression r = Run(NUMBER_TYPE_REAL, c.text, c.precision, kNotationDecimal,
                             static_cast<AngleMeasure>(c.angle));
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    // The value as computed, with its guard digits, rounded once to the
    // digits shown.
    const Real* computed = r.FindRealValue(c.precision + 4);
    ASSERT_NE(computed, nullptr);
    const Real& value = *computed;
    mpfr_exp_t exponent = 0;
    char* text = mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(c.precision),
                              value.Mpfr(), MPFR_RNDN);
    EXPECT_EQ(std::string(text), c.digits);
    EXPECT_EQ(exponent, c.exponent);
    mpfr_free_str(text);
}

INSTANTIATE_TEST_SUITE_P(Reference, EngineFunctionsTest, test::Rows(kFunctionCases),
                         test::RowNames(kFunctionCases, [](const FunctionCase& c) {
                             return std::u16string(c.text).substr(0, 32) + u" at " +
                                    WidenString(std::to_string(c.precision));
                         }));

}  // namespace
}  // namespace tq
