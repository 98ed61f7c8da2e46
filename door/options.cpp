#include "door/options.h"

#include "platform/connect.h"

LaunchOptions Launch;
std::string LaunchFailure;

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void TakePort(const std::string& value, std::string& failure) {
    std::string why;
    if (!platform::ParseLoopbackPort(value, Launch.portAddress, Launch.port, why))
        failure = "--port=" + value + ": " + why;
}

}  // namespace

std::string TakeOptions(const std::vector<std::string>& arguments, std::string& failure) {
    Launch = LaunchOptions();
    std::string tail;
    bool first = true;
    for (const auto& argument : arguments) {
        if (!StartsWith(argument, "-")) {
            if (!first) tail += ' ';
            tail += argument;
            first = false;
        } else if (StartsWith(argument, "--port=")) {
            TakePort(argument.substr(7), failure);
        } else if (StartsWith(argument, "--dropfile=") && argument.size() > 11) {
            Launch.dropFile = argument.substr(11);
        } else if (argument == "--utf8") {
            Launch.utf8 = true;
        } else if (StartsWith(argument, "--trace=") && argument.size() > 8) {
            Launch.traceFile = argument.substr(8);
        } else if (argument == "--help") {
            Launch.help = true;
        } else if (argument == "--version") {
            Launch.version = true;
        } else if (failure.empty()) {
            failure = "unknown option " + argument + " (\"skarnvld --help\" lists the options)";
        }
    }
    return tail;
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
           "  ?                the door's own help screen\n"
           "\n"
           "Options:\n"
           "  --dropfile=PATH  the drop file, instead of configuration lines 5 and 6\n"
           "  --port=N, --port=127.0.0.1:N, --port=[::1]:N\n"
           "                   connect to the board's loopback port for the caller's line\n"
           "  --utf8           the caller's terminal shows UTF-8, not code page 437\n"
           "  --trace=FILE     write a trace of what the door sees and does to FILE\n"
           "                   (also SKARNVLD_TRACE=FILE in the environment)\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "A door that cannot start says why on standard error and in SKARNVLD.ERR.\n"
           "See skarnvld(6).\n";
}
