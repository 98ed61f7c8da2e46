// A caller on a pty: how fast a keystroke is echoed, what idle nodes cost,
// and how soon the door is gone after a hang-up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "platform/host.h"
#include "platform/serial.h"
#include "tests/fakes.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Reads from fd until `until` says the bytes so far are complete, or 10 s pass.
template <class Done>
bool ReadUntil(int fd, std::string& got, Done until) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!until(got)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        got.append(buf, static_cast<size_t>(n));
    }
    return true;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Target: a typed character is echoed to the caller in under 1 ms at the
// median.  The door's own input loop runs in a thread on the real clock with
// the real line on a pty; the benchmark is the caller's terminal.
void BM_KeystrokeToEcho(benchmark::State& state) {
    int modem = -1, line = -1;
    if (openpty(&modem, &line, nullptr, nullptr, nullptr) != 0) {
        state.SkipWithError("no pty");
        return;
    }
    int16_t result = 0;
    auto callerLine = platform::OpenStdioLine(result, line, line);
    auto& host = platform::Host();
    ResetSession();
    host.console = platform::Console();
    host.clock = &platform::SystemClock();
    host.keyboard = nullptr;
    host.renderer = nullptr;
    host.line = callerLine.get();
    Session.LocalMode = false;
    Session.PortOpen = true;
    Session.SessionPhase = Phase::Game;
    Session.LocalErase = "\x1d \x1d";
    Session.RemoteErase = "\x08 \x08";
    Session.StartTime = TimeOfDaySeconds();
    Session.EndTime = Session.StartTime + 3600;
    host.console.SetWindow(1, 23);

    std::atomic<bool> stop{false};
    std::thread door([&] {
        while (!stop) {
            InputField(5, 10, 15, 0, 60, InputKind::Any, KeyEcho::Positioned);
        }
    });
    std::vector<double> latencies;
    bool typed = false;
    for (auto _ : state) {
        // A character, then its erase, so the field never fills.
        const char key = typed ? '\b' : 'a';
        typed = !typed;
        std::string got;
        const auto start = Clock::now();
        if (write(modem, &key, 1) != 1) break;
        const bool echoed = ReadUntil(modem, got, [&](const std::string& g) {
            return key == 'a' ? g.find('a') != std::string::npos : g.find("\b \b") != std::string::npos;
        });
        const double s = Seconds(Clock::now() - start);
        if (!echoed) {
            state.SkipWithError("no echo");
            break;
        }
        state.SetIterationTime(s);
        latencies.push_back(s);
    }
    stop = true;
    const char cr = '\r';
    if (write(modem, &cr, 1) != 1) stop = true;
    door.join();
    callerLine->Close();
    host.line = nullptr;
    host.clock = nullptr;
    close(modem);
    close(line);
    state.counters["median_us"] = Median(latencies) * 1e6;
}
BENCHMARK(BM_KeystrokeToEcho)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

const char* const DoorSys =
    "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nEric Bloodaxe\r\nTrondheim\r\n"
    "555-1234\r\n555-1234\r\nPASSWORD\r\n10\r\n5\r\n12-01-2026\r\n2700\r\n45\r\nGR\r\n";

// One remote node: the real program behind a pty, as a board starts it.
struct Node {
    pid_t pid = -1;
    int modem = -1;
    std::string seen;
};

bool Start(Node& node, const std::string& gameDir) {
    int line = -1;
    if (openpty(&node.modem, &line, nullptr, nullptr, nullptr) != 0) return false;
    fcntl(node.modem, F_SETFD, FD_CLOEXEC);
    node.pid = fork();
    if (node.pid == 0) {
        setsid();  // no controlling terminal: the console is headless
        dup2(line, 0);
        dup2(line, 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        if (chdir(gameDir.c_str()) != 0) _exit(1);
        execl(SKARNVLD_BINARY, "skarnvld", "FOSSIL", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(line);
    return node.pid > 0;
}

// Answers the opening screens until the node waits at the menu.
bool ToMenu(Node& node) {
    auto shows = [](const char* text) {
        return [text](const std::string& g) { return g.find(text) != std::string::npos; };
    };
    if (!ReadUntil(node.modem, node.seen, shows("Any Key"))) return false;
    if (write(node.modem, " ", 1) != 1) return false;
    if (!ReadUntil(node.modem, node.seen, shows("press S to skip"))) return false;
    if (write(node.modem, " ", 1) != 1) return false;
    return ReadUntil(node.modem, node.seen, shows("Play The Skarnvolden"));
}

// CPU time the process has used, in seconds (scheduler nanoseconds).
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e9;
}

void Stop(std::vector<Node>& nodes) {
    for (Node& n : nodes) {
        if (n.modem >= 0) close(n.modem);  // the callers hang up
        n.modem = -1;
    }
    for (Node& n : nodes)
        if (n.pid > 0) waitpid(n.pid, nullptr, 0);
}

// A game directory per node, each configured for its own caller.
std::string NodeDirectory(const GameDirectory& base, int n) {
    const std::string path = base.Path() + "/node" + std::to_string(n);
    fs::create_directory(path);
    for (const auto& entry : fs::directory_iterator(GAME_DATA_DIR)) fs::copy(entry.path(), path);
    base.WriteConfig({{5, "DOOR.SYS"}, {6, path + "/"}, {7, "LOG"}});
    fs::copy_file(base.Path() + "/SKARNVLD.CFG", path + "/SKARNVLD.CFG", fs::copy_options::overwrite_existing);
    std::ofstream(path + "/DOOR.SYS", std::ios::binary) << DoorSys;
    return path;
}

// Target: 100 remote nodes waiting at the menu use under 1% of one core
// together.
void BM_IdleRemoteNodesCpu(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    GameDirectory base;
    std::vector<Node> nodes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!Start(nodes[static_cast<size_t>(i)], NodeDirectory(base, i + 1))) {
            Stop(nodes);
            state.SkipWithError("could not start the nodes");
            return;
        }
    }
    for (Node& n : nodes) {
        if (!ToMenu(n)) {
            Stop(nodes);
            state.SkipWithError("a node did not reach the menu");
            return;
        }
    }
    double percent = 0;
    for (auto _ : state) {
        double before = 0, after = 0;
        for (const Node& n : nodes) before += CpuSeconds(n.pid);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double wall = Seconds(Clock::now() - start);
        for (const Node& n : nodes) after += CpuSeconds(n.pid);
        percent = (after - before) / wall * 100;
        state.SetIterationTime(wall);
    }
    Stop(nodes);
    state.counters["cpu_percent_of_a_core"] = percent;
}
BENCHMARK(BM_IdleRemoteNodesCpu)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Target (the board kills a lingering door a few seconds after the hang-up):
// the door has saved, logged and ended well within one second.
void BM_HangUpToExit(benchmark::State& state) {
    GameDirectory base;
    const std::string path = NodeDirectory(base, 1);
    std::vector<double> times;
    for (auto _ : state) {
        std::vector<Node> node(1);
        if (!Start(node[0], path) || !ToMenu(node[0])) {
            Stop(node);
            state.SkipWithError("the node did not reach the menu");
            break;
        }
        const auto start = Clock::now();
        Stop(node);
        const double s = Seconds(Clock::now() - start);
        state.SetIterationTime(s);
        times.push_back(s);
    }
    state.counters["median_ms"] = Median(times) * 1e3;
    state.counters["max_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end()) * 1e3;
}
BENCHMARK(BM_HangUpToExit)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
