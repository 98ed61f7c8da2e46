// skarnvld-console: the local screen drawn here.
#include "game/console.h"

std::unique_ptr<platform::NcursesTerminal> OpenLocalConsole(int inFd, int outFd, char**, bool) {
    return platform::OpenLocalTerminal(inFd, outFd);
}
