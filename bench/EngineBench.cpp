// Times whole evaluations by the engine (filing, both passes, the stores and
// the messages), with and without the confirming evaluation, against the
// bare GMP and MPFR calls that compute the same values: trivial expressions,
// where the difference is the engine's fixed cost per expression, and a long
// sum, integrals and derivatives, where it is the cost of reading the body
// again for every term or node; and the fixed set of expressions whose table
// is in README.md, each beside its bare value.

#include <benchmark/benchmark.h>
#include <gmp.h>
#include <malloc.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchEnvironment.h"
#include "Qalculate.h"
#include "QuietWindow.h"
#include "engine/CCalcEngine.h"
#include "numbers/GaussKronrod.h"
#include "numbers/Precision.h"
#include "platform/WindowMessages.h"

namespace {

using namespace tq;

// The engine with its built-ins and no worker: each evaluation runs on the
// benchmark's own thread.
class BenchEngine {
public:
    BenchEngine() {
        bench::InstallBenchEnvironment();
        engine_ = CCalcEngine::AcquireWithoutWorker(window_.Ref());
        engine_->AnnounceFormulas({0, 1, 2, 3, kExpressionKey});
        // x = 1 for the derivatives, f for the user function, and the two
        // units of the speed, which have no built-in of their own.
        Define(0, u"x", u"1", EXPRESSION_USER_VARIABLE);
        Define(1, u"f[x]", u"x*x+1", EXPRESSION_USER_VARIABLE);
        Define(2, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
        Define(3, u"h(h, time)", u"3600 s", EXPRESSION_USER_UNIT);
    }
    ~BenchEngine() { engine_->Release(); }

    ParserExpression Expression(NumberType numberType, std::u16string_view text,
                                std::int32_t precision) {
        return ParserExpression(window_.Ref(), kExpressionKey, 1, EXPRESSION_RESULT, numberType,
                                ParserString(text, 1), precision, kNotationDecimal, ANGLE_RADIANS);
    }
    void Evaluate(const ParserExpression& expression) {
        engine_->Submit(expression);
        engine_->EvaluateFrontOfQueue();
    }
    // Units of length, time and mass, and two of force, in formulas 20 to 39
    // (below every expression timed here), valued by one evaluation.
    void DefineTwentyUnits() {
        if (unitsDefined_)
            return;
        unitsDefined_ = true;
        const std::u16string_view units[][2] = {
            {u"km", u"1000 m"},
            {u"cm", u"0.01 m"},
            {u"mm", u"0.001 m"},
            {u"mi", u"1609.344 m"},
            {u"yd", u"0.9144 m"},
            {u"ft", u"0.3048 m"},
            {u"in", u"0.0254 m"},
            {u"min", u"60 s"},
            {u"h", u"3600 s"},
            {u"d", u"86400 s"},
            {u"wk", u"604800 s"},
            {u"ms", u"0.001 s"},
            {u"us", u"0.000001 s"},
            {u"g", u"0.001 kg"},
            {u"t", u"1000 kg"},
            {u"lb", u"0.45359237 kg"},
            {u"oz", u"0.028349523125 kg"},
            {u"mg", u"0.000001 kg"},
            {u"N", u"kg*m/s/s"},
            {u"kN", u"1000 N"},
        };
        std::int32_t key = 20;
        for (const auto& [name, body] : units) {
            engine_->DefineSymbol(
                ParserExpression(window_.Ref(), key, 2, EXPRESSION_DEFINITION_HEAD,
                                 NUMBER_TYPE_NONE, ParserString(name, 2), -1, kNotationDecimal,
                                 ANGLE_RADIANS),
                CVariableExpression::UserVariable(window_.Ref(), key, 1, EXPRESSION_USER_UNIT,
                                                  NUMBER_TYPE_NONE, ParserString(), u"", u"",
                                                  ParserString(body, 1)));
            ++key;
        }
        Evaluate(Expression(NUMBER_TYPE_REAL, u"1", 15));
    }
    // a1 := 1.5 .. a20 := 20.5 in formulas 40 to 59 and, below them, the
    // expression at formula 100 that reads each twice.
    ParserExpression TwentyVariables(std::int32_t precision) {
        if (!variablesDefined_) {
            variablesDefined_ = true;
            std::vector<std::int32_t> keys;
            for (std::int32_t k = 1; k <= 20; ++k) {
                const std::u16string name = u"a" + Digits(k);
                Define(39 + k, name, Digits(k) + u".5", EXPRESSION_USER_VARIABLE);
                keys.push_back(39 + k);
            }
            keys.push_back(100);
            engine_->AnnounceFormulas(keys);
        }
        std::u16string text;
        for (std::int32_t k = 1; k <= 20; ++k) {
            const std::u16string a = u"a" + Digits(k);
            text += (k > 1 ? u"+sqrt(" : u"sqrt(") + a + u")-sqrt(" + a + u")";
        }
        return ParserExpression(window_.Ref(), 100, 1, EXPRESSION_RESULT, NUMBER_TYPE_REAL,
                                ParserString(text, 1), precision, kNotationDecimal, ANGLE_RADIANS);
    }
    // F0 := 0, F1 := 1, Fk := F(k-1) + F(k-2) up to F40 in formulas 200 to
    // 240, and w0 := 1, wk := w(k-1) + w(k-1) up to w20 in formulas 250 to
    // 270: chains in which every use of a member reaches all below it.
    ParserExpression Chain(std::u16string_view text, NumberType numberType,
                           std::int32_t precision) {
        if (!chainsDefined_) {
            chainsDefined_ = true;
            std::vector<std::int32_t> keys;
            auto define = [&](std::int32_t key, const std::u16string& name,
                              const std::u16string& body) {
                Define(key, name, body, EXPRESSION_USER_VARIABLE);
                keys.push_back(key);
            };
            define(200, u"F0", u"0");
            define(201, u"F1", u"1");
            for (std::int32_t k = 2; k <= 40; ++k)
                define(200 + k, u"F" + Digits(k), u"F" + Digits(k - 1) + u"+F" + Digits(k - 2));
            define(250, u"w0", u"1");
            for (std::int32_t k = 1; k <= 20; ++k)
                define(250 + k, u"w" + Digits(k), u"w" + Digits(k - 1) + u"+w" + Digits(k - 1));
            keys.push_back(300);
            engine_->AnnounceFormulas(keys);
        }
        return ParserExpression(window_.Ref(), 300, 1, EXPRESSION_RESULT, numberType,
                                ParserString(text, 1), precision, kNotationDecimal, ANGLE_RADIANS);
    }
    // F0 filed again as it was: every value the chains computed is stale.
    void RedefineChainStart() { Define(200, u"F0", u"0", EXPRESSION_USER_VARIABLE); }
    CCalcEngine& Get() { return *engine_; }
    // The error code of the last evaluation of the expression, 0 for a value.
    std::int32_t ErrorOf(const ParserExpression& expression) {
        ParserExpression result;
        if (!engine_->GetResult(expression.GetKey(), result) || !result.IsDone())
            return -1;
        return result.IsFailed() ? result.GetError().Code() : 0;
    }

private:
    // Below every definition, so that it sees them all.
    static constexpr std::int32_t kExpressionKey = 10;

    void Define(std::int32_t formulaKey, std::u16string_view head, std::u16string_view body,
                ExpressionKind kind) {
        engine_->DefineSymbol(
            ParserExpression(window_.Ref(), formulaKey, 2, EXPRESSION_DEFINITION_HEAD,
                             NUMBER_TYPE_NONE, ParserString(head, 2), -1, kNotationDecimal,
                             ANGLE_RADIANS),
            CVariableExpression::UserVariable(window_.Ref(), formulaKey, 1, kind, NUMBER_TYPE_NONE,
                                              ParserString(), u"", u"", ParserString(body, 1)));
    }

    static std::u16string Digits(std::int32_t n) {
        std::u16string out;
        for (const char c : std::to_string(n))
            out += static_cast<char16_t>(c);
        return out;
    }

    QuietWindow window_;
    CCalcEngine* engine_ = nullptr;
    bool unitsDefined_ = false;
    bool chainsDefined_ = false;
    bool variablesDefined_ = false;
};

BenchEngine& Engine() {
    static BenchEngine engine;
    return engine;
}

void BM_Engine(benchmark::State& state, NumberType numberType, std::u16string_view text,
               std::int32_t precision) {
    const ParserExpression expression = Engine().Expression(numberType, text, precision);
    // A failing expression would time its error, not its value.
    Engine().Evaluate(expression);
    if (const std::int32_t code = Engine().ErrorOf(expression); code != 0) {
        state.SkipWithError(("error " + std::to_string(code)).c_str());
        return;
    }
    for (auto _ : state)
        Engine().Evaluate(expression);
}

// The same with a Real or Complex value taken from its first evaluation
// alone: the engine's own cost of one evaluation, without the second one at
// a higher precision that confirms the digits before they are shown (that is
// the difference to BM_Engine).
void BM_EngineOnce(benchmark::State& state, NumberType numberType, std::u16string_view text,
                   std::int32_t precision) {
    Engine().Get().SetConfirmValues(false);
    BM_Engine(state, numberType, text, precision);
    Engine().Get().SetConfirmValues(true);
}

void BM_BareRational(benchmark::State& state) {
    for (auto _ : state) {
        mpq_t a, b, r;
        mpq_inits(a, b, r, nullptr);
        mpq_set_ui(a, 1, 3);
        mpq_set_ui(b, 1, 7);
        mpq_add(r, a, b);
        benchmark::DoNotOptimize(r);
        mpq_clears(a, b, r, nullptr);
    }
}

void BM_BareInteger(benchmark::State& state) {
    for (auto _ : state) {
        mpz_t a, b, r;
        mpz_inits(a, b, r, nullptr);
        mpz_set_ui(a, 2);
        mpz_set_ui(b, 3);
        mpz_add(r, a, b);
        benchmark::DoNotOptimize(r);
        mpz_clears(a, b, r, nullptr);
    }
}

// sin(1) at the working precision of a 15-digit result.
void BM_BareSin(benchmark::State& state) {
    const auto bits = static_cast<mpfr_prec_t>(DigitsToBits(19));
    for (auto _ : state) {
        mpfr_t x, r;
        mpfr_inits2(bits, x, r, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_ui(x, 1, MPFR_RNDN);
        mpfr_sin(r, x, MPFR_RNDN);
        benchmark::DoNotOptimize(r);
        mpfr_clears(x, r, static_cast<mpfr_ptr>(nullptr));
    }
}

// The sum of 1/n^2 for n up to 10^5 at the working precision of a 50-digit
// result with one sum (55 digits), in the form the engine computes it.
void BM_BareSum(benchmark::State& state) {
    const auto bits = static_cast<mpfr_prec_t>(DigitsToBits(55));
    for (auto _ : state) {
        mpfr_t sum, n, term;
        mpfr_inits2(bits, sum, n, term, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_ui(sum, 0, MPFR_RNDN);
        for (unsigned long k = 1; k <= 100000; ++k) {
            mpfr_set_ui(n, k, MPFR_RNDN);
            mpfr_sqr(term, n, MPFR_RNDN);
            mpfr_ui_div(term, 1, term, MPFR_RNDN);
            mpfr_add(sum, sum, term, MPFR_RNDN);
        }
        benchmark::DoNotOptimize(sum);
        mpfr_clears(sum, n, term, static_cast<mpfr_ptr>(nullptr));
    }
}

// The 61 values of exp(-t^2) one interval of the integral needs, at the
// integrand's precision for a result of `digits` digits.
void BM_BareIntegrand(benchmark::State& state, std::int32_t digits) {
    const auto bits = static_cast<mpfr_prec_t>(DigitsToBits(digits + 7));
    for (auto _ : state) {
        mpfr_t t, f, sum;
        mpfr_inits2(bits, t, f, sum, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_ui(sum, 0, MPFR_RNDN);
        for (unsigned long k = 0; k < 61; ++k) {
            mpfr_set_ui(t, k, MPFR_RNDN);
            mpfr_div_ui(t, t, 61, MPFR_RNDN);
            mpfr_sqr(f, t, MPFR_RNDN);
            mpfr_neg(f, f, MPFR_RNDN);
            mpfr_exp(f, f, MPFR_RNDN);
            mpfr_add(sum, sum, f, MPFR_RNDN);
        }
        benchmark::DoNotOptimize(sum);
        mpfr_clears(t, f, sum, static_cast<mpfr_ptr>(nullptr));
    }
}

// sin(x)^2 at two points, at twice the working digits of the derivative.
void BM_BareDerivative(benchmark::State& state, std::int32_t digits) {
    const auto bits = static_cast<mpfr_prec_t>(DigitsToBits(2 * (digits + 4) + 2));
    for (auto _ : state) {
        mpfr_t x, f1, f2;
        mpfr_inits2(bits, x, f1, f2, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_ui(x, 1, MPFR_RNDN);
        mpfr_sin(f1, x, MPFR_RNDN);
        mpfr_sqr(f1, f1, MPFR_RNDN);
        mpfr_set_d(x, 1.0000001, MPFR_RNDN);
        mpfr_sin(f2, x, MPFR_RNDN);
        mpfr_sqr(f2, f2, MPFR_RNDN);
        mpfr_sub(f1, f2, f1, MPFR_RNDN);
        benchmark::DoNotOptimize(f1);
        mpfr_clears(x, f1, f2, static_cast<mpfr_ptr>(nullptr));
    }
}

// --- The fixed set, each beside the bare GMP or MPFR computation of the same
// value. Real values are computed at the working precision of a result of
// `digits` digits (four guard digits), as the engine does.

mpfr_prec_t WorkingBits(std::int32_t digits) {
    return static_cast<mpfr_prec_t>(DigitsToBits(digits + 4));
}

// Runs `compute` on a fresh number of the working precision per iteration.
template <typename Compute>
void BareReal(benchmark::State& state, std::int32_t digits, Compute compute) {
    const mpfr_prec_t bits = WorkingBits(digits);
    for (auto _ : state) {
        mpfr_t r, t;
        mpfr_inits2(bits, r, t, static_cast<mpfr_ptr>(nullptr));
        compute(r, t);
        benchmark::DoNotOptimize(r);
        mpfr_clears(r, t, static_cast<mpfr_ptr>(nullptr));
    }
}

void BM_BarePi(benchmark::State& state, std::int32_t digits) {
    // MPFR keeps pi once computed, as the engine's constant does.
    BareReal(state, digits, [](mpfr_ptr r, mpfr_ptr) { mpfr_const_pi(r, MPFR_RNDN); });
}
void BM_BareE(benchmark::State& state, std::int32_t digits) {
    BareReal(state, digits, [](mpfr_ptr r, mpfr_ptr) {
        mpfr_set_ui(r, 1, MPFR_RNDN);
        mpfr_exp(r, r, MPFR_RNDN);
    });
}
void BM_BareSqrt2(benchmark::State& state, std::int32_t digits) {
    BareReal(state, digits, [](mpfr_ptr r, mpfr_ptr) { mpfr_sqrt_ui(r, 2, MPFR_RNDN); });
}
void BM_BareExpSin(benchmark::State& state, std::int32_t digits) {
    BareReal(state, digits, [](mpfr_ptr r, mpfr_ptr t) {
        mpfr_set_d(r, 1.5, MPFR_RNDN);
        mpfr_exp(r, r, MPFR_RNDN);
        mpfr_set_ui(t, 2, MPFR_RNDN);
        mpfr_sin(t, t, MPFR_RNDN);
        mpfr_mul(r, r, t, MPFR_RNDN);
    });
}
// The sum and the product of the fixed set, term by term in MPFR.
void SumInverseSquares(mpfr_ptr r, mpfr_ptr t) {
    mpfr_set_ui(r, 0, MPFR_RNDN);
    for (unsigned long n = 1; n <= 100000; ++n) {
        mpfr_set_ui(t, n, MPFR_RNDN);
        mpfr_sqr(t, t, MPFR_RNDN);
        mpfr_ui_div(t, 1, t, MPFR_RNDN);
        mpfr_add(r, r, t, MPFR_RNDN);
    }
}
void ProductOnePlusInverseSquares(mpfr_ptr r, mpfr_ptr t) {
    mpfr_set_ui(r, 1, MPFR_RNDN);
    for (unsigned long n = 1; n <= 10000; ++n) {
        mpfr_set_ui(t, n, MPFR_RNDN);
        mpfr_sqr(t, t, MPFR_RNDN);
        mpfr_ui_div(t, 1, t, MPFR_RNDN);
        mpfr_add_ui(t, t, 1, MPFR_RNDN);
        mpfr_mul(r, r, t, MPFR_RNDN);
    }
}
void BM_BareSumInverseSquares(benchmark::State& state, std::int32_t digits) {
    BareReal(state, digits, SumInverseSquares);
}
void BM_BareProduct(benchmark::State& state, std::int32_t digits) {
    BareReal(state, digits, ProductOnePlusInverseSquares);
}
// The integral in closed form: erf(1)·sqrt(pi)/2.
void BM_BareGaussIntegral(benchmark::State& state, std::int32_t digits) {
    BareReal(state, digits, [](mpfr_ptr r, mpfr_ptr t) {
        mpfr_set_ui(r, 1, MPFR_RNDN);
        mpfr_erf(r, r, MPFR_RNDN);
        mpfr_const_pi(t, MPFR_RNDN);
        mpfr_sqrt(t, t, MPFR_RNDN);
        mpfr_mul(r, r, t, MPFR_RNDN);
        mpfr_div_ui(r, r, 2, MPFR_RNDN);
    });
}
// The engine evaluates a Real value twice: at its working precision (the
// result's digits, four guard digits and one per sum, product or integral)
// and again eight digits higher to confirm the digits it shows. These bare
// loops do the same two computations, so that engine / bare is the cost of
// one evaluation against its floor.
template <typename Compute>
void BareTwice(benchmark::State& state, std::int32_t digits, Compute compute) {
    for (auto _ : state) {
        for (const std::int32_t working : {digits + 5, digits + 13}) {
            mpfr_t r, t;
            mpfr_inits2(static_cast<mpfr_prec_t>(DigitsToBits(working)), r, t,
                        static_cast<mpfr_ptr>(nullptr));
            compute(r, t);
            benchmark::DoNotOptimize(r);
            mpfr_clears(r, t, static_cast<mpfr_ptr>(nullptr));
        }
    }
}
void BM_BareSumChecked(benchmark::State& state, std::int32_t digits) {
    BareTwice(state, digits, SumInverseSquares);
}
void BM_BareProductChecked(benchmark::State& state, std::int32_t digits) {
    BareTwice(state, digits, ProductOnePlusInverseSquares);
}

// The integral of exp(-t^2) over [0, 1] as the engine's rule takes it, with
// the integrand in bare MPFR: the 61-point Gauss-Kronrod rule made once at the
// integrand's precision (two digits and eight bits above the working
// precision), intervals bisected, worst first, until the error estimates
// vouch for the working digits. Both evaluations, as BareTwice.
class BareGaussKronrod {
public:
    explicit BareGaussKronrod(std::int32_t working)
        : digits_(working), bits_(DigitsToBits(working + 2) + 8), rule_(30, bits_) {}

    // The integral at the rule's precision aiming at `digits` digits.
    void Integrate(mpfr_ptr result, std::int32_t digits) {
        struct Interval {
            mpfr_t lower, upper, value, error, magnitude;
        };
        std::vector<Interval> intervals;
        intervals.reserve(200);
        auto estimate = [&](Interval& in) {
            mpfr_t half, mid, x, f, g;
            mpfr_inits2(bits_, half, mid, x, f, g, static_cast<mpfr_ptr>(nullptr));
            mpfr_sub(half, in.upper, in.lower, MPFR_RNDN);
            mpfr_div_2ui(half, half, 1, MPFR_RNDN);
            mpfr_add(mid, in.lower, in.upper, MPFR_RNDN);
            mpfr_div_2ui(mid, mid, 1, MPFR_RNDN);
            mpfr_set_ui(in.value, 0, MPFR_RNDN);
            mpfr_set_ui(in.magnitude, 0, MPFR_RNDN);
            mpfr_set_ui(g, 0, MPFR_RNDN);
            const auto& nodes = rule_.Nodes();
            for (std::size_t k = 0; k < nodes.size(); ++k) {
                for (const int side : {1, -1}) {
                    if (side < 0 && nodes[k].IsZero())
                        break;
                    mpfr_mul(x, half, nodes[k].Mpfr(), MPFR_RNDN);
                    if (side > 0)
                        mpfr_add(x, mid, x, MPFR_RNDN);
                    else
                        mpfr_sub(x, mid, x, MPFR_RNDN);
                    mpfr_sqr(f, x, MPFR_RNDN);
                    mpfr_neg(f, f, MPFR_RNDN);
                    mpfr_exp(f, f, MPFR_RNDN);
                    mpfr_fma(in.value, rule_.KronrodWeights()[k].Mpfr(), f, in.value, MPFR_RNDN);
                    mpfr_fma(g, rule_.GaussWeights()[k].Mpfr(), f, g, MPFR_RNDN);
                    mpfr_abs(f, f, MPFR_RNDN);
                    mpfr_fma(in.magnitude, rule_.KronrodWeights()[k].Mpfr(), f, in.magnitude,
                             MPFR_RNDN);
                }
            }
            mpfr_mul(in.value, in.value, half, MPFR_RNDN);
            mpfr_mul(g, g, half, MPFR_RNDN);
            mpfr_mul(in.magnitude, in.magnitude, half, MPFR_RNDN);
            mpfr_sub(in.error, g, in.value, MPFR_RNDN);
            mpfr_abs(in.error, in.error, MPFR_RNDN);
            mpfr_clears(half, mid, x, f, g, static_cast<mpfr_ptr>(nullptr));
        };
        auto add = [&](mpfr_srcptr lower, mpfr_srcptr upper) {
            Interval& in = intervals.emplace_back();
            mpfr_inits2(bits_, in.lower, in.upper, in.value, in.error, in.magnitude,
                        static_cast<mpfr_ptr>(nullptr));
            mpfr_set(in.lower, lower, MPFR_RNDN);
            mpfr_set(in.upper, upper, MPFR_RNDN);
            estimate(in);
        };
        auto converged = [&] {
            mpfr_t error, magnitude;
            mpfr_inits2(bits_, error, magnitude, static_cast<mpfr_ptr>(nullptr));
            mpfr_set_ui(error, 0, MPFR_RNDN);
            mpfr_set_ui(magnitude, 0, MPFR_RNDN);
            for (const Interval& in : intervals) {
                mpfr_add(error, error, in.error, MPFR_RNDU);
                mpfr_add(magnitude, magnitude, in.magnitude, MPFR_RNDN);
            }
            bool done = mpfr_zero_p(error) != 0;
            if (!done && !mpfr_zero_p(magnitude)) {
                long e1 = 0, e2 = 0;
                const double m = mpfr_get_d_2exp(&e1, magnitude, MPFR_RNDN);
                const double r = mpfr_get_d_2exp(&e2, error, MPFR_RNDN);
                const double ratio = std::log10(std::fabs(m)) - std::log10(std::fabs(r)) +
                                     static_cast<double>(e1 - e2) * std::log10(2.0);
                done = ratio >= digits;
            }
            mpfr_clears(error, magnitude, static_cast<mpfr_ptr>(nullptr));
            return done;
        };
        mpfr_t a, b, middle;
        mpfr_inits2(bits_, a, b, middle, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_ui(a, 0, MPFR_RNDN);
        mpfr_set_ui(b, 1, MPFR_RNDN);
        add(a, b);
        for (int n = 1; n <= 99 && !converged(); ++n) {
            auto worst = std::max_element(intervals.begin(), intervals.end(),
                                          [](const Interval& x, const Interval& y) {
                                              return mpfr_cmp(x.error, y.error) < 0;
                                          });
            mpfr_set(a, worst->lower, MPFR_RNDN);
            mpfr_set(b, worst->upper, MPFR_RNDN);
            mpfr_clears(worst->lower, worst->upper, worst->value, worst->error, worst->magnitude,
                        static_cast<mpfr_ptr>(nullptr));
            intervals.erase(worst);
            mpfr_add(middle, a, b, MPFR_RNDN);
            mpfr_div_2ui(middle, middle, 1, MPFR_RNDN);
            add(a, middle);
            add(middle, b);
        }
        mpfr_set_ui(result, 0, MPFR_RNDN);
        for (Interval& in : intervals) {
            mpfr_add(result, result, in.value, MPFR_RNDN);
            mpfr_clears(in.lower, in.upper, in.value, in.error, in.magnitude,
                        static_cast<mpfr_ptr>(nullptr));
        }
        intervals_ = static_cast<std::int32_t>(intervals.size());
        mpfr_clears(a, b, middle, static_cast<mpfr_ptr>(nullptr));
    }
    std::int32_t Digits() const { return digits_; }
    std::int32_t Bits() const { return bits_; }
    std::int32_t Intervals() const { return intervals_; }

private:
    std::int32_t digits_;
    std::int32_t bits_;
    GaussKronrodRule rule_;
    std::int32_t intervals_ = 0;
};

void BM_BareGaussKronrodChecked(benchmark::State& state, std::int32_t digits) {
    // The rules are made once, as the engine keeps them per precision.
    BareGaussKronrod first(digits + 5), check(digits + 13);
    for (auto _ : state) {
        for (BareGaussKronrod* rule : {&first, &check}) {
            mpfr_t r;
            mpfr_init2(r, rule->Bits());
            // The check aims at the first evaluation's digits.
            rule->Integrate(r, digits + 5);
            benchmark::DoNotOptimize(r);
            mpfr_clear(r);
        }
    }
    state.counters["intervals"] = first.Intervals();
    state.counters["check_intervals"] = check.Intervals();
}

// d/dx sin(x)^2 = sin(2x), at x = 1.
void BM_BareDerivativeClosed(benchmark::State& state, std::int32_t digits) {
    BareReal(state, digits, [](mpfr_ptr r, mpfr_ptr) {
        mpfr_set_ui(r, 2, MPFR_RNDN);
        mpfr_sin(r, r, MPFR_RNDN);
    });
}
void BM_BareUserFunction(benchmark::State& state, std::int32_t digits) {
    BareReal(state, digits, [](mpfr_ptr r, mpfr_ptr) {
        mpfr_set_ui(r, 3, MPFR_RNDN);
        mpfr_sqr(r, r, MPFR_RNDN);
        mpfr_add_ui(r, r, 1, MPFR_RNDN);
    });
}
// The three cube roots of 3+4j from its modulus and argument.
void BM_BareCubeRoots(benchmark::State& state, std::int32_t digits) {
    const mpfr_prec_t bits = WorkingBits(digits);
    for (auto _ : state) {
        mpfr_t modulus, angle, x, y, turn, re, im;
        mpfr_inits2(bits, modulus, angle, x, y, turn, re, im, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_ui(x, 3, MPFR_RNDN);
        mpfr_set_ui(y, 4, MPFR_RNDN);
        mpfr_hypot(modulus, x, y, MPFR_RNDN);
        mpfr_cbrt(modulus, modulus, MPFR_RNDN);
        mpfr_atan2(angle, y, x, MPFR_RNDN);
        mpfr_div_ui(angle, angle, 3, MPFR_RNDN);
        mpfr_const_pi(turn, MPFR_RNDN);
        mpfr_mul_ui(turn, turn, 2, MPFR_RNDN);
        mpfr_div_ui(turn, turn, 3, MPFR_RNDN);
        for (int k = 0; k < 3; ++k) {
            mpfr_sin_cos(im, re, angle, MPFR_RNDN);
            mpfr_mul(re, re, modulus, MPFR_RNDN);
            mpfr_mul(im, im, modulus, MPFR_RNDN);
            benchmark::DoNotOptimize(re);
            benchmark::DoNotOptimize(im);
            mpfr_add(angle, angle, turn, MPFR_RNDN);
        }
        mpfr_clears(modulus, angle, x, y, turn, re, im, static_cast<mpfr_ptr>(nullptr));
    }
}
void BM_BareFactorial(benchmark::State& state, unsigned long n) {
    for (auto _ : state) {
        mpz_t r;
        mpz_init(r);
        mpz_fac_ui(r, n);
        benchmark::DoNotOptimize(r);
        mpz_clear(r);
    }
}
// 5 km/h as an exact number of m/s.
void BM_BareSpeed(benchmark::State& state) {
    for (auto _ : state) {
        mpq_t r, t;
        mpq_inits(r, t, nullptr);
        mpq_set_ui(r, 5 * 1000, 1);
        mpq_set_ui(t, 3600, 1);
        mpq_div(r, r, t);
        benchmark::DoNotOptimize(r);
        mpq_clears(r, t, nullptr);
    }
}

// --- The same values by libqalculate in this process: its precision set to
// the result's digits, the text parsed and evaluated anew at every iteration
// and the number read from the result. It keeps no result between calls: a
// run that cycles the names of the variables costs what the repeated text
// does. Real rows in its approximation mode, Integer and Rational rows exact
// as the engine's types are. After the loop its value and the engine's shown
// one (the check on) are compared at the digits shown; a difference fails
// the row.

// A value rounded to `digits` significant digits, as a result shows them.
std::string RoundedDigits(mpfr_srcptr value, std::int32_t digits) {
    char* text = nullptr;
    if (mpfr_asprintf(&text, "%.*Re", digits - 1, value) < 0)
        return {};
    const std::unique_ptr<char, decltype(&mpfr_free_str)> owned(text, &mpfr_free_str);
    return text;
}

std::string ExactText(mpq_srcptr value) {
    const std::unique_ptr<char, void (*)(void*)> text(mpq_get_str(nullptr, 10, value), std::free);
    return text.get();
}

// The engine's result, as the libqalculate value is read, or why it has none.
bool EngineValueText(NumberType numberType, std::u16string_view text, std::int32_t digits,
                     std::string& out) {
    const ParserExpression expression = Engine().Expression(numberType, text, digits);
    Engine().Evaluate(expression);
    ParserExpression result;
    if (Engine().ErrorOf(expression) != 0 ||
        !Engine().Get().GetResult(expression.GetKey(), result)) {
        out = "the engine failed";
        return false;
    }
    if (numberType == NUMBER_TYPE_REAL) {
        out = RoundedDigits(result.GetShownRealValue(digits).Mpfr(), digits);
    } else if (numberType == NUMBER_TYPE_RATIONAL) {
        out = ExactText(result.GetRationalValue(0).Get());
    } else {
        const std::unique_ptr<char, void (*)(void*)> digitsText(
            mpz_get_str(nullptr, 10, result.GetIntegerValue(0).Get()), std::free);
        out = digitsText.get();
    }
    return true;
}

void BM_Qalculate(benchmark::State& state, std::string text, NumberType numberType,
                  std::u16string_view engineText, std::int32_t digits) {
    bench::Qalculate& qalculate = bench::Qalculate::Get();
    const bench::QalculateMode mode = numberType == NUMBER_TYPE_REAL
                                          ? bench::QalculateMode::kApproximate
                                          : bench::QalculateMode::kExact;
    qalculate.SetPrecision(std::max(digits, 15));
    if (!qalculate.Evaluate(text, mode)) {
        state.SkipWithError(("no number: " + qalculate.Printed()).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(qalculate.Evaluate(text, mode));

    std::string theirs;
    if (numberType == NUMBER_TYPE_REAL) {
        mpfr_t value;
        mpfr_init2(value, static_cast<mpfr_prec_t>(DigitsToBits(digits + 10)));
        qalculate.Value(value);
        theirs = RoundedDigits(value, digits);
        mpfr_clear(value);
    } else {
        mpq_t value;
        mpq_init(value);
        if (qalculate.ExactValue(value))
            theirs = ExactText(value);
        mpq_clear(value);
    }
    std::string ours;
    if (!EngineValueText(numberType, engineText, digits, ours) || ours != theirs) {
        state.SkipWithError(("libqalculate " + theirs + ", the engine " + ours).c_str());
        return;
    }
    // The digits both show, cut short for the console.
    state.SetLabel((theirs.size() > 24 ? theirs.substr(0, 20) + "..." : theirs) + " agrees");
}

}  // namespace

#define TQ_SUITE_REAL(name, text, bare, unit)                                                     \
    BENCHMARK_CAPTURE(BM_Engine, suite_##name##_at_15, NUMBER_TYPE_REAL, text, 15)->Unit(unit);   \
    BENCHMARK_CAPTURE(BM_EngineOnce, suite_##name##_at_15, NUMBER_TYPE_REAL, text, 15)            \
        ->Unit(unit);                                                                             \
    BENCHMARK_CAPTURE(bare, suite_##name##_at_15, 15)->Unit(unit);                                \
    BENCHMARK_CAPTURE(BM_Engine, suite_##name##_at_50, NUMBER_TYPE_REAL, text, 50)->Unit(unit);   \
    BENCHMARK_CAPTURE(BM_EngineOnce, suite_##name##_at_50, NUMBER_TYPE_REAL, text, 50)            \
        ->Unit(unit);                                                                             \
    BENCHMARK_CAPTURE(bare, suite_##name##_at_50, 50)->Unit(unit);                                \
    BENCHMARK_CAPTURE(BM_Engine, suite_##name##_at_100, NUMBER_TYPE_REAL, text, 100)->Unit(unit); \
    BENCHMARK_CAPTURE(BM_EngineOnce, suite_##name##_at_100, NUMBER_TYPE_REAL, text, 100)          \
        ->Unit(unit);                                                                             \
    BENCHMARK_CAPTURE(bare, suite_##name##_at_100, 100)->Unit(unit)

TQ_SUITE_REAL(pi, u"pi", BM_BarePi, benchmark::kMicrosecond);
TQ_SUITE_REAL(e, u"e", BM_BareE, benchmark::kMicrosecond);
TQ_SUITE_REAL(sqrt2, u"sqrt(2)", BM_BareSqrt2, benchmark::kMicrosecond);
TQ_SUITE_REAL(exp_sin, u"exp(1.5)*sin(2)", BM_BareExpSin, benchmark::kMicrosecond);
TQ_SUITE_REAL(sum_inverse_squares_1e5, u"sum(n, 1, 100000, 1/(n*n))", BM_BareSumInverseSquares,
              benchmark::kMillisecond);
TQ_SUITE_REAL(product_1e4, u"prod(n, 1, 10000, 1+1/(n*n))", BM_BareProduct,
              benchmark::kMillisecond);
TQ_SUITE_REAL(integral_gauss, u"int(t, 0, 1, exp(-t*t))", BM_BareGaussIntegral,
              benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareSumChecked, suite_sum_inverse_squares_1e5_at_15, 15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSumChecked, suite_sum_inverse_squares_1e5_at_50, 50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSumChecked, suite_sum_inverse_squares_1e5_at_100, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareProductChecked, suite_product_1e4_at_15, 15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareProductChecked, suite_product_1e4_at_50, 50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareProductChecked, suite_product_1e4_at_100, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareGaussKronrodChecked, suite_integral_gauss_at_15, 15)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareGaussKronrodChecked, suite_integral_gauss_at_50, 50)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareGaussKronrodChecked, suite_integral_gauss_at_100, 100)
    ->Unit(benchmark::kMicrosecond);
TQ_SUITE_REAL(derivative_sin2, u"diff(x, pow(sin(x), 2))", BM_BareDerivativeClosed,
              benchmark::kMicrosecond);
TQ_SUITE_REAL(user_function, u"f[3]", BM_BareUserFunction, benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, suite_derivative_sin2_at_1000, NUMBER_TYPE_REAL,
                  u"diff(x, pow(sin(x), 2))", 1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineOnce, suite_derivative_sin2_at_1000, NUMBER_TYPE_REAL,
                  u"diff(x, pow(sin(x), 2))", 1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareDerivativeClosed, suite_derivative_sin2_at_1000, 1000)
    ->Unit(benchmark::kMicrosecond);

// libqalculate beside the rows its figures are read against. Its t is the
// tonne, so its integral runs over x. It integrates exp(-x^2) in closed form
// (erf); the numeric rows force its own numerical integration.
#define TQ_QALCULATE(name, text, numberType, engineText, digits, unit)                       \
    BENCHMARK_CAPTURE(BM_Qalculate, name, std::string(text), numberType, engineText, digits) \
        ->Unit(unit)
TQ_QALCULATE(suite_integral_gauss_at_15, "integrate(exp(-x^2), 0, 1, x)", NUMBER_TYPE_REAL,
             u"int(t, 0, 1, exp(-t*t))", 15, benchmark::kMicrosecond);
TQ_QALCULATE(suite_integral_gauss_at_50, "integrate(exp(-x^2), 0, 1, x)", NUMBER_TYPE_REAL,
             u"int(t, 0, 1, exp(-t*t))", 50, benchmark::kMicrosecond);
TQ_QALCULATE(suite_integral_gauss_at_100, "integrate(exp(-x^2), 0, 1, x)", NUMBER_TYPE_REAL,
             u"int(t, 0, 1, exp(-t*t))", 100, benchmark::kMicrosecond);
TQ_QALCULATE(suite_integral_gauss_numeric_at_15, "integrate(exp(-x^2), 0, 1, x, true)",
             NUMBER_TYPE_REAL, u"int(t, 0, 1, exp(-t*t))", 15, benchmark::kMicrosecond);
TQ_QALCULATE(suite_integral_gauss_numeric_at_50, "integrate(exp(-x^2), 0, 1, x, true)",
             NUMBER_TYPE_REAL, u"int(t, 0, 1, exp(-t*t))", 50, benchmark::kMicrosecond);
TQ_QALCULATE(suite_derivative_sin2_at_15, "diff(sin(x)^2, x, 1, 1)", NUMBER_TYPE_REAL,
             u"diff(x, pow(sin(x), 2))", 15, benchmark::kMicrosecond);
TQ_QALCULATE(suite_derivative_sin2_at_50, "diff(sin(x)^2, x, 1, 1)", NUMBER_TYPE_REAL,
             u"diff(x, pow(sin(x), 2))", 50, benchmark::kMicrosecond);
TQ_QALCULATE(suite_derivative_sin2_at_100, "diff(sin(x)^2, x, 1, 1)", NUMBER_TYPE_REAL,
             u"diff(x, pow(sin(x), 2))", 100, benchmark::kMicrosecond);
TQ_QALCULATE(suite_derivative_sin2_at_1000, "diff(sin(x)^2, x, 1, 1)", NUMBER_TYPE_REAL,
             u"diff(x, pow(sin(x), 2))", 1000, benchmark::kMicrosecond);
TQ_QALCULATE(suite_sum_inverse_squares_1e5_at_15, "sum(1/n^2, 1, 100000, n)", NUMBER_TYPE_REAL,
             u"sum(n, 1, 100000, 1/(n*n))", 15, benchmark::kMillisecond);
TQ_QALCULATE(suite_sum_inverse_squares_1e5_at_100, "sum(1/n^2, 1, 100000, n)", NUMBER_TYPE_REAL,
             u"sum(n, 1, 100000, 1/(n*n))", 100, benchmark::kMillisecond);
TQ_QALCULATE(suite_product_1e4_at_15, "product(1+1/n^2, 1, 10000, n)", NUMBER_TYPE_REAL,
             u"prod(n, 1, 10000, 1+1/(n*n))", 15, benchmark::kMillisecond);
TQ_QALCULATE(suite_product_1e4_at_100, "product(1+1/n^2, 1, 10000, n)", NUMBER_TYPE_REAL,
             u"prod(n, 1, 10000, 1+1/(n*n))", 100, benchmark::kMillisecond);
TQ_QALCULATE(integer_2_plus_3, "2+3", NUMBER_TYPE_INTEGER, u"2+3", 0, benchmark::kNanosecond);
TQ_QALCULATE(suite_rational_1_3_plus_1_7, "1/3+1/7", NUMBER_TYPE_RATIONAL, u"1/3+1/7", 0,
             benchmark::kMicrosecond);
TQ_QALCULATE(suite_speed_km_h_in_m_s, "5 km/h", NUMBER_TYPE_RATIONAL, u"5 km/h", 0,
             benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, suite_cube_roots_at_15, NUMBER_TYPE_COMPLEX, u"root(3+4*j, 3)", 15)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineOnce, suite_cube_roots_at_15, NUMBER_TYPE_COMPLEX, u"root(3+4*j, 3)", 15)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareCubeRoots, suite_cube_roots_at_15, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, suite_cube_roots_at_50, NUMBER_TYPE_COMPLEX, u"root(3+4*j, 3)", 50)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineOnce, suite_cube_roots_at_50, NUMBER_TYPE_COMPLEX, u"root(3+4*j, 3)", 50)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareCubeRoots, suite_cube_roots_at_50, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, suite_cube_roots_at_100, NUMBER_TYPE_COMPLEX, u"root(3+4*j, 3)", 100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineOnce, suite_cube_roots_at_100, NUMBER_TYPE_COMPLEX, u"root(3+4*j, 3)",
                  100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareCubeRoots, suite_cube_roots_at_100, 100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, suite_factorial_1000, NUMBER_TYPE_INTEGER, u"fact(1000)", 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareFactorial, suite_factorial_1000, 1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, suite_factorial_10000, NUMBER_TYPE_INTEGER, u"fact(10000)", 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareFactorial, suite_factorial_10000, 10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, suite_speed_km_h_in_m_s, NUMBER_TYPE_RATIONAL, u"5 km/h", 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSpeed)->Name("Bare/suite_speed_km_h_in_m_s")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, suite_rational_1_3_plus_1_7, NUMBER_TYPE_RATIONAL, u"1/3+1/7", 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRational)->Name("Bare/suite_rational_1_3_plus_1_7")->Unit(benchmark::kMicrosecond);

// The definitions' rows again once the engine has evaluated them at 1,000
// digits, so that the definitions they read hold values at that precision
// too: a look-up costs what it cost before.
void BM_EngineAfterThousandDigits(benchmark::State& state, NumberType numberType,
                                  std::u16string_view text, std::int32_t precision) {
    const ParserExpression high = Engine().Expression(NUMBER_TYPE_REAL, text, 1000);
    Engine().Evaluate(high);
    if (const std::int32_t code = Engine().ErrorOf(high); code != 0) {
        state.SkipWithError(("error at 1,000 digits " + std::to_string(code)).c_str());
        return;
    }
    BM_Engine(state, numberType, text, precision);
}
BENCHMARK_CAPTURE(BM_EngineAfterThousandDigits, suite_speed_km_h_in_m_s_after_1000_digits,
                  NUMBER_TYPE_RATIONAL, u"5 km/h", 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineAfterThousandDigits, suite_user_function_at_15_after_1000_digits,
                  NUMBER_TYPE_REAL, u"f[3]", 15)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_Engine, sum_inverse_squares_1e5_at_50, NUMBER_TYPE_REAL,
                  u"sum(n, 1, 100000, 1/(n*n))", 50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSum)->Name("Bare/sum_inverse_squares_1e5_at_50")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Engine, integral_exp_minus_t2_at_15, NUMBER_TYPE_REAL,
                  u"int(t, 0, 1, exp(-t*t))", 15)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, integral_exp_minus_t2_at_50, NUMBER_TYPE_REAL,
                  u"int(t, 0, 1, exp(-t*t))", 50)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareIntegrand, integrand_61_at_15, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareIntegrand, integrand_61_at_50, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, derivative_sin2_at_15, NUMBER_TYPE_REAL, u"diff(x, pow(sin(x), 2))",
                  15)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, derivative_sin2_at_50, NUMBER_TYPE_REAL, u"diff(x, pow(sin(x), 2))",
                  50)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareDerivative, derivative_sin2_at_15, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareDerivative, derivative_sin2_at_50, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Engine, rational_1_3_plus_1_7, NUMBER_TYPE_RATIONAL, u"1/3+1/7", 0);
BENCHMARK(BM_BareRational)->Name("Bare/rational_1_3_plus_1_7");
BENCHMARK_CAPTURE(BM_Engine, integer_2_plus_3, NUMBER_TYPE_INTEGER, u"2+3", 0);
BENCHMARK(BM_BareInteger)->Name("Bare/integer_2_plus_3");
BENCHMARK_CAPTURE(BM_Engine, real_sin_1_at_15, NUMBER_TYPE_REAL, u"sin(1)", 15);
BENCHMARK(BM_BareSin)->Name("Bare/real_sin_1_at_15");

// Every unit form of a force (kg m s^-2) with 20 user units defined, as the
// result tooltip lists them: no cache, under the table lock.
void BM_UnitFormsOfAForce(benchmark::State& state) {
    Engine().DefineTwentyUnits();
    CCalcEngine& engine = Engine().Get();
    CompoundNumberMeasure force(u"kg", 1);
    force.InsertSorted(u"m", 1);
    force.InsertSorted(u"s", -2);
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<CoeffMeasure<Real>> forms;
        CriticalSectionGuard lock(engine.TableLock());
        engine.Table().ListAllUnitForms<Real>(100, 19, force, u"Default", forms);
        count = forms.size();
        benchmark::DoNotOptimize(forms);
    }
    state.counters["forms"] = static_cast<double>(count);
}
BENCHMARK(BM_UnitFormsOfAForce)->Unit(benchmark::kMicrosecond);

// What twenty variables read in one expression at 1,000 digits leave in the
// table: the values they are filed with, at every precision the cancellation
// rounds reached. `heap_MB` is the growth of the heap in use over the first
// evaluation, read from the allocator.
void BM_TwentyVariablesAt1000(benchmark::State& state) {
    const ParserExpression expression = Engine().TwentyVariables(1000);
    const std::size_t before = mallinfo2().uordblks;
    Engine().Evaluate(expression);
    const std::size_t after = mallinfo2().uordblks;
    if (const std::int32_t code = Engine().ErrorOf(expression); code != 0) {
        state.SkipWithError(("error " + std::to_string(code)).c_str());
        return;
    }
    for (auto _ : state)
        Engine().Evaluate(expression);
    state.counters["heap_MB"] =
        after > before ? static_cast<double>(after - before) / (1024.0 * 1024.0) : 0.0;
}
BENCHMARK(BM_TwentyVariablesAt1000)->Unit(benchmark::kMillisecond);

// Chains of variables that each use the ones before twice: each member is
// evaluated once per precision, not once per path through the chain.
void BM_DefinitionChain(benchmark::State& state, std::u16string_view text, NumberType numberType,
                        std::int32_t precision) {
    const ParserExpression expression = Engine().Chain(text, numberType, precision);
    for (auto _ : state)
        Engine().Evaluate(expression);
    if (const std::int32_t code = Engine().ErrorOf(expression); code != 0)
        state.SkipWithError(("error " + std::to_string(code)).c_str());
}
// The same after every definition changed: each member evaluated once.
void BM_DefinitionChainAfterAChange(benchmark::State& state, std::u16string_view text,
                                    NumberType numberType, std::int32_t precision) {
    const ParserExpression expression = Engine().Chain(text, numberType, precision);
    for (auto _ : state) {
        state.PauseTiming();
        Engine().RedefineChainStart();
        state.ResumeTiming();
        Engine().Evaluate(expression);
    }
    if (const std::int32_t code = Engine().ErrorOf(expression); code != 0)
        state.SkipWithError(("error " + std::to_string(code)).c_str());
}
BENCHMARK_CAPTURE(BM_DefinitionChainAfterAChange, fibonacci_F40_integer, u"F40",
                  NUMBER_TYPE_INTEGER, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DefinitionChainAfterAChange, fibonacci_F40_at_15, u"F40", NUMBER_TYPE_REAL, 15)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DefinitionChain, fibonacci_F40_integer, u"F40", NUMBER_TYPE_INTEGER, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DefinitionChain, fibonacci_F40_at_15, u"F40", NUMBER_TYPE_REAL, 15)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DefinitionChain, doubling_w20_at_15, u"w20", NUMBER_TYPE_REAL, 15)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
