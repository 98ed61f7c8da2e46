// The play calendar: extra days beyond the one regular game a day, made up
// from earlier in the month or played ahead, and the month grid they are
// chosen on.
#pragma once

#include <cstdint>

#include "door/session.h"

// Runs after every game and for a returning caller with an extra day left:
// saves the record, offers further days and plays them; never returns.
[[noreturn]] void GameEnd();
// The month grid with each day's state.
void ShowCalendar(bool aheadOpen);
// Weekday of the 1st of a month, 0 Sunday to 6 Saturday.
int WeekdayOfFirst(int month, int year);
