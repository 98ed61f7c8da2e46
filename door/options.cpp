#include "door/options.h"

#include <charconv>

#include "platform/connect.h"
#include "platform/work_folder.h"

LaunchOptions Launch;
std::string LaunchFailure;

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void TakePort(const std::string& value, std::string& failure) {
    std::string why;
    if (!value.empty() && value[0] == '/') Launch.portPath = value;
    else if (!platform::ParseLoopbackPort(value, Launch.portAddress, Launch.port, why))
        failure = "--port=" + value + ": " + why + " (or the absolute path of a Unix socket)";
}

void TakeNode(const std::string& value, std::string& failure) {
    Launch.node = NodeNumberOf(value);
    if (Launch.node == 0)
        failure = "--node=" + value + ": the node must be a number from 1 to " + std::to_string(MaxNodeNumber);
}

// A DOS name or host path that does not count from the current directory.
bool Absolute(const std::string& path) {
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

}  // namespace

int NodeNumberOf(const std::string& text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    int n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n <= MaxNodeNumber ? n : 0;
}

std::string TakeOptions(const std::vector<std::string>& arguments, std::string& failure) {
    Launch = LaunchOptions();
    std::string tail;
    bool first = true;
    // The first option that cannot be taken is the one reported.
    auto fail = [&failure](const std::string& why) {
        if (failure.empty()) failure = why;
    };
    for (const auto& argument : arguments) {
        std::string why;
        if (!StartsWith(argument, "-")) {
            if (!first) tail += ' ';
            tail += argument;
            first = false;
        } else if (StartsWith(argument, "--port=")) {
            TakePort(argument.substr(7), why);
        } else if (StartsWith(argument, "--node=")) {
            TakeNode(argument.substr(7), why);
        } else if (StartsWith(argument, "--dropfile=") && argument.size() > 11) {
            Launch.dropFile = argument.substr(11);
        } else if (StartsWith(argument, "--dir=")) {
            Launch.gameFolder = argument.substr(6);
            if (Launch.gameFolder.empty()) why = "--dir= names no game directory";
        } else if (argument == "--telnet") {
            Launch.telnet = true;
        } else if (argument == "--utf8") {
            Launch.utf8 = true;
        } else if (StartsWith(argument, "--trace=") && argument.size() > 8) {
            Launch.traceFile = argument.substr(8);
        } else if (argument == "--help") {
            Launch.help = true;
        } else if (argument == "--version") {
            Launch.version = true;
        } else {
            why = "unknown option " + argument + " (\"skarnvld --help\" lists the options)";
        }
        if (!why.empty()) fail(why);
    }
    if (Launch.telnet && Launch.port == 0 && Launch.portPath.empty())
        fail("--telnet says how --port speaks, and no --port was given");
    return tail;
}

bool EnterGameFolder(std::string& why) {
    why.clear();
    if (Launch.gameFolder.empty()) return false;
    const std::string startedIn = platform::CurrentFolder();
    std::string entered;
    if (!platform::EnterFolder(Launch.gameFolder, entered, why)) {
        why = "--dir=" + Launch.gameFolder + ": the game directory cannot be entered: " + why;
        return false;
    }
    Launch.gameFolder = entered;
    if (!Launch.dropFile.empty() && !Absolute(Launch.dropFile) && !startedIn.empty())
        Launch.dropFile = startedIn + "/" + Launch.dropFile;
    return true;
}

std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " [WORD]... [OPTION]...\n"
           "The Skarnvolden Card Game, a door for bulletin board systems.  It runs in\n"
           "its game directory; a board starts it for a caller with the drop file.\n"
           "\n"
           "Words:\n"
           "  LOCAL            play on this terminal: no drop file, no caller\n"
           "  SETUP [FILE]     edit the configuration (SKARNVLD.CFG or FILE)\n"
           "  EDIT             edit this month's player records\n"
           "  FOSSIL           the caller is on standard input and output\n"
           "  SPLIT            open the session with the split-screen effect\n"
           "  ALIAS            use the caller's alias; with LOCAL, play as SYSOP\n"
           "  ?                the door's own help screen (outside a game directory,\n"
           "                   this text)\n"
           "\n"
           "Options:\n"
           "  --dir=PATH       the game directory: the door changes to it first\n"
           "  --dropfile=PATH  the drop file, instead of configuration lines 5 and 6\n"
           "  --node=N         the board's number for this node (1 to 65535)\n"
           "  --port=N, --port=127.0.0.1:N, --port=[::1]:N, --port=/PATH\n"
           "                   connect to the board's bridge for the caller's line: a\n"
           "                   loopback port or a Unix socket; raw bytes unless --telnet\n"
           "  --telnet         the board speaks telnet on the --port connection\n"
           "  --utf8           the caller's terminal shows UTF-8, not code page 437\n"
           "  --trace=FILE     write a trace of what the door sees and does to FILE\n"
           "                   (also SKARNVLD_TRACE=FILE in the environment)\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "A door that cannot start says why on standard error and in SKARNVLD.ERR.\n"
           "See skarnvld(6).\n";
}
