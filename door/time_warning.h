// The warning that the caller's time is nearly up: when it falls due, and
// its drawing from the input loop with the colours in force kept.  What it
// looks like is the program's (the hook showTimeWarning, door/hooks.h): the
// door cannot see the game's table it is drawn on.
#pragma once

// Whether a check at the card table with under four minutes left raises the
// time warning, or holds it back (the sysop's own F-key change of the time).
enum class TimeWarning { WhenLow, Held };

// Fewer minutes left than this at the card table raise the warning.
constexpr int WarningMinutes = 4;

// Called by the time check at the card table once the minutes left have
// changed: makes the warning due when they are few and it is not held.
void NoteMinutesLeft(TimeWarning warning);
// Draws a due warning through the program's hook and puts the colours in
// force back; true when it drew (its pause has read the keyboard since).
bool DrawDueTimeWarning();
// The program's drawing of the warning (nothing without a hook).
void DrawTimeWarning();
