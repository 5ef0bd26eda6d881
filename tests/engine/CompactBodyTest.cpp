// The compact form of a loop's body against the grammar reading every term:
// the same bits, precision and units of every value, the same error, node and
// position of every failure, and the same end on a break.

#include <gtest/gtest.h>

#include <mpfr.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/CompactBody.h"
#include "support/CaseRows.h"
#include "support/EvaluationOutcome.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

class CompactBodyTest : public test::EngineFixture {
protected:
    using Outcome = test::EvaluationOutcome;

    Outcome Evaluate(const std::u16string& text, std::int32_t precision, AngleMeasure angle,
                     bool compact) {
        engine_->SetCompactLoopBodies(compact);
        const ParserExpression r =
            Run(Expression(NUMBER_TYPE_REAL, text, precision, kNotationDecimal, angle));
        engine_->SetCompactLoopBodies(true);
        const Outcome out = test::OutcomeOf(r, NUMBER_TYPE_REAL, precision + 4);
        EXPECT_FALSE(out.missing);
        return out;
    }

    void ExpectAlike(const std::u16string& text, std::int32_t precision,
                     AngleMeasure angle = ANGLE_RADIANS) {
        SCOPED_TRACE(NarrowString(text) + " at " + std::to_string(precision));
        const Outcome grammar = Evaluate(text, precision, angle, false);
        const Outcome compact = Evaluate(text, precision, angle, true);
        EXPECT_EQ(compact, grammar);
    }
};

