#include "door/guard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "door/hooks.h"
#include "door/input.h"
#include "door/line.h"
#include "door/node.h"
#include "door/output.h"
#include "door/session.h"
#include "door/textlib.h"
#include "platform/host.h"
#include "platform/key_codes.h"
#include "platform/visible_text.h"

namespace {

constexpr uint8_t StatusAttr = Colour::Attribute(Colour::Black, Colour::Grey);

platform::Console& Con() { return platform::Host().console; }

void StatusText(int row, int col, const std::string& text) {
    auto& con = Con();
    con.Locate(row, col);
    con.Write(text);
}

int32_t FloorDiv(int32_t a, int32_t b) { return static_cast<int32_t>(std::floor(static_cast<double>(a) / b)); }

// Draws on the status line without disturbing the text window, the cursor or
// the colours, then puts the caller's cursor and colours back as they were.
template <class Draw>
void OnStatusLine(Draw draw) {
    auto& con = Con();
    int fg = Session.CurrentForeground, bg = Session.CurrentBackground;
    int row = con.CursorRow(), col = con.CursorCol();
    bool visible = con.CursorVisible();
    con.SetWindow(1, 25);
    con.SetAttr(StatusAttr);
    con.ShowCursor(false);
    draw();
    con.SetWindow(1, 23);
    con.Locate(row, col);
    con.ShowCursor(true);
    Session.CurrentForeground = fg;
    Session.CurrentBackground = bg;
    PrintText(row, col, fg, bg, "");
    // PrintText hides the cursor it places; a line being typed keeps its own.
    con.ShowCursor(visible);
}

std::string MinutesField(int minutes) {
    std::string text = (minutes < 0 ? "" : " ") + std::to_string(minutes);
    // Columns 77 to 80: the field never wraps onto the next row.
    text.resize(4, ' ');
    return text;
}

}  // namespace

void CheckTime(TimeRedraw redraw, TimeWarning warning) {
    int32_t now = TimeOfDaySeconds();
    // Midnight has passed.  A multi-node session is cut to end before it, so
    // for one that is still here (it sat at a start-up question past
    // midnight) the time is over, not a whole day left.
    if (now < Session.StartTime) now += 86400;
    Session.SecondsAllowed = Session.EndTime - now;
    Session.MinutesLeft = FloorDiv(Session.SecondsAllowed, 60);
    // Time used up ends the game proper at once, even when the minutes shown
    // have not changed since the start-up ran out of time.
    if (Session.SecondsAllowed <= 0 && Session.SessionPhase == Phase::Game) {
        Session.ExitReason = Exit::TimeLimit;
        ShowMessage(Message::TimeLimit, true);
        CloseSession();
    }
    if (redraw == TimeRedraw::WhenChanged && Session.MinutesLeft == Session.ShownMinutes) return;
    Session.ShownMinutes = Session.MinutesLeft;
    // During the start-up the door goes on; the first check of the game ends it.
    if (Session.SecondsAllowed <= 0) Session.ExitReason = Exit::TimeLimit;
    OnStatusLine([&] {
        StatusText(24, 77, MinutesField(Session.MinutesLeft));
        // The game's own time figures are drawn through PrintText, in the window.
        Con().SetWindow(1, 23);
        if (Session.TableShown) {
            if (Session.SessionPhase == Phase::Game && Session.TimeOnRow != 0) {
                int used = static_cast<int>(std::lrint((now - Session.StartTime) / 60.0));
                PrintText(Session.TimeOnRow, Session.TimeOnColumn, Session.TimeForeground, Session.TimeBackground,
                          std::to_string(used) + " ");
                PrintText(Session.TimeLeftRow, Session.TimeLeftColumn, Session.TimeForeground, Session.TimeBackground,
                          std::to_string(Session.MinutesLeft) + (Session.MinutesLeft < 10 ? " " : ""));
            }
            NoteMinutesLeft(warning);
        }
    });
}

int32_t SecondsUntilTimeChange(int32_t now) {
    if (now < Session.StartTime) now += 86400;
    const int32_t left = Session.EndTime - now;
    // The minutes, rounded down, drop when the seconds left fall below the
    // current whole minute.
    const int32_t untilMinute = left - 60 * FloorDiv(left, 60) + 1;
    return left > 0 ? std::min(untilMinute, left) : untilMinute;
}

