/*
 * Cuts numbered messages out of the text library by the index at its head, pages through the
 * instructions and plays the title screen. A message goes from LibraryMessageFile, which reads the
 * whole library and keeps one span of it, to WalkMessage, whose steps DoorSteps turns into
 * PrintText and SetColor calls. File names, sharing and field values come from Session, which must
 * be filled first. Each file read goes through TrappedUse.
 */
#include "door/filebounds.h"
#include "door/textlib.h"

#include <algorithm>
#include <cctype>

#include "door/errortrap.h"
#include "door/input.h"
#include "door/line.h"
#include "door/message_walk.h"
#include "door/output.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/host.h"

namespace {

// Of an entry only the first eight bytes are read here: position, then length. Message 3's entry
// starts at byte 56.
constexpr size_t IndexEntrySize = 28;

// Lowest byte first: 1D 01 00 00 gives 285. Each byte passes through uint8_t so that one above 127
// is not sign-extended over the higher bytes. The caller makes sure that four bytes are there.
uint32_t Le32(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

platform::Share ReadShare() { return Session.MultiNode ? platform::Share::Shared : platform::Share::None; }

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

namespace {

struct Span {
    size_t at, length;
};

// Where message n lies in the library.
Span MessageSpan(std::string_view library, int n) {
    std::string name = Session.BaseName + ".SLB";
    // Tested before the conversion to size_t, where n - 1 below zero would wrap to a huge number.
    if (n < 1) throw LibraryFault{name + " has no message " + std::to_string(n)};
    size_t entry = static_cast<size_t>(n - 1) * IndexEntrySize;
    if (entry + 8 > library.size()) throw LibraryFault{name + " has no message " + std::to_string(n)};
    uint32_t position = Le32(library, entry);
    uint32_t length = Le32(library, entry + 4);
    // Positions count from 1, so 0 can mark an entry without a message.
    if (position == 0) throw LibraryFault{name + " has no message " + std::to_string(n)};
    // The start is known to lie inside the file before the room after it is worked out, so the
    // subtraction cannot wrap. In a file of 1000 bytes, position 901 takes a length of 100 but not
    // 101.
    if (length > 32767 || position - 1 > library.size() || length > library.size() - (position - 1))
        throw LibraryFault{name + " is damaged: message " + std::to_string(n) + " lies outside the file"};
    return {position - 1, length};
}

}  // namespace

std::string LibraryMessage(std::string_view library, int n) {
    const Span span = MessageSpan(library, n);
    return std::string(library.substr(span.at, span.length));
}

namespace {

FieldValues SessionFields() {
    return {Session.GameTitle,   "Version " + Session.VersionText,        Session.NoticeText, Session.BbsType,
            Session.CommentLine, std::to_string(Session.MidnightMinutes), Session.BbsName,    Session.SysopName,
            Session.BaseName};
}

// A message drawn by the door: on the console and, in a remote session, to
// the caller, through PrintText.
struct DoorSteps : MessageSteps {
    void Text(std::string_view text) override { PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Keep, text); }
    void Foreground(int colour) override { SetColor(colour, Colour::Keep); }
    void Background(int colour) override { SetColor(Colour::Keep, colour); }
    void MoveRight(int cells) override {
        PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Keep, "\x1bJ" + std::to_string(cells));
    }
    void Position(int row, int col) override { PrintText(row, col, Colour::Keep, Colour::Keep, ""); }
    void Field(std::string_view field) override { Text(FieldText(field)); }
};

}  // namespace

std::string FieldText(std::string_view field) { return FillField(field, SessionFields()); }

std::string LibraryMessageFile(int n) {
    std::string name = Session.BaseName + ".SLB";
    if (!platform::FileExists(name)) LibraryFailure("The text library " + name + " is missing", RunError::FileNotFound);
    try {
        std::string library = TrappedUse([&] { return platform::ReadFileBytes(name, ReadShare(), LibraryBytes); });
        // Cut out of the library's own buffer: a copy made while the buffer
        // is held would lie beyond it in the heap, and stay cached there
        // after both are gone, in every idle node.
        const Span span = MessageSpan(library, n);
        // The tail goes first, while span.at still counts from the start of the file: for 100
        // bytes at 900, the buffer is cut to 1000 bytes, then loses its first 900.
        library.resize(span.at + span.length);
        library.erase(0, span.at);
        return library;
    } catch (const LibraryFault& fault) {
        LibraryFailure(fault.what, RunError::InputPastEnd);
    }
}

