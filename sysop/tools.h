// The two sysop tools that replace the door when the command line asks.
#pragma once

#include <string>

// The setup program; commandTail may name another configuration file after SETUP.
void RunSetup(const std::string& commandTail);
// The player data editor.
void RunEditor();
