// The built door as a board starts it: its own process, the caller's line on
// descriptors the test holds (pipes or a socket), and a pseudo-terminal as
// its controlling terminal, which is the sysop's console.  The console's
// bytes are read all the time, as a terminal would, so drawing never holds
// the door up.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class DoorProcess {
public:
    // Starts the door in dir with the command words, its standard input on
    // lineIn and its standard output on lineOut (both stay the test's too),
    // and these environment variables set.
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

// Seconds on the monotonic clock.
double MonotonicNow();
