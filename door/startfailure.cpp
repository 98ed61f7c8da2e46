#include "door/startfailure.h"

#include "door/session.h"
#include "platform/files.h"
#include "platform/serial.h"

void NoteStartFailure(const std::string& reason) {
    const std::string line = Session.GameTitle + " START-UP FAILURE on " + DateText() + " at " + ClockText(true) +
                             ": " + reason;
    try {
        auto share = Session.MultiNode ? platform::Share::Shared : platform::Share::None;
        platform::AppendTextLines(Session.BaseName + ".ERR", {line}, share);
    } catch (const platform::DosError&) {
        // The board's log below may still hear of it.
    }
    platform::TellBoard(line);
}
