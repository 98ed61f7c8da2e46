// The wall clock of a door started by a test, under libfaketime: at a
// moment of the test's choosing, and set forward or back while the door
// runs, as NTP or a sysop's `date` would.  The monotonic clock is left
// alone, as a real step of the clock leaves it.
#pragma once

#include <string>
#include <utility>
#include <vector>

class SteppedClock {
public:
    // folder: the test's scratch folder (the offset's file goes there);
    // moment: "YYYY-MM-DD hh:mm:ss" in UTC, which the door's TZ is set to.
    SteppedClock(const std::string& folder, const std::string& moment);
    // Whether libfaketime is there to be preloaded.
    static bool Available();
    // Why not, for a test's skip: the library it looks for, and the package.
    static std::string Missing();
    // The variables that start a door under this clock.
    std::vector<std::pair<std::string, std::string>> Environment() const;
    // Sets the clock by seconds, forward or back; the door sees it at its next look.
    void Step(long seconds);

private:
    void Write() const;
    std::string file_;
    long offset_;  // seconds from the real clock
};
