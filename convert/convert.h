// convert/: the champion-file converter; it sees only the champion
// record's layout (game/champion_record.h) and is driven by
// programs/sk40to41.cpp.
//
// sk40to41: turns a release-4.0 champion file (88-byte record) into the
// current 90-byte layout, keeping the old file as SKARNVLD.OLD.
#pragma once

#include <ostream>

// Runs the whole conversion in the current directory, writing its console
// lines to `console`; with `terminal` the console is first set to light
// grey on black and cleared.  Returns the exit code: 0 on every path the
// program foresees (including its two refusals), 1 when a file operation
// fails, after its error report on `errors`.
int RunConverter(std::ostream& console, std::ostream& errors, bool terminal);
