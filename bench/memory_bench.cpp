// What an idle node costs in memory: 300 remote callers at the menu of one
// busy board, each node headless on a pair of pipes, as the kernel counts
// its pages (/proc/PID/smaps_rollup).
//   proportional set size (shared pages divided among their users), the median node:
//     target at most 140 kB
//   private dirty (the node's own pages: its heap, stack, relocated data), the median node:
//     target at most 128 kB
// Setting SKARNVLD_BASELINE to another build of the program measures that
// build the same way after this one (the figures before a change).
#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/crowd.h"

namespace {

// The kB figures of one process's smaps_rollup, by field name.
std::map<std::string, double> Rollup(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::map<std::string, double> kb;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        double value = 0;
        if (fields >> name >> value && name.back() == ':') kb[name.substr(0, name.size() - 1)] = value;
    }
    return kb;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void MeasureNodeMemory(benchmark::State& state, const std::string& binary) {
    const int count = static_cast<int>(state.range(0));
    std::map<std::string, std::vector<double>> figures;
    for (auto _ : state) {
        GameDirectory dir;
        Crowd crowd(dir, count, binary);
        if (!crowd.BringTo(Crowd::Stop::QuitQuestion)) {
            state.SkipWithError(crowd.Failure().c_str());
            return;
        }
        // Every node has woken once by itself (it does once a minute) and
        // sleeps again: what it holds then is what it holds while idle.
        crowd.Watch(65);
        if (crowd.Running() != count) {
            state.SkipWithError("a node ended at the menu");
            return;
        }
        for (int node = 1; node <= count; ++node)
            for (const auto& [name, kb] : Rollup(crowd.Pid(node))) figures[name].push_back(kb);
        state.SetIterationTime(1);
    }
    if (figures["Pss"].size() != static_cast<size_t>(count)) {
        state.SkipWithError("a node's pages could not be read");
        return;
    }
    state.counters["pss_kb"] = Median(figures["Pss"]);
    state.counters["private_dirty_kb"] = Median(figures["Private_Dirty"]);
    state.counters["rss_kb"] = Median(figures["Rss"]);
    state.counters["anonymous_kb"] = Median(figures["Anonymous"]);
}

void BM_IdleNodeMemory(benchmark::State& state) { MeasureNodeMemory(state, ""); }
BENCHMARK(BM_IdleNodeMemory)->Arg(300)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_IdleNodeMemoryBaseline(benchmark::State& state) {
    const char* baseline = std::getenv("SKARNVLD_BASELINE");
    MeasureNodeMemory(state, baseline ? baseline : "");
}

// Registered only when asked for: it measures another build of the program.
const bool BaselineRegistered = [] {
    if (std::getenv("SKARNVLD_BASELINE"))
        benchmark::RegisterBenchmark("BM_IdleNodeMemoryBaseline", BM_IdleNodeMemoryBaseline)
            ->Arg(300)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    return true;
}();

}  // namespace
