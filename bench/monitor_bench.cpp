// The sysop's monitor: what offering the console costs idle nodes nobody
// watches, and how fast a key typed in the monitor shows on its screen.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fakes.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class Done>
bool ReadUntil(int fd, std::string& got, Done until, int seconds = 10) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!until(got)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[8192];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        got.append(buf, static_cast<size_t>(n));
    }
    return true;
}

auto Shows(const char* text) {
    return [text](const std::string& g) { return g.find(text) != std::string::npos; };
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One remote node as a board starts it (its pty its controlling terminal).
struct Node {
    pid_t pid = -1;
    int modem = -1;
    std::string seen;
};

bool Start(Node& node, const std::string& gameDir) {
    winsize ws{25, 80, 0, 0};
    node.pid = forkpty(&node.modem, nullptr, nullptr, &ws);
    if (node.pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        if (chdir(gameDir.c_str()) != 0) _exit(1);
        char term[] = "TERM=xterm";
        char* envp[] = {term, nullptr};
        execle(SKARNVLD_BINARY, "skarnvld", "FOSSIL", static_cast<char*>(nullptr), envp);
        _exit(127);
    }
    if (node.pid < 0) return false;
    fcntl(node.modem, F_SETFD, FD_CLOEXEC);
    return true;
}

bool ToMenu(Node& node) {
    if (!ReadUntil(node.modem, node.seen, Shows("Any Key"))) return false;
    if (write(node.modem, " ", 1) != 1) return false;
    if (!ReadUntil(node.modem, node.seen, Shows("press S to skip"))) return false;
    if (write(node.modem, " ", 1) != 1) return false;
    const bool menu = ReadUntil(node.modem, node.seen, Shows("Play The Skarnvolden"));
    node.seen.clear();
    return menu;
}

void Stop(std::vector<Node>& nodes) {
    for (Node& n : nodes) {
        if (n.modem >= 0) close(n.modem);
        n.modem = -1;
    }
    for (Node& n : nodes)
        if (n.pid > 0) waitpid(n.pid, nullptr, 0);
}

double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e9;
}

// Proportional set size in kB: shared library pages divided among the
// processes that share them, so a hundred nodes add up honestly.
double PssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string key; in >> key;) {
        if (key == "Pss:") {
            double kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(1 << 20, '\n');
    }
    return 0;
}

const char* const DoorSysText =
    "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nEric Bloodaxe\r\nTrondheim\r\n"
    "555-1234\r\n555-1234\r\nPASSWORD\r\n10\r\n5\r\n12-01-2026\r\n2700\r\n45\r\nGR\r\n";

// A game directory per node.  offered false puts a plain file where the
// socket folder would go: the node then offers no console, which is the
// door as it was before it had one to offer.
std::string NodeDirectory(const GameDirectory& base, int n, bool offered) {
    const std::string path = base.Path() + "/node" + std::to_string(n);
    fs::create_directory(path);
    for (const auto& entry : fs::directory_iterator(GAME_DATA_DIR)) fs::copy(entry.path(), path);
    base.WriteConfig({{5, "DOOR.SYS"}, {6, path + "/"}, {7, "LOG"}});
    fs::copy_file(base.Path() + "/SKARNVLD.CFG", path + "/SKARNVLD.CFG", fs::copy_options::overwrite_existing);
    std::ofstream(path + "/DOOR.SYS", std::ios::binary) << DoorSysText;
    if (!offered) std::ofstream(path + "/SKARNVLD.MON") << "no monitors here\n";
    return path;
}

struct IdleCost {
    double cpuPercent = 0, pssKbPerNode = 0, wakeupsPerMinute = 0;
};

// Times the process has gone to sleep: each one ends in a wake-up.
long Wakeups(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string key; in >> key;) {
        if (key == "voluntary_ctxt_switches:") {
            long count = 0;
            in >> count;
            return count;
        }
        in.ignore(1 << 20, '\n');
    }
    return 0;
}

struct IdleGroup {
    std::vector<Node> nodes;
    double cpuBefore = 0;
    long wakeupsBefore = 0;
};

bool StartGroup(IdleGroup& group, const GameDirectory& base, int count, int firstNode, bool offered) {
    group.nodes.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        if (!Start(group.nodes[static_cast<size_t>(i)], NodeDirectory(base, firstNode + i, offered))) return false;
    for (Node& n : group.nodes)
        if (!ToMenu(n)) return false;
    bool socketsAsExpected = true;
    for (int i = 0; i < count; ++i)
        socketsAsExpected &= fs::exists(base.Path() + "/node" + std::to_string(firstNode + i) +
                                        "/SKARNVLD.MON/1.sock") == offered;
    return socketsAsExpected;
}

void StartWindow(IdleGroup& group) {
    for (const Node& n : group.nodes) {
        group.cpuBefore += CpuSeconds(n.pid);
        group.wakeupsBefore += Wakeups(n.pid);
    }
}

