// What every program of the game says of itself, as skarnvld does: its
// name as it was started (installed names differ from the build's: slbc is
// skarnvld-slbc once installed), its version line for --version, and the
// line that turns away an option it does not know.
#pragma once

#include <string>

namespace identity {

inline constexpr const char* Title = "The Skarnvolden Card Game";
inline constexpr const char* Release = "4.1";

inline std::string ProgramName(int argc, char** argv, const char* otherwise) {
    const std::string invoked = argc > 0 && argv[0] && *argv[0] ? argv[0] : otherwise;
    return invoked.substr(invoked.find_last_of('/') + 1);
}

inline std::string VersionLine(const std::string& program) {
    return program + " (" + Title + ") " + Release + "\n";
}

inline std::string UnknownOption(const std::string& program, const std::string& option) {
    return program + ": unknown option " + option + " (\"" + program + " --help\" lists the options)\n";
}

}  // namespace identity
