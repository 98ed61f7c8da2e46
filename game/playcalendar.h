// The play calendar: extra days beyond the one regular game a day, made up
// from earlier in the month or played ahead, and the month grid they are
// chosen on.
#pragma once

#include <cstdint>

#include "door/session.h"

// The caller came in having played today already.
extern bool CameInPlayed;
// Extra days chosen in this session.
extern int16_t ExtraDaysThisSession;
// Column base of the day-entry line: 20 when the dialogue is entered from
// the menu, 0 after a game.
extern int16_t DialogueColumn;

// Runs after every game and for a returning caller with an extra day left:
// saves the record, offers further days and plays them; never returns.
[[noreturn]] void GameEnd();
// The month grid with each day's state.
void ShowCalendar(bool aheadOpen);
// Weekday of the 1st of a month, 0 Sunday to 6 Saturday.
int WeekdayOfFirst(int month, int year);
