// A note the sysop must see that is not the caller's business: a dated line
// in BaseName.ERR and on standard error when that is not the caller's line.
#pragma once

#include <string>

// "<title> <heading> on <date> at <time>: <text>".  Never fails itself.
void NoteForSysop(const std::string& heading, const std::string& text);
// The same line in BaseName.ERR alone; returns it, for standard error.
std::string WriteErrorLogNote(const std::string& heading, const std::string& text);
