#include "numbers/BallFunctions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "support/CaseRows.h"

namespace tq {
namespace {

// MPFR is the oracle: every result, ternary sign and flag of the ball path
// must be the one MPFR's own call gives.

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

struct Function {
    BallFunction ball;
    MpfrFunction wrapped;
    MpfrFunction oracle;
};

Function Of(BallFunction f) {
    switch (f) {
        case BallFunction::Exp:
            return {f, BallExp, mpfr_exp};
        case BallFunction::Sin:
            return {f, BallSin, mpfr_sin};
        case BallFunction::Cos:
            return {f, BallCos, mpfr_cos};
        case BallFunction::Log:
            break;
    }
    return {f, BallLog, mpfr_log};
}

class Number {
public:
    explicit Number(mpfr_prec_t bits) { mpfr_init2(value_, bits); }
    ~Number() { mpfr_clear(value_); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    mpfr_ptr Get() { return value_; }

private:
    mpfr_t value_;
};

// MPFR's exponent range for one test, put back after it.
class ExponentRange {
public:
    ExponentRange(mpfr_exp_t least, mpfr_exp_t most)
        : least_(mpfr_get_emin()), most_(mpfr_get_emax()) {
        mpfr_set_emin(least);
        mpfr_set_emax(most);
    }
    ~ExponentRange() {
        mpfr_set_emin(least_);
        mpfr_set_emax(most_);
    }
    ExponentRange(const ExponentRange&) = delete;
    ExponentRange& operator=(const ExponentRange&) = delete;

private:
    mpfr_exp_t least_;
    mpfr_exp_t most_;
};

enum class Arguments {
    // Binary exponents -40 to 8, both signs.
    Moderate,
    // Around the exponents where the ball stops vouching (2^-1024, 2^24).
    NearBounds,
    // Where the result lies near a power of two or near 0: k ln 2 and tiny
    // arguments for exp, k pi/2 for sin and cos, 2^k (1 +- 2^-j) for ln.
    Critical,
    // Moderate arguments in an exponent range of -60 to 60, results
    // overflowing and underflowing.
    NarrowRange,
};

struct BallCase {
    const char* label;
    BallFunction f;
    Arguments arguments;
    // Of every 100 arguments, the ball must give at least this many (RNDF,
    // precisions past the ceiling and ln of negative numbers are MPFR's).
    int leastPercentFromBall;
};

const BallCase kBallCases[] = {
    {"exp moderate", BallFunction::Exp, Arguments::Moderate, 70},
    {"sin moderate", BallFunction::Sin, Arguments::Moderate, 70},
    {"cos moderate", BallFunction::Cos, Arguments::Moderate, 70},
    {"ln moderate", BallFunction::Log, Arguments::Moderate, 30},
    {"exp near bounds", BallFunction::Exp, Arguments::NearBounds, 15},
    {"sin near bounds", BallFunction::Sin, Arguments::NearBounds, 15},
    {"cos near bounds", BallFunction::Cos, Arguments::NearBounds, 15},
    {"ln near bounds", BallFunction::Log, Arguments::NearBounds, 15},
    {"exp near powers of two", BallFunction::Exp, Arguments::Critical, 35},
    {"sin near quarter turns", BallFunction::Sin, Arguments::Critical, 12},
    {"cos near quarter turns", BallFunction::Cos, Arguments::Critical, 12},
    {"ln near powers of two", BallFunction::Log, Arguments::Critical, 40},
    {"exp narrow range", BallFunction::Exp, Arguments::NarrowRange, 65},
    {"sin narrow range", BallFunction::Sin, Arguments::NarrowRange, 65},
    {"cos narrow range", BallFunction::Cos, Arguments::NarrowRange, 65},
    {"ln narrow range", BallFunction::Log, Arguments::NarrowRange, 30},
};

constexpr int kArgumentsPerRow = 3000;
constexpr mpfr_rnd_t kModes[] = {MPFR_RNDN, MPFR_RNDZ, MPFR_RNDU, MPFR_RNDD, MPFR_RNDA, MPFR_RNDF};

class Generator {
public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    std::int64_t Between(std::int64_t least, std::int64_t most) {
        return std::uniform_int_distribution<std::int64_t>(least, most)(random_);
    }
    bool OneIn(std::int64_t n) { return Between(1, n) == 1; }