void TimeUp() {
    // Never past midnight: the wall clock's.
    double now = WallTimeOfDay();
    double limit = Session.MultiNode ? 86400 - now - 5 : std::min(86400 - now, 5940.0);
    // On a multi-node board the added minute itself must end before
    // midnight: the nodes' day changes there.
    bool room = Session.MultiNode ? Session.SecondsAllowed + 60 <= limit : Session.SecondsAllowed < limit;
    if (room && Session.SecondsAllowed < 5880) {
        ++Session.MinutesLeft;
        Session.SecondsAllowed += 60;
        Session.EndTime += 60;
        Session.LastKeyTime = TimeOfDaySeconds();
    }
    CheckTime(TimeRedraw::Always, TimeWarning::Held);
}

void TimeDown() {
    if (Session.SecondsAllowed > 60) {
        --Session.MinutesLeft;
        Session.SecondsAllowed -= 60;
        Session.EndTime -= 60;
        Session.LastKeyTime = TimeOfDaySeconds();
    }
    CheckTime(TimeRedraw::Always, TimeWarning::WhenLow);
}

void DrawStatusLine() {
    auto& con = Con();
    con.SetWindow(1, 25);
    con.ClearScreen();
    con.SetWindow(24, 25);
    con.SetAttr(StatusAttr);
    con.ClearWindow();
    Session.MinutesLeft = Session.SecondsAllowed / 60;
    // The cleared line shows no minutes: the next check draws them whatever
    // they are (an allowance of 0 minutes gives -1, the old start value).
    Session.ShownMinutes = std::numeric_limits<int16_t>::min();
    std::string speed = "Baud: " + platform::VisibleText(Session.ConnectText);
    std::string marks;
    if (Session.Fossil != FossilLine::NotAsked) marks += " F";
    if (!Session.NodeText.empty()) marks += " / Node " + platform::VisibleText(NodeShown(Session.NodeText));
    std::string title = Session.GameTitle + " " + Session.VersionText;
    // Centred, unless a long speed with the FOSSIL mark and the node (a
    // DOOR32.SYS's "115200") would run under it: then the title starts a
    // blank after them, as far as the keyboard marker leaves room for it.
    // What still does not fit is cut from the speed, so the node stays whole.
    const int centred = std::max(1, (79 - static_cast<int>(title.size())) / 2);
    const int lastRoom = 64 - 1 - static_cast<int>(title.size());
    const int room = std::max(0, lastRoom - 3);  // from column 2 to the blank before the title
    if (static_cast<int>(speed.size() + marks.size()) > room)
        speed.resize(static_cast<size_t>(std::max(0, room - static_cast<int>(marks.size()))));
    const std::string baud = (speed + marks).substr(0, static_cast<size_t>(room));
    const int afterBaud = 2 + static_cast<int>(baud.size()) + 1;
    StatusText(24, 2, baud);
    StatusText(24, std::max(centred, std::min(afterBaud, lastRoom)), title);
    StatusText(24, 72, "Time:");
    std::string name = platform::VisibleText(Session.CallerName.substr(0, 19)) + " ";
    if (name.size() < 19) name.append(19 - name.size(), '*');
    StatusText(25, 2, "User: [" + name + "]");
    StatusText(25, 31, "[F1]=TimeUp");
    StatusText(25, 45, "[F2]=TimeDn");
    StatusText(25, 59, "[F7]=Chat");
    StatusText(25, 71, "[F10]=BBS");
    con.SetWindow(1, 23);
    con.Locate(1, 1);
    con.ShowCursor(true);
}

void ToggleKeyboard() {
    Session.KeyboardMarker = !Session.KeyboardMarker;
    OnStatusLine([] { StatusText(24, 64, Session.KeyboardMarker ? "KeyBrd" : "      "); });
}

