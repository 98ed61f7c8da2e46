// sysop/: the sysop's two tools, the setup program (the configuration file)
// and the player data editor (the player file).  They run on the local
// console alone, drawn straight into the console model (ConsoleText; an
// attribute is fg + 16 * bg); keys are numbers, an extended key 256 + its
// scan code (sysop/fieldedit.h); their two forms share sysop/form.h.  They
// touch files only through door/ (the configuration) and game/ (the records
// and their lock order).  Siblings: game/, door/, platform/ below; the
// door's entry hands them to the framework for the words SETUP and EDIT.
//
// The two sysop tools that replace the door when the command line asks.
// Both work on the local console only and end the program themselves.
#pragma once

#include <string>

// The setup program: the form for the configuration file.  commandTail may
// name another configuration file after the word SETUP.
[[noreturn]] void RunSetup(const std::string& commandTail);
// The player data editor for the player file.
[[noreturn]] void RunEditor();

// Hands the door framework the two tools for the words SETUP and EDIT.
void InstallSysopTools();
