// What idle remote nodes cost while their callers sit at the menu: how often
// one of them wakes, and the processor a thousand of them use together.
//   wake-ups of an idle node (context switches): target at most 2 a minute
//   1000 idle nodes together (scheduler nanoseconds): target under 0.1% of a core
// Each node is the real program on its own pty, which is also its controlling
// terminal, with its own DOOR.SYS, as a board starts it.  Setting
// SKARNVLD_BASELINE to another build of the program measures that build the
// same way beside this one (the figures before a change).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fakes.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// Long enough for every node's shown minutes to change once, short enough to
// stay well inside the five minutes after which an idle caller is put out.
constexpr auto Window = std::chrono::seconds(60);
// Nodes on their way to the menu at the same time.
constexpr size_t Starting = 32;

const char* const CallerDrop =
    "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nEric Bloodaxe\r\nTrondheim\r\n"
    "555-1234\r\n555-1234\r\nPASSWORD\r\n10\r\n5\r\n12-01-2026\r\n2700\r\n45\r\nGR\r\n";

struct IdleNode {
    pid_t pid = -1;
    int modem = -1;
    std::string seen;
    int step = 0;  // answers given on the way to the menu
};

// The screens before the menu and the key each one waits for.
constexpr const char* Steps[] = {"Any Key", "press S to skip", "Play The Skarnvolden"};

std::string NodeDirectory(const std::string& root, int n) {
    const std::string path = root + "/node" + std::to_string(n);
    fs::create_directory(path);
    for (const auto& entry : fs::directory_iterator(GAME_DATA_DIR)) fs::copy(entry.path(), path);
    std::ifstream in(path + "/SKARNVLD.CFG", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    lines.resize(std::max<size_t>(lines.size(), 13));
    lines[4] = "DOOR.SYS";
    lines[5] = path + "/";
    lines[6] = "LOG";
    std::ofstream out(path + "/SKARNVLD.CFG", std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) out << line << "\r\n";
    std::ofstream(path + "/DOOR.SYS", std::ios::binary) << CallerDrop;
    return path;
}

bool Launch(IdleNode& node, const std::string& binary, const std::string& dir) {
    node.pid = forkpty(&node.modem, nullptr, nullptr, nullptr);
    if (node.pid < 0) return false;
    if (node.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(1);
        execl(binary.c_str(), "skarnvld", "FOSSIL", static_cast<char*>(nullptr));
        _exit(127);
    }
    return true;
}

// Reads what has come from the node; answers the screen it now shows.
// False when the node has gone.
bool Drive(IdleNode& node) {
    char buf[4096];
    const ssize_t n = read(node.modem, buf, sizeof buf);
    if (n <= 0) return false;
    node.seen.append(buf, static_cast<size_t>(n));
    while (node.step < 3 && node.seen.find(Steps[node.step]) != std::string::npos) {
        node.seen.clear();
        if (++node.step < 3 && write(node.modem, " ", 1) != 1) return false;
    }
    return true;
}

// Starts every node and brings its caller to the menu, a few nodes at a time.
bool StartAll(std::vector<IdleNode>& nodes, const std::string& binary, const std::string& root) {
    size_t launched = 0, ready = 0;
    std::vector<size_t> busy;
    const auto limit = Steady::now() + std::chrono::seconds(120);
    while (ready < nodes.size()) {
        while (busy.size() < Starting && launched < nodes.size()) {
            if (!Launch(nodes[launched], binary, NodeDirectory(root, static_cast<int>(launched) + 1))) return false;
            busy.push_back(launched++);
        }
        std::vector<pollfd> polls;
        for (size_t i : busy) polls.push_back({nodes[i].modem, POLLIN, 0});
        if (Steady::now() > limit || poll(polls.data(), polls.size(), 1000) < 0) return false;
        std::vector<size_t> still;
        for (size_t k = 0; k < busy.size(); ++k) {
            IdleNode& node = nodes[busy[k]];
            if (polls[k].revents && !Drive(node)) return false;
            if (node.step == 3) ++ready;
            else still.push_back(busy[k]);
        }
        busy.swap(still);
    }
    return true;
}

void StopAll(std::vector<IdleNode>& nodes) {
    for (IdleNode& n : nodes) {
        if (n.pid > 0) kill(n.pid, SIGHUP);
        if (n.modem >= 0) close(n.modem);
        n.modem = -1;
    }
    for (IdleNode& n : nodes)
        if (n.pid > 0) waitpid(n.pid, nullptr, 0);
}

// Scheduler nanoseconds the process has run.
double CpuNanoseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns;
}

