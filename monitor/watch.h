// Watching one node: its console drawn live on the sysop's terminal, the
// sysop's keys sent to it, until the detach key or the end of the watch.
#pragma once

#include <csignal>
#include <string>

#include "platform/terminal.h"

// Returns what the list should say afterwards ("" after a plain detach).
// Stops early, returning "", when quit becomes true.
std::string WatchNode(platform::NcursesTerminal& terminal, const std::string& folder, const std::string& entry,
                      const volatile std::sig_atomic_t& quit);
