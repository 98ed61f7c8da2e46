// The session guard: the caller's time, the sysop's status line, the time
// keys, the keyboard marker and the sysop chat.
#pragma once

#include <cstdint>

void CheckTime(int16_t force, int16_t quiet);
// Whole seconds from `now` (the time of day rounded, as CheckTime reads it)
// until CheckTime would next find something new: the minutes left drop, or
// the time runs out.  At least 1.
int32_t SecondsUntilTimeChange(int32_t now);
void TimeUp();
void TimeDown();
void DrawStatusLine();
void ToggleKeyboard();
void SysopChat();
