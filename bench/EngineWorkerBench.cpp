// Times the engine's worker as a window sees it: from Submit to the message
// that the value was stored, for a trivial expression with no typing delay;
// and how long a Submit of the same key waits while it breaks a long
// evaluation (a loop of Real additions that checks for a break after every
// step, as the terms of a sum do; and an integral at 10,000 digits while it
// makes its quadrature rule); and the worst wait for a break of hostile
// inputs, whose single steps are bounded.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "BenchEnvironment.h"
#include "engine/CCalcEngine.h"
#include "engine/CalcService.h"
#include "engine/EngineMessages.h"
#include "platform/ManualResetEvent.h"
#include "platform/WindowMessages.h"

namespace {

using namespace tq;

// A window at the top of its document that counts the stored results
// posted to it.
class CountingWindow : public FormulaWindow, public MessageTarget {
public:
    CountingWindow() : messages_(*this), registration_(*this, messages_.Handle()) {}
    FormulaWindowRef Ref() const { return registration_.Ref(); }
    bool GetFormulaIndex(std::int32_t, std::int32_t& position) override {
        position = 0;
        return true;
    }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}
    void Post(const WindowMessage& message) override {
        if (message.id != WM_FORMULA_RESULT || !DecodeFormulaResult(message.lParam).stored)
            return;
        std::lock_guard lock(mutex_);
        ++stored_;
        changed_.notify_all();
    }
    // Waits until `count` results have been stored since the start.
    void WaitStored(std::int64_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stored_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t stored_ = 0;
    MessageTargetRegistration messages_;
    FormulaWindowRegistration registration_;
};

struct Environment {
    Environment() { bench::InstallBenchEnvironment(); }
};

// The engine with its worker, automatic calculation on and no delay.
class WorkerBench {
public:
    WorkerBench() {
        settings_->AutoCalc = 1;
        settings_->AutoCalcDelay = 0;
        engine_ = CCalcEngine::Acquire(window_.Ref());
        CCalcEngine* engine = engine_;
        ManualResetEvent* started = &started_;
        CriticalSectionGuard lock(engine_->TableLock());
        engine_->Table().RegisterFunction(window_.Ref(), u"longloop", NUMBER_TYPE_REAL,
                                          SIGNATURE_ONE_ARGUMENT,
                                          UnaryFunction<Real>([engine, started](const Real& step) {
                                              Real sum = step;
                                              started->Set();
                                              for (;;) {
                                                  engine->BreakTest();
                                                  sum += step;
                                              }
                                              return sum;
                                          }));
        // Its argument, once the computing pass reaches it.
        engine_->Table().RegisterFunction(window_.Ref(), u"mark", NUMBER_TYPE_REAL,
                                          SIGNATURE_ONE_ARGUMENT,
                                          UnaryFunction<Real>([started](const Real& x) {
                                              started->Set();
                                              return x;
                                          }));
        engine_->AnnounceFormulas({0, 1});
    }
    ~WorkerBench() { engine_->Release(); }

