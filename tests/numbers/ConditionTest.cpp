#include "numbers/Condition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/CaseRows.h"

namespace tq {
namespace {

struct ConditionCase {
    Condition kind;
    const char* x;
    const char* fx;  // null for a two-argument kind
    const char* b;   // its second argument
    bool bExact;
    const char* condition;  // the true condition (the larger of two)
};

#include "ConditionExpected.inc"

Real Read(const char* text) {
    Real r(200);
    EXPECT_EQ(mpfr_set_str(r.Mpfr(), text, 10, MPFR_RNDN), 0) << text;
    return r;
}

// The bound never falls below the true condition (mpmath), near the
// functions' poles and branch points too, and a well-conditioned call of a
// moderate argument gets a finite one.
// One test per row, named by the kind and the argument.
class ConditionBoundTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ConditionBoundTest, CoversTheTrueCondition) {
    const ConditionCase& c = kConditionCases[GetParam()];
    SCOPED_TRACE(std::string(c.x) + " kind " + std::to_string(static_cast<int>(c.kind)));
    const Real x = Read(c.x);
    const long double bound = c.fx != nullptr ? ConditionBound(c.kind, x, Read(c.fx))
                                              : ConditionBound(c.kind, x, Read(c.b), c.bExact);
    const long double truth = std::strtold(c.condition, nullptr);
    EXPECT_GE(bound, truth);
    if (truth <= 1000 && std::fabs(mpfr_get_d(x.Mpfr(), MPFR_RNDN)) <= 1000) {
        EXPECT_TRUE(std::isfinite(bound)) << truth;
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, ConditionBoundTest, test::Rows(kConditionCases),
                         test::RowNames(kConditionCases, [](const ConditionCase& c) {
                             return "kind " + std::to_string(static_cast<int>(c.kind)) + " " +
                                    std::string(c.x).substr(0, 24);
                         }));

// A sum's condition is its larger term over its result; a result of 0, an
// unknown kind and a condition past the limit give none, one far past a
// double's range is still given. MPFR's flags are left as they were: the
// engine reads its inexact flag across the call.
TEST(ConditionTest, SumsFailuresAndFlags) {
    EXPECT_GE(CancellationBound(Read("1.5"), Read("1.25"), false), 6.0);
    EXPECT_LE(CancellationBound(Read("1.5"), Read("1.25"), false), 6.001);
    EXPECT_GE(CancellationBound(Read("3"), Read("-1"), true), 1.5);
    EXPECT_TRUE(std::isinf(CancellationBound(Read("2"), Read("2"), false)));
    EXPECT_GE(CancellationBound(Read("1"), Read("-0.99999999999999999999"), true), 1e20L);
    EXPECT_GE(ConditionBound(Condition::Logarithm, Read("1"), Read("1e-400")), 1e400L);
    EXPECT_TRUE(std::isinf(ConditionBound(Condition::Argument, Read("1e5000"), Read("1"))));
    EXPECT_TRUE(std::isinf(ConditionBound(Condition::Unknown, Read("2"), Read("3"))));
    EXPECT_TRUE(std::isinf(ConditionBound(Condition::ArgumentOverValue, Read("1"), Real(200))));
    mpfr_clear_flags();
    EXPECT_GE(ConditionBound(Condition::Argument, Read("1e19"), Read("1")), 1e19L);
    EXPECT_EQ(mpfr_inexflag_p(), 0);
    mpfr_set_inexflag();
    ConditionBound(Condition::TanCot, Read("1.3"), Read("3.6"));
    EXPECT_NE(mpfr_inexflag_p(), 0);
    mpfr_clear_flags();
}

}  // namespace
}  // namespace tq
