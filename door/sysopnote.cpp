#include "door/sysopnote.h"

#include "door/session.h"
#include "platform/files.h"
#include "platform/serial.h"

std::string WriteErrorLogNote(const std::string& heading, const std::string& text) {
    const std::string line =
        Session.GameTitle + " " + heading + " on " + DateText() + " at " + ClockText(true) + ": " + text;
    try {
        auto share = Session.MultiNode ? platform::Share::Shared : platform::Share::None;
        platform::AppendTextLines(Session.BaseName + ".ERR", {line}, share);
    } catch (const platform::DosError&) {
        // Standard error may still tell of it.
    }
    return line;
}

void NoteForSysop(const std::string& heading, const std::string& text) {
    platform::TellBoard(WriteErrorLogNote(heading, text));
}