    // Mostly 2 to 600 bits; now and then at and past the ball's ceiling.
    mpfr_prec_t Precision() {
        if (OneIn(40))
            return static_cast<mpfr_prec_t>(kBallCeilingBits + Between(-1, 1));
        if (OneIn(80))
            return 3000;
        return static_cast<mpfr_prec_t>(Between(2, 600));
    }

    // A random mantissa of x's precision, times 2^exponent, either sign.
    void Fill(mpfr_ptr x, mpfr_exp_t exponent) {
        mpfr_urandomb(x, state_.Get());
        if (mpfr_zero_p(x))
            mpfr_set_ui(x, 1, MPFR_RNDN);
        mpfr_set_exp(x, exponent);
        if (OneIn(2))
            mpfr_neg(x, x, MPFR_RNDN);
    }

    // x at its precision near `centre` (given at 3000 bits): centre rounded,
    // or centre + sign 2^-j.
    void Near(mpfr_ptr x, mpfr_srcptr centre) {
        Number offset(mpfr_get_prec(centre));
        mpfr_set_ui_2exp(offset.Get(), 1, -Between(1, 2 * mpfr_get_prec(x) + 8), MPFR_RNDN);
        if (OneIn(2))
            mpfr_neg(offset.Get(), offset.Get(), MPFR_RNDN);
        if (OneIn(4))
            mpfr_set_ui(offset.Get(), 0, MPFR_RNDN);
        mpfr_add(x, centre, offset.Get(), kModes[Between(0, 4)]);
    }

private:
    class RandomState {
    public:
        RandomState() { gmp_randinit_default(state_); }
        ~RandomState() { gmp_randclear(state_); }
        RandomState(const RandomState&) = delete;
        RandomState& operator=(const RandomState&) = delete;
        __gmp_randstate_struct* Get() { return state_; }

    private:
        gmp_randstate_t state_;
    };

