// skarnvld: the door.  Started by the board for a caller, or by the sysop
// with LOCAL, SETUP or EDIT.  The program's entry is the one place that sees
// every layer: it hands the sysop tools to the framework and runs the game.
#include <csignal>
#include <memory>
#include <string>
#include <unistd.h>

#include "door/config.h"
#include "game/entry.h"
#include "platform/host.h"
#include "platform/serial.h"
#include "platform/terminal.h"
#include "sysop/tools.h"

namespace {

bool Has(const std::string& words, const char* word) { return words.find(word) != std::string::npos; }

// Where the sysop's console is drawn.  The sysop's own sessions use the
// terminal the program was started from.  A caller's session uses the
// controlling terminal, unless that is the caller's line itself: a board
// that starts the door on a pty (forkpty) hands the pty over as standard
// input and output and as the controlling terminal; a board on a serial
// port may leave that port as the controlling terminal.  Then the console is
// kept headless, as a single byte of drawing would garble the caller's screen.
std::unique_ptr<platform::NcursesTerminal> OpenConsole(const std::string& tail) {
    const std::string words = UpperCase(tail);
    if (Has(words, "SETUP") || Has(words, "EDIT") || Has(words, "LOCAL"))
        return platform::OpenLocalTerminal(STDIN_FILENO, STDOUT_FILENO);
    const int tty = platform::OpenControllingTerminal();
    if (tty < 0) return nullptr;
    const bool callersLine =
        platform::IsSerialDevice(tty) ||
        (Has(words, "FOSSIL") && (platform::IsControllingTerminal(STDIN_FILENO) ||
                                  platform::IsControllingTerminal(STDOUT_FILENO)));
    std::unique_ptr<platform::NcursesTerminal> terminal;
    if (!callersLine) terminal = platform::OpenLocalTerminal(tty, tty);
    ::close(tty);  // the terminal works on its own duplicates
    return terminal;
}

}  // namespace

int main(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    platform::ReserveStandardDescriptors();
    std::signal(SIGPIPE, SIG_IGN);
    auto& host = platform::Host();
    host.clock = &platform::SystemClock();
    std::unique_ptr<platform::NcursesTerminal> terminal = OpenConsole(tail);
    if (terminal) {
        host.renderer = terminal.get();
        host.keyboard = terminal.get();
    }
    InstallSysopTools();
    int code = RunProgram(tail);
    if (terminal) terminal->End();
    return code;
}
