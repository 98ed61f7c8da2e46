#include "door/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "door/errortrap.h"
#include "door/input.h"
#include "door/line.h"
#include "door/output.h"
#include "platform/host.h"
#include "platform/trace.h"

DoorSession Session;

namespace {

platform::Clock& TheClock() {
    auto* clock = platform::Host().clock;
    return clock ? *clock : platform::SystemClock();
}

// The session's time of day runs on the monotonic clock from the wall
// clock's reading at its first use: steps of the wall clock do not move it.
struct SteadyAnchor {
    const platform::Clock* clock = nullptr;
    double wall = 0, monotonic = 0;
};
SteadyAnchor Anchor;

}  // namespace

void ResetSession() {
    Session = DoorSession{};
    Anchor = {};
    ResetOutput();
    ResetErrorTrap();
}

double TimeOfDay() {
    platform::Clock& clock = TheClock();
    const double monotonic = clock.Monotonic();
    if (Anchor.clock != &clock) Anchor = {&clock, clock.Now(), monotonic};
    // The seconds past the last midnight, by whole days (fmod would load the
    // maths library into every node for this one line).
    const double since = Anchor.wall + (monotonic - Anchor.monotonic);
    auto days = static_cast<int64_t>(since / 86400);
    if (days * 86400.0 > since) --days;
    const double now = since - static_cast<double>(days) * 86400;
    return now < 86400 ? now : now - 86400;
}

double WallTimeOfDay() { return TheClock().Now(); }

double SteadySeconds() { return TheClock().Monotonic(); }

std::string BootName() { return TheClock().BootName(); }

int32_t TimeOfDaySeconds() { return static_cast<int32_t>(std::lrint(TimeOfDay())); }

std::string DateText() { return TheClock().Date(); }

std::string ClockText(bool withSeconds) {
    int total = static_cast<int>(WallTimeOfDay()) % 86400;
    char text[16];
    if (withSeconds) std::snprintf(text, sizeof text, "%02d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
    else std::snprintf(text, sizeof text, "%02d:%02d", total / 3600, total / 60 % 60);
    return text;
}

void SetTimeLimit(int& minutes) {
    Session.ErrorStage = Stage::SettingTimeLimit;
    if (minutes > 99) minutes = 99;
    Session.SecondsAllowed = minutes * 60 - 5;
    double now = TimeOfDay();
    // Midnight is the wall clock's; the allowance then runs on the session's time.
    const double wall = WallTimeOfDay();
    int32_t toMidnight = static_cast<int32_t>(std::lrint(86400 - wall - 5));
    if (toMidnight < Session.SecondsAllowed && Session.MultiNode) {
        Session.MidnightMinutes = static_cast<int32_t>(std::lrint((86400 - wall - 5) / 60));
        Session.SecondsAllowed = toMidnight;
        // 86395 unless the wall clock was set since the session's time began.
        Session.EndTime = static_cast<int32_t>(std::lrint(now + (86400 - wall - 5)));
    } else {
        Session.MidnightMinutes = 0;
        Session.EndTime = static_cast<int32_t>(std::lrint(now + Session.SecondsAllowed));
    }
    Session.StartTime = static_cast<int32_t>(std::lrint(now));
}

std::string Pause(double seconds, bool interruptible) {
    if (interruptible) FlushKeys();
    // A length of time, on the monotonic clock.  A pause that runs past
    // midnight reads no keys before it.
    const double start = SteadySeconds(), end = start + seconds;
    const double keysFrom = start + std::clamp(86400 - TimeOfDay(), 0.0, seconds);
    const bool keysAtOnce = TimeOfDay() + seconds <= 86400;
    for (double now = start; now < end; now = SteadySeconds()) {
        // A caller who hangs up during a pause must not wait out its end.
        CheckCarrier();
        PresentScreens();
        if (!interruptible || (!keysAtOnce && now < keysFrom)) {
            platform::WaitForLine((interruptible && !keysAtOnce ? std::min(end, keysFrom) : end) - now);
            continue;
        }
        std::string key = ReadPauseKey();
        if (!Session.LocalMode) key = ReadKey();
        if (!key.empty()) return key;
        platform::WaitForInput(end - now);
    }
    return {};
}

void DoorShutdown() {
    platform::Trace("the door shuts down");
    FlushOutput();
    if (Session.PortOpen) CloseLine();
    platform::Present();
    throw ProgramEnd{};
}

void ScrollWindow(int top, int left, int bottom, int right, int lines, int attribute) {
    platform::Host().console.ScrollRect(top, left, bottom, right, lines, static_cast<uint8_t>(attribute));
}

void SplitOpen() {
    auto& console = platform::Host().console;
    for (int step = 0; step < 40; ++step) {
        for (int row = 3; row <= 16; ++row) {
            console.ShiftRow(row, 1, 40, -1, 7);
            console.ShiftRow(row, 41, 80, +1, 7);
        }
        // Drawn step by step: without it the effect would not be seen at all.
        platform::Present();
    }
}

ScreenCell ReadScreenCell(int row, int column) {
    platform::Cell cell = platform::Host().console.Read(row, column);
    return {cell.ch, cell.attr, cell.attr % 16, cell.attr / 16};
}
