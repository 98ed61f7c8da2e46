#include "tests/clock_step.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/moment.h"

namespace {

// The library built for the door's own machine (an arm64 door under qemu
// cannot load the host's).
#if defined(__x86_64__)
const char* const LibraryPath = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
const char* const Package = "libfaketime";
#elif defined(__aarch64__)
const char* const LibraryPath = "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1";
const char* const Package = "libfaketime:arm64";
#else
const char* const LibraryPath = "/usr/lib/faketime/libfaketime.so.1";
const char* const Package = "libfaketime";
#endif

const char* Library() { return ::access(LibraryPath, R_OK) == 0 ? LibraryPath : nullptr; }

}  // namespace

SteppedClock::SteppedClock(const std::string& folder, const std::string& moment)
    : file_(folder + "/faketime.offset") {
    tm at{};
    if (!::strptime(moment.c_str(), "%Y-%m-%d %H:%M:%S", &at)) std::abort();
    offset_ = static_cast<long>(::timegm(&at) - moment::RealNow());
    Write();
}

bool SteppedClock::Available() { return Library() != nullptr; }

std::string SteppedClock::Missing() {
    return std::string("libfaketime built for this machine's architecture is needed: ") + LibraryPath +
           " is missing (Debian's " + Package + ")";
}

std::vector<std::pair<std::string, std::string>> SteppedClock::Environment() const {
    return {
        {"LD_PRELOAD", Library() ? Library() : ""},
        {"FAKETIME_TIMESTAMP_FILE", file_},
        {"FAKETIME", ""},  // the test's own moment would come before the file
        // Read again at every look, so a step reaches a running door.
        {"FAKETIME_NO_CACHE", "1"},
        {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
        {"TZ", "UTC"},
    };
}

void SteppedClock::Step(long seconds) {
    offset_ += seconds;
    Write();
}

void SteppedClock::Write() const {
    // Written whole and renamed, so the door never reads half an offset.
    const std::string temporary = file_ + ".new";
    std::ofstream(temporary) << (offset_ >= 0 ? "+" : "") << offset_ << "\n";
    if (std::rename(temporary.c_str(), file_.c_str()) != 0) std::abort();
}
