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