namespace {

struct ChatArea {
    int top, bottom;  // the rows this side writes in
    int fg;
    const char* colour;  // the same colour for the caller's terminal
    int row, col;
};

void ChatErase(ChatArea& area) {
    if (area.row == area.top && area.col == 20) return;
    if (area.col <= 20) {
        --area.row;
        area.col = 62;
        return;
    }
    auto& con = Con();
    con.Locate(area.row, area.col);
    con.Write(Session.LocalErase);
    if (!Session.LocalMode) SendToCaller(CursorSequence(area.row, area.col) + Session.RemoteErase);
    --area.col;
}

void ChatWrite(ChatArea& area, char key) {
    if (key == Key::Enter) {
        ++area.row;
        area.col = 19;
        key = ' ';
    } else if (area.col >= 62) {
        ++area.row;
        area.col = 20;
    }
    auto& con = Con();
    if (area.row > area.bottom) {
        for (int row = area.top; row <= area.bottom; ++row) {
            con.Locate(row, 20);
            con.SetAttr(static_cast<uint8_t>(area.fg));
            con.Write(std::string(43, ' '));
            if (!Session.LocalMode) SendToCaller(CursorSequence(row, 20) + "\x1b[40m" + std::string(43, ' '));
        }
        area.row = area.top;
        area.col = 20;
    }
    con.Locate(area.row, area.col);
    con.SetAttr(static_cast<uint8_t>(area.fg));
    con.Write(std::string(1, key));
    if (!Session.LocalMode)
        SendToCaller(CursorSequence(area.row, area.col) + area.colour + std::string(1, key));
    ++area.col;
}

bool ChatPrintable(const std::string& key) {
    if (key.size() != 1) return false;
    unsigned char c = static_cast<unsigned char>(key[0]);
    return (c >= ' ' && c <= '~') || c == Key::Enter;
}

}  // namespace

void SysopChat() {
    bool tableWasShown = Session.TableShown;
    Session.TableShown = false;
    auto& con = Con();
    std::vector<platform::Cell> saved;
    for (int row = 6; row <= 16; ++row)
        for (int col = 17; col <= 64; ++col) saved.push_back(con.Read(row, col));
    ShowMessage(Message::SysopChatFrame, false);
    ChatArea sysop{7, 10, Colour::Yellow, "\x1b[1;33m", 7, 20};
    ChatArea caller{12, 15, Colour::LightCyan, "\x1b[1;36m", 12, 20};
    PrintText(12, 20, Colour::LightCyan, Colour::Black, "");
    con.SetForeground(Colour::LightCyan);
    con.SetBackground(Colour::Black);
    con.Locate(7, 20);
    con.ShowCursor(true);
    platform::WaitResult quiet;  // the last idle wait saw no key
    for (;;) {
        CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow);
        CheckCarrier();
        std::string sysopKey = quiet.keyboardQuiet ? "" : ReadConsoleKey();
        std::string callerKey = !Session.LocalMode ? ReadKey() : "";
        quiet = {};
        if (sysopKey.empty() && callerKey.empty()) {
            quiet = IdleWait();
            continue;
        }
        // A caller who types without pause keeps this loop from waiting:
        // both screens are brought up to date all the same.
        PresentScreens();
        if (IsKey(sysopKey, Key::Escape)) break;
        if (IsKey(sysopKey, Key::Backspace)) {
            ChatErase(sysop);
            continue;
        }
        if (IsKey(callerKey, Key::Bell) || IsKey(callerKey, Key::Backspace)) {
            ChatErase(caller);
            continue;
        }
        if (ChatPrintable(callerKey)) ChatWrite(caller, callerKey[0]);
        if (ChatPrintable(sysopKey)) ChatWrite(sysop, sysopKey[0]);
        con.Locate(sysop.row, std::min(sysop.col, 80));
        con.ShowCursor(true);
    }
    size_t at = 0;
    for (int row = 6; row <= 16; ++row) {
        for (int col = 17; col <= 64; ++col, ++at) {
            const platform::Cell& cell = saved[at];
            const std::string ch(1, static_cast<char>(cell.ch));
            int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
            if (col == 17) PrintText(row, 17, fg, bg, ch);
            else PrintText(AtCursor, AtCursor, fg, bg, ch);
        }
    }
    Session.LastKeyTime = TimeOfDaySeconds();
    if (tableWasShown) Session.TableShown = true;
}
