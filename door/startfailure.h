// A door that ends during start-up, before the caller has seen a screen,
// must not end silently under a board: the reason goes to the error log
// with the date, and to the board's log (standard error) where the board
// keeps one apart from the caller's line.
#pragma once

#include <string>

// Notes why start-up failed: a dated line in BaseName.ERR and on standard
// error when that is not the caller's line.  Never fails itself.
void NoteStartFailure(const std::string& reason);
