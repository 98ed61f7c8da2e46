// The folder the program works in.  A board that cannot start a door in a
// folder of the door's own (WWIV) names it on the command line instead.
#pragma once

#include <string>

namespace platform {

// Makes path the current directory.  On success entered holds its absolute
// name (so that a program started again from here finds it whatever path
// named it); on failure why holds the host's reason.
bool EnterFolder(const std::string& path, std::string& entered, std::string& why);

// The current directory's absolute name, "" when the host does not say.
std::string CurrentFolder();

}  // namespace platform
