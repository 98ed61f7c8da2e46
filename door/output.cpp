#include "door/output.h"

#include "door/line.h"
#include "door/session.h"
#include "platform/ansi.h"
#include "platform/host.h"

namespace {

std::string callerBuffer;
// A screen's bytes gather in one buffer of a screen's size once they are
// more than a line's few, not one grown step by step: every outgrown step
// would stay cached by the heap for its size, and a node idle at the menu
// would keep them all.  A line's few (the minutes left, an echo) stay small.
constexpr size_t kLineBytes = 128, kScreenBytes = 4096;

platform::Console& Con() { return platform::Host().console; }

bool Remote() { return !Session.LocalMode; }

// The ANSI colour digit of a PC colour 0-7.
char AnsiDigit(int pc) { return static_cast<char>('0' + platform::kSwapRedBlue[static_cast<size_t>(pc)]); }

}  // namespace

std::string ForegroundSequence(int fg) {
    if (fg == ClearWindow) return "\x1b[2J";
    if (fg < 0 || fg > Colour::LastForeground) return "";
    std::string s = fg < Colour::DarkGrey ? "\x1b[0;3" : "\x1b[1;3";
    s += AnsiDigit(fg & 7);
    s += 'm';
    return s;
}

std::string BackgroundSequence(int bg) {
    if (bg < 0 || bg > Colour::LastBackground) return "";
    std::string s = "\x1b[4";
    s += AnsiDigit(bg);
    s += 'm';
    return s;
}

std::string CursorSequence(int row, int col) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

void SendToCaller(std::string_view bytes) {
    if (!Remote() || bytes.empty()) return;
    if (callerBuffer.capacity() < kScreenBytes && callerBuffer.size() + bytes.size() > kLineBytes)
        callerBuffer.reserve(kScreenBytes);
    callerBuffer.append(bytes);
    // A runaway screen must not grow the buffer without bound.
    if (callerBuffer.size() >= 64 * 1024) FlushOutput();
}

void FlushOutput() {
    if (callerBuffer.empty()) {
        // What the line could not take before goes on out before each wait.
        auto* line = platform::Host().line;
        if (Remote() && line && line->PendingOutput() > 0) line->Transmit({});
        return;
    }
    std::string bytes;
    bytes.swap(callerBuffer);
    if (Remote() && platform::Host().line) platform::Host().line->Transmit(bytes);
}

const std::string& PendingCallerBytes() { return callerBuffer; }

void PresentScreens() {
    FlushOutput();
    platform::Present();
}

void SetColor(int fg, int bg) {
    if (Session.DisplayMode == Display::Mono) {
        if (fg == Colour::Black) fg = bg == Colour::Grey ? Colour::Black : Colour::Grey;
        else if (fg >= Colour::Blue && fg <= Colour::Grey) fg = Colour::Grey;
        else if (fg >= Colour::LightBlue && fg <= Colour::White) fg = Colour::White;
        if (bg >= Colour::Black && bg <= Colour::Brown) bg = Colour::Black;
    }
    auto& con = Con();
    std::string fgSeq, bgSeq;
    if (fg >= 0) {
        if (fg <= Colour::LastForeground) {
            con.SetForeground(fg);
            Session.CurrentForeground = fg;
            fgSeq = ForegroundSequence(fg);
        } else if (fg == ClearWindow) {
            fgSeq = ForegroundSequence(ClearWindow);
        }
        // The intensity-0 sequence resets the terminal's background, and a
        // clear should fill with the current one: send it again.
        const bool bright = fg >= Colour::DarkGrey && fg <= Colour::White;
        if (!bright && bg < 0 && Session.CurrentBackground != Colour::Black) bg = Session.CurrentBackground;
    }
    if (bg >= 0 && bg <= Colour::LastBackground) {
        con.SetBackground(bg);
        Session.CurrentBackground = bg;
        bgSeq = BackgroundSequence(bg);
    }
    if (Session.ConsoleType == Display::Mono) {
        if (fg >= 0) {
            if (bg > Colour::Black) {
                con.SetForeground(Colour::Black);
                con.SetBackground(Colour::Grey);
            }
            if (fg == Colour::Black) con.SetForeground(Colour::Black);
            else if (fg <= Colour::Grey) con.SetForeground(Colour::Grey);
            else if (fg == Colour::DarkGrey) con.SetForeground(Colour::DarkGrey);
            else if (fg <= Colour::White) con.SetForeground(Colour::White);
        }
        if (bg >= 0) con.SetBackground(bg <= Colour::Brown ? Colour::Black : Colour::Grey);
    }
    std::string bytes;
    if (fg == ClearWindow) {
        bytes = bgSeq + fgSeq;
        con.ClearWindow();
    } else {
        bytes = fgSeq + bgSeq;
    }
    if (Remote()) {
        CheckCarrier();
        SendToCaller(bytes);
    }
}

void PrintText(int row, int col, int fg, int bg, std::string_view text, PrintMode mode) {
    SetColor(fg, bg);
    CheckCarrier();
    if (Remote() && text == "\x07") text = {};
    std::string bytes;
    if (row > 0) bytes = CursorSequence(row, col);
    std::string blanks;
    if (text.size() >= 2 && text[0] == '\x1b' && text[1] == 'J') {
        std::string_view count = text.substr(2);
        bytes += "\x1b[";
        bytes += count;
        bytes += 'C';
        int n = 0;
        for (char c : count) {
            if (c < '0' || c > '9' || n > 2000) break;
            n = n * 10 + (c - '0');
        }
        blanks.assign(static_cast<size_t>(n), ' ');
        text = blanks;
    } else {
        bytes += text;
    }
    if (mode != PrintMode::Text) bytes += "\r\n";
    if (mode != PrintMode::CallerLine) {
        auto& con = Con();
        if (row > 0) {
            con.Locate(row, col);
            con.ShowCursor(false);
        }
        con.Write(text);
        if (mode == PrintMode::Line) con.NewLine();
    }
    if (Remote()) SendToCaller(bytes);
}

void ClearLines(int fromRow, int col, int toRow) {
    auto& con = Con();
    for (int row = fromRow; row <= toRow; ++row) {
        if (Remote()) {
            CheckCarrier();
            SendToCaller(CursorSequence(row, col) + "\x1b[K");
        }
        con.Locate(row, col);
        con.ShowCursor(false);
        if (col <= 80) con.Write(std::string(static_cast<size_t>(81 - col), ' '));
    }
}

std::string FormatThousands(std::string_view text) {
    size_t start = text.find_first_not_of(' ');
    std::string digits = start == std::string_view::npos ? std::string() : std::string(text.substr(start));
    if (digits.size() <= 3) return digits;
    size_t head = digits.size() % 3;
    std::string out = digits.substr(0, head);
    for (size_t i = head; i < digits.size(); i += 3) {
        out += ',';
        out += digits.substr(i, 3);
    }
    if (!out.empty() && out[0] == ',') out.erase(0, 1);
    return out;
}

std::string Repeat(int code, int count) { return std::string(static_cast<size_t>(count), static_cast<char>(code)); }

void ResetOutput() { callerBuffer.clear(); }

void PrintPlacements(std::initializer_list<Placement> pieces) {
    for (const Placement& p : pieces) PrintText(p.row, p.col, p.fg, p.bg, p.text);
}
