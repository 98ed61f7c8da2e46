#include "game/month_rule.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <sstream>

#include "door/calendar.h"
#include "door/config.h"
#include "door/session.h"
#include "door/sysopnote.h"
#include "platform/files.h"

namespace {

struct Month {
    int year = 0, month = 0;  // year 0: not readable
    int Index() const { return year * 12 + month - 1; }
};

Month MonthOfDate(std::string_view date) {
    Month m;
    m.month = NumericValue16(date.substr(0, 2));
    if (date.size() >= 10) m.year = NumericValue16(date.substr(6, 4));
    return m;
}

std::string MonthText(const Month& m) {
    int month = m.month;
    std::string name = m.month >= 1 && m.month <= 12 ? MonthName(month) : "month " + std::to_string(m.month);
    return m.year > 0 ? name + " " + std::to_string(m.year) : name;
}

// Seconds of the wall clock since 1970 (in UTC arithmetic: only differences count).
double WallSeconds(std::string_view date) {
    tm day{};
    day.tm_mon = NumericValue16(date.substr(0, 2)) - 1;
    day.tm_mday = NumericValue16(date.substr(3, 2));
    day.tm_year = (date.size() >= 10 ? NumericValue16(date.substr(6, 4)) : 1970) - 1900;
    return static_cast<double>(timegm(&day)) + WallTimeOfDay();
}

std::string SightingFile() { return Session.BaseName + ".MTH"; }

// The first look at a month far ahead: its index, the wall clock's seconds,
// the monotonic clock's and the boot they count from.
struct Sighting {
    int month = 0;
    double wall = 0, monotonic = 0;
    std::string boot;
};

std::optional<Sighting> ReadSighting() {
    if (!platform::FileExists(SightingFile())) return std::nullopt;
    std::istringstream in(platform::ReadFileBytes(SightingFile(), platform::Share::None, 256));
    Sighting s;
    if (!(in >> s.month >> s.wall >> s.monotonic >> s.boot)) return std::nullopt;  // torn: seen afresh
    return s;
}

void WriteSighting(const Sighting& s) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %.3f %.3f ", s.month, s.wall, s.monotonic);
    platform::WriteFileBytes(SightingFile(), text + s.boot + "\r\n", platform::Share::None);
}

}  // namespace

MonthStep StepOf(std::string_view stamp, std::string_view date) {
    const Month stored = MonthOfDate(stamp), now = MonthOfDate(date);
    if (stored.month == now.month && (stored.year == now.year || stored.year == 0)) return MonthStep::Same;
    if (stored.year == 0 || now.year == 0) return MonthStep::Next;
    const int ahead = now.Index() - stored.Index();
    return ahead < 0 ? MonthStep::Earlier : ahead == 1 ? MonthStep::Next : MonthStep::FarAhead;
}

bool FarMonthHeld(std::string_view stamp, const std::string& date) {
    const Sighting now{MonthOfDate(date).Index(), WallSeconds(date), SteadySeconds(), BootName()};
    std::optional<Sighting> seen = ReadSighting();
    if (!seen || seen->month != now.month) {
        WriteSighting(now);
        seen = now;
    }
    const double held = seen->boot == now.boot ? now.monotonic - seen->monotonic : now.wall - seen->wall;
    if (held >= kFarMonthHoldSeconds) return true;
    NoteForSysop("NOTE", "the date " + date + " is more than a month after the month on file, " +
                             MonthText(MonthOfDate(stamp)) + ": " + MonthText(MonthOfDate(date)) +
                             " is taken once the date has held for 24 hours; until then the month stays");
    return false;
}

bool FarMonthSeen() { return platform::FileExists(SightingFile()); }

void ForgetFarMonth() {
    if (FarMonthSeen()) platform::RemoveFile(SightingFile());
}

void NoteEarlierDate(std::string_view stamp, const std::string& date) {
    NoteForSysop("NOTE", "the date " + date + " is before the month on file, " + MonthText(MonthOfDate(stamp)) +
                             ": " + MonthText(MonthOfDate(date)) +
                             " is not taken, the month stays and no player or champion is deleted or replaced");
}
