#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "numbers/ParserException.h"
#include "numbers/Real.h"
#include "numbers/RealFunctions.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// Growth takes its steps from one evaluation at more bits. Each must be what
// a fresh evaluation gives at its precision: the result is MPFR's value at
// the first step start + 5k where rounding to nearest does not fall below
// the exact value, with the flags those evaluations raise. Exact values and
// ties between two steps' numbers come from whole numbers and their powers.

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

enum class Arguments {
    // A random mantissa of the precision.
    Random,
    // 2^a + 1, whole numbers and halves: exact powers and roots, ties.
    Whole,
    // The inverse of a random number in the exponent range's top binade.
    Top,
};

struct GrowthCase {
    const char* name;
    Real (*function)(const Real&);
    // MPFR's call at one precision; without it mpfr_pow_si by `power`.
    MpfrUnary reference;
    std::int32_t power;
    // The function's inverse, for Arguments::Top.
    MpfrUnary inverse;
    Arguments arguments;
    // The arguments' binary exponents (Random) and negated ones (Pow).
    std::int32_t leastExponent;
    std::int32_t mostExponent;
    bool negative;
    std::int32_t leastBits;
    std::int32_t mostBits;
    // The top of the exponent range while the row runs, 0 for MPFR's own:
    // results in its last binade leave no room for a rounding up.
    mpfr_exp_t top;
};

Real Cube(const Real& x) {
    return Pow(x, 3);
}
Real Square(const Real& x) {
    return Pow(x, 2);
}
Real Fifth(const Real& x) {
    return Pow(x, 5);
}

const GrowthCase kGrowthCases[] = {
    {"exp", Exp, mpfr_exp, 0, nullptr, Arguments::Random, -40, 8, false, 2, 700, 0},
    {"exp, beyond the first evaluation's limbs", Exp, mpfr_exp, 0, nullptr, Arguments::Random, -8,
     4, false, 1000, 2100, 0},
    {"exp of tiny arguments", Exp, mpfr_exp, 0, nullptr, Arguments::Random, -90, -60, true, 2, 200,
     0},
    {"exp at the top of the range", Exp, mpfr_exp, 0, mpfr_log, Arguments::Top, 0, 0, false, 2, 300,
     90},
    {"ln", Ln, mpfr_log, 0, nullptr, Arguments::Random, -60, 60, false, 2, 700, 0},
    {"ln near 1", Ln, mpfr_log, 0, nullptr, Arguments::Random, 1, 1, false, 2, 400, 0},
    {"sqrt", Sqrt, mpfr_sqrt, 0, nullptr, Arguments::Random, -100, 100, false, 2, 700, 0},
    {"sqrt of whole numbers", Sqrt, mpfr_sqrt, 0, nullptr, Arguments::Whole, 0, 0, false, 2, 400,
     0},
    {"square of whole numbers", Square, nullptr, 2, nullptr, Arguments::Whole, 0, 0, false, 2, 400,
     0},
    {"cube of negative whole numbers", Cube, nullptr, 3, nullptr, Arguments::Whole, 0, 0, true, 2,
     400, 0},
    {"fifth power", Fifth, nullptr, 5, nullptr, Arguments::Random, -20, 20, true, 2, 700, 0},
    {"cube at the top of the range", Cube, nullptr, 3, mpfr_cbrt, Arguments::Top, 0, 0, true, 2,
     200, 90},
};

constexpr int kArgumentsPerRow = 400;

// Restores MPFR's exponent range on the way out.
class ExponentTop {
public:
    explicit ExponentTop(mpfr_exp_t top) : before_(mpfr_get_emax()) {
        if (top != 0)
            mpfr_set_emax(top);
    }
    ~ExponentTop() { mpfr_set_emax(before_); }
    ExponentTop(const ExponentTop&) = delete;
    ExponentTop& operator=(const ExponentTop&) = delete;

private:
    mpfr_exp_t before_;
};

// GMP's generator, seeded once per row: the same arguments on every run.
class Generator {
public:
    explicit Generator(unsigned long seed) {
        gmp_randinit_mt(state_);
        gmp_randseed_ui(state_, seed);
    }
    ~Generator() { gmp_randclear(state_); }
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    unsigned long Below(unsigned long n) { return gmp_urandomm_ui(state_, n); }

