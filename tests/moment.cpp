#include "tests/moment.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace moment {
namespace {

// Set in the environment of a test program that runs at the moment, so that
// it does not start itself again.
constexpr const char* kMarker = "SKARNVLD_TEST_MOMENT";

std::string& TroubleText() {
    static std::string text;
    return text;
}

// The moment in seconds since the epoch; the process's zone is kZone.
time_t Epoch(const Moment& at) {
    tm t{};
    t.tm_year = at.year - 1900;
    t.tm_mon = at.month - 1;
    t.tm_mday = at.day;
    t.tm_hour = at.hour;
    t.tm_min = at.minute;
    t.tm_sec = at.second;
    t.tm_isdst = at.dst;
    return mktime(&t);
}

// The preloads of the environment, libfaketime first and once.
std::string Preloads() {
    std::string kept;
    std::istringstream words(getenv("LD_PRELOAD") ? getenv("LD_PRELOAD") : "");
    for (std::string word; std::getline(words, word, ':');)
        if (!word.empty() && word.find("libfaketime") == std::string::npos) kept += ":" + word;
    return FAKETIME_LIBRARY + kept;
}

// Starts the test program again at the default moment, unless it already
// runs at one.  Called with the program's arguments before main.
void StartAtTheMoment(int, char** argv, char**) {
    setenv("TZ", kZone, 1);
    tzset();
    if (getenv(kMarker)) return;
    if (access(FAKETIME_LIBRARY, R_OK) != 0) {
        TroubleText() = std::string(FAKETIME_LIBRARY) + ": " + std::strerror(errno) +
                        " (Debian's libfaketime sets the tests' clock)";
        return;
    }
    // Whatever the runner set libfaketime to do goes; the moment's own come.
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "FAKETIME", 8) == 0 || std::strncmp(*e, "NO_FAKE_STAT=", 13) == 0)
            names.emplace_back(*e, std::strcspn(*e, "="));
    for (const auto& name : names) unsetenv(name.c_str());
    for (const auto& [name, value] : Variables()) setenv(name.c_str(), value.c_str(), 1);
    setenv(kMarker, "1", 1);
    execv("/proc/self/exe", argv);
    // Under an emulator the program cannot start itself again.
    TroubleText() = std::string("cannot start again under libfaketime: ") + std::strerror(errno);
    unsetenv(kMarker);
}

// glibc calls what .init_array holds with main's arguments, before main.
__attribute__((section(".init_array"), used)) void (*kStart)(int, char**, char**) = StartAtTheMoment;

// A run that cannot choose its moment fails at once and says why.  Under
// qemu (the arm64 run) only tests that start no program run, on the fake
// clock, and the moment is not needed.
class MomentCheck : public ::testing::Environment {
public:
    void SetUp() override {
        if (!TroubleText().empty() && !getenv("SKARNVLD_CROSS_TEST")) FAIL() << TroubleText();
    }
};
[[maybe_unused]] const auto* const kCheck = ::testing::AddGlobalTestEnvironment(new MomentCheck);

}  // namespace

// Past any libfaketime preloaded: it answers the library's calls, not the
// system call.
long RealNow() {
    timespec ts{};
    syscall(SYS_clock_gettime, CLOCK_REALTIME, &ts);
    return static_cast<long>(ts.tv_sec);
}

std::vector<std::pair<std::string, std::string>> Variables(const Moment& at) {
    const long offset = static_cast<long>(Epoch(at)) - RealNow();
    std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    // A sanitized program checks that its runtime is loaded first; here the
    // clock is, on purpose.
    if (asan.find("verify_asan_link_order") == std::string::npos)
        asan += std::string(asan.empty() ? "" : ":") + "verify_asan_link_order=0";
    return {
        {"LD_PRELOAD", Preloads()},
        {"FAKETIME", (offset >= 0 ? "+" : "") + std::to_string(offset)},
        {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
        {"NO_FAKE_STAT", "1"},
        {"TZ", kZone},
        {"ASAN_OPTIONS", asan},
    };
}

}  // namespace moment
