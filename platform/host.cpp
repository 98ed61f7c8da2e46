// The devices of the machine the door runs on, the real clock, and the idle
// waits built on them.
#include "platform/host.h"

#include <malloc.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/monotonic.h"

namespace platform {
namespace {

class RealClock final : public Clock {
public:
    // The time zone is read at once, while the heap is still empty: the C
    // library keeps what it read for good, and blocks kept for good that
    // come later, among a session's passing ones, would each hold a page.
    RealClock() { ::tzset(); }

    double Now() override {
        timespec ts;
        ::clock_gettime(CLOCK_REALTIME, &ts);
        tm local;
        ::localtime_r(&ts.tv_sec, &local);
        double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(ts.tv_nsec) / 1e9;
        // A leap second (tm_sec 60) must not make a time of day of 86400.
        return seconds < 86400.0 ? seconds : std::nextafter(86400.0, 0.0);
    }

    double Monotonic() override { return MonotonicSeconds(); }

    std::string BootName() override {
        static const std::string name = [] {
            std::string id;
            if (FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "r")) {
                char text[64] = {};
                if (std::fgets(text, sizeof text, f)) id = text;
                std::fclose(f);
            }
            while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
            // Without it every start counts as a new boot: readings are then never compared.
            return id.empty() ? "boot-" + std::to_string(::getpid()) + "-" + std::to_string(::time(nullptr)) : id;
        }();
        return name;
    }

    std::string Date() override {
        time_t now = ::time(nullptr);
        tm local;
        ::localtime_r(&now, &local);
        char text[40];
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                      local.tm_year + 1900);
        return text;
    }

    void Wait(double seconds, const std::vector<int>& fds) override {
        std::vector<pollfd> polls;
        polls.reserve(fds.size());
        for (int fd : fds) polls.push_back({fd, POLLIN, 0});
        Poll(seconds, polls);
    }

    void Poll(double seconds, std::vector<pollfd>& fds) override {
        // Until poll has looked, every descriptor needs a look.
        for (auto& p : fds) p.revents = p.events;
        if (!(seconds > 0)) return;
        // A node spends nearly all its life in these waits: the heap's free
        // pages go back to the system first, so hundreds of idle nodes do not
        // each hold what their busiest moment once needed.  Once after each
        // time a key or the line woke it: an idle node's own wake-ups free
        // nothing worth the walk through the heap.
        if (seconds >= 1 && !heapTrimmed_) {
            ::malloc_trim(0);
            heapTrimmed_ = true;
        }
        // The time of day jumps where the local time's offset changes: a wait
        // for a moment of the day ends there and is worked out afresh.
        seconds = SecondsBeforeOffsetChange(::time(nullptr), seconds);
        std::vector<pollfd> polls = fds;
        const double deadline = MonotonicSeconds() + seconds;
        for (;;) {
            double left = deadline - MonotonicSeconds();
            if (left <= 0) break;
            // Rounded up, so a wait never ends just before the moment it waits for.
            const auto ms =
                std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(std::min(left, 2e6)));
            const int timeout = static_cast<int>(std::min<int64_t>(ms.count(), 2000000000));
            int n = ::poll(polls.data(), polls.size(), timeout);
            // A signal: return, so the caller sees whatever its handler noted
            // (and asks every device, as nothing is known of them).
            if (n < 0) return;
            if (n == 0) break;
            // A descriptor that is not open would wake every poll at once and
            // turn the idle wait into a busy loop: stop watching it.
            bool ready = false;
            for (auto& p : polls) {
                if (p.revents & POLLNVAL) p.fd = -1;
                else if (p.revents != 0) ready = true;
            }
            if (ready) {
                heapTrimmed_ = false;
                break;
            }
        }
        for (size_t i = 0; i < fds.size(); ++i)
            fds[i].revents = polls[i].fd < 0 && fds[i].fd >= 0 ? POLLNVAL : polls[i].revents;
    }

private:
    bool heapTrimmed_ = false;
};

long UtcOffset(time_t at) {
    tm local;
    ::localtime_r(&at, &local);
    return local.tm_gmtoff;
}

Clock& TheClock() {
    HostDevices& host = Host();
    return host.clock ? *host.clock : SystemClock();
}

}  // namespace

void Clock::Poll(double seconds, std::vector<pollfd>& fds) {
    std::vector<int> plain;
    plain.reserve(fds.size());
    for (auto& p : fds) {
        plain.push_back(p.fd);
        p.revents = p.events;
    }
    Wait(seconds, plain);
}

double SecondsBeforeOffsetChange(time_t from, double seconds) {
    const long offset = UtcOffset(from);
    time_t low = from,
           high = from + std::chrono::ceil<std::chrono::seconds>(std::chrono::duration<double>(seconds)).count();
    if (UtcOffset(high) == offset) return seconds;
    // high is the first second with the new offset once the two meet.
    while (high - low > 1) {
        const time_t middle = low + (high - low) / 2;
        (UtcOffset(middle) == offset ? low : high) = middle;
    }
    return std::min(seconds, static_cast<double>(high - from));
}

HostDevices& Host() {
    static HostDevices devices;
    return devices;
}

Clock& SystemClock() {
    static RealClock clock;
    return clock;
}

void Present() {
    // Which renderer drew which version last: a renderer put in later has
    // drawn nothing yet.
    static const Renderer* lastRenderer = nullptr;
    static uint64_t lastVersion = 0;
    HostDevices& host = Host();
    if (!host.renderer) return;
    uint64_t version = host.console.Version();
    if (host.renderer == lastRenderer && version == lastVersion) return;
    host.renderer->Draw(host.console);
    lastRenderer = host.renderer;
    lastVersion = version;
}

namespace {

WaitResult WaitOn(double seconds, bool keys) {
    Present();
    HostDevices& host = Host();
    if (keys && host.keyboard && host.keyboard->HasBuffered()) return {};
    const int keyFd = keys && host.keyboard ? host.keyboard->PollFd() : -1;
    const int lineFd = host.line ? host.line->PollFd() : -1;
    std::vector<pollfd> fds;
    if (keyFd >= 0) fds.push_back({keyFd, POLLIN, 0});
    if (lineFd >= 0) fds.push_back({lineFd, POLLIN, 0});
    if (host.line) seconds = std::min(seconds, host.line->SecondsToNextLook());
    TheClock().Poll(seconds, fds);
    if (lineFd >= 0) host.line->Polled(fds.back().revents);
    WaitResult result;
    result.keyboardQuiet = keyFd >= 0 && fds.front().revents == 0;
    return result;
}

}  // namespace

WaitResult WaitForInput(double seconds) { return WaitOn(seconds, true); }

void WaitForLine(double seconds) {
    Line* line = Host().line;
    if (line) line->WatchKeys(false);
    WaitOn(seconds, false);
    if (line) line->WatchKeys(true);
}

void Sleep(double seconds) {
    Present();
    TheClock().Wait(seconds, {});
}

int ConsoleColours() {
    const Renderer* renderer = Host().renderer;
    return renderer ? renderer->Colors() : 16;
}

std::string GetEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

}  // namespace platform
