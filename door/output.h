// Output to both screens: the local console and, in a remote session, the
// caller's terminal as ANSI bytes.  The caller's bytes collect in one buffer
// that is flushed before every wait and at shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void DoorPrint(int16_t row, int16_t col, int16_t fg, int16_t bg, int16_t mode);
void DoorPrintHere(int16_t fg, int16_t bg);
void SetColor(int16_t fg, int16_t bg);
void ClearLines(int16_t fromRow, int16_t col, int16_t toRow);
std::string FormatThousands(std::string_view text);
// count copies of the character code: the rules and frames of the screens.
std::string Repeat(int code, int count);

// Queues bytes for the caller (nothing in a local session).
void SendToCaller(std::string_view bytes);
// Hands the queued bytes to the line.
void FlushOutput();
// The bytes queued and not yet flushed (for the tests).
const std::string& PendingCallerBytes();
// Flushes the caller's bytes and draws the console: done before every wait.
void PresentScreens();

// The colour sequences DoorPrint sends, exposed for the screens that build
// their own byte strings.
std::string ForegroundSequence(int fg);
std::string BackgroundSequence(int bg);
std::string CursorSequence(int row, int col);

// Drops anything queued (a new session in the same process).
void ResetOutput();

// Writes text at (row, col), or at the cursor when row is 0 or less, in the
// colours given: the usual OutputText and DoorPrint pair in one call.
void PrintText(int16_t row, int16_t col, int16_t fg, int16_t bg, const std::string& text);