TEST_F(CompactBodyTest, EveryTermAsTheGrammarComputesIt) {
    Define(0, u"x", u"1");
    Define(1, u"a", u"2");
    Define(2, u"f[y]", u"y*y+1");
    const char16_t* const bodies[] = {
        // The benchmark's bodies, and their neighbours.
        u"sum(n, 1, 300, 1/(n*n))",
        u"prod(n, 1, 200, 1+1/(n*n))",
        u"int(t, 0, 1, exp(-t*t))",
        u"int(t, 1, 2, ln(t)*t - 1/t)",
        u"int(t, 0, 1, sqrt(t))",
        u"sum(n, 1, 100, n)",
        u"sum(n, 1, 10, 2)",
        // Signs, brackets of every kind, differences that cancel.
        u"sum(n, 1, 60, -n + [n/3] - {2*n} + (-(+n)))",
        u"sum(n, 1, 80, pow(n, 0.5) - sqrt(n))",
        u"sum(k, 0, 40, pow(-1, k)/(2*k+1))",
        u"sum(n, 1, 20, exp(1/(n*1000000000000)) - 1)",
        // Exact sums that cancel, that grow across limbs, that grow past
        // every short number, and zeros.
        u"sum(n, 1, 30, (n + 0.5) + (-n))",
        u"sum(n, 1, 30, 1 + 1/(n*n*n*n*n*n*n))",
        u"sum(n, 1, 30, 1/(1 + 1/(n*n*n)) + 1/((n + 0.5) + (-n)))",
        u"prod(n, 1, 20, 1 + pow(10, -25*n))",
        u"sum(n, 1, 40, n*n*n*n*n*n*n*n*n*n*n - n)",
        // Products of rounded operands that grow exact across limbs, or
        // past every short number; signs on the variable read at its own
        // digits and at an argument's, read twice.
        u"sum(n, 1, 40, (n/3)*(n/7) - (-n/9)*(n*0.1))",
        u"int(t, 0, 2, sin(t*t*t) - t*(-t))",
        u"sum(n, 1, 30, 1/(n/7*(n/7)) + cos(-n/3*(n/3)*(n/3)*(n/3)))",
        u"sum(n, 1, 20, 0.1*n - 0.1*n + (n - n)*n)",
        // Constants and literals of many digits, in and out of arguments.
        u"sum(n, 1, 40, exp(-n*0.1)*cos(n*pi/7))",
        u"sum(n, 1, 30, 1.2500000000000000000000000001*n - 0.1)",
        u"sum(n, 1, 20, sin(100000000000000000000*n))",
        u"sum(n, 1, 20, sin(cos(n)/3)*tan(n+0.25))",
        // Limits that are negative, fractional or huge.
        u"sum(n, -5, 5, 1/(n*n+1))",
        u"sum(n, 0.5, 20, 1/n)",
        u"sum(n, 1000000000000000000000000000000, (1000000000000000000000000000000+3), 1/n)",
        u"prod(n, -10000000000000000000000, (-10000000000000000000000+4), n/(n-1))",
        u"sum(n, 3, 3, n*n)",
        u"sum(n, 3, 1, 1/n)",
        // Other bound names: an enclosing loop's variable, a product's
        // variable that shadows a user variable, a derivative's.
        u"sum(n, 1, 12, sum(k, 1, n, 1/(n*k)))",
        u"prod(a, 1, 6, a*a/(a+1))",
        u"diff(x, sum(n, 1, 20, x*x/n))",
        // What only the grammar reads.
        u"sum(n, 1, 10, f[n])",
        u"sum(n, 1, 10, n*a)",
        u"sum(n, 1, 10, 2 n)",
        u"sum(n, 1, 10, 2(1/n))",
        u"sum(n, 1, 5, diff(x, x*x*n))",
        u"sum(n, 1, 5, int(t, 0, n, t))",
        u"int(t, 0, 2, f[t]*exp(-t))",
        u"int(t, 0, 1, a*exp(-t*t))",
        u"int(t, 0, 1, 2 t + 2(1/(t+1)))",
        u"diff(x, f[x]*sin(x))",
        // Units around and inside a loop.
        u"m/sum(n, 1, 3, 1/n)",
        u"sum(n, 1, 3, 1/n)*m",
        u"int(t, 0, (2 m), t)",
        u"m/s*sum(n, 1, 4, n/(n+1))",
        // Failures at one term: division by zero, a pole, a domain, overflow.
        u"sum(n, 1, 5, 1/(n-3))",
        u"sum(n, 1, 5, ln(3-n))",
        u"sum(n, 1, 5, sqrt(2-n))",
        u"sum(n, 1, 5, tan(n*pi/4))",
        u"prod(n, 1, 8, exp(pow(10, n)))",
        u"int(t, -1, 1, 1/t)",
        // Integrands that fail at a node after the first (which lies near
        // the upper limit), where the compact form is in use: the grammar
        // reads that node again and marks the failure where it marks it.
        u"int(t, 0, 1, sqrt(t - 0.3) + 1)",
        u"int(t, 0, 1, 1 + ln(t - 0.3)*t)",
        u"int(t, 0, 1, arcsin(2*t - 1.5) + t)",
        u"sum(n, 1, 5, arcsin(n/3))",
        u"sum(n, 1, 5, 1/(n-3)) + 1/0",
    };
    for (const char16_t* text : bodies) {
        for (const std::int32_t precision : {15, 50, 100})
            ExpectAlike(text, precision);
    }
    ExpectAlike(u"sum(n, 1, 24, sin(n*30) + arctan(n))", 15, ANGLE_DEGREES);
    ExpectAlike(u"int(t, 0, 90, cos(t))", 15, ANGLE_GRADS);
}

// A user function of one parameter called again at a precision it was read
// at before takes its body's compact form: the value, the failure and where
// it is marked, the value filed on the function and every message the
// window gets are those of the grammar reading the body at every call.
struct CallCase {
    const char16_t* body;
    std::vector<const char16_t*> texts;
};
const CallCase kCallCases[] = {
    {u"y*y+1", {u"f[3]", u"f[0.1]", u"f[1/3]+f[2]", u"f[f[2]]", u"sum(n, 1, 30, f[n])"}},
    {u"(y-1)/(y+1)", {u"f[3]", u"f[-1]", u"1/f[1]", u"f[2]*f[2]"}},
    {u"y - 0.1 - y", {u"f[3]", u"f[100000000000000000000]"}},
    {u"1.25000000000000000000000000000001*y + 0.3", {u"f[7]", u"f[1/7]"}},
    {u"-(pi*y) + [y] - {e/y}", {u"f[3]", u"f[0.001]"}},
    {u"y", {u"f[3]", u"f[2.5]"}},
    {u"2", {u"f[3]"}},
    // Exact sums that cancel to 0 (no residue: no magnitude noted),
    // beside calls that learn the body; a rounded literal, which every
    // read of the body rounds again, in an exact sum.
    {u"(y-+.5)", {u"f[0.5+0] - f[0.5]", u"f[0.5]*f[2]"}},
    {u"y + 0.1", {u"f[1] - f[1]", u"f[2] - (2 + 0.1)"}},
    {u"y + pi - y", {u"f[1] - f[2]"}},
    // What only the grammar reads.
    {u"y*m", {u"f[3]"}},
    {u"y*a", {u"f[3]"}},
    {u"sin(y)", {u"f[3]"}},
    {u"2 y", {u"f[3]"}},
    {u"y*y", {u"f[2 m]", u"f[3]*m"}},
};