    ParserExpression Expression(std::int32_t formulaKey, std::u16string_view text,
                                NumberType numberType, std::int32_t precision = 15) {
        return ParserExpression(window_.Ref(), formulaKey, 1, EXPRESSION_RESULT, numberType,
                                ParserString(text, 1), precision, kNotationDecimal, ANGLE_RADIANS);
    }
    CCalcEngine& Engine() { return *engine_; }
    CountingWindow& Window() { return window_; }
    ManualResetEvent& Started() { return started_; }
    std::int64_t NextStored() { return ++stored_; }
    // The most digits a result may ask, and one fewer at each call, so that
    // no integral finds the rule of an earlier one.
    std::int32_t NextDigits() { return digits_--; }

private:
    Environment environment_;
    SettingsRef settings_;
    CountingWindow window_;
    ManualResetEvent started_;
    CCalcEngine* engine_ = nullptr;
    std::int64_t stored_ = 0;
    std::int32_t digits_ = CalcService::kMaxResultPrecision;
};

WorkerBench& Bench() {
    static WorkerBench bench;
    return bench;
}

void BM_SubmitToStoredResult(benchmark::State& state) {
    WorkerBench& bench = Bench();
    const ParserExpression expression = bench.Expression(0, u"2+3", NUMBER_TYPE_INTEGER);
    for (auto _ : state) {
        bench.Engine().Submit(expression);
        bench.Window().WaitStored(bench.NextStored());
    }
}

// Only the Submit that breaks the running evaluation is timed.
void BM_BreakLongEvaluation(benchmark::State& state) {
    WorkerBench& bench = Bench();
    const ParserExpression slow = bench.Expression(1, u"longloop(1)", NUMBER_TYPE_REAL);
    const ParserExpression quick = bench.Expression(1, u"1", NUMBER_TYPE_INTEGER);
    for (auto _ : state) {
        bench.Started().Reset();
        bench.Engine().Submit(slow);
        bench.Started().Wait();
        const auto start = std::chrono::steady_clock::now();
        bench.Engine().Submit(quick);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        bench.Window().WaitStored(bench.NextStored());
    }
}

// The break reaches an integral at about 10,000 digits the given number of
// milliseconds after its upper limit: while its quadrature rule is made (0
// and 200 ms; the rule takes about 0.7 s) or its first intervals estimated.
void BM_BreakIntegralRule(benchmark::State& state) {
    WorkerBench& bench = Bench();
    const ParserExpression quick = bench.Expression(1, u"1", NUMBER_TYPE_INTEGER);
    const std::chrono::milliseconds delay(state.range(0));
    for (auto _ : state) {
        const ParserExpression slow = bench.Expression(1, u"int(t, 0, mark(1), exp(-t*t))",
                                                       NUMBER_TYPE_REAL, bench.NextDigits());
        bench.Started().Reset();
        bench.Engine().Submit(slow);
        bench.Started().Wait();
        std::this_thread::sleep_for(delay);
        const auto start = std::chrono::steady_clock::now();
        bench.Engine().Submit(quick);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        bench.Window().WaitStored(bench.NextStored());
    }
}

// Texts whose one step could outlast a break: a literal of a million digits
// inside exp, sin and ln, inside functions of two arguments and inside the
// bodies of loops, values whose check climbs to its limit, and one call at
// the most digits a result may ask.
std::u16string HostileText(std::int64_t index) {
    std::u16string digits = u"1.";
    for (int i = 0; i < 1000000; ++i)
        digits += static_cast<char16_t>(u'0' + (i * 7 + 3) % 10);
    switch (index) {
        case 6:
            return u"mark(1) + pow(" + digits + u", 2.5)";
        case 7:
            return u"mark(1) + pow(2.5, " + digits + u")";
        case 8:
            return u"mark(1) + root(" + digits + u", 3)";
        case 9:
            return u"mark(1) + log(" + digits + u", 7)";
        case 10:
            return u"mark(1) + sum(n, 1, 10, sin(" + digits + u"*n))";
        case 11:
            return u"mark(1) + prod(n, 1, 10, exp(" + digits + u"/n))";
        case 12:
            return u"mark(1) + int(t, 0, 1, sin(" + digits + u"*t))";
        case 13:
            return u"mark(1) + sin(2)";
        case 0:
            return u"mark(1) + exp(" + digits + u")";
        case 1:
            return u"mark(1) + sin(" + digits + u")";
        case 2:
            return u"mark(1) + ln(" + digits + u")";
        case 3:
            return u"mark(1) + sin(pow(10, 19000))";
        case 4:
            return u"mark(1) + (1 - cos(pow(10, -50000)))";
        default:
            return u"mark(1) + coth(cosh(9)) - 1";
    }
}

// Only the Submit that breaks the running evaluation is timed, 1, 5 and 20
// ms after it started; the counter holds the worst of every round.
void BM_BreakHostileInput(benchmark::State& state) {
    WorkerBench& bench = Bench();
    const ParserExpression quick = bench.Expression(1, u"1", NUMBER_TYPE_INTEGER);
    const std::int32_t digits = state.range(0) == 13 ? CalcService::kMaxResultPrecision : 15;
    const ParserExpression slow =
        bench.Expression(1, HostileText(state.range(0)), NUMBER_TYPE_REAL, digits);
    double worst = 0;
    std::int64_t round = 0;
    for (auto _ : state) {
        bench.Started().Reset();
        bench.Engine().Submit(slow);
        bench.Started().Wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::array{1, 5, 20}[round++ % 3]));
        const auto start = std::chrono::steady_clock::now();
        bench.Engine().Submit(quick);
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        bench.Window().WaitStored(bench.NextStored());
    }
    state.counters["worst_ms"] = worst * 1e3;
}

}  // namespace

BENCHMARK(BM_BreakHostileInput)
    ->DenseRange(0, 13)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubmitToStoredResult)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BreakLongEvaluation)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BreakIntegralRule)
    ->Arg(0)
    ->Arg(200)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
