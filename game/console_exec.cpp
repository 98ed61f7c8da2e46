// skarnvld: the local screen is skarnvld-console's, which takes over the
// process with the same words, descriptors and environment.
#include <cstring>
#include <string>

#include "door/options.h"
#include "game/console.h"
#include "platform/companion.h"

#ifndef SKARNVLD_CONSOLE_FROM_BIN
#define SKARNVLD_CONSOLE_FROM_BIN "."
#endif

std::unique_ptr<platform::NcursesTerminal> OpenLocalConsole(int, int, char** argv, bool required) {
    std::string tried;
    const int error = platform::ExecCompanion(kConsoleProgram, SKARNVLD_CONSOLE_FROM_BIN, argv, tried);
    // Without it a caller's session goes on headless; a sysop's own session
    // has nothing to show and ends with the reason.
    if (required && LaunchFailure.empty())
        LaunchFailure = "The local screen needs " + tried + ": " + std::strerror(error);
    return nullptr;
}
