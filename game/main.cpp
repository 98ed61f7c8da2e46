// skarnvld: the door.  Started by the board for a caller, or by the sysop
// with LOCAL, SETUP or EDIT.
#include <csignal>
#include <memory>
#include <string>
#include <unistd.h>

#include "game/entry.h"
#include "platform/host.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    std::signal(SIGPIPE, SIG_IGN);
    auto& host = platform::Host();
    host.clock = &platform::SystemClock();
    std::unique_ptr<platform::NcursesTerminal> terminal = platform::OpenLocalTerminal(STDIN_FILENO, STDOUT_FILENO);
    if (terminal) {
        host.renderer = terminal.get();
        host.keyboard = terminal.get();
    }
    int code = RunProgram(tail);
    if (terminal) terminal->End();
    return code;
}
