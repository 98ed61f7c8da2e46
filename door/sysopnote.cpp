/*
 * Builds a dated note, appends it to the error log and returns its lines, so that NoteForSysop can
 * pass the same lines on to the board. A failed append adds its cause to them.
 */
#include "door/sysopnote.h"

#include "door/session.h"
#include "platform/files.h"
#include "platform/serial.h"

std::vector<std::string> WriteErrorLogNote(const std::string& heading, const std::string& text,
                                           const std::string& cause) {
    std::vector<std::string> lines = {Session.GameTitle + " " + heading + " on " + DateText() + " at " +
                                      ClockText(true) + ": " + text};
    if (!cause.empty()) lines.push_back(cause);
    try {
        // With several nodes another one may have the log open, so it is opened shared.
        auto share = Session.MultiNode ? platform::Share::Shared : platform::Share::None;
        platform::AppendTextLines(Session.BaseName + ".ERR", lines, share);
    } catch (const platform::DosError& error) {
        // Standard error may still tell of it, and of why.
        lines.push_back(error.cause);
    }
    return lines;
}

void NoteForSysop(const std::string& heading, const std::string& text, const std::string& cause) {
    for (const std::string& line : WriteErrorLogNote(heading, text, cause)) platform::TellBoard(line);
}
