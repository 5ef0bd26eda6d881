// Times whole evaluations of trivial expressions by the engine (filing,
// both passes, the stores and the messages) against the bare GMP and MPFR
// calls that compute the same values: the difference is the engine's fixed
// cost per expression.

#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <memory>
#include <string>

#include "BenchEnvironment.h"
#include "engine/CCalcEngine.h"
#include "numbers/Precision.h"
#include "platform/WindowMessages.h"

namespace {

using namespace tq;

// A window that holds one formula at the top and drops every message.
class QuietWindow : public FormulaWindow, public MessageTarget {
public:
    QuietWindow() : messages_(*this), registration_(*this, messages_.Handle()) {}
    FormulaWindowRef Ref() const { return registration_.Ref(); }
    bool GetFormulaIndex(std::int32_t, std::int32_t& position) override {
        position = 0;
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
        engine_->AnnounceFormulas({0});
    }
    ~BenchEngine() { engine_->Release(); }

    ParserExpression Expression(std::int32_t numberType, std::u16string_view text,
                                std::int32_t precision) {
        return ParserExpression(window_.Ref(), 0, 1, EXPRESSION_RESULT, numberType,
                                ParserString(text, 1), precision, 2, 0);
    }
    void Evaluate(const ParserExpression& expression) {
        engine_->Submit(expression);
        engine_->EvaluateFrontOfQueue();
    }

private:
    QuietWindow window_;
    CCalcEngine* engine_ = nullptr;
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

}  // namespace

BENCHMARK_CAPTURE(BM_Engine, rational_1_3_plus_1_7, NUMBER_TYPE_RATIONAL, u"1/3+1/7", 0);
BENCHMARK(BM_BareRational)->Name("Bare/rational_1_3_plus_1_7");
BENCHMARK_CAPTURE(BM_Engine, integer_2_plus_3, NUMBER_TYPE_INTEGER, u"2+3", 0);
BENCHMARK(BM_BareInteger)->Name("Bare/integer_2_plus_3");
BENCHMARK_CAPTURE(BM_Engine, real_sin_1_at_15, NUMBER_TYPE_REAL, u"sin(1)", 15);
BENCHMARK(BM_BareSin)->Name("Bare/real_sin_1_at_15");

BENCHMARK_MAIN();
