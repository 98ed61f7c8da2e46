// A door that ends during start-up, before the caller has seen a screen,
// must not end silently under a board: the reason goes to the error log
// with the date, and to the board's log (standard error) where the board
// keeps one apart from the caller's line.
#pragma once

#include <string>

// Notes why start-up failed: a dated line in BaseName.ERR and on standard
// error when that is not the caller's line, with the failed file and its
// cause on a line of its own when there is one.  Never fails itself.
void NoteStartFailure(const std::string& reason, const std::string& cause = "");

// The same for what the sysop must hear of while the session goes on (a
// file refused, the door running as root): `heading` in place of START-UP
// FAILURE.
void NoteForSysop(const std::string& heading, const std::string& reason, const std::string& cause = "");
