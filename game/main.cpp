// skarnvld: the door.  Started by the board for a caller, or by the sysop
// with LOCAL, SETUP or EDIT.  The program's entry is the one place that sees
// every layer: it hands the sysop tools to the framework and runs the game.
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

#include "door/config.h"
#include "door/options.h"
#include "door/session.h"
#include "game/entry.h"
#include "platform/host.h"
#include "platform/monitor_node.h"
#include "platform/serial.h"
#include "platform/terminal.h"
#include "sysop/tools.h"

namespace {

bool Has(const std::string& words, const char* word) { return words.find(word) != std::string::npos; }

// Where the sysop's console is drawn.  The sysop's own sessions use the
// terminal the program was started from.  A caller's session uses the
// controlling terminal only when it is neither the caller's line nor the
// board's own screen: a board that starts the door on a pty (forkpty) hands
// the pty over as standard input and output and as the controlling
// terminal, a board on a serial port may leave that port so, and a board
// running in a terminal leaves its own.  Drawing there would garble a
// screen that is not the console's, so the console stays headless (the
// sysop's monitor can still watch it).
std::unique_ptr<platform::NcursesTerminal> OpenConsole(const std::string& tail) {
    const std::string words = UpperCase(tail);
    if (Has(words, "SETUP") || Has(words, "EDIT") || Has(words, "LOCAL"))
        return platform::OpenLocalTerminal(STDIN_FILENO, STDOUT_FILENO);
    const int tty = platform::OpenControllingTerminal();
    if (tty < 0) return nullptr;
    const bool callersLine = platform::IsSerialDevice(tty) || platform::IsControllingTerminal(STDIN_FILENO) ||
                             platform::IsControllingTerminal(STDOUT_FILENO);
    std::unique_ptr<platform::NcursesTerminal> terminal;
    if (!callersLine) terminal = platform::OpenLocalTerminal(tty, tty);
    ::close(tty);  // the terminal works on its own duplicates
    return terminal;
}

// What the sysop's monitor list says about this node.  Nothing until the
// drop file (or LOCAL) has named the caller: the socket is named by the node.
std::optional<platform::monitor::NodeInfo> NodeOnMonitor() {
    if (Session.SessionPhase == Phase::None || Session.CallerName.empty()) return std::nullopt;
    platform::monitor::NodeInfo info;
    // Named by the number alone: the environment's value may be a whole
    // folder path (Synchronet's SBBSNODE), whose number the folder gives.
    info.node = Session.NodeNumber > 0 ? std::to_string(Session.NodeNumber)
                : Session.LocalMode    ? "local"
                : Session.MultiNode    ? "?"  // the board told no number
                                       : "1";
    info.caller = Session.CallerName;
    if (Session.SessionPhase == Phase::StartUp)
        info.activity = "Starting";
    else if (Session.ChatEnded)  // set while the chat runs
        info.activity = "Chatting with the sysop";
    else if (Session.TableShown)
        info.activity = "At the card table";
    else
        info.activity = "In the menus";
    int32_t idle = TimeOfDaySeconds() - Session.LastKeyTime;
    if (idle < 0) idle += 86400;
    if (idle >= 60) info.activity += ", idle " + std::to_string(idle / 60) + " min";
    info.minutesLeft = Session.MinutesLeft;
    return info;
}

// A monitor's ordinary keys count while the keyboard marker is on, or in a
// chat (where the sysop types to the caller); the function keys always do.
bool SysopTyping() { return Session.KeyboardMarker || Session.ChatEnded; }

bool SysopTool(const std::string& tail) {
    const std::string words = UpperCase(tail);
    return Has(words, "SETUP") || Has(words, "EDIT");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string tail = TakeOptions(std::vector<std::string>(argv + 1, argv + argc), LaunchFailure);
    platform::ReserveStandardDescriptors();
    std::signal(SIGPIPE, SIG_IGN);
    auto& host = platform::Host();
    host.clock = &platform::SystemClock();
    std::unique_ptr<platform::NcursesTerminal> terminal = OpenConsole(tail);
    if (terminal) {
        host.renderer = terminal.get();
        host.keyboard = terminal.get();
    }
    // Every session's console is offered to the sysop's monitors; the sysop
    // tools run at the sysop's own terminal only.
    std::unique_ptr<platform::ConsoleOffer> offer;
    if (!SysopTool(tail)) {
        offer = std::make_unique<platform::ConsoleOffer>(terminal.get(), terminal.get(),
                                                         platform::ConsoleOffer::Hooks{NodeOnMonitor, SysopTyping});
        host.renderer = offer.get();
        // Without a local keyboard the node has none until a monitor can reach it.
        if (terminal) host.keyboard = offer.get();
    }
    InstallSysopTools();
    int code = RunProgram(tail);
    if (offer) offer->End();  // ends the terminal too
    else if (terminal) terminal->End();
    return code;
}
