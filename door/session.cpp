#include "door/session.h"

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

}  // namespace

void ResetSession() {
    Session = DoorSession{};
    ResetOutput();
    ResetErrorTrap();
}

double TimeOfDay() { return TheClock().Now(); }

int32_t TimeOfDaySeconds() { return static_cast<int32_t>(std::lrint(TimeOfDay())); }

std::string DateText() { return TheClock().Date(); }

std::string ClockText(bool withSeconds) {
    int total = static_cast<int>(TimeOfDay()) % 86400;
    char text[16];
    if (withSeconds) std::snprintf(text, sizeof text, "%02d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
    else std::snprintf(text, sizeof text, "%02d:%02d", total / 3600, total / 60 % 60);
    return text;
}

void SetTimeLimit(int16_t& minutes) {
    Session.ErrorStage = 8;
    if (minutes > 99) minutes = 99;
    Session.SecondsAllowed = minutes * 60 - 5;
    double now = TimeOfDay();
    int32_t toMidnight = static_cast<int32_t>(std::lrint(86400 - now - 5));
    if (toMidnight < Session.SecondsAllowed && Session.MultiNode) {
        Session.MidnightMinutes = static_cast<int32_t>(std::lrint((86400 - now - 5) / 60));
        Session.SecondsAllowed = toMidnight;
        Session.EndTime = 86395;
    } else {
        Session.MidnightMinutes = 0;
        Session.EndTime = static_cast<int32_t>(std::lrint(now + Session.SecondsAllowed));
    }
    Session.StartTime = static_cast<int32_t>(std::lrint(now));
}

void Pause(double seconds, bool interruptible) {
    if (interruptible) FlushKeys();
    double end = TimeOfDay() + seconds;
    if (end > 86400) {
        end -= 86400;
        // Wait for the clock to pass midnight first; no keys are read meanwhile.
        for (double now = TimeOfDay(); now > end; now = TimeOfDay()) {
            PresentScreens();
            platform::Sleep(std::max(86400 - now, 0.001));
        }
    }
    for (double now = TimeOfDay(); now < end; now = TimeOfDay()) {
        // A caller who hangs up during a pause must not wait out its end.
        CheckCarrier();
        PresentScreens();
        if (!interruptible) {
            platform::Sleep(end - now);
            continue;
        }
        Session.LastKey = ReadPauseKey();
        if (!Session.LocalMode) Session.LastKey = ReadKey();
        if (!Session.LastKey.empty()) return;
        platform::WaitForInput(end - now);
    }
}

void DoorShutdown() {
    platform::Trace("the door shuts down");
    FlushOutput();
    if (Session.PortOpen) CloseLine();
    platform::Present();
    throw ProgramEnd{};
}

void ScrollWindow(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines, int16_t attribute) {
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
