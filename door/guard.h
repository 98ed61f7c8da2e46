// The session guard: the caller's time, the sysop's status line, the time
// keys, the keyboard marker and the sysop chat.
#pragma once

#include <cstdint>

void CheckTime(int16_t force, int16_t quiet);
void TimeUp();
void TimeDown();
void DrawStatusLine();
void ToggleKeyboard();
void SysopChat();
