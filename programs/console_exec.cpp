// skarnvld: the local screen is skarnvld-console's, which takes over the
// process with the same words, descriptors and environment.
#include <unistd.h>

#include <cstring>
#include <string>

#include "door/options.h"
#include "game/console.h"
#include "platform/companion.h"
#include "platform/trace.h"

#ifndef SKARNVLD_CONSOLE_FROM_BIN
#define SKARNVLD_CONSOLE_FROM_BIN "."
#endif

std::unique_ptr<platform::NcursesTerminal> OpenLocalConsole(int inFd, int outFd, char** argv, bool required) {
    // Where nothing could be drawn skarnvld-console would find no screen
    // either: the session stays headless here.
    if (!::isatty(inFd) || !::isatty(outFd)) return nullptr;
    platform::Trace(std::string("console: a terminal, handed to ") + kConsoleProgram);
    std::string tried;
    const int error = platform::ExecCompanion(kConsoleProgram, SKARNVLD_CONSOLE_FROM_BIN, argv, tried);
    const std::string why = "The local screen needs " + tried + ": " + std::strerror(error);
    platform::Trace("console: none (" + why + ")");
    // Without it a caller's session goes on headless; a sysop's own session
    // has nothing to show and ends with the reason.
    if (required && LaunchFailure.empty()) LaunchFailure = why;
    return nullptr;
}
