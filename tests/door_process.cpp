#include "tests/door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

double MonotonicNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

DoorProcess::DoorProcess(const std::string& dir, const std::string& words, int lineIn, int lineOut,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    started_ = MonotonicNow();
    pid_ = forkpty(&console_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        dup2(lineIn, 0);
        dup2(lineOut, 1);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm", 1);
        for (const auto& [name, value] : environment)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        execl(SKARNVLD_BINARY, SKARNVLD_BINARY, words.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    fcntl(console_, F_SETFD, FD_CLOEXEC);
    drain_ = std::thread([this] { Drain(); });
}

DoorProcess::~DoorProcess() {
    if (!ended_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        WaitForEnd(10);
    }
    if (drain_.joinable()) drain_.join();
    if (console_ >= 0) close(console_);
}

void DoorProcess::Drain() {
    for (;;) {
        char buf[4096];
        const ssize_t n = read(console_, buf, sizeof buf);
        if (n > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            consoleBytes_.append(buf, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // EIO: the door and everything it started have gone
        }
    }
}

bool DoorProcess::Running() {
    if (ended_) return false;
    int status;
    const pid_t done = wait4(pid_, &status, WNOHANG, &usage_);
    if (done == pid_) {
        ended_ = true;
        seconds_ = MonotonicNow() - started_;
    }
    return !ended_;
}

bool DoorProcess::WaitForEnd(double limitSeconds) {
    const double end = MonotonicNow() + limitSeconds;
    while (Running() && MonotonicNow() < end) usleep(2000);
    if (Running()) return false;
    // The console's last bytes may still be on their way to the reader,
    // which ends once the door's side of the terminal is closed.
    if (drain_.joinable()) drain_.join();
    return true;
}

void DoorProcess::TypeOnConsole(const std::string& bytes) {
    if (write(console_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
}

std::string DoorProcess::ConsoleBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return consoleBytes_;
}

std::string DoorProcess::ConsoleText() {
    const std::string bytes = ConsoleBytes();
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b') {
            text += bytes[i];
            continue;
        }
        // CSI: parameters up to the final byte; other escapes are two bytes.
        if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e)) ++i;
        } else {
            ++i;
        }
    }
    return text;
}
