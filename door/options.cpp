#include "door/options.h"

#include "platform/connect.h"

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

}  // namespace

int NodeNumberOf(const std::string& text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int n = std::stoi(text);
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
        if (!StartsWith(argument, "--")) {
            if (!first) tail += ' ';
            tail += argument;
            first = false;
        } else if (StartsWith(argument, "--port=")) {
            TakePort(argument.substr(7), why);
        } else if (StartsWith(argument, "--node=")) {
            TakeNode(argument.substr(7), why);
        } else if (StartsWith(argument, "--dropfile=") && argument.size() > 11) {
            Launch.dropFile = argument.substr(11);
        } else if (argument == "--telnet") {
            Launch.telnet = true;
        } else if (argument == "--utf8") {
            Launch.utf8 = true;
        } else {
            why = "unknown option " + argument +
                  " (the options are --port=N, --telnet, --node=N, --dropfile=PATH and --utf8)";
        }
        if (!why.empty()) fail(why);
    }
    if (Launch.telnet && Launch.port == 0 && Launch.portPath.empty())
        fail("--telnet says how --port speaks, and no --port was given");
    return tail;
}