void ShowMessage(int n, bool clear) {
    if (clear) SetColor(ClearWindow, Colour::Keep);
    std::string message = LibraryMessageFile(n);
    DoorSteps steps;
    WalkMessage(message, steps);
    if (Session.EndAfterMessage) {
        platform::Host().console.SetAttr(Colour::Attribute(Colour::Grey, Colour::Black));
        DoorShutdown();
    }
}

void ShowHelp(int colour) {
    Session.TableShown = false;
    ShowMessage(Message::InstructionsHeader, true);
    // A page left with "A" must not carry the file's retries over.
    auto lines = TrappedUse(
        [&] { return platform::ReadTextLines(Session.BaseName + ".HPS", ReadShare(), InstructionLines); });
    int counter = 0;
    int column = 1;
    for (std::string& line : lines) {
        ++counter;
        // A leading "~" centres the line: the marker becomes a blank and half the length is taken
        // from 40, so 20 characters start at column 30, and 80 or more at column 1. The column
        // holds until the next marked line.
        if (!line.empty() && line[0] == '~') {
            line[0] = ' ';
            column = std::max<int>(1, 40 - static_cast<int>(line.size() / 2));
        }
        PrintText(counter + 3, column, colour, Colour::Keep, line);
        // Eighteen lines fill rows 4 to 21. "A" in either case leaves at once, without the end
        // prompt; another key clears the page for the next lines.
        if (counter == 18) {
            counter = 0;
            ShowMessage(Message::InstructionsPagePrompt, false);
            if (Upper(InputKey(InputKind::AlphaNumeric).text) == "A") return;
            ClearLines(4, 1, 21);
            ClearLines(23, 1, 23);
        }
    }
    ShowMessage(Message::InstructionsEndPrompt, false);
    InputKey(InputKind::AlphaNumeric);
    ClearLines(23, 26, 23);
}

void TitleScreen() {
    std::string extension;
    if (Session.DisplayMode == Display::Colour) extension = ".ANS";
    else if (Session.DisplayMode == Display::Mono) extension = ".ASC";
    else return;
    std::string name = Session.BaseName + extension;
    if (!platform::FileExists(name)) return;
    SetColor(ClearWindow, Colour::Keep);
    // "S" returns early: the file's retries are forgotten before it can.
    std::string text = TrappedUse([&] { return platform::ReadFileBytes(name, ReadShare(), ScreenBytes); });
    if (!text.empty()) text.pop_back();  // the last byte is never shown
    if (size_t at = text.find("\x1b[2J"); at != std::string::npos) text.erase(at, 4);
    // The text is shown in 23 equal pieces with a key looked for after each: 2310 bytes make
    // pieces of 100 and a rest of 10. Under 23 bytes the pieces are empty and the rest carries
    // everything.
    size_t piece = text.size() / 23;
    size_t rest = text.size() % 23;
    // One interpreter takes all the pieces, since a cut by byte count can fall inside an escape
    // sequence.
    platform::AnsiInterpreter console(platform::Host().console);
    size_t at = 0;
    for (int k = 0; k < 23; ++k) {
        std::string_view part = std::string_view(text).substr(at, piece);
        console.Feed(part);
        std::string key = ReadPauseKey();
        if (!Session.LocalMode) {
            CheckCarrier();
            key = ReadKey();
            SendToCaller(part);
        }
        if (Upper(key) == "S") return;
        at += piece;
    }
    if (rest > 0) {
        std::string_view part = std::string_view(text).substr(at);
        console.Feed(part);
        if (!Session.LocalMode) SendToCaller(part);
    }
    Pause(5, true);
    BlindsWipe();
}

// Five bands of 16 columns cover columns 1 to 80. Twelve one-line scrolls empty the upper 12 rows
// and the lower 11, the two halves of a band moving opposite ways.
void BlindsWipe() {
    static const int bandLeft[5] = {1, 17, 33, 49, 65};
    for (int step = 0; step < 12; ++step) {
        for (int band = 0; band < 5; ++band) {
            int left = bandLeft[band];
            int right = left + 15;
            int topLines = band % 2 == 0 ? -1 : 1;  // down, up, down, up, down
            ScrollWindow(1, left, 12, right, topLines, 7);
            ScrollWindow(13, left, 23, right, -topLines, 7);
        }
        Pause(0.0075, false);
    }
}
