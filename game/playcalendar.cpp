#include "game/playcalendar.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "door/calendar.h"
#include "door/config.h"
#include "door/errortrap.h"
#include "door/input.h"
#include "door/output.h"
#include "game/closing.h"
#include "game/entry.h"
#include "game/records.h"
#include "game/rounds.h"
#include "game/table.h"

namespace {

std::string Code(int code) { return std::string(1, static_cast<char>(code)); }

// Seven pieces of `inner` separated by `between`.
std::string Seven(const std::string& inner, int between) {
    std::string out = inner;
    for (int i = 1; i < 7; ++i) out += Code(between) + inner;
    return out;
}

// A frame piece after one in a colour of its own: back to the frame's colour.
void Frame(const std::string& text) { PrintText(AtCursor, AtCursor, Colour::Magenta, Colour::Black, text); }

// A count of days raised by one.  The player file keeps its counts in 16
// bits, and the session's extra days are added to them: a count past what
// 16 bits hold is an overflow.
template <class Count>
void CountUp(Count& count) {
    if (count == INT16_MAX) RaiseError(RunError::Overflow);
    ++count;
}

// Reads one key until it is Y or N; returns true for Y.
bool AskYesNo() {
    for (;;) {
        std::string key = UpperCase(InputKey(InputKind::AlphaNumeric).text);
        if (key == "Y") return true;
        if (key == "N") return false;
    }
}

[[noreturn]] void EndWithBanner() {
    GameOver(false);
}

// Steps before a further day: returns only when the caller has taken one.
void OfferExtraDay() {
    SavePlayer();
    if (Game.MissedDays > 0) {
        // While missed days remain, only they may be chosen.
        Game.PlayAheadStartDay = 32;
    } else if (Game.Today < Game.PlayAheadStartDay || Game.AheadDays <= 0) {
        EndWithBanner();
    }
    if (Game.ExtraDaysPerDay <= Game.ExtraDaysThisSession) EndWithBanner();
    if (Game.ExtraDaysPerDay <= Game.Player.ExtraDaysToday) EndWithBanner();
    if (!Game.CameInPlayed) {
        ClearCards();
        PrintText(9, 58, Colour::White, Colour::Black, "Check For");
        PrintText(10, 50, Colour::LightRed, Colour::Keep, "Missed ");
        PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "Or ");
        PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, "Play Ahead ");
        PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "Days ?");
        PrintText(12, 57, Colour::Magenta, Colour::Keep, "[");
        for (auto [text, fg] : {std::pair{"Y", 15}, {"]", 5}, {"es ", 15}, {"/ [", 5}, {"N", 15}, {"]", 5}, {"o", 15}})
            PrintText(AtCursor, AtCursor, fg, Colour::Keep, text);
        if (!AskYesNo()) EndWithBanner();
        PrintText(1, 1, ClearWindow, Colour::Keep, "");
    }
    Session.TableShown = false;
    const bool aheadOpen = Game.Today >= Game.PlayAheadStartDay;
    const int lastDay = aheadOpen ? DaysInMonth() : Game.Today;
    ShowCalendar(aheadOpen);
    if (Game.MissedDays > 0) PrintText(17, 24, Colour::Yellow, Colour::Black, "Make-Up Missed Days?");
    else PrintText(17, 26, Colour::Yellow, Colour::Black, "Play Days Ahead?");
    for (auto [text, fg] : {std::pair{" [", 14}, {"Y", 15}, {"]es / [", 14}, {"N", 15}, {"]o", 14}})
        PrintText(AtCursor, AtCursor, fg, Colour::Keep, text);
    if (!AskYesNo()) {
        if (Game.CameInPlayed) {
            Session.ExitReason = Exit::AlreadyPlayed;
            CloseGame();
        }
        GameOver(true);
    }
    Game.CameInPlayed = false;
    PrintText(19, Game.DialogueColumn + 4, Colour::Keep, Colour::Black, std::string(33, ' '));
    PrintText(19, 30, Colour::Yellow, Colour::Keep, "Enter Day Number:");
    int day;
    for (;;) {
        const Answer answer = InputField(19, 48, Colour::White, Colour::Black, 4, InputKind::Digits,
                                         KeyEcho::Positioned);
        // After a sysop chat (its rectangle already drawn back) or a local
        // navigation key the day is simply asked again: neither is an answer.
        const std::string& typed = answer.text;
        if (answer.ended == Ended::Chat || (!typed.empty() && (typed[0] < '0' || typed[0] > '9'))) continue;
        const int32_t d = NumericValue(typed);
        if (d <= 0) {
            // Leaving here has no reason of its own.
            Session.ExitReason = Exit::None;
            CloseGame();
        }
        if (d <= lastDay && Game.Player.DayMap.size() >= static_cast<size_t>(d) &&
            Game.Player.DayMap[static_cast<size_t>(d - 1)] == 'O') {
            day = d;
            break;
        }
        PrintText(19, 48, Colour::Keep, Colour::Black, "  ");
    }
    Game.Player.DayMap[static_cast<size_t>(day - 1)] = 'X';
    Game.PlayAheadStartDay = Game.PlayAheadStartDayConfigured;
    Game.PlayDay = day;
    if (Game.Today > day) --Game.MissedDays;
    else --Game.AheadDays;
    CountUp(Game.Player.DaysPlayed);
    CountUp(Game.Player.ExtraDaysToday);
    CountUp(Game.ExtraDaysThisSession);
    SavePlayer();
}

}  // namespace

