#include <gtest/gtest.h>

#include <mpfr.h>

#include <cstdint>
#include <string>

#include "EngineFixture.h"
#include "ReferenceDigits.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

using test::FunctionCase;

#include "EngineFunctionsExpected.inc"

// One test per row of the table, named by its expression and precision.
class EngineFunctionsTest : public test::EngineFixture,
                            public ::testing::WithParamInterface<std::size_t> {};

// Every digit a result of P digits shows, against mpmath.
TEST_P(EngineFunctionsTest, ShownDigitsMatchTheReference) {
    const FunctionCase& c = kFunctionCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(c.precision));
    test::ExpectReferenceDigits(Run(NUMBER_TYPE_REAL, c.text, c.precision, kNotationDecimal,
                                    static_cast<AngleMeasure>(c.angle)),
                                c);
}

INSTANTIATE_TEST_SUITE_P(Reference, EngineFunctionsTest, test::Rows(kFunctionCases),
                         test::RowNames(kFunctionCases, [](const FunctionCase& c) {
                             return std::u16string(c.text).substr(0, 32) + u" at " +
                                    WidenString(std::to_string(c.precision));
                         }));

}  // namespace
}  // namespace tq
