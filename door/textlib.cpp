#include "door/filebounds.h"
#include "door/textlib.h"

#include <algorithm>
#include <cctype>

#include "door/errortrap.h"
#include "door/input.h"
#include "door/line.h"
#include "door/output.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/host.h"

namespace {

constexpr size_t IndexEntrySize = 28;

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

void FlushCollected() {
    if (!Session.OutputText.empty()) DoorPrintHere(-1, -1);
}

}  // namespace

namespace {

struct Span {
    size_t at, length;
};

// Where message n lies in the library.
Span MessageSpan(std::string_view library, int n) {
    std::string name = Session.BaseName + ".SLB";
    if (n < 1) throw LibraryFault{name + " has no message " + std::to_string(n)};
    size_t entry = static_cast<size_t>(n - 1) * IndexEntrySize;
    if (entry + 8 > library.size()) throw LibraryFault{name + " has no message " + std::to_string(n)};
    uint32_t position = Le32(library, entry);
    uint32_t length = Le32(library, entry + 4);
    if (position == 0) throw LibraryFault{name + " has no message " + std::to_string(n)};
    if (length > 32767 || position - 1 > library.size() || length > library.size() - (position - 1))
        throw LibraryFault{name + " is damaged: message " + std::to_string(n) + " lies outside the file"};
    return {position - 1, length};
}

}  // namespace

std::string LibraryMessage(std::string_view library, int n) {
    const Span span = MessageSpan(library, n);
    return std::string(library.substr(span.at, span.length));
}

std::string FieldText(std::string_view field) {
    std::string f(field);
    std::string value;
    bool adj = false;
    if (f.find("GAMENAME") != std::string::npos) value = Session.GameTitle;
    else if (f.find("VERSION") != std::string::npos) value = "Version " + Session.VersionText;
    else if (f.find("COPYRIGHT") != std::string::npos) value = Session.NoticeText;
    else if (f.find("BBSTYPE") != std::string::npos) value = Session.BbsType;
    else if (f.find("COMMENT") != std::string::npos) value = Session.CommentLine;
    else if (f.find("ADJ") != std::string::npos) {
        value = std::to_string(Session.MidnightMinutes);
        adj = true;
    } else if (f.find("BBS") != std::string::npos) value = Session.BbsName;
    else if (f.find("SYSOP") != std::string::npos) value = Session.SysopName;
    else if (f.find("FN") != std::string::npos) value = Session.BaseName;
    size_t width = adj ? value.size() : f.size();
    std::string out(width, ' ');
    size_t start = 0;  // 0-based
    if (f.find('~') != std::string::npos) {
        long column = (static_cast<long>(width) - static_cast<long>(value.size()) + 1) / 2;
        start = column > 1 ? static_cast<size_t>(column - 1) : 0;
    }
    for (size_t i = 0; i < value.size() && start + i < width; ++i) out[start + i] = value[i];
    return out;
}

void ShowMessage(int16_t n, bool clear) {
    if (clear) SetColor(16, -1);
    std::string message;
    std::string name = Session.BaseName + ".SLB";
    if (!platform::FileExists(name)) LibraryFailure("The text library " + name + " is missing", 53);
    try {
        std::string library = Trapped([&] { return platform::ReadFileBytes(name, ReadShare(), LibraryBytes); });
        Session.ShareRetries = 0;
        // Cut out of the library's own buffer: a copy made while the buffer
        // is held would lie beyond it in the heap, and stay cached there
        // after both are gone, in every idle node.
        const Span span = MessageSpan(library, n);
        library.resize(span.at + span.length);
        library.erase(0, span.at);
        message = std::move(library);
    } catch (const LibraryFault& fault) {
        LibraryFailure(fault.what, 62);
    }
    Session.OutputText.clear();
    size_t i = 0;
    while (i < message.size()) {
        char c = message[i];
        if (c == '\x1b') {
            FlushCollected();
            if (i + 1 >= message.size()) break;
            char command = message[i + 1];
            auto arg = [&](size_t k) { return static_cast<uint8_t>(message[i + 1 + k]); };
            if ((command == 'F' || command == 'B' || command == 'J') && i + 2 < message.size()) {
                int value = arg(1) == '0' ? 0 : arg(1);
                if (command == 'F') SetColor(static_cast<int16_t>(value), -1);
                else if (command == 'B') SetColor(-1, static_cast<int16_t>(value));
                else {
                    Session.OutputText = "\x1bJ" + std::to_string(arg(1));
                    DoorPrintHere(-1, -1);
                }
                i += 3;
            } else if (command == 'P' && i + 3 < message.size()) {
                DoorPrint(arg(1), arg(2), -1, -1, 0);
                i += 4;
            } else if (command == 'F' || command == 'B' || command == 'J' || command == 'P') {
                break;  // a command cut off by the end of the message
            } else {
                ++i;  // ESC dropped; the next character shows as plain text
                Session.OutputText += message[i];
                ++i;
            }
        } else if (c == '@') {
            size_t close = message.find('@', i + 1);
            if (close == std::string::npos) {
                Session.OutputText += c;
                ++i;
                continue;
            }
            FlushCollected();
            Session.OutputText = FieldText(std::string_view(message).substr(i, close - i + 1));
            DoorPrintHere(-1, -1);
            i = close + 1;
        } else {
            Session.OutputText += c;
            ++i;
        }
    }
    FlushCollected();
    if (Session.EndAfterMessage) {
        platform::Host().console.SetAttr(7);
        DoorShutdown();
    }
}

