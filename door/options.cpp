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
        if (!StartsWith(argument, "--")) {
            if (!first) tail += ' ';
            tail += argument;
            first = false;
        } else if (StartsWith(argument, "--port=")) {
            TakePort(argument.substr(7), failure);
        } else if (StartsWith(argument, "--dropfile=") && argument.size() > 11) {
            Launch.dropFile = argument.substr(11);
        } else if (argument == "--utf8") {
            Launch.utf8 = true;
        } else if (failure.empty()) {
            failure = "unknown option " + argument + " (the options are --port=N, --dropfile=PATH and --utf8)";
        }
    }
    return tail;
}