class CompactBodyCallTest : public CompactBodyTest,
                            public ::testing::WithParamInterface<std::size_t> {
protected:
    // Everything one evaluation shows: the result, the function's filed
    // values and the messages.
    std::string Seen(const std::u16string& text, std::int32_t precision, bool compact) {
        window_.Messages().Take();
        const Outcome result = Evaluate(text, precision, ANGLE_RADIANS, compact);
        std::string seen = "failed " + std::to_string(result.failed) + " code " +
                           std::to_string(result.code) + " node " + std::to_string(result.node) +
                           " at " + std::to_string(result.position) + " value " + result.value +
                           " bits " + std::to_string(result.bits) + " measure " + result.measure;
        CFunctionExpression f;
        if (engine_->GetFunctionDefinition({1, 1}, f)) {
            seen += " filed";
            for (std::int32_t digits = 0; digits <= 2 * precision + 40; ++digits) {
                if (const Real* v = f.FindRealValue(digits)) {
                    char* hex = nullptr;
                    mpfr_asprintf(&hex, " %d:%Ra/%d", digits, v->Mpfr(),
                                  static_cast<int>(v->GetPrecisionBits()));
                    seen += hex;
                    mpfr_free_str(hex);
                }
            }
        }
        for (const WindowMessage& m : window_.Messages().Take())
            seen += " message " + std::to_string(m.id) + "," + std::to_string(m.wParam) + "," +
                    std::to_string(m.lParam);
        return seen;
    }
};