void ShowHelp(int16_t colour) {
    Session.TableShown = false;
    ShowMessage(18, true);
    auto lines = Trapped([&] { return platform::ReadTextLines(Session.BaseName + ".HPS", ReadShare(), InstructionLines); });
    // The file is closed already; a page left with "A" must not carry its retries over.
    Session.ShareRetries = 0;
    int counter = 0;
    int column = 1;
    for (std::string& line : lines) {
        ++counter;
        if (!line.empty() && line[0] == '~') {
            line[0] = ' ';
            column = std::max<int>(1, 40 - static_cast<int>(line.size() / 2));
        }
        Session.OutputText = line;
        DoorPrint(static_cast<int16_t>(counter + 3), static_cast<int16_t>(column), colour, -1, 0);
        if (counter == 18) {
            counter = 0;
            ShowMessage(19, false);
            InputKey(InputKind::AlphaNumeric);
            if (Upper(Session.LastKey) == "A") return;
            ClearLines(4, 1, 21);
            ClearLines(23, 1, 23);
        }
    }
    ShowMessage(20, false);
    InputKey(InputKind::AlphaNumeric);
    ClearLines(23, 26, 23);
}

void TitleScreen() {
    std::string extension;
    if (Session.DisplayMode == 1) extension = ".ANS";
    else if (Session.DisplayMode == 2) extension = ".ASC";
    else return;
    std::string name = Session.BaseName + extension;
    if (!platform::FileExists(name)) return;
    SetColor(16, -1);
    std::string text = Trapped([&] { return platform::ReadFileBytes(name, ReadShare(), ScreenBytes); });
    Session.ShareRetries = 0;  // closed already, and "S" returns early
    if (!text.empty()) text.pop_back();  // the last byte is never shown
    if (size_t at = text.find("\x1b[2J"); at != std::string::npos) text.erase(at, 4);
    size_t piece = text.size() / 23;
    size_t rest = text.size() % 23;
    platform::AnsiInterpreter console(platform::Host().console);
    size_t at = 0;
    for (int k = 0; k < 23; ++k) {
        std::string_view part = std::string_view(text).substr(at, piece);
        console.Feed(part);
        Session.LastKey = ReadPauseKey();
        if (!Session.LocalMode) {
            CheckCarrier();
            Session.LastKey = ReadKey();
            SendToCaller(part);
        }
        if (Upper(Session.LastKey) == "S") return;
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

void BlindsWipe() {
    static const int bandLeft[5] = {1, 17, 33, 49, 65};
    for (int step = 0; step < 12; ++step) {
        for (int band = 0; band < 5; ++band) {
            int16_t left = static_cast<int16_t>(bandLeft[band]);
            int16_t right = static_cast<int16_t>(left + 15);
            int16_t topLines = band % 2 == 0 ? -1 : 1;  // down, up, down, up, down
            ScrollWindow(1, left, 12, right, topLines, 7);
            ScrollWindow(13, left, 23, right, static_cast<int16_t>(-topLines), 7);
        }
        Pause(0.0075, false);
    }
}