    std::mt19937_64 random_;
    RandomState state_;
};

void MakeArgument(Generator& g, const BallCase& c, mpfr_ptr x) {
    switch (c.arguments) {
        case Arguments::Moderate:
            return g.Fill(x, static_cast<mpfr_exp_t>(g.Between(-40, 8)));
        case Arguments::NarrowRange:
            return g.Fill(x, static_cast<mpfr_exp_t>(g.Between(-50, 7)));
        case Arguments::NearBounds:
            return g.Fill(x, static_cast<mpfr_exp_t>(g.OneIn(2) ? g.Between(-1032, -1016)
                                                                : g.Between(18, 30)));
        case Arguments::Critical:
            break;
    }
    Number centre(3000);
    switch (c.f) {
        case BallFunction::Exp:
            if (g.OneIn(4)) {
                mpfr_set_ui(centre.Get(), 0, MPFR_RNDN);
            } else {
                mpfr_const_log2(centre.Get(), MPFR_RNDN);
                mpfr_mul_si(centre.Get(), centre.Get(), static_cast<long>(g.Between(-200, 200)),
                            MPFR_RNDN);
            }
            break;
        case BallFunction::Sin:
        case BallFunction::Cos:
            mpfr_const_pi(centre.Get(), MPFR_RNDN);
            mpfr_mul_si(centre.Get(), centre.Get(), static_cast<long>(g.Between(-40, 40)),
                        MPFR_RNDN);
            mpfr_div_2ui(centre.Get(), centre.Get(), 1, MPFR_RNDN);
            break;
        case BallFunction::Log:
            mpfr_set_ui_2exp(centre.Get(), 1, g.Between(-100, 100), MPFR_RNDN);
            break;
    }
    g.Near(x, centre.Get());
    if (c.f == BallFunction::Log)
        mpfr_abs(x, x, MPFR_RNDN);
}

bool SameNumber(mpfr_ptr a, mpfr_ptr b) {
    if (mpfr_nan_p(a) || mpfr_nan_p(b))
        return mpfr_nan_p(a) && mpfr_nan_p(b);
    return mpfr_equal_p(a, b) && mpfr_signbit(a) == mpfr_signbit(b);
}

int Sign(int ternary) {
    return (ternary > 0) - (ternary < 0);
}

// One call at `bits` in `rnd` from the flags `before`: the ball's answer, where
// it gives one, and the composed call (into x itself where `aliased`, last)
// as MPFR's own call gives it, value, ternary and flags; the ball's refusal
// writes and flags nothing. Whether the ball answered.
bool ExpectMpfrsCall(const Function& f, BallFunction which, mpfr_ptr x, mpfr_prec_t bits,
                     mpfr_rnd_t rnd, mpfr_flags_t before, bool aliased) {
    Number expected(bits);
    mpfr_flags_restore(before, MPFR_FLAGS_ALL);
    const int expectedTernary = f.oracle(expected.Get(), x, rnd);
    const mpfr_flags_t expectedFlags = mpfr_flags_save();

    Number got(bits);
    mpfr_set_nan(got.Get());
    mpfr_flags_restore(before, MPFR_FLAGS_ALL);
    const std::optional<int> ballTernary = RoundedFromBall(which, got.Get(), x, rnd);
    if (ballTernary) {
        EXPECT_TRUE(SameNumber(got.Get(), expected.Get()));
        EXPECT_EQ(Sign(*ballTernary), Sign(expectedTernary));
        EXPECT_EQ(mpfr_flags_save(), expectedFlags);
    } else {
        EXPECT_TRUE(mpfr_nan_p(got.Get())) << "refused, yet written";
        EXPECT_EQ(mpfr_flags_save(), before) << "refused, yet flagged";
    }

    mpfr_flags_restore(before, MPFR_FLAGS_ALL);
    mpfr_ptr out = aliased ? x : got.Get();
    const int ternary = f.wrapped(out, x, rnd);
    EXPECT_EQ(mpfr_flags_save(), expectedFlags);
    EXPECT_TRUE(SameNumber(out, expected.Get()));
    EXPECT_EQ(Sign(ternary), Sign(expectedTernary));
    return ballTernary.has_value();
}

class BallFunctionsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BallFunctionsTest, GivesMpfrsResultTernaryAndFlags) {
    const BallCase& c = kBallCases[GetParam()];
    const Function f = Of(c.f);
    std::optional<ExponentRange> range;
    if (c.arguments == Arguments::NarrowRange)
        range.emplace(-60, 60);
    Generator g(1000 + GetParam());
    int fromBall = 0;
    for (int i = 0; i < kArgumentsPerRow; ++i) {
        const mpfr_prec_t bits = g.Precision();
        const bool aliased = g.OneIn(8);
        Number x(aliased ? bits : g.Precision());
        MakeArgument(g, c, x.Get());
        const mpfr_rnd_t rnd = kModes[g.Between(0, 5)];
        const auto before = static_cast<mpfr_flags_t>(g.Between(0, MPFR_FLAGS_ALL));
        SCOPED_TRACE(std::to_string(i) + ": " + std::to_string(bits) + " bits, " +
                     mpfr_print_rnd_mode(rnd) + ", x of " + std::to_string(mpfr_get_prec(x.Get())) +
                     " bits, exponent " + std::to_string(mpfr_get_exp(x.Get())));

        if (ExpectMpfrsCall(f, c.f, x.Get(), bits, rnd, before, aliased))
            ++fromBall;
        if (::testing::Test::HasFailure())
            break;
    }
    mpfr_clear_flags();
    EXPECT_GE(fromBall * 100, c.leastPercentFromBall * kArgumentsPerRow) << fromBall;
}

INSTANTIATE_TEST_SUITE_P(Rows, BallFunctionsTest, test::Rows(kBallCases),
                         test::RowNames(kBallCases,
                                        [](const BallCase& c) { return std::string(c.label); }));

// Arguments whose results lie where the ball's rounding has its edges: just
// past a half-way point, rounding up into the next binade (a carry through
// every limb), an exact result, a ball that holds a rounding boundary, and
// results at the exponent range's ends. `fromBall` says whether the ball must
// answer (it cannot where its radius reaches a boundary or the result nears
// the range's ends); MPFR gives every value either way.
struct EdgeCase {
    const char* label;
    BallFunction f;
    mpfr_prec_t bits;
    mpfr_prec_t argumentBits;
    void (*argument)(mpfr_ptr x, mpfr_prec_t bits);
    mpfr_exp_t least;
    mpfr_exp_t most;
    bool fromBall;
};

constexpr mpfr_exp_t kWholeRange = 0;

// 2^-k (1 + 2^-bits), a half-way point at `bits`, with k = (bits + 6) / 2:
// its sine lies below it by about 2^-8 of the boundaries' spacing.
void JustAboveTie(mpfr_ptr x, mpfr_prec_t bits) {
    mpfr_set_ui_2exp(x, 1, -bits, MPFR_RNDN);
    mpfr_add_ui(x, x, 1, MPFR_RNDN);
    mpfr_div_2si(x, x, (bits + 6) / 2, MPFR_RNDN);
}

// ln 2 - 2^-(bits + 8): its exp lies 2^-(bits + 7) below 2.
void BelowLog2(mpfr_ptr x, mpfr_prec_t bits) {
    Number offset(2);
    mpfr_set_ui_2exp(offset.Get(), 1, -(bits + 8), MPFR_RNDN);
    mpfr_const_log2(x, MPFR_RNDN);
    mpfr_sub(x, x, offset.Get(), MPFR_RNDN);
}

// -pi/2 + 2^-(bits / 2 + 4): its sine lies 2^-(bits + 9) above -1.
void AboveMinusQuarterTurn(mpfr_ptr x, mpfr_prec_t bits) {
    Number offset(2);
    mpfr_set_ui_2exp(offset.Get(), 1, -(bits / 2 + 4), MPFR_RNDN);
    mpfr_const_pi(x, MPFR_RNDN);
    mpfr_div_2ui(x, x, 1, MPFR_RNDN);
    mpfr_sub(x, offset.Get(), x, MPFR_RNDN);
}

const EdgeCase kEdgeCases[] = {
    // exp(2^-bits) = 1 + 2^-bits + 2^(-2 bits - 1) + ...: past the half-way
    // point 1 + 2^-bits by 2^-(bits + 1) of the spacing at 12 bits, inside
    // the radius at 40.
    {"exp just past a tie, 12 bits", BallFunction::Exp, 12, 2,
     [](mpfr_ptr x, mpfr_prec_t bits) { mpfr_set_ui_2exp(x, 1, -bits, MPFR_RNDN); }, kWholeRange,
     kWholeRange, true},
    {"exp past a tie by less than the radius", BallFunction::Exp, 40, 2,
     [](mpfr_ptr x, mpfr_prec_t bits) { mpfr_set_ui_2exp(x, 1, -bits, MPFR_RNDN); }, kWholeRange,
     kWholeRange, false},
    {"sin just below a tie, 12 bits", BallFunction::Sin, 12, 13, JustAboveTie, kWholeRange,
     kWholeRange, true},
    {"sin just below a tie, 63 bits", BallFunction::Sin, 63, 64, JustAboveTie, kWholeRange,
     kWholeRange, true},
    {"sin just below a tie, 64 bits", BallFunction::Sin, 64, 65, JustAboveTie, kWholeRange,
     kWholeRange, true},
    {"sin just below a tie, 65 bits", BallFunction::Sin, 65, 66, JustAboveTie, kWholeRange,
     kWholeRange, true},
    {"exp rounding up to 2, 24 bits", BallFunction::Exp, 24, 84, BelowLog2, kWholeRange,
     kWholeRange, true},
    {"exp rounding up to 2, 64 bits", BallFunction::Exp, 64, 124, BelowLog2, kWholeRange,
     kWholeRange, true},
    {"exp rounding up to 2, 128 bits", BallFunction::Exp, 128, 188, BelowLog2, kWholeRange,
     kWholeRange, true},
    {"sin rounding away to -1, 24 bits", BallFunction::Sin, 24, 84, AboveMinusQuarterTurn,
     kWholeRange, kWholeRange, true},
    {"sin rounding away to -1, 64 bits", BallFunction::Sin, 64, 124, AboveMinusQuarterTurn,
     kWholeRange, kWholeRange, true},
    {"ln 1, exactly 0", BallFunction::Log, 53, 2,
     [](mpfr_ptr x, mpfr_prec_t) { mpfr_set_ui(x, 1, MPFR_RNDN); }, kWholeRange, kWholeRange,
     false},
    {"exp 2^-(bits + 40), the ball holds 1", BallFunction::Exp, 24, 2,
     [](mpfr_ptr x, mpfr_prec_t bits) { mpfr_set_ui_2exp(x, 1, -(bits + 40), MPFR_RNDN); },
     kWholeRange, kWholeRange, false},
    {"cos 2^-(bits / 2 + 20), the ball holds 1", BallFunction::Cos, 64, 2,
     [](mpfr_ptr x, mpfr_prec_t bits) { mpfr_set_ui_2exp(x, 1, -(bits / 2 + 20), MPFR_RNDN); },
     kWholeRange, kWholeRange, false},
    // ln(1 + 2^-10), a little below 2^-10, has the exponent -10; exp(2^-10) has 1.
    {"ln at the least exponent", BallFunction::Log, 24, 24,
     [](mpfr_ptr x, mpfr_prec_t) { mpfr_set_d(x, 1 + 0x1p-10, MPFR_RNDN); }, -10, 1, true},
    {"ln below the least exponent", BallFunction::Log, 24, 24,
     [](mpfr_ptr x, mpfr_prec_t) { mpfr_set_d(x, 1 + 0x1p-10, MPFR_RNDN); }, -9, 1, false},
    {"exp below the most exponent", BallFunction::Exp, 24, 2,
     [](mpfr_ptr x, mpfr_prec_t) { mpfr_set_d(x, 0x1p-10, MPFR_RNDN); }, -9, 2, true},
    {"exp at the most exponent", BallFunction::Exp, 24, 2,
     [](mpfr_ptr x, mpfr_prec_t) { mpfr_set_d(x, 0x1p-10, MPFR_RNDN); }, -9, 1, false},
    {"exp rounding up past the most exponent", BallFunction::Exp, 24, 84, BelowLog2, 0, 1, false},
};

class BallEdgeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BallEdgeTest, GivesMpfrsResultTernaryAndFlags) {
    const EdgeCase& c = kEdgeCases[GetParam()];
    const Function f = Of(c.f);
    std::optional<ExponentRange> range;
    if (c.least != kWholeRange || c.most != kWholeRange)
        range.emplace(c.least, c.most);
    Number x(c.argumentBits);
    c.argument(x.Get(), c.bits);
    for (const mpfr_rnd_t rnd : kModes) {
        for (const mpfr_flags_t before : {mpfr_flags_t{0}, mpfr_flags_t{MPFR_FLAGS_ALL}}) {
            SCOPED_TRACE(std::string(mpfr_print_rnd_mode(rnd)) + ", flags " +
                         std::to_string(before));
            EXPECT_EQ(ExpectMpfrsCall(f, c.f, x.Get(), c.bits, rnd, before, false),
                      c.fromBall && rnd != MPFR_RNDF);
        }
    }
    mpfr_clear_flags();
}

INSTANTIATE_TEST_SUITE_P(Rows, BallEdgeTest, test::Rows(kEdgeCases),
                         test::RowNames(kEdgeCases,
                                        [](const EdgeCase& c) { return std::string(c.label); }));

}  // namespace
}  // namespace tq
