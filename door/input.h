// Key input: the one wait loop of the door, and the small key readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"

// The keys a line entry accepts (others are ignored; letters count in
// either case).
enum class InputKind : int16_t { Any = 0, AlphaNumeric = 1, Alpha = 2, Digits = 3 };

// How a line entry echoes the caller's keys: at the caller's cursor, or each
// with its cursor position (for a terminal whose cursor may have wandered).
enum class KeyEcho { AtCursor = 0, Positioned = 1 };

// What ended an entry: an answer typed (or a navigation key), or the end of
// a chat the sysop held over it; after a chat the screen wants drawing again
// and the text is empty.
enum class Ended { Answer, Chat };
struct Answer {
    Ended ended = Ended::Answer;
    // The key, the field as typed, or on the local console a navigation
    // key's name ("ARROW_UP", "PAGE_DN", ...).
    std::string text;
};

// The one wait loop of the door: reads one answer and returns it.
//   row, col    where the entry stands (row 0 or less: at the cursor)
//   fg, bg      its colours (as for SetColor; -1 keeps the current one)
//   maxLength   1: a single key, taken as soon as it is accepted; more: a
//               line of up to that many keys, edited with Backspace and
//               ended by Enter (the field is drawn blank first)
//   kind        the keys accepted; the others are ignored
//   echo        how the caller sees the keys typed
//   shown       with a row, the entry's value so far: shown in the field,
//               replaced by the first key typed or edited by Backspace;
//               without a row, a prompt written at the cursor first  Each pass of the loop
// checks the caller's inactivity, the carrier and the time (any of which may
// end the session from inside the loop), draws a due time warning, acts on
// the sysop's keys, and waits idle when no key has come.  A chat the sysop
// held ends the entry (Ended::Chat); on the local console a navigation key
// ends it with its name.
Answer InputField(int row, int col, int fg, int bg, int maxLength, InputKind kind, KeyEcho echo,
                  std::string_view shown = {});
// InputField for a single key at the cursor, in the current colours.
Answer InputKey(InputKind kind);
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
