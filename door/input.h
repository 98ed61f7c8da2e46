// Key input: the one wait loop of the door, and the small key readers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"

// The keys a line entry accepts (others are ignored; letters count in
// either case).
enum class InputKind : int16_t { Any = 0, AlphaNumeric = 1, Alpha = 2, Digits = 3 };

void InputField(int16_t row, int16_t col, int16_t fg, int16_t bg, int16_t maxLength, InputKind kind,
                int16_t positionEcho);
void InputKey(InputKind kind);
void FlushKeys();
// The caller's next byte as a one-character text, "" when none is waiting.
std::string ReadKey();
// The local keyboard's next key ("" none, one character, or NUL + scan).
std::string ReadConsoleKey();
// The same for a pause that a key may end: the sysop's F1, F2, F7 and F10
// are acted on first.
std::string ReadPauseKey();
// Waits for input without using the processor, never past the next moment a
// check of the idle loop could find something new: the minutes left, the end
// of the time, the inactivity time-out, midnight.
platform::WaitResult IdleWait();
// The seconds from the time of day `now` to that moment.
double SecondsToNextChange(double now);