TEST_P(CompactBodyCallTest, UserFunctionCallsAsTheGrammarComputesThem) {
    Define(0, u"a", u"2");
    const CallCase& c = kCallCases[GetParam()];
    Define(1, u"f[y]", c.body);
    for (const char16_t* text : c.texts) {
        for (const std::int32_t precision : {1, 15, 100}) {
            SCOPED_TRACE(NarrowString(c.body) + ": " + NarrowString(text) + " at " +
                         std::to_string(precision));
            const std::string grammar = Seen(text, precision, false);
            // The first evaluation reads the body, the second takes its
            // compact form.
            EXPECT_EQ(Seen(text, precision, true), grammar);
            EXPECT_EQ(Seen(text, precision, true), grammar);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompactBodyCallTest, test::Rows(kCallCases),
                         test::RowNames(kCallCases,
                                        [](const CallCase& c) { return std::u16string(c.body); }));

// A function's compact body lasts only while the definitions stay as they
// are: the next evaluation after a change reads the new body.
TEST_F(CompactBodyTest, AChangedFunctionIsReadAgain) {
    Define(1, u"f[y]", u"y*y+1");
    auto value = [&] {
        const ParserExpression r = Run(NUMBER_TYPE_REAL, u"f[3]");
        EXPECT_FALSE(r.IsFailed());
        const Real* v = r.FindRealValue(19);
        return v == nullptr ? -1.0 : mpfr_get_d(v->Mpfr(), MPFR_RNDN);
    };
    EXPECT_EQ(value(), 10.0);
    EXPECT_EQ(value(), 10.0);
    Define(1, u"f[y]", u"y*y+2");
    EXPECT_EQ(value(), 11.0);
    EXPECT_EQ(value(), 11.0);
    Define(1, u"f[y]", u"y/2");
    EXPECT_EQ(value(), 1.5);
    EXPECT_EQ(value(), 1.5);
}

// A break asked for from another thread while a compact loop runs (the
// loop holds the messages back for as long as it runs) ends the evaluation
// with no value; the loop's binding is gone and the next evaluation runs as
// before.
TEST_F(CompactBodyTest, ABreakEndsACompactLoop) {
    for (const std::u16string text :
         {u"sum(n, 1, 1000000000, exp(-n)+1/(n*n))", u"prod(n, 1, 1000000000, 1+1/(n*n))",
          u"int(t, 0, 1000000000, sin(t)*sin(t))"}) {
        SCOPED_TRACE(NarrowString(text));
        const ParserExpression e = Expression(NUMBER_TYPE_REAL, text, 15);
        engine_->Submit(e);
        engine_->AnnounceFormulas({e.GetKey().formulaKey});
        std::thread breaker([this] {
            while (engine_->IsPosting())
                std::this_thread::yield();
            engine_->RequestBreak();
        });
        EXPECT_TRUE(engine_->EvaluateFrontOfQueue());
        breaker.join();
        ParserExpression r;
        ASSERT_TRUE(engine_->GetResult(e.GetKey(), r));
        EXPECT_FALSE(r.IsDone());
        EXPECT_FALSE(engine_->IsBreakRequested());
        EXPECT_TRUE(engine_->IsPosting());
    }
    const ParserExpression after = Run(NUMBER_TYPE_REAL, u"sum(n, 1, 4, n) + int(t, 0, 1, t)");
    ASSERT_TRUE(after.IsDone());
    ASSERT_FALSE(after.IsFailed());
    const Real* value = after.FindRealValue(19);
    ASSERT_NE(value, nullptr);
    EXPECT_NEAR(mpfr_get_d(value->Mpfr(), MPFR_RNDN), 10.5, 1e-12);
}

// The loop's own product of short numbers against MPFR's, bit for bit: random
// operands of unequal precisions and signs, and products that fall exactly
// halfway between two neighbours (an odd significand times 3/2), where the
// tie goes to the even one.
TEST(CompactBodyArithmetic, ProductsRoundAsMpfrDoes) {
    gmp_randstate_t state;
    gmp_randinit_default(state);
    gmp_randseed_ui(state, 20261214);
    std::int32_t made = 0;
    std::int32_t ties = 0;
    for (std::int32_t i = 0; i < 4000; ++i) {
        const auto bitsX = static_cast<std::int32_t>(1 + gmp_urandomm_ui(state, 192));
        const auto bitsY = static_cast<std::int32_t>(1 + gmp_urandomm_ui(state, 192));
        Real x(bitsX), y(i % 2 == 0 ? bitsY : 2);
        mpfr_urandomb(x.Mpfr(), state);
        if (i % 2 == 0)
            mpfr_urandomb(y.Mpfr(), state);
        else
            mpfr_set_d(y.Mpfr(), i % 4 == 1 ? 1.5 : -0.75, MPFR_RNDN);
        if (i % 3 == 0)
            mpfr_neg(x.Mpfr(), x.Mpfr(), MPFR_RNDN);
        mpfr_mul_2si(x.Mpfr(), x.Mpfr(), static_cast<long>(gmp_urandomm_ui(state, 200)) - 100,
                     MPFR_RNDN);
        Real expected(bitsX);
        const int rounded = mpfr_mul(expected.Mpfr(), x.Mpfr(), y.Mpfr(), MPFR_RNDN);
        Real actual = x;
        mpfr_clear_inexflag();
        if (!CompactBody::ProductInPlace(actual, y.Mpfr()))
            continue;
        ++made;
        // A pass that rounded must not read as exact.
        EXPECT_EQ(mpfr_inexflag_p() != 0, rounded != 0) << bitsX << " x " << bitsY << " at " << i;
        if (rounded != 0 && i % 2 == 1 && mpfr_min_prec(x.Mpfr()) == bitsX)
            ++ties;
        EXPECT_EQ(actual.GetPrecisionBits(), bitsX);
        EXPECT_TRUE(mpfr_equal_p(actual.Mpfr(), expected.Mpfr()) != 0 &&
                    mpfr_signbit(actual.Mpfr()) == mpfr_signbit(expected.Mpfr()))
            << bitsX << " x " << bitsY << " at " << i;
    }
    gmp_randclear(state);
    EXPECT_GT(made, 3500);
    EXPECT_GT(ties, 100);
}

}  // namespace
}  // namespace tq
