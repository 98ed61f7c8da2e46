// How the date moves the month the records belong to.  The month only ever
// moves forward: a date before it (a clock set back, a machine that booted
// dated 1970) changes nothing.  The next month is taken at once; a date
// further ahead (a clock set years ahead by mistake) only once it has held
// for a day, so a mistake put right within the day deletes no real month
// and leaves the game in no month to come.
#pragma once

#include <string>
#include <string_view>

enum class MonthStep { Same, Next, Earlier, FarAhead };

// The date mm-dd-yyyy against the month of a MonthStamp.  A stamp without a
// readable year (written elsewhere) is the month alone: any other month is
// the next.
MonthStep StepOf(std::string_view stamp, std::string_view date);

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
