// Times whole evaluations by the engine (filing, both passes, the stores and
// the messages) against the bare GMP and MPFR calls that compute the same
// values: trivial expressions, where the difference is the engine's fixed
// cost per expression, and a long sum, integrals and derivatives, where it is
// the cost of reading the body again for every term or node.

#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchEnvironment.h"
#include "engine/CCalcEngine.h"
#include "numbers/Precision.h"
#include "platform/WindowMessages.h"

namespace {

using namespace tq;

// A window that holds formulas in key order and drops every message.
class QuietWindow : public FormulaWindow, public MessageTarget {
public:
    QuietWindow() : messages_(*this), registration_(*this, messages_.Handle()) {}
    FormulaWindowRef Ref() const { return registration_.Ref(); }
    // Each formula's key is its position.
    bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) override {
        position = formulaKey;
        return true;
    }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}
    void Post(const WindowMessage&) override {}

private:
    MessageTargetRegistration messages_;
    FormulaWindowRegistration registration_;
};

// The engine with its built-ins and no worker: each evaluation runs on the
// benchmark's own thread.
class BenchEngine {
public:
    BenchEngine() {
        bench::InstallBenchEnvironment();
        engine_ = CCalcEngine::AcquireWithoutWorker(window_.Ref());
        engine_->AnnounceFormulas({0, 1});
        // x = 1 in the first formula, for the derivatives below it.
        engine_->DefineSymbol(ParserExpression(window_.Ref(), 0, 2, EXPRESSION_DEFINITION_HEAD,
                                               NUMBER_TYPE_NONE, ParserString(u"x", 2), -1, 2, 0),
                              CVariableExpression::UserVariable(
                                  window_.Ref(), 0, 1, EXPRESSION_USER_VARIABLE, NUMBER_TYPE_NONE,
                                  ParserString(), u"", u"", ParserString(u"1", 1)));
    }
    ~BenchEngine() { engine_->Release(); }

    ParserExpression Expression(std::int32_t numberType, std::u16string_view text,
                                std::int32_t precision) {
        return ParserExpression(window_.Ref(), 1, 1, EXPRESSION_RESULT, numberType,
                                ParserString(text, 1), precision, 2, 0);
    }
    void Evaluate(const ParserExpression& expression) {
        engine_->Submit(expression);
        engine_->EvaluateFrontOfQueue();
    }
    // Units of length, time and mass, and two of force, in formulas 2 to 21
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
        std::int32_t key = 2;
        for (const auto& [name, body] : units) {
            engine_->DefineSymbol(
                ParserExpression(window_.Ref(), key, 2, EXPRESSION_DEFINITION_HEAD,
                                 NUMBER_TYPE_NONE, ParserString(name, 2), -1, 2, 0),
                CVariableExpression::UserVariable(window_.Ref(), key, 1, EXPRESSION_USER_UNIT,
                                                  NUMBER_TYPE_NONE, ParserString(), u"", u"",
                                                  ParserString(body, 1)));
            ++key;
        }
        Evaluate(Expression(NUMBER_TYPE_REAL, u"1", 15));
    }
    CCalcEngine& Get() { return *engine_; }

private:
    QuietWindow window_;
    CCalcEngine* engine_ = nullptr;
    bool unitsDefined_ = false;
};

BenchEngine& Engine() {
    static BenchEngine engine;
    return engine;
}

void BM_Engine(benchmark::State& state, std::int32_t numberType, std::u16string_view text,
               std::int32_t precision) {
    const ParserExpression expression = Engine().Expression(numberType, text, precision);
    for (auto _ : state)
        Engine().Evaluate(expression);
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

}  // namespace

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

BENCHMARK_MAIN();
