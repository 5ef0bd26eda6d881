#pragma once
// A benchmark loop that times each iteration and reports the slowest as
// well as the mean, for goals that bound both.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace tq::bench {

// Times each iteration of `timed` and reports the slowest as well; `after`
// runs untimed.
template <typename Timed, typename After>
void TimeEach(benchmark::State& state, Timed timed, After after) {
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        timed();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        state.PauseTiming();
        after();
        state.ResumeTiming();
    }
    state.counters["slowest_ms"] = slowest;
}

}  // namespace tq::bench
