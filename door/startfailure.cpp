#include "door/startfailure.h"

#include "door/session.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/trace.h"

void NoteStartFailure(const std::string& reason) {
    const std::string line = Session.GameTitle + " START-UP FAILURE on " + DateText() + " at " + ClockText(true) +
                             ": " + reason;
    try {
        auto share = Session.MultiNode ? platform::Share::Shared : platform::Share::None;
        platform::AppendTextLines(Session.BaseName + ".ERR", {line}, share);
    } catch (const platform::DosError&) {
        // Standard error below may still tell of it.
    }
    if (platform::Tracing()) platform::Trace("start-up failure: " + reason);
    platform::SayOnStandardError(line);
}
