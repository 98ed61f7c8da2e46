// The words of the command line the door acts on.  The board or the sysop
// writes them after the options, in any letter case, anywhere in the line,
// each a word of its own (a path that holds the letters is no word):
// SETUP and EDIT start the sysop's tools in place of a session, LOCAL a
// session at the sysop's own console; FOSSIL, SPLIT and ALIAS change how a
// session runs; "?" alone asks for the usage.  Decided here once, for the
// program's entry (which terminal to open) and for the start-up.
#pragma once

#include <string_view>

struct CommandWords {
    bool setup = false, edit = false, local = false;
    bool fossil = false, split = false, alias = false;
    bool question = false;  // the line is "?" and nothing else (blanks before it aside)

    // SETUP or EDIT: the program is one of the sysop's tools.
    bool SysopTool() const { return setup || edit; }
    // A tool, LOCAL or "?": words the sysop typed, so the program runs at
    // the terminal it was started from.
    bool AtSysopTerminal() const { return SysopTool() || local || question; }
};

CommandWords FindCommandWords(std::string_view tail);
