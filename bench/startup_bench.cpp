// A local session from start to the main menu, and what the real door costs
// while it waits there.
//   start to menu (in-process, the prescribed pauses skipped by the fake clock): target under 20 ms
//   peak memory of the door at the menu: target under 8 MB
//   CPU while it waits at the menu for ten seconds: target under 1% of a core
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "door/session.h"
#include "game/entry.h"
#include "tests/fakes.h"

namespace {

// Script, clock and keyboard are made anew on each pass, so no queued key or elapsed time carries
// over; the game directory is shared by the passes.
void BM_StartToMenu(benchmark::State& state) {
    GameDirectory dir;
    for (auto _ : state) {
        fake::Script script;
        fake::Clock clock(script, 16 * 3600, "12-23-2026");
        fake::Keyboard keyboard(script);
        clock.idleLimit = 0;  // stop at the menu's first idle moment
        ResetSession();
        auto& host = platform::Host();
        host.console = platform::Console();
        host.clock = &clock;
        host.keyboard = &keyboard;
        host.line = nullptr;
        host.renderer = nullptr;
        // The two keys answer the opening screens in order; with the script then empty, the menu
        // finds nothing to read and the idle limit ends the run.
        script.Console("x");
        script.Console(" ");
        try {
            // The exception is the expected way out, thrown while the menu waits. A normal return
            // means the session ended early and is reported as an error.
            RunProgram("LOCAL");
            state.SkipWithError("the session ended before the menu");
        } catch (const fake::ScriptExhausted&) {
        }
        if (host.console.RowText(11).find("Play The Skarnvolden") == std::string::npos)
            state.SkipWithError("the menu was not drawn");
        // Both objects are locals of this pass, so the host must let go of them before they are
        // destroyed.
        host.clock = nullptr;
        host.keyboard = nullptr;
    }
}
BENCHMARK(BM_StartToMenu)->Unit(benchmark::kMillisecond);

// Reads what the door draws until text appears (UTF-8 from the terminal library).
bool ReadUntil(int fd, const std::string& text, std::chrono::milliseconds limit) {
    std::string seen;
    auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        // Waits at most 50 ms at a time, so the deadline is still noticed when the door is silent.
        // Both the set and the timeout are rebuilt on each turn because select() may change them.
        timeval tv{0, 50000};
        if (select(fd + 1, &set, nullptr, nullptr, &tv) > 0) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, static_cast<size_t>(n));
            if (seen.find(text) != std::string::npos) return true;
            // Past 1 MiB the older half is dropped; the newest bytes stay, so a text split between
            // two reads can still be matched.
            if (seen.size() > (1 << 20)) seen.erase(0, seen.size() / 2);
        }
    }
    return false;
}

long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), {});
    // The program name stands in parentheses and may itself hold spaces or parentheses, so
    // counting starts after the last one. Two characters further on is field 3, the process state,
    // which is why the loop below begins at 3.
    size_t close = content.rfind(')');
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    // User plus system time in clock ticks, not seconds; the caller divides by _SC_CLK_TCK.
    return utime + stime;
}

long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // VmHWM is the peak resident size in kB; stol() skips the blanks before the number and stops
    // at the unit. Without such a line the result is -1.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void BM_IdleAtTheMenu(benchmark::State& state) {
    GameDirectory dir;
    for (auto _ : state) {
        int master;
        winsize size{30, 100, 0, 0};
        pid_t pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            setenv("TERM", "xterm-256color", 1);
            execl(SKARNVLD_BINARY, SKARNVLD_BINARY, "LOCAL", nullptr);
            // Reached only if execl() fails; _exit() keeps the forked copy from running on into
            // the benchmark's own code.
            _exit(127);
        }
        bool ok = ReadUntil(master, "Press", std::chrono::seconds(5));
        (void)!write(master, "x", 1);
        // Once one wait has failed, the later ones are skipped, so a door that does not start
        // costs one five-second limit rather than three.
        ok = ok && ReadUntil(master, "skip", std::chrono::seconds(5));
        (void)!write(master, " ", 1);
        ok = ok && ReadUntil(master, "Toggle Color", std::chrono::seconds(5));
        if (!ok) {
            state.SkipWithError("the door did not reach its menu");
        } else {
            // Lets the drawing of the menu settle, so that its cost is not counted as idle time.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            long before = CpuTicks(pid);
            auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            long used = CpuTicks(pid) - before;
            // With 100 ticks a second, 5 ticks used over 10 seconds come to 0.5 percent.
            state.counters["idle_cpu_percent"] = 100.0 * used / sysconf(_SC_CLK_TCK) / wall;
            state.counters["peak_memory_MB"] = PeakKilobytes(pid) / 1024.0;
        }
        (void)!write(master, "4", 1);
        ReadUntil(master, "quit before", std::chrono::seconds(2));
        (void)!write(master, "Y", 1);
        int status;
        // Allows the door about a second (50 times 20 ms) to quit by itself.
        for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A result of 0 means the child is still running. If the loop already reaped it, this call
        // returns -1 and nothing is killed.
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        close(master);
    }
}
BENCHMARK(BM_IdleAtTheMenu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace


