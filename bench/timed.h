// The timing loop the benchmarks of one operation share: `before` runs
// untimed ahead of each run (to set the case up again), `run` is what is
// timed, and the mean goes out as "seconds_each", beside how many
// (players, callers) it ran over under `what`.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

template <class Before, class Run>
void TimedEach(benchmark::State& state, const char* what, double howMany, Before&& before, Run&& run) {
    double total = 0;
    for (auto _ : state) {
        before();
        auto start = std::chrono::steady_clock::now();
        run();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["seconds_each"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters[what] = howMany;
}

template <class Run>
void TimedEach(benchmark::State& state, const char* what, double howMany, Run&& run) {
    TimedEach(state, what, howMany, [] {}, run);
}
