/*
 * Appends dated notes for the sysop to the error log and, for the NoteForSysop pair, passes the
 * same lines to the board. WriteErrorLogNote returns its lines even when nothing could be written,
 * so its callers can still show them elsewhere. NotedToday finds earlier notes by their exact
 * wording, so it and NoteLines must keep to one line format. Notes that must wait are held in
 * memory until WriteHeldNotes.
 */
#include "door/sysopnote.h"

#include <utility>

#include "door/session.h"
#include "platform/files.h"
#include "platform/serial.h"

namespace {

// How far back in the error log a note of today is looked for.
constexpr size_t TodaysNotesBytes = 64 * 1024;

std::vector<std::pair<std::string, std::string>> heldNotes;

std::string NoteStart(const std::string& heading) { return Session.GameTitle + " " + heading + " on " + DateText(); }

// Whether the error log holds this note from today already.
bool NotedToday(const std::string& heading, const std::string& text) {
    std::string tail;
    try {
        tail = platform::ReadFileTail(Session.BaseName + ".ERR", TodaysNotesBytes);
    } catch (const platform::DosError&) {
        return false;  // no error log yet, or none to read: it is written (or refused) as usual
    } catch (const platform::UnfitFile&) {
        return false;
    }
    const std::string start = NoteStart(heading) + " at ";
    // The time between start and end is the only part allowed to differ. The "\r" belongs to the
    // match because lines are cut at "\n" and the log's end in CR LF.
    const std::string end = ": " + text + "\r";
    for (size_t at = 0; (at = tail.find(start, at)) != std::string::npos; at += start.size()) {
        // A hit in the middle of a line is text quoted by another note, not a note's own start.
        if (at > 0 && tail[at - 1] != '\n') continue;
        const size_t stop = tail.find('\n', at);
        const std::string line = tail.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
        if (line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) return true;
    }
    return false;
}

std::vector<std::string> NoteLines(const std::string& heading, const std::string& text, const std::string& cause) {
    std::vector<std::string> lines = {NoteStart(heading) + " at " + ClockText(true) + ": " + text};
    if (!cause.empty()) lines.push_back(cause);
    return lines;
}

}  // namespace

std::vector<std::string> WriteErrorLogNote(const std::string& heading, const std::string& text,
                                           const std::string& cause) {
    std::vector<std::string> lines = NoteLines(heading, text, cause);
    // The lines still go back to the caller, so the note can be told though nothing is written.
    if (Session.GameDirectoryRefused) return lines;
    try {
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

void NoteForSysopDaily(const std::string& heading, const std::string& text) {
    // A repeat on the same day spares only the log; the board is told each time.
    if (!NotedToday(heading, text)) {
        NoteForSysop(heading, text);
        return;
    }
    for (const std::string& line : NoteLines(heading, text, "")) platform::TellBoard(line);
}

// Only heading and text are kept: the title, date and time are added when the note is written, not
// when it is held.
void HoldNoteForErrorLog(const std::string& heading, const std::string& text) { heldNotes.emplace_back(heading, text); }

void WriteHeldNotes() {
    for (const auto& [heading, text] : heldNotes) WriteErrorLogNote(heading, text);
    // Emptied so that a second call does not log the same notes again.
    heldNotes.clear();
}
