// The built door as a board starts it: its own process, the caller's line on
// descriptors the test holds (pipes or a socket), and a pseudo-terminal as
// its controlling terminal, which is the sysop's console.  The console's
// bytes are read all the time, as a terminal would, so drawing never holds
// the door up.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Seconds on the monotonic clock.
double MonotonicNow();

// The most a door may take at its peak, whatever a caller or a board throws at
// it.  Peak memory is only meaningful without the sanitizers' shadow memory.
// The figure is the larger of the door's peak and the test's size at the fork
// (the kernel counts both), so it can only overstate the door's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasureMemory = false;
#else
constexpr bool kMeasureMemory = true;
#endif
constexpr long kMemoryBoundKb = 16 * 1024;

class DoorProcess {
public:
    // Starts the door in dir with the command words, its standard input on
    // lineIn and its standard output on lineOut (both stay the test's too),
    // and these environment variables set (an empty value removes one).
    DoorProcess(const std::string& dir, const std::string& words, int lineIn, int lineOut,
                const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~DoorProcess();
    DoorProcess(const DoorProcess&) = delete;
    DoorProcess& operator=(const DoorProcess&) = delete;

    // Waits up to limitSeconds for the door to end; true when it did.  The
    // door's resource use is then in Usage().
    bool WaitForEnd(double limitSeconds);
    bool Running();
    const rusage& Usage() const { return usage_; }
    double SecondsRun() const { return seconds_; }
    pid_t Pid() const { return pid_; }

    // Keys typed on the console (xterm's bytes: F10 is "\x1b[21~").
    void TypeOnConsole(const std::string& bytes);
    // Everything the console was sent so far, with its escape sequences.
    std::string ConsoleBytes();
    // The console's bytes without escape sequences, so the texts drawn on it
    // can be looked for.
    std::string ConsoleText();

private:
    void Drain();

    pid_t pid_ = -1;
    int console_ = -1;
    bool ended_ = false;
    rusage usage_{};
    double started_ = 0, seconds_ = 0;
    std::mutex mutex_;
    std::string consoleBytes_;
    std::thread drain_;
};

// The caller's end of a line of two pipes: what the door sends is read in
// a thread of its own (while the caller reads at all); keys go the other
// way, typed or as a flood from a second thread.
class CallerLine {
public:
    explicit CallerLine(int outputPipeSize = 0) {
        if (pipe2(toDoor_, O_CLOEXEC) != 0 || pipe2(fromDoor_, O_CLOEXEC) != 0) std::abort();
        if (outputPipeSize > 0 && fcntl(fromDoor_[1], F_SETPIPE_SZ, outputPipeSize) < 0) std::abort();
    }
    ~CallerLine() {
        StopFlood();
        StopReading();
        for (int fd : {toDoor_[0], toDoor_[1], fromDoor_[0], fromDoor_[1]})
            if (fd >= 0) close(fd);
    }
    int DoorIn() const { return toDoor_[0]; }
    int DoorOut() const { return fromDoor_[1]; }

    void StartReading() {
        reading_ = true;
        reader_ = std::thread([this] {
            while (reading_) {
                pollfd p{fromDoor_[0], POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                char buf[8192];
                const ssize_t n = read(fromDoor_[0], buf, sizeof buf);
                if (n <= 0) return;
                std::lock_guard<std::mutex> lock(mutex_);
                seen_.append(buf, static_cast<size_t>(n));
            }
        });
    }
    void StopReading() {
        reading_ = false;
        if (reader_.joinable()) reader_.join();
    }
    std::string Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    // Waits until the caller has been sent text after `from` (a guard
    // against a hang, not a measure of speed).
    bool WaitFor(const std::string& text, size_t from = 0, double seconds = 30) {
        for (const double end = MonotonicNow() + seconds; MonotonicNow() < end; usleep(10000)) {
            const std::string seen = Seen();
            if (seen.size() > from && seen.find(text, from) != std::string::npos) return true;
        }
        return false;
    }
    // Bytes the door has written that the caller has not read.
    int Unread() const {
        int n = 0;
        return ioctl(fromDoor_[0], FIONREAD, &n) == 0 ? n : 0;
    }
    void Type(const std::string& keys) {
        if (write(toDoor_[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
    }
    void HangUp() {
        StopFlood();
        close(toDoor_[1]);
        toDoor_[1] = -1;
    }

    // Keys as fast as the door takes them, until StopFlood.
    void StartFlood(char key) {
        flooding_ = true;
        flooder_ = std::thread([this, key] {
            const std::string burst(4096, key);
            while (flooding_) {
                pollfd p{toDoor_[1], POLLOUT, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                const ssize_t n = write(toDoor_[1], burst.data(), burst.size());
                if (n < 0) return;
                flooded_ += static_cast<size_t>(n);
            }
        });
    }
    size_t StopFlood() {
        flooding_ = false;
        if (flooder_.joinable()) flooder_.join();
        return flooded_;
    }

private:
    int toDoor_[2], fromDoor_[2];
    std::atomic<bool> reading_{false}, flooding_{false};
    std::atomic<size_t> flooded_{0};
    std::thread reader_, flooder_;
    std::mutex mutex_;
    std::string seen_;
};
