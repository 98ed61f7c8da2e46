// The session guard: the caller's time, the sysop's status line, the time
// keys, the keyboard marker and the sysop chat.
#pragma once

#include <cstdint>

#include "door/time_warning.h"

// Whether CheckTime draws the minutes left when they have not changed since
// it last drew them (after the sysop has moved the caller's time, they have).
enum class TimeRedraw { WhenChanged, Always };

// Works the time left out again; in the game proper, time used up ends the
// session here (message 23, then the closing).  Then draws the minutes left
// on the status line and, at the card table, the game's own time figures.
void CheckTime(TimeRedraw redraw, TimeWarning warning);
// Whole seconds from `now` (the time of day rounded, as CheckTime reads it)
// until CheckTime would next find something new: the minutes left drop, or
// the time runs out.  At least 1.
int32_t SecondsUntilTimeChange(int32_t now);
void TimeUp();
void TimeDown();
void DrawStatusLine();
void ToggleKeyboard();
void SysopChat();