void GameEnd() {
    for (;;) {
        OfferExtraDay();
        PlayOneGame();
    }
}

int WeekdayOfFirst(int month, int year) {
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    long count = 0;
    for (int y = 1899; y < year; ++y) count += IsLeapYear(y) ? 2 : 1;
    count += before[(month - 1) % 12];
    if (IsLeapYear(year) && month > 2) count += 1;
    return static_cast<int>(((count % 7) + 7) % 7);
}

void ShowCalendar(bool aheadOpen) {
    const std::string date = DateText();
    const int month = NumericValue(date.substr(0, 2));
    const int year = NumericValue(date.substr(6, 4));
    const int days = DaysInMonth();

    PrintText(3, 21, Colour::White, Colour::Black, "Sun   Mon   Tue   Wed   Thu   Fri   Sat");
    PrintText(4, 19, Colour::Magenta, Colour::Black,
              Code(Glyph::TopLeft2) + Seven(Repeat(Glyph::Horizontal2, 5), Glyph::TopTee12) + Code(Glyph::TopRight2));
    const std::string side = Code(Glyph::Vertical2) + "   ";
    const std::string cells = Seven("     ", Glyph::Vertical1);
    const std::string rule = Seven(Repeat(Glyph::Horizontal1, 5), Glyph::Cross1);
    const char* status = "STATUS";
    for (int row = 5; row <= 18; ++row) {
        // Each row starts in the frame colour still in force: no colour is sent.
        auto start = [row](const std::string& text) { PrintText(row, 15, Colour::Keep, Colour::Keep, text); };
        if (row == 5) {
            start(Code(Glyph::TopLeft21) + Repeat(Glyph::Horizontal1, 3) + Code(Glyph::RightTee21) + cells +
                  Code(Glyph::LeftTee21) + Repeat(Glyph::Horizontal1, 3) + Code(Glyph::TopRight21));
        } else if (row <= 13) {
            const bool ruled = row % 2 == 0;
            const std::string line = side + Code(ruled ? Glyph::LeftTee21 : Glyph::Vertical2) + (ruled ? rule : cells) +
                                     Code(ruled ? Glyph::RightTee21 : Glyph::Vertical2);
            if (row >= 8) {
                start(line + " ");
                PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, std::string(1, status[row - 8]) + " ");
                Frame(Code(Glyph::Vertical2));
            } else {
                start(line + "   " + Code(Glyph::Vertical2));
            }
        } else if (row == 14) {
            std::string line = side + Code(Glyph::LeftTee21) + Repeat(Glyph::Horizontal1, 5) + Code(Glyph::Cross1) +
                               Repeat(Glyph::Horizontal1, 5);
            for (int i = 0; i < 5; ++i) line += Code(Glyph::BottomTee1) + Repeat(Glyph::Horizontal1, 5);
            start(line + Code(Glyph::RightTee21) + "   " + Code(Glyph::Vertical2));
        } else if (row == 15) {
            start(side + Code(Glyph::Vertical2) + "     " + Code(Glyph::Vertical1));
            for (auto [text, fg] : {std::pair{" O", Colour::LightRed},
                                    {"=", Colour::White},
                                    {"Playable", Colour::LightCyan},
                                    {" X", Colour::LightRed},
                                    {"=", Colour::White},
                                    {"Played", Colour::LightCyan},
                                    {" U", Colour::LightRed},
                                    {"=", Colour::White},
                                    {"Unplayable", Colour::LightCyan}})
                PrintText(AtCursor, AtCursor, fg, Colour::Keep, text);
            Frame("  " + Code(Glyph::Vertical2) + "   " + Code(Glyph::Vertical2));
        } else if (row == 16) {
            start(side + Code(Glyph::LeftTee21) + Repeat(Glyph::Horizontal1, 5) + Code(Glyph::BottomRight1));
            PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "  ## ");
            PrintText(AtCursor, AtCursor, Colour::Cyan, Colour::Keep, "Make-Up Days Allowed Per Day  ");
            Frame(Code(Glyph::Vertical2) + "   " + Code(Glyph::Vertical2));
        } else if (row == 17) {
            start(side + Code(Glyph::Vertical2) + std::string(41, ' ') + Code(Glyph::Vertical2) + "   " +
                  Code(Glyph::Vertical2));
        } else {
            start(Code(Glyph::BottomLeft2) + Repeat(Glyph::Horizontal2, 3) + Code(Glyph::BottomTee2) +
                  Repeat(Glyph::Horizontal2, 41) + Code(Glyph::BottomTee2) + Repeat(Glyph::Horizontal2, 3) +
                  Code(Glyph::BottomRight2));
        }
    }

    int m = month;
    const std::string name = UpperCase(MonthName(m));
    const int first = name.size() <= 3 ? 10 : name.size() <= 5 ? 9 : name.size() <= 8 ? 8 : 7;
    for (size_t i = 0; i < name.size(); ++i)
        PrintText(first + static_cast<int>(i), 17, Colour::White, Colour::Black, std::string(1, name[i]));

    std::string allowed = std::to_string(Game.ExtraDaysPerDay);
    if (Game.ExtraDaysPerDay >= 0 && Game.ExtraDaysPerDay < 10) allowed = "0" + allowed;
    PrintText(16, 28, Colour::Keep, Colour::Keep, allowed);

    int column = 20 + 6 * WeekdayOfFirst(month, year);
    int row = 5;
    for (int d = 1; d <= days; ++d) {
        char state = static_cast<size_t>(d) <= Game.Player.DayMap.size()
                         ? Game.Player.DayMap[static_cast<size_t>(d - 1)]
                         : 'O';
        if (d > Game.Today && !aheadOpen) state = 'U';
        PrintText(row, column, d == Game.Today ? 7 : 15, Colour::Black, (d < 10 ? " " : "") + std::to_string(d));
        PrintText(AtCursor, AtCursor,
                  state == 'O'   ? 10
                  : state == 'X' ? 12
                                 : 3,
                  Colour::Keep, std::string(" ") + state);
        if (column == 56) {
            column = 20;
            row += 2;
        } else {
            column += 6;
        }
    }
}