    Real Argument(const GrowthCase& c, std::int32_t bits) {
        Real x(bits);
        if (c.arguments == Arguments::Random) {
            mpfr_urandomb(x.Mpfr(), state_);
            if (mpfr_zero_p(x.Mpfr()))
                mpfr_set_ui(x.Mpfr(), 1, MPFR_RNDN);
            const auto span = static_cast<unsigned long>(c.mostExponent - c.leastExponent + 1);
            mpfr_set_exp(x.Mpfr(), c.leastExponent + static_cast<mpfr_exp_t>(Below(span)));
        } else if (c.arguments == Arguments::Top) {
            // Half of them just below the range's end: their steps round
            // up past it, the ones that fail among them too.
            Real y(bits + 40);
            if (Below(2) == 0) {
                mpfr_urandomb(y.Mpfr(), state_);
                mpfr_set_exp(y.Mpfr(), mpfr_get_emax());
            } else {
                mpfr_set_si_2exp(
                    y.Mpfr(), -1,
                    -1 - static_cast<mpfr_exp_t>(Below(static_cast<unsigned long>(bits + 30))),
                    MPFR_RNDN);
                mpfr_add_ui(y.Mpfr(), y.Mpfr(), 1, MPFR_RNDN);
                mpfr_mul_2si(y.Mpfr(), y.Mpfr(), mpfr_get_emax(), MPFR_RNDN);
            }
            c.inverse(x.Mpfr(), y.Mpfr(), MPFR_RNDN);
        } else if (Below(2) == 0) {
            // 2^a + 1 with a below the precision: its powers have far-apart
            // bits, which fall at and around the steps.
            mpfr_set_ui_2exp(x.Mpfr(), 1,
                             static_cast<mpfr_exp_t>(Below(static_cast<unsigned long>(bits))),
                             MPFR_RNDN);
            mpfr_add_ui(x.Mpfr(), x.Mpfr(), 1, MPFR_RNDN);
        } else {
            mpfr_set_ui(x.Mpfr(), 1 + Below(5000), MPFR_RNDN);
            mpfr_div_2ui(x.Mpfr(), x.Mpfr(), Below(2), MPFR_RNDN);
        }
        if (c.negative && Below(2) == 0)
            mpfr_neg(x.Mpfr(), x.Mpfr(), MPFR_RNDN);
        return x;
    }

private:
    gmp_randstate_t state_;
};

// The value fresh evaluations give at the steps, and the flags they raise.
Real FreshSteps(const GrowthCase& c, const Real& x, mpfr_flags_t& flags) {
    mpfr_flags_clear(MPFR_FLAGS_ALL);
    for (std::int64_t bits = Bits(x);; bits += 5) {
        Real r(static_cast<std::int32_t>(bits));
        const int ternary = c.reference != nullptr
                                ? c.reference(r.Mpfr(), x.Mpfr(), MPFR_RNDN)
                                : mpfr_pow_si(r.Mpfr(), x.Mpfr(), c.power, MPFR_RNDN);
        if (ternary >= 0 || !mpfr_number_p(r.Mpfr())) {
            flags = mpfr_flags_save();
            return r;
        }
    }
}

class GrowthStepsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(GrowthStepsTest, EachStepIsAFreshEvaluation) {
    const GrowthCase& c = kGrowthCases[GetParam()];
    const ExponentTop top(c.top);
    Generator generator(GetParam() + 1);
    for (int i = 0; i < kArgumentsPerRow; ++i) {
        const auto span = static_cast<unsigned long>(c.mostBits - c.leastBits + 1);
        const auto bits = c.leastBits + static_cast<std::int32_t>(generator.Below(span));
        const Real x = generator.Argument(c, bits);
        mpfr_flags_t expectedFlags = 0;
        const Real expected = FreshSteps(c, x, expectedFlags);
        mpfr_flags_clear(MPFR_FLAGS_ALL);
        std::optional<Real> result;
        try {
            result = c.function(x);
        } catch (const MathException&) {
            // Beyond the range (the first evaluation's included) the
            // function fails, which other tests hold to.
            continue;
        }
        const Real& r = *result;
        const mpfr_flags_t flags = mpfr_flags_save();
        char* text = nullptr;
        mpfr_asprintf(&text, "%Ra", x.Mpfr());
        const std::unique_ptr<char, decltype(&mpfr_free_str)> owned(text, &mpfr_free_str);
        const std::string label =
            std::string(c.name) + " of " + text + " at " + std::to_string(bits) + " bits";
        EXPECT_EQ(r.GetPrecisionBits(), expected.GetPrecisionBits()) << label;
        EXPECT_TRUE(mpfr_equal_p(r.Mpfr(), expected.Mpfr()) &&
                    mpfr_signbit(r.Mpfr()) == mpfr_signbit(expected.Mpfr()))
            << label;
        EXPECT_EQ(flags, expectedFlags) << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, GrowthStepsTest, test::Rows(kGrowthCases),
                         test::RowNames(kGrowthCases,
                                        [](const GrowthCase& c) { return std::string(c.name); }));

}  // namespace
}  // namespace tq
