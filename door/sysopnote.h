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
// The same lines in BaseName.ERR alone; returns them for standard error,
// with why the error log could not take them when it could not.
std::vector<std::string> WriteErrorLogNote(const std::string& heading, const std::string& text,
                                           const std::string& cause = "");
