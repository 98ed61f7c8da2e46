// Callers who would hold a node, against the built door on pipes: what a
// flood of keys costs in memory and processor, and how long a caller who
// stops reading keeps the node.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "tests/door_process.h"
#include "tests/fakes.h"

namespace {

double CpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Prepare(GameDirectory& dir) {
    dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}});
    dir.WriteFile("DOOR.SYS", CallerDoorSys("ERIC BLOODAXE", 30));
}

// Targets: under 16 MB at its peak through a 20-second flood at full speed
// from the first question on, the processor's time proportional to the
// bytes, and the menu answering at once after it.
void BM_FloodOfKeys(benchmark::State& state) {
    for (auto _ : state) {
        GameDirectory dir;
        Prepare(dir);
        CallerLine caller;
        DoorProcess door(dir.Path(), "FOSSIL", caller.DoorIn(), caller.DoorOut());
        caller.StartReading();
        if (!caller.WaitFor("Any Key ")) {
            state.SkipWithError("the door did not start");
            return;
        }
        caller.StartFlood('h');
        usleep(20 * 1000 * 1000);
        const double bytes = static_cast<double>(caller.StopFlood());
        caller.WaitFor("Play The Skarnvolden");
        const size_t before = caller.Seen().size();
        const double asked = MonotonicNow();
        caller.Type("3");
        const bool answered = caller.WaitFor("How to Play", before);
        const double answer = MonotonicNow() - asked;
        caller.HangUp();
        door.WaitForEnd(30);
        if (!answered) {
            state.SkipWithError("the menu did not answer after the flood");
            return;
        }
        state.counters["peak_memory_MB"] = static_cast<double>(door.Usage().ru_maxrss) / 1024.0;
        state.counters["cpu_percent_of_a_core"] = CpuSeconds(door.Usage()) / door.SecondsRun() * 100;
        state.counters["cpu_ns_per_byte"] = CpuSeconds(door.Usage()) / bytes * 1e9;
        state.counters["megabytes_flooded"] = bytes / 1e6;
        state.counters["menu_answer_ms"] = answer * 1e3;
    }
}
BENCHMARK(BM_FloodOfKeys)->Iterations(1)->Unit(benchmark::kSecond);

// Target: a caller whose output is a 4 KB pipe nobody reads is off the node
// within the line's bound, 60 s after the last byte the line took.
void BM_StuckLineToEnd(benchmark::State& state) {
    for (auto _ : state) {
        GameDirectory dir;
        Prepare(dir);
        CallerLine caller(4096);
        DoorProcess door(dir.Path(), "FOSSIL", caller.DoorIn(), caller.DoorOut());
        caller.StartReading();
        if (!caller.WaitFor("Any Key ")) {
            state.SkipWithError("the door did not start");
            return;
        }
        caller.StopReading();
        for (const double end = MonotonicNow() + 30; caller.Unread() < 4000 && MonotonicNow() < end;) {
            caller.Type("1");
            usleep(200000);
        }
        // A nearly full pipe still takes a short write now and then (the
        // minutes left, once a minute): the bound counts from the last byte
        // the line took.
        double lastTaken = MonotonicNow();
        for (int unread = caller.Unread(); door.Running() && MonotonicNow() - lastTaken < 180; usleep(5000)) {
            if (caller.Unread() != unread) {
                unread = caller.Unread();
                lastTaken = MonotonicNow();
            }
        }
        if (door.Running()) {
            state.SkipWithError("the stuck line holds the node");
            return;
        }
        state.counters["seconds_to_end"] = MonotonicNow() - lastTaken;
        state.counters["carrier_dropped"] = dir.ReadFile("SKARNVLD.LOG").find(" Carrier Dropped\r\n") != std::string::npos;
    }
}
BENCHMARK(BM_StuckLineToEnd)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
