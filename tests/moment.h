// The moment the tests run at.  Nothing a test checks may hang on the hour,
// the date or the time zone of the machine that runs it, so every process of
// the tests reads a wall clock the tests set: libfaketime preloaded, with a
// fixed zone.
//
// How the clock is set, and why:
// - Before main, the test program starts itself again under libfaketime at
//   kDefault (the middle of a day in the middle of a month), whatever
//   FAKETIME or TZ the runner had (a whole run under libfaketime must pass
//   too).  Everything it starts inherits that clock: the doors, the nodes,
//   tmux and the shells in it.  A test that wants another moment hands a door
//   Variables(moment).
// - FAKETIME is an offset from the real clock, worked out once when the
//   variables are made, not an "@" start: every process started with the same
//   variables reads the same clock, wherever in the run it started, so times
//   passed between them (a start signal, a file's stamp) agree.  The clock
//   runs at real speed from the moment on.
// - The monotonic clock is left alone (FAKETIME_DONT_FAKE_MONOTONIC): it
//   measures durations, which a moment must not change, and tests that step
//   the wall clock need one clock that does not step.
// - File times are not faked either (NO_FAKE_STAT): libfaketime would move
//   a stamp the door sets itself (futimens) a second time when read back.
// - The zone is Berlin's rules as a POSIX TZ string, so the two summer-time
//   changes are there without a zone database on the machine.
// - The library is libfaketimeMT, the build of it for programs with threads
//   (the test program has them).  It keeps a descriptor of its own open, the
//   lowest free one: a program started with standard input closed would find
//   it there, so such a start goes without the library.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace moment {

// A local time in kZone.  dst picks the first (1) or the second (0) of an
// hour the autumn change makes twice; -1 lets the zone's rules decide.
struct Moment {
    int year, month, day, hour, minute, second;
    int dst = -1;
};

inline constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";
inline constexpr Moment kDefault{2026, 6, 15, 12, 0, 0};

// The environment variables that start a program at the moment, for the
// environment of a process about to be started (a door): libfaketime
// preloaded beside any other preload, the offset, the zone.  Made before the
// fork: what a child does between fork and exec is kept to setting them.
std::vector<std::pair<std::string, std::string>> Variables(const Moment& at = kDefault);

// The real clock in seconds since the epoch, which the offsets count from
// (time() in a test reads the moment).
long RealNow();

// An environment built from nothing, as some boards start a door: the words
// of this process's environment that set its clock (so the door runs at the
// moment its parent runs at) and the board's own words.
class Environment {
public:
    explicit Environment(const std::vector<std::string>& own) {
        for (char** e = ::environ; *e; ++e) {
            const std::string word = *e;
            for (const char* name : {"LD_PRELOAD=", "FAKETIME", "NO_FAKE_STAT=", "TZ=", "ASAN_OPTIONS="})
                if (word.rfind(name, 0) == 0) words_.push_back(word);
        }
        words_.insert(words_.end(), own.begin(), own.end());
        for (auto& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    // For execve; valid while this lives.
    char** Get() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

}  // namespace moment