IdleCost EndWindow(const IdleGroup& group, double wall) {
    double cpu = 0, pss = 0;
    long wakeups = 0;
    for (const Node& n : group.nodes) {
        cpu += CpuSeconds(n.pid);
        wakeups += Wakeups(n.pid);
        pss += PssKb(n.pid);
    }
    const double count = static_cast<double>(group.nodes.size());
    IdleCost cost;
    cost.cpuPercent = (cpu - group.cpuBefore) / wall * 100;
    cost.pssKbPerNode = pss / count;
    cost.wakeupsPerMinute = static_cast<double>(wakeups - group.wakeupsBefore) / count / (wall / 60);
    return cost;
}

// Targets: 100 idle nodes that offer their console (nobody watching) use
// under 1% of one core together, no more than 0.1% of a core above the same
// number of nodes offering nothing, no more wake-ups, and under 64 kB more
// memory each.  Both groups idle side by side through the same window, and
// the window is longer than a minute: an idle node wakes only when the
// minutes it shows change.
void BM_IdleNodesMonitorCost(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    IdleCost with, without;
    bool ok = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        GameDirectory base;
        IdleGroup offering, plain;
        ok = StartGroup(plain, base, count, 1, false) && StartGroup(offering, base, count, count + 1, true);
        if (ok) {
            StartWindow(plain);
            StartWindow(offering);
            const auto windowStart = Clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(65));
            const double wall = Seconds(Clock::now() - windowStart);
            without = EndWindow(plain, wall);
            with = EndWindow(offering, wall);
        }
        Stop(offering.nodes);
        Stop(plain.nodes);
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
    if (!ok) {
        state.SkipWithError("the nodes did not start as expected");
        return;
    }
    state.counters["cpu_percent_offered"] = with.cpuPercent;
    state.counters["cpu_percent_not_offered"] = without.cpuPercent;
    state.counters["cpu_percent_extra"] = std::max(0.0, with.cpuPercent - without.cpuPercent);
    state.counters["wakeups_per_minute_offered"] = with.wakeupsPerMinute;
    state.counters["wakeups_per_minute_not_offered"] = without.wakeupsPerMinute;
    state.counters["wakeups_per_minute_extra"] = std::max(0.0, with.wakeupsPerMinute - without.wakeupsPerMinute);
    state.counters["pss_kb_per_node_offered"] = with.pssKbPerNode;
    state.counters["pss_kb_per_node_not_offered"] = without.pssKbPerNode;
    state.counters["pss_kb_extra_per_node"] = std::max(0.0, with.pssKbPerNode - without.pssKbPerNode);
}
BENCHMARK(BM_IdleNodesMonitorCost)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Target: a key typed in the monitor shows its effect on the monitor's own
// terminal in under 5 ms at the median.  The node is a real remote node at
// the menu; the monitor is the real program on a pty (the sysop's
// terminal); the key is Alt-K, which the node answers by drawing or wiping
// "KeyBrd" on its status line.
void BM_MonitorKeystrokeToCell(benchmark::State& state) {
    GameDirectory dir;
    dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}});
    dir.WriteFile("DOOR.SYS", DoorSysText);
    std::vector<Node> node(1);
    if (!Start(node[0], dir.Path()) || !ToMenu(node[0])) {
        Stop(node);
        state.SkipWithError("the node did not reach the menu");
        return;
    }
    int terminal = -1;
    winsize ws{26, 80, 0, 0};
    const pid_t monitor = forkpty(&terminal, nullptr, nullptr, &ws);
    if (monitor == 0) {
        if (chdir(dir.Path().c_str()) != 0) _exit(1);
        char term[] = "TERM=xterm-256color";
        char lang[] = "LC_ALL=C.UTF-8";
        char* envp[] = {term, lang, nullptr};
        execle(SKARNVLD_MONITOR_BINARY, "skarnvld-monitor", "1", static_cast<char*>(nullptr), envp);
        _exit(127);
    }
    std::string shown;
    if (monitor < 0 || !ReadUntil(terminal, shown, Shows("Play The Skarnvolden"))) {
        state.SkipWithError("the monitor did not show the node");
    } else {
        std::vector<double> latencies;
        bool on = false;
        for (auto _ : state) {
            shown.clear();
            const auto start = Clock::now();
            if (write(terminal, "\033k", 2) != 2) break;
            on = !on;
            // Turned on, the word is drawn; turned off, whatever the monitor
            // draws next is its wiping (nothing else changes at the menu).
            const bool seen = on ? ReadUntil(terminal, shown, Shows("KeyBrd"))
                                 : ReadUntil(terminal, shown, [](const std::string& g) { return !g.empty(); });
            const double s = Seconds(Clock::now() - start);
            if (!seen) {
                state.SkipWithError("the monitor did not show the change");
                break;
            }
            // Lets the rest of the frame arrive before the next key.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            char drain[8192];
            while (true) {
                pollfd p{terminal, POLLIN, 0};
                if (poll(&p, 1, 0) <= 0 || read(terminal, drain, sizeof drain) <= 0) break;
            }
            state.SetIterationTime(s);
            latencies.push_back(s);
        }
        state.counters["median_us"] = Median(latencies) * 1e6;
        state.counters["max_us"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()) * 1e6;
    }
    if (monitor > 0) {
        kill(monitor, SIGTERM);
        waitpid(monitor, nullptr, 0);
    }
    if (terminal >= 0) close(terminal);
    Stop(node);
}
BENCHMARK(BM_MonitorKeystrokeToCell)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace
