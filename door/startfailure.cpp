#include "door/startfailure.h"

#include "door/session.h"
#include "platform/files.h"
#include "platform/serial.h"

void NoteForSysop(const std::string& heading, const std::string& reason, const std::string& cause) {
    const std::string line = Session.GameTitle + " " + heading + " on " + DateText() + " at " + ClockText(true) +
                             ": " + reason;
    std::vector<std::string> lines = {line};
    if (!cause.empty()) lines.push_back(cause);
    try {
        auto share = Session.MultiNode ? platform::Share::Shared : platform::Share::None;
        platform::AppendTextLines(Session.BaseName + ".ERR", lines, share);
    } catch (const platform::DosError& error) {
        // The board's log below may still hear of it.
        lines.push_back(error.cause);
    }
    for (const std::string& text : lines) platform::TellBoard(text);
}

void NoteStartFailure(const std::string& reason, const std::string& cause) {
    NoteForSysop("START-UP FAILURE", reason, cause);
}
