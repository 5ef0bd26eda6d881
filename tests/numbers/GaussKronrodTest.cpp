#include <gtest/gtest.h>

#include <mpfr.h>

#include <cstdint>
#include <string>

#include "numbers/GaussKronrod.h"

namespace tq {
namespace {

// The rule applied to x^degree over [-1, 1], minus the exact 2/(degree+1)
// (0 for odd degrees), as a multiple of 2^-bits.
double ErrorInUlps(const GaussKronrodRule& rule, std::int32_t degree, bool gauss) {
    const std::int32_t work = rule.GetPrecisionBits() + 64;
    mpfr_t sum, term, exact;
    mpfr_inits2(work, sum, term, exact, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_ui(sum, 0, MPFR_RNDN);
    const auto& nodes = rule.Nodes();
    const auto& weights = gauss ? rule.GaussWeights() : rule.KronrodWeights();
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        mpfr_pow_ui(term, nodes[k].Mpfr(), static_cast<unsigned long>(degree), MPFR_RNDN);
        mpfr_mul(term, term, weights[k].Mpfr(), MPFR_RNDN);
        // The mirrored node counts too, with the sign of the odd powers.
        if (!nodes[k].IsZero())
            mpfr_mul_ui(term, term, degree % 2 == 0 ? 2 : 0, MPFR_RNDN);
        mpfr_add(sum, sum, term, MPFR_RNDN);
    }
    if (degree % 2 == 0) {
        mpfr_set_ui(exact, 2, MPFR_RNDN);
        mpfr_div_ui(exact, exact, static_cast<unsigned long>(degree + 1), MPFR_RNDN);
    } else {
        mpfr_set_ui(exact, 0, MPFR_RNDN);
    }
    mpfr_sub(sum, sum, exact, MPFR_RNDN);
    mpfr_mul_2si(sum, sum, rule.GetPrecisionBits(), MPFR_RNDN);
    const double ulps = mpfr_get_d(sum, MPFR_RNDN);
    mpfr_clears(sum, term, exact, static_cast<mpfr_ptr>(nullptr));
    return ulps < 0 ? -ulps : ulps;
}

// A Gauss-Kronrod rule is the only one with its shape that integrates
// every polynomial up to degree 3n+1 exactly (its Gauss part up to 2n-1):
// a wrong node or weight anywhere breaks that.
TEST(GaussKronrodTest, IntegratesPolynomialsExactlyUpToItsDegree) {
    struct Case {
        std::int32_t n;
        std::int32_t bits;
    };
    for (const Case& c :
         {Case{1, 53}, Case{2, 100}, Case{5, 200}, Case{30, 60}, Case{30, 180}, Case{30, 1700}}) {
        SCOPED_TRACE("n = " + std::to_string(c.n) + " at " + std::to_string(c.bits) + " bits");
        const GaussKronrodRule rule(c.n, c.bits);
        ASSERT_EQ(rule.Nodes().size(), static_cast<std::size_t>(c.n + 1));
        EXPECT_TRUE(rule.Nodes().back().IsZero());
        for (std::size_t k = 1; k < rule.Nodes().size(); ++k)
            EXPECT_TRUE(rule.Nodes()[k] < rule.Nodes()[k - 1]) << k;
        EXPECT_TRUE(rule.Nodes().front() < 1);
        const std::int32_t kronrodDegree = 3 * c.n + 1 + (c.n % 2);
        for (std::int32_t d = 0; d <= kronrodDegree; ++d)
            EXPECT_LT(ErrorInUlps(rule, d, false), 64.0) << "Kronrod, degree " << d;
        for (std::int32_t d = 0; d <= 2 * c.n - 1; ++d)
            EXPECT_LT(ErrorInUlps(rule, d, true), 64.0) << "Gauss, degree " << d;
        // Exactness stops where the theory says, so the checks above have
        // teeth (for the large rule only where the precision can tell).
        if (c.n < 30 || c.bits > 100) {
            EXPECT_GT(ErrorInUlps(rule, 2 * c.n, true), 1e3);
        }
    }
}

TEST(GaussKronrodTest, TheGaussWeightsSitOnTheOddNodesOnly) {
    const GaussKronrodRule rule(30, 100);
    for (std::size_t k = 0; k < rule.Nodes().size(); ++k)
        EXPECT_EQ(rule.GaussWeights()[k].IsZero(), k % 2 == 0) << k;
    EXPECT_EQ(rule.Nodes()[0].GetPrecisionBits(), 100);
}

// What the checkpoint throws to abandon a rule.
struct Stop {};

// The making consults its checkpoint from its first step to its last, more
// often as the Newton steps grow with the precision, and a stop at any of
// them leaves it; the checkpoint changes nothing in a rule made to the end.
TEST(GaussKronrodTest, EveryCheckpointCanAbandonTheMaking) {
    const std::int32_t bits = 3400;
    std::int64_t checks = 0;
    const GaussKronrodRule counted(30, bits, [&] { ++checks; });
    std::int64_t fewer = 0;
    const GaussKronrodRule low(30, 100, [&] { ++fewer; });
    EXPECT_GT(checks, fewer);
    for (const std::int64_t stop : {std::int64_t{1}, checks / 4, checks / 2, checks - 1, checks}) {
        std::int64_t calls = 0;
        EXPECT_THROW(GaussKronrodRule(30, bits,
                                      [&] {
                                          if (++calls == stop)
                                              throw Stop();
                                      }),
                     Stop)
            << "stop at check " << stop << " of " << checks;
    }
    const GaussKronrodRule plain(30, bits);
    for (std::size_t k = 0; k < plain.Nodes().size(); ++k) {
        EXPECT_TRUE(mpfr_equal_p(counted.Nodes()[k].Mpfr(), plain.Nodes()[k].Mpfr())) << k;
        EXPECT_TRUE(
            mpfr_equal_p(counted.KronrodWeights()[k].Mpfr(), plain.KronrodWeights()[k].Mpfr()))
            << k;
        EXPECT_TRUE(mpfr_equal_p(counted.GaussWeights()[k].Mpfr(), plain.GaussWeights()[k].Mpfr()))
            << k;
    }
}

}  // namespace
}  // namespace tq
