// Output to both screens: the local console and, in a remote session, the
// caller's terminal as ANSI bytes.  The caller's bytes collect in one buffer
// that is flushed before every wait and at shutdown.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/screen_codes.h"

// Colours are the PC's: foreground 0-15, background 0-7.  Two more codes:
// a colour of -1 leaves that colour as it is, and the foreground ClearWindow
// clears the text window (rows 1-23; the sysop's status rows stay) and the
// caller's screen, in the current background.
constexpr int ClearWindow = 16;

// How PrintText ends what it writes.
enum class PrintMode {
    Text = 0,        // the cursor stays after the text
    Line = 1,        // then a new line, on both screens
    CallerLine = 3,  // to the caller alone, then a new line; the console is left as it is
};

// Writes text on both screens: at row, col (counted from 1; row 0 or less:
// at the cursor), in fg and bg (as for SetColor, before the text), ended as
// mode says.  Empty text only sets the colours (and, with a row, the
// cursor).  Text of the form ESC "J" n moves the cursor n cells right,
// blanking them on the console; a lone bell is not sent to a caller.  Every
// write first checks the carrier: on a line that has dropped it the session
// ends here (the caller's bytes have nowhere to go), which is why no caller
// of PrintText needs to look after it.
void PrintText(int row, int col, int fg, int bg, std::string_view text, PrintMode mode = PrintMode::Text);

// A row or column that means "where the cursor is": the piece follows the
// one written before it.
constexpr int AtCursor = -1;
// One piece of a screen drawn from a table.
struct Placement {
    int row, col, fg, bg;
    std::string text;
};
// Writes the pieces in order, each as PrintText writes it.
void PrintPlacements(std::initializer_list<Placement> pieces);
// Sets the colours on both screens; on a console without colour and in the
// plain display mode they are brought down to what those can show.
void SetColor(int fg, int bg);
void ClearLines(int fromRow, int col, int toRow);
std::string FormatThousands(std::string_view text);
// count copies of the character code: the rules and frames of the screens.
std::string Repeat(int code, int count);

// Puts the caller's terminal back to its own colours (SGR 0).
inline constexpr std::string_view AnsiReset = "\x1b[0m";

// Queues bytes for the caller (nothing in a local session).
void SendToCaller(std::string_view bytes);
// Hands the queued bytes to the line.
void FlushOutput();
// The bytes queued and not yet flushed (for the tests).
const std::string& PendingCallerBytes();
// Flushes the caller's bytes and draws the console: done before every wait.
void PresentScreens();

// The colour sequences PrintText sends, exposed for the screens that build
// their own byte strings.
std::string ForegroundSequence(int fg);
std::string BackgroundSequence(int bg);
std::string CursorSequence(int row, int col);

// Drops anything queued (a new session in the same process).
void ResetOutput();
