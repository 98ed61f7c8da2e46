#include "door/input.h"

#include <cctype>
#include <cmath>
#include <string_view>

#include "door/errortrap.h"
#include "door/guard.h"
#include "door/hooks.h"
#include "door/line.h"
#include "door/output.h"
#include "door/session.h"
#include "door/time_warning.h"
#include "platform/host.h"
#include "platform/key_codes.h"

namespace {

constexpr int32_t InactivitySeconds = 300;

bool Accepted(InputKind kind, char key) {
    static constexpr std::string_view alphaNum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    static constexpr std::string_view alpha = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    static constexpr std::string_view digits = "0123456789";
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    switch (kind) {
        case InputKind::AlphaNumeric: return alphaNum.find(upper) != std::string_view::npos;
        case InputKind::Alpha: return alpha.find(upper) != std::string_view::npos;
        case InputKind::Digits: return digits.find(upper) != std::string_view::npos;
        default: return true;
    }
}

// The sysop's function keys, wherever a key is read.  Returns the key name
// of a navigation key, "" for everything else.
std::string ExtendedKey(char scan) {
    switch (static_cast<char>(std::toupper(static_cast<unsigned char>(scan)))) {
        case Scan::F1: TimeUp(); return "";
        case Scan::F2: TimeDown(); return "";
        case Scan::F7:
            Session.InChat = true;
            SysopChat();
            return "";
        case Scan::F10: Session.ExitReason = Exit::ForcedOff; ForceBack();
        case Scan::AltK: ToggleKeyboard(); return "";
        case Scan::Right: return "ARROW_RT";
        case Scan::Left: return "ARROW_LF";
        case Scan::Up: return "ARROW_UP";
        case Scan::Down: return "ARROW_DN";
        case Scan::Home: return "HOME";
        case Scan::End: return "END";
        case Scan::PageUp: return "PAGE_UP";
        case Scan::PageDown: return "PAGE_DN";
        case Scan::Insert: return "INSERT";
        case Scan::Delete: return "DELETE";
        default: return "";
    }
}

bool IsExtended(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

// Keys typed on the console before the door asks for one are not answers,
// but the sysop's F1, F2, F7 and F10 among them still count.
void ActOnSysopKey(const std::string& key) {
    if (!IsExtended(key)) return;
    char scan = static_cast<char>(std::toupper(static_cast<unsigned char>(key[1])));
    if (scan == Scan::F1 || scan == Scan::F2 || scan == Scan::F7 || scan == Scan::F10) ExtendedKey(scan);
}

// Console keys taken in one flush at most (the keyboard's own read-ahead is smaller).
constexpr int kMostConsoleKeys = 256;

void TimeOut() {
    PrintText(1, 1, ClearWindow, Colour::Black, "");
    PrintText(1, 1, Colour::White, Colour::Keep, "No input in ");
    PrintText(AtCursor, AtCursor, Colour::Red, Colour::Keep, "5");
    PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, " minutes! ");
    Session.ExitReason = Exit::InactivityTimeOut;
    CloseSession();
}

}  // namespace

std::string ReadConsoleKey() {
    auto* keyboard = platform::Host().keyboard;
    return keyboard ? keyboard->ReadKey() : std::string();
}

std::string ReadKey() {
    auto* line = platform::Host().line;
    if (!line || !line->CharsWaiting()) return "";
    return std::string(1, static_cast<char>(line->ReadChar()));
}

double SecondsToNextChange(double now) {
    // The checks read the time of day rounded to whole seconds: second s is
    // read from half a second before it on, and an idle pass never comes
    // before the next half second, so every pass sees what a pass at each
    // half second would have seen.
    const int32_t second = static_cast<int32_t>(std::lrint(now));
    int32_t until = SecondsUntilTimeChange(second);
    if (!Session.LocalMode) {
        int32_t idle = second - Session.LastKeyTime;
        if (idle < 0) idle += 86400;
        if (idle < InactivitySeconds) until = std::min(until, InactivitySeconds - idle);
    }
    double wake = std::max(second + until - 0.5, std::floor(now + 0.5) + 0.5);
    // The date changes at midnight.
    wake = std::min(wake, 86400.0);
    return wake - now;
}

platform::WaitResult IdleWait() {
    PresentScreens();
    return platform::WaitForInput(SecondsToNextChange(TimeOfDay()));
}

std::string ReadPauseKey() {
    std::string key = ReadConsoleKey();
    ActOnSysopKey(key);
    return key;
}

