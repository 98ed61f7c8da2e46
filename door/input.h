// Key input: the one wait loop of the door, and the small key readers.
#pragma once

#include <cstdint>
#include <string>

void InputField(int16_t row, int16_t col, int16_t fg, int16_t bg, int16_t maxLength, int16_t kind, int16_t positionEcho);
void InputKey(int16_t kind);
void FlushKeys();
// The caller's next byte as a one-character text, "" when none is waiting.
std::string ReadKey();
// The local keyboard's next key ("" none, one character, or NUL + scan).
std::string ReadConsoleKey();
// Waits for input without using the processor, never past the next moment a
// time check could change what is shown.
void IdleWait();
