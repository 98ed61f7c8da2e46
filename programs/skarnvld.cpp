// skarnvld: the door.  Started by the board for a caller, or by the sysop
// with LOCAL, SETUP or EDIT.  The program's entry is the one place that sees
// every layer: it hands the sysop tools to the framework and runs the game.
// The same entry makes skarnvld-console, the door with the local screen
// (game/console.h).
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/command_words.h"
#include "door/node_listing.h"
#include "door/options.h"
#include "door/session.h"
#include "door/startfailure.h"
#include "door/sysopnote.h"
#include "game/console.h"
#include "game/entry.h"
#include "platform/host.h"
#include "platform/files.h"
#include "platform/launch_facts.h"
#include "monitor/node/monitor_node.h"
#include "platform/serial.h"
#include "platform/trace.h"
#include "sysop/tools.h"

namespace {

// Where the sysop's console is drawn.  The sysop's own sessions use the
// terminal the program was started from.  A caller's session uses the
// controlling terminal only when it is neither the caller's line nor the
// board's own screen: a board that starts the door on a pty (forkpty) hands
// the pty over as standard input and output and as the controlling
// terminal, a board on a serial port may leave that port so, and a board
// running in a terminal leaves its own.  Drawing there would garble a
// screen that is not the console's, so the console stays headless (the
// sysop's monitor can still watch it).
std::unique_ptr<platform::NcursesTerminal> OpenConsole(const std::string& tail, char** argv) {
    if (FindCommandWords(tail).AtSysopTerminal()) {  // drawn where they are typed
        // The help has its text form without a screen; the other words need one.
        auto terminal = OpenLocalConsole(STDIN_FILENO, STDOUT_FILENO, argv, !HelpRequested(tail));
        platform::Trace(terminal ? "console: the terminal on standard input and output (a sysop's word)"
                                 : "console: none (a sysop's word, but standard input and output are no terminal)");
        return terminal;
    }
    const int tty = platform::OpenControllingTerminal();
    if (tty < 0) {
        platform::Trace("console: none (no controlling terminal, or the door is not in its foreground)");
        return nullptr;
    }
    const bool serial = platform::IsSerialDevice(tty);
    const bool callersLine = serial || platform::IsControllingTerminal(STDIN_FILENO) ||
                             platform::IsControllingTerminal(STDOUT_FILENO);
    std::unique_ptr<platform::NcursesTerminal> terminal;
    if (!callersLine) terminal = OpenLocalConsole(tty, tty, argv, false);
    ::close(tty);  // the terminal works on its own duplicates
    platform::Trace(serial ? "console: none (the controlling terminal is a serial port: the caller's)"
                    : callersLine
                        ? "console: none (the controlling terminal is standard input or output: the caller's line)"
                    : terminal ? "console: the controlling terminal"
                               : "console: none (the controlling terminal has no usable TERM)");
    return terminal;
}

// --trace=FILE, or SKARNVLD_TRACE=FILE for a board that cannot add an
// argument.  The facts are taken before anything is opened, so that they
// show what the board handed over.  A trace that cannot be written leaves
// the session untraced; failure says why.
void StartTracing(const std::vector<std::string>& arguments, const std::string& tail, std::string& failure) {
    const std::string file = !Launch.traceFile.empty() ? Launch.traceFile : platform::GetEnvironment("SKARNVLD_TRACE");
    if (file.empty()) return;
    const std::vector<std::string> facts = platform::LaunchFacts();
    if (!platform::StartTrace(file, failure)) return;
    platform::Trace("skarnvld " + Session.VersionText + " starts");
    std::string words;
    for (const auto& argument : arguments) words += " \"" + argument + "\"";
    platform::Trace("arguments:" + (words.empty() ? std::string(" none") : words));
    const std::string port = Launch.port     ? Launch.portAddress + ":" + std::to_string(Launch.port)
                             : !Launch.portPath.empty() ? Launch.portPath
                                                        : std::string("none");
    platform::Trace("command tail \"" + tail + "\"; options: port " + port + (Launch.telnet ? " (telnet)" : "") +
                    ", node " + (Launch.node ? std::to_string(Launch.node) : std::string("not given")) +
                    ", drop file " + (Launch.dropFile.empty() ? std::string("from the configuration") : Launch.dropFile) +
                    ", utf8 " + (Launch.utf8 ? "on" : "off") +
                    (Launch.gameFolder.empty() ? std::string() : ", game directory " + Launch.gameFolder) +
                    (LaunchFailure.empty() ? std::string() : "; refused: " + LaunchFailure));
    for (const auto& fact : facts) platform::Trace(fact);
}

// The door's own help screen ("?") is drawn from the text library with the
// game directory's configuration.  Help is for a sysop at a shell anywhere:
// outside a game directory it is --help's text, and nothing is written there;
// nor is an error log for a command line the door cannot follow.
bool InGameDirectory() {
    return platform::FileExists(Session.BaseName + ".CFG") && platform::FileExists(Session.BaseName + ".SLB");
}

std::string ProgramName(int argc, char** argv) {
    const std::string invoked = argc > 0 ? argv[0] : "skarnvld";
    return invoked.substr(invoked.find_last_of('/') + 1);
}

// "?" where standard output is no terminal: the help screen as text.
void PrintHelpAsText() {
    const std::string text = platform::PlainText(platform::Host().console);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// What the sysop's monitor list says about this node.
std::optional<monitor::NodeInfo> NodeOnMonitor() {
    const std::optional<NodeListing> listing = ListingOfThisNode();
    if (!listing) return std::nullopt;
    monitor::NodeInfo info;
    info.node = listing->node;
    info.caller = listing->caller;
    info.activity = listing->activity;
    info.minutesLeft = listing->minutesLeft;
    return info;
}

// The arguments the local screen's program is started again with, from
// the game directory: --dir and --dropfile name what they named at the
// start, whatever folder a relative path counted from.
std::vector<std::string> CompanionArguments(int argc, char** argv) {
    std::vector<std::string> words(argv, argv + argc);
    if (Launch.gameFolder.empty()) return words;
    for (auto& word : words) {
        if (word.rfind("--dir=", 0) == 0) word = "--dir=" + Launch.gameFolder;
        else if (word.rfind("--dropfile=", 0) == 0 && !Launch.dropFile.empty()) word = "--dropfile=" + Launch.dropFile;
    }
    return words;
}

// A monitor's ordinary keys count while the keyboard marker is on, or in a
// chat (where the sysop types to the caller); the function keys always do.
bool SysopTyping() { return Session.KeyboardMarker || Session.InChat; }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string tail = TakeOptions(arguments, LaunchFailure);
    const CommandWords words = FindCommandWords(tail);
    SetGameIdentity();
    const auto sayWhatItIs = [&] {
        const std::string program = ProgramName(argc, argv);
        const std::string text = Launch.help || !Launch.version
                                     ? UsageText(program)
                                     : program + " (" + Session.GameTitle + ") " + Session.VersionText.substr(1) + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    };
    if (Launch.help || Launch.version) return sayWhatItIs();
    auto& host = platform::Host();
    host.clock = &platform::SystemClock();
    // A board with no folder of the door's own to start it in names the game
    // directory: entered before anything is opened, the trace included.
    // A board may stop relaying the door's output the moment it ends (WWIV's
    // STDIO chains do): a trace the sysop asked for keeps the reason too.
    // A failure with no game directory to keep its error log: said on
    // standard error (and in a trace the sysop asked for), no file written.
    const auto failWithoutErrorLog = [&](const std::string& reason) {
        std::string traceFailure;
        StartTracing(arguments, tail, traceFailure);
        if (platform::Tracing()) platform::Trace("start-up failure: " + reason);
        platform::StopTrace();
        SayStartFailure(reason);
        return 0;  // the door's exit status is 0 whatever happened; the reason is said
    };
    std::string folderFailure;
    if (!EnterGameFolder(folderFailure) && !folderFailure.empty()) return failWithoutErrorLog(folderFailure);
    if (words.question && !InGameDirectory()) return sayWhatItIs();
    if (!LaunchFailure.empty() && !InGameDirectory()) return failWithoutErrorLog(LaunchFailure);
    std::vector<std::string> companionWords = CompanionArguments(argc, argv);
    std::vector<char*> companionArgv;
    for (auto& word : companionWords) companionArgv.push_back(word.data());
    companionArgv.push_back(nullptr);
    std::string traceFailure;
    StartTracing(arguments, tail, traceFailure);
    platform::ReserveStandardDescriptors();
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<platform::NcursesTerminal> terminal = OpenConsole(tail, companionArgv.data());
    // Said where the sysop looks: the terminal of a sysop's word (below its
    // picture), a board's log; never on a caller's line, which a trace
    // must not change.
    // The error log hears of it too once start-up knows the game directory
    // may be written: under a board, standard error often reaches nobody.
    if (!traceFailure.empty()) {
        if (words.AtSysopTerminal()) platform::SayOnStandardError(traceFailure);
        else platform::TellBoard(traceFailure);
        HoldNoteForErrorLog("NOTE", traceFailure + "; the session is not traced");
    }
    if (terminal) {
        host.renderer = terminal.get();
        host.keyboard = terminal.get();
    }
    // Every session's console is offered to the sysop's monitors; the sysop
    // tools run at the sysop's own terminal only.
    std::unique_ptr<monitor::ConsoleOffer> offer;
    if (!words.SysopTool()) {
        offer = std::make_unique<monitor::ConsoleOffer>(terminal.get(), terminal.get(),
                                                        monitor::ConsoleOffer::Hooks{NodeOnMonitor, SysopTyping});
        host.renderer = offer.get();
        // Without a local keyboard the node has none until a monitor can reach it.
        if (terminal) host.keyboard = offer.get();
    }
    InstallSysopTools();
    int code = RunProgram(tail);
    if (offer) offer->End();  // ends the terminal too
    else if (terminal) terminal->End();
    if (!terminal && HelpRequested(tail)) PrintHelpAsText();
    if (platform::Tracing()) platform::Trace("the door ends, exit status " + std::to_string(code));
    platform::StopTrace();
    return code;
}