// Throws away what is waiting when it starts, and no more: keys that go on
// arriving (a caller's flood) must not hold the door here.
void FlushKeys() {
    for (int n = 0; n < kMostConsoleKeys; ++n) {
        std::string key = ReadConsoleKey();
        if (key.empty()) break;
        ActOnSysopKey(key);
    }
    auto* line = platform::Host().line;
    if (!Session.LocalMode && line)
        for (size_t left = line->Waiting(); left > 0 && !ReadKey().empty(); --left) {
        }
}

Answer InputKey(InputKind kind) { return InputField(-1, -1, Colour::Keep, Colour::Keep, 1, kind, KeyEcho::AtCursor); }

Answer InputField(int row, int col, int fg, int bg, int maxLength, InputKind kind, KeyEcho echo,
                  std::string_view shown) {
    auto& console = platform::Host().console;
    SetColor(fg, bg);
    std::string buffer;
    int cursor = col;
    bool pending = false;
    if (!shown.empty() && row > 0) {
        buffer = shown;
        std::string field = buffer;
        if (static_cast<int>(field.size()) < maxLength) field.append(static_cast<size_t>(maxLength) - field.size(), ' ');
        PrintText(row, col, Colour::Keep, Colour::Keep, field);
        cursor = col + static_cast<int>(buffer.size());
        pending = true;
        console.Locate(row, cursor);
        PrintText(row, cursor, fg, bg, "");
    } else if (!shown.empty()) {
        PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Keep, shown);
    } else if (maxLength > 1) {
        PrintText(row, col, fg, bg, std::string(static_cast<size_t>(maxLength), ' '));
        PrintText(row, col, fg, bg, "");
        console.Locate(row, col);
        console.ShowCursor(true);
    }
    Session.LastKeyTime = TimeOfDaySeconds();

    // Keys typed on the console before the question are not answers to it,
    // but the sysop's function keys among them still count.
    for (std::string key = ReadConsoleKey(); !key.empty(); key = ReadConsoleKey()) ActOnSysopKey(key);

    // The last idle wait saw no key: no need to ask the keyboard again in the
    // pass straight after it.
    platform::WaitResult quiet;
    for (;;) {
        if (!Session.LocalMode) {
            int32_t idle = TimeOfDaySeconds() - Session.LastKeyTime;
            if (idle < 0) idle += 86400;
            if (idle >= InactivitySeconds) TimeOut();
        }
        CheckCarrier();
        CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow);
        if (DrawDueTimeWarning()) quiet = {};  // the warning's pause has read the keyboard since
        if (Session.InChat) {
            Session.InChat = false;
            return {Ended::Chat, {}};
        }
        std::string key = quiet.keyboardQuiet ? std::string() : ReadConsoleKey();
        if (IsExtended(key)) {
            std::string name = ExtendedKey(key[1]);
            if (!name.empty() && Session.LocalMode) return {Ended::Answer, name};
            key.clear();
        }
        if (key.empty() && !Session.LocalMode) key = ReadKey();
        quiet = {};
        if (key.empty()) {
            quiet = IdleWait();
            continue;
        }
        // Keys that keep coming (a flood) mean this loop never waits: what
        // the caller and the sysop are to see goes out all the same.
        PresentScreens();
        Session.LastKeyTime = TimeOfDaySeconds();
        char k = key[0];
        if (maxLength > 1 && (k == Key::Backspace || k == Key::Bell)) {
            pending = false;
            if (buffer.empty()) continue;
            buffer.pop_back();
            --cursor;
            console.Write(Session.LocalErase);
            if (!Session.LocalMode) SendToCaller(Session.RemoteErase);
            continue;
        }
        if (k == Key::Enter) return {Ended::Answer, maxLength > 1 ? buffer : key};
        if (!Accepted(kind, k)) continue;
        if (maxLength <= 1) return {Ended::Answer, key};
        if (pending) {
            PrintText(row, col, fg, bg, std::string(buffer.size(), ' '));
            cursor = col;
            buffer.clear();
            pending = false;
        }
        if (static_cast<int>(buffer.size()) >= maxLength) continue;
        buffer += k;
        console.Locate(row, cursor);
        console.ShowCursor(true);
        console.Write(key);
        if (!Session.LocalMode) {
            CheckCarrier();
            SendToCaller(echo == KeyEcho::Positioned ? CursorSequence(row, cursor) + key : key);
        }
        ++cursor;
    }
}