// Times the process has gone to sleep (each ends in a wake-up), and times it
// was put off the processor while it ran (another process's turn: the
// machine's load, not the door's).
struct Switches {
    long slept = 0, preempted = 0;
};

Switches ContextSwitches(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    Switches counts;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        long count = 0;
        if (!(fields >> name >> count)) continue;
        if (name == "voluntary_ctxt_switches:") counts.slept = count;
        if (name == "nonvoluntary_ctxt_switches:") counts.preempted = count;
    }
    return counts;
}

void MeasureIdleNodes(benchmark::State& state, const std::string& binary) {
    if (binary.empty()) {
        state.SkipWithError("SKARNVLD_BASELINE names no program");
        return;
    }
    const size_t count = static_cast<size_t>(state.range(0));
    GameDirectory root;
    std::vector<IdleNode> nodes(count);
    if (!StartAll(nodes, binary, root.Path())) {
        StopAll(nodes);
        state.SkipWithError("the nodes did not all reach the menu");
        return;
    }
    // The last screen's output is behind every node.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double wakeMean = 0, wakeMost = 0, preemptedMean = 0, percent = 0;
    for (auto _ : state) {
        std::vector<Switches> switches;
        double cpuBefore = 0, cpuAfter = 0;
        for (const IdleNode& n : nodes) {
            switches.push_back(ContextSwitches(n.pid));
            cpuBefore += CpuNanoseconds(n.pid);
        }
        const auto start = Steady::now();
        std::this_thread::sleep_for(Window);
        const double wall = std::chrono::duration<double>(Steady::now() - start).count();
        const double perMinute = 60 / wall, share = 1 / static_cast<double>(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Switches now = ContextSwitches(nodes[i].pid);
            const double wakeups = static_cast<double>(now.slept - switches[i].slept) * perMinute;
            wakeMean += wakeups * share;
            wakeMost = std::max(wakeMost, wakeups);
            preemptedMean += static_cast<double>(now.preempted - switches[i].preempted) * perMinute * share;
            cpuAfter += CpuNanoseconds(nodes[i].pid);
        }
        percent = (cpuAfter - cpuBefore) / 1e9 / wall * 100;
        state.SetIterationTime(wall);
    }
    // A node that left during the window (timed out, failed) makes the
    // figures meaningless.
    for (const IdleNode& n : nodes)
        if (waitpid(n.pid, nullptr, WNOHANG) != 0) state.SkipWithError("a node ended while idle");
    StopAll(nodes);
    state.counters["wakeups_per_minute"] = wakeMean;
    state.counters["wakeups_per_minute_most"] = wakeMost;
    state.counters["preempted_per_minute"] = preemptedMean;
    state.counters["cpu_percent_of_a_core"] = percent;
}

void BM_IdleNodes(benchmark::State& state) { MeasureIdleNodes(state, SKARNVLD_BINARY); }
BENCHMARK(BM_IdleNodes)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_IdleNodesBaseline(benchmark::State& state) {
    const char* baseline = std::getenv("SKARNVLD_BASELINE");
    MeasureIdleNodes(state, baseline ? baseline : "");
}

// Registered only when asked for: it measures another build of the program.
const bool BaselineRegistered = [] {
    if (std::getenv("SKARNVLD_BASELINE"))
        benchmark::RegisterBenchmark("BM_IdleNodesBaseline", BM_IdleNodesBaseline)
            ->Arg(1000)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    return true;
}();

}  // namespace
