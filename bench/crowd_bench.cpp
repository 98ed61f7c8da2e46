// Targets: N remote callers on one game directory, all answering at the
// same instant, are all gone within 2 s (N = 100) and 5 s (N = 300), with
// no fatal error.  Two instants: the end of a game (the score-board
// question answered "N": a record save, a champion check, both bulletins
// and a log line per node) and the quit question at the menu ("4", "Y": a
// log line per node).
#include <benchmark/benchmark.h>

#include <string>

#include "tests/crowd.h"

namespace {

void CrowdCloses(benchmark::State& state, Crowd::Stop stop, int count) {
    double last = 0, spread = 0;
    int fatal = 0, left = 0;
    for (auto _ : state) {
        GameDirectory dir;
        Crowd crowd(dir, count);
        if (!crowd.BringTo(stop)) {
            state.SkipWithError(crowd.Failure().c_str());
            return;
        }
        last = crowd.ReleaseAndWait(60);
        left = crowd.Running();
        spread = crowd.ReleaseSpread();
        for (int node = 1; node <= count; ++node)
            fatal += crowd.Sent(node).find("Please notify SYSOP") != std::string::npos;
        state.SetIterationTime(last);
    }
    state.counters["last_exit_s"] = last;
    state.counters["fatal_errors"] = fatal;
    state.counters["still_running"] = left;
    state.counters["release_spread_ms"] = spread * 1e3;
}

const bool registered = [] {
    const struct {
        const char* name;
        Crowd::Stop stop;
        int count;
    } runs[] = {
        {"BM_CrowdEndOfGame100", Crowd::Stop::ScoreBoardAsked, 100},
        {"BM_CrowdQuit100", Crowd::Stop::QuitQuestion, 100},
        {"BM_CrowdEndOfGame300", Crowd::Stop::ScoreBoardAsked, 300},
        {"BM_CrowdQuit300", Crowd::Stop::QuitQuestion, 300},
    };
    for (const auto& run : runs)
        benchmark::RegisterBenchmark(run.name, CrowdCloses, run.stop, run.count)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
