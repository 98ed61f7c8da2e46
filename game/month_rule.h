// How the date moves the month the records belong to.  The month only ever
// moves forward: a date before it (a clock set back, a machine that booted
// dated 1970) changes nothing.  The next month is taken at once; a date
// further ahead (a clock set years ahead by mistake) only once it has held
// for a day, so a mistake put right within the day deletes no real month
// and leaves the game in no month to come.
//
// A date before this release was made is no real date (a machine without a
// clock battery that booted in 1970, before the network set its time): it
// never begins a game's month and is never taken as one.  A game first set
// up on such a date has no month until the first real date, which it takes
// at once, keeping every player.
#pragma once

#include <string>
#include <string_view>

// No clock that is right reads a date before this: the first day of the
// year this release was made in, mm-dd-yyyy.  Raised with each release.
inline constexpr const char* kReleaseDate = "01-01-2026";

enum class MonthStep {
    Same,
    Next,
    Earlier,
    FarAhead,
    NoRealDate,     // the date is no real date (and not before the month on file)
    FirstRealDate,  // the game has no month yet, and the date is a real one
};

// The date mm-dd-yyyy against the month of a MonthStamp.  A stamp without a
// readable year (written elsewhere) is the month alone: any other month is
// the next.
MonthStep StepOf(std::string_view stamp, std::string_view date);

// Whether the clock's date mm-dd-yyyy can be right: not before kReleaseDate.
bool IsRealDate(std::string_view date);
// Whether a MonthStamp names a month the game has begun.  Not one written
// for a game set up on no real date (NoMonthStamp), nor one dated before
// 1980, which no PC's clock could hold and only a clock that had lost its
// time (an earlier release's game set up in 1970) wrote.
bool MonthBegun(std::string_view stamp);
// The MonthStamp of a game set up on a date that is no real date: the
// date's month with day 00, which no month begun ever has.
std::string NoMonthStamp(std::string_view date);
// The date, when a caller plays on it, is off the month the records
// belong to: no real date, or before or far after the month on file (a
// clock set wrong).  The records then mark no day of the month for it.
bool OffTheMonth(std::string_view stamp, std::string_view date);

// How long a date more than a month ahead must hold before it is taken.
constexpr double kFarMonthHoldSeconds = 24 * 3600;

// With the champion file held: whether a date more than a month ahead has
// held long enough.  Its first sighting is kept in BaseName.MTH; a look by
// another boot of the machine counts the time on the wall clock, else on
// the monotonic clock.  A look that does not take it says so to the sysop.
bool FarMonthHeld(std::string_view stamp, const std::string& date);
// A sighting is kept (the date was far ahead when last looked at).
bool FarMonthSeen();
// With the champion file held: the date's month is taken or gone.
void ForgetFarMonth();

// Tells the sysop that the date is before the month on file and nothing changed.
void NoteEarlierDate(std::string_view stamp, const std::string& date);
// Tells the sysop that the date is no real date and nothing changed.
void NoteNoRealDate(std::string_view stamp, const std::string& date);
