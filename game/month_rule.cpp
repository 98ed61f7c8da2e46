#include "game/month_rule.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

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
    const std::string text = platform::ReadFileBytes(SightingFile(), platform::Share::None, 256);
    Sighting s;
    // Read with sscanf: a string stream would bring the C++ library's whole
    // locale machinery (relocated tables, set up when first used) into every
    // node.
    char boot[257];
    if (std::sscanf(text.c_str(), "%d %lf %lf %256s", &s.month, &s.wall, &s.monotonic, boot) != 4)
        return std::nullopt;  // torn: seen afresh
    s.boot = boot;
    return s;
}

void WriteSighting(const Sighting& s) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %.3f %.3f ", s.month, s.wall, s.monotonic);
    platform::WriteFileBytes(SightingFile(), text + s.boot + "\r\n", platform::Share::None);
}

// The date's day count (year, month, day), comparable as a number.
long DayNumber(std::string_view date) {
    if (date.size() < 10) return 0;
    return NumericValue16(date.substr(6, 4)) * 10000L + NumericValue16(date.substr(0, 2)) * 100L +
           NumericValue16(date.substr(3, 2));
}

// The first year a PC's clock can hold.
constexpr int kFirstClockYear = 1980;

MonthStep MonthStepOf(std::string_view stamp, std::string_view date) {
    const Month stored = MonthOfDate(stamp), now = MonthOfDate(date);
    if (stored.month == now.month && (stored.year == now.year || stored.year == 0)) return MonthStep::Same;
    if (stored.year == 0 || now.year == 0) return MonthStep::Next;
    const int ahead = now.Index() - stored.Index();
    return ahead < 0 ? MonthStep::Earlier : ahead == 1 ? MonthStep::Next : MonthStep::FarAhead;
}

}  // namespace

MonthStep StepOf(std::string_view stamp, std::string_view date) {
    if (!MonthBegun(stamp)) return IsRealDate(date) ? MonthStep::FirstRealDate : MonthStep::NoRealDate;
    const MonthStep step = MonthStepOf(stamp, date);
    // A date before the month on file is said to be so, real or not.
    if (step != MonthStep::Earlier && !IsRealDate(date)) return MonthStep::NoRealDate;
    return step;
}

bool IsRealDate(std::string_view date) { return DayNumber(date) >= DayNumber(kReleaseDate); }

bool MonthBegun(std::string_view stamp) {
    if (stamp.size() >= 5 && stamp.substr(3, 2) == "00") return false;
    const Month m = MonthOfDate(stamp);
    return m.year == 0 || m.year >= kFirstClockYear;  // a stamp without a readable year: the month alone
}

std::string NoMonthStamp(std::string_view date) {
    return std::string(date.substr(0, 2)) + "-00-" + std::string(date.substr(6, 4));
}

bool OffTheMonth(std::string_view stamp, std::string_view date) {
    const MonthStep step = StepOf(stamp, date);
    return step != MonthStep::Same && step != MonthStep::Next;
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

void NoteNoRealDate(std::string_view stamp, const std::string& date) {
    const std::string month = MonthBegun(stamp) ? "the month on file, " + MonthText(MonthOfDate(stamp)) + ", stays"
                                                : "the game takes its month from the first real date";
    NoteForSysop("NOTE", "the date " + date + " is before this release was made (" + kReleaseDate +
                             "), so the clock is not set: it is not taken as a month, " + month +
                             ", no player or champion is deleted or replaced, and no day is marked played");
}
