#include "door/startfailure.h"

#include <vector>

#include "door/session.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/trace.h"

namespace {

void Note(const std::string& heading, const std::string& reason, const std::string& cause,
          void (*say)(const std::string&)) {
    const std::string line = Session.GameTitle + " " + heading + " on " + DateText() + " at " + ClockText(true) +
                             ": " + reason;
    std::vector<std::string> lines = {line};
    if (!cause.empty()) lines.push_back(cause);
    try {
        auto share = Session.MultiNode ? platform::Share::Shared : platform::Share::None;
        platform::AppendTextLines(Session.BaseName + ".ERR", lines, share);
    } catch (const platform::DosError& error) {
        // Standard error below may still tell of it, and of why.
        lines.push_back(error.cause);
    }
    for (const std::string& text : lines) say(text);
}

}  // namespace

void NoteStartFailure(const std::string& reason, const std::string& cause) {
    if (platform::Tracing()) platform::Trace("start-up failure: " + reason);
    Note("START-UP FAILURE", reason, cause, platform::SayOnStandardError);
}

void NoteForSysop(const std::string& heading, const std::string& reason, const std::string& cause) {
    Note(heading, reason, cause, platform::TellBoard);
}
