// A door that ends during start-up, before the caller has seen a screen,
// must not end silently: the reason goes to the error log with the date,
// and to standard error whatever that is.  A board's log, the sysop's
// terminal or the caller's line: one plain line there is far better than a
// silent return to the board.
#pragma once

#include <string>

// Notes why start-up failed: a dated line in BaseName.ERR and on standard
// error, with the failed file and its cause on a line of its own when there
// is one.  Never fails itself.
void NoteStartFailure(const std::string& reason, const std::string& cause = "");
// The same line on standard error alone, for a failure before the door is
// in its game directory: an error log there would land in a folder that is
// not the game's (the board's own).
void SayStartFailure(const std::string& reason);
