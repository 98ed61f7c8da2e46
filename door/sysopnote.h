// A note the sysop must see that is not the caller's business: a dated line
// in BaseName.ERR and on standard error when that is not the caller's line.
#pragma once

#include <string>
#include <vector>

// "<title> <heading> on <date> at <time>: <text>", with the failed file and
// its cause on a line of its own when there is one (a file left alone, the
// door running as root, a date the records do not take); on standard error
// only where that is the board's log.  Never fails itself.
void NoteForSysop(const std::string& heading, const std::string& text, const std::string& cause = "");
// As NoteForSysop for a note that holds the same every session (the door
// runs as root): BaseName.ERR takes it once a day, standard error every
// time, so that the error log does not fill with it.
void NoteForSysopDaily(const std::string& heading, const std::string& text);
// The same lines in BaseName.ERR alone; returns them for standard error,
// with why the error log could not take them when it could not.  Nothing
// is written in a game directory the door refused.
std::vector<std::string> WriteErrorLogNote(const std::string& heading, const std::string& text,
                                           const std::string& cause = "");

// A note found before the game directory is known to be one the door may
// write in (a trace that cannot be written, found as the program starts):
// kept until WriteHeldNotes, which start-up calls once it is.
void HoldNoteForErrorLog(const std::string& heading, const std::string& text);
void WriteHeldNotes();
