// The door started the ways Linux boards start it: how soon the caller sees
// its first byte after the exec, and how soon the door is gone after the
// board's hang-up (the caller's record saved).
#include <benchmark/benchmark.h>

#include <string>

#include "tests/fakes.h"
#include "tests/launch_board.h"

namespace {

using launch::Board;
using launch::HangUp;
using launch::Way;

void Launch(benchmark::State& state, Way way, HangUp hangUp) {
    const bool door32 = way == Way::Socket || way == Way::Connect;
    double firstByte = 0, toExit = 0;
    int runs = 0;
    for (auto _ : state) {
        GameDirectory dir;
        dir.WriteConfig({{5, door32 ? "DOOR32.SYS" : "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}});
        if (door32)
            dir.WriteFile("door32.sys", std::string(way == Way::Socket ? "2\n12\n" : "2\n-1\n") +
                                            "38400\nSynchronet 3.22\n7\nEric Bloodaxe\nEric\n10\n45\n1\n3\n");
        else
            dir.WriteFile("DOOR.SYS", DoorSys({{1, "COM1:"}, {2, "38400"}, {10, "Eric Bloodaxe"}, {19, "45"}, {20, "GR"}}));
        Board board(way, false);
        if (!board.Launch(dir.Path(), door32 ? std::vector<std::string>{} : std::vector<std::string>{"FOSSIL"}) ||
            !board.WaitFor("Press Any Key to continue")) {
            state.SkipWithError(("the door did not start: " + board.Failure()).c_str());
            return;
        }
        bool endedByItself = false;
        toExit += board.HangUpAndWait(hangUp, endedByItself);
        firstByte += board.FirstByteSeconds();
        ++runs;
        if (!endedByItself || dir.ReadFile("SKARNVLD.LOG").find("Carrier Dropped") == std::string::npos) {
            state.SkipWithError("the door did not end by itself as a dropped carrier");
            return;
        }
    }
    state.counters["first_byte_s"] = firstByte / runs;
    state.counters["hang_up_to_exit_s"] = toExit / runs;
}

// Synchronet's Standard and ENiGMA's stdio (the FOSSIL word's one-second
// notice comes before the first byte), pipes, Synchronet's Socket, ENiGMA's socket.
void BM_LaunchPty(benchmark::State& s) { Launch(s, Way::PtyCooked, HangUp::Signal); }
void BM_LaunchPipes(benchmark::State& s) { Launch(s, Way::Pipes, HangUp::CloseLine); }
void BM_LaunchSocket(benchmark::State& s) { Launch(s, Way::Socket, HangUp::CloseLine); }
void BM_LaunchConnect(benchmark::State& s) { Launch(s, Way::Connect, HangUp::Signal); }

BENCHMARK(BM_LaunchPty)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaunchPipes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaunchSocket)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaunchConnect)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
