// The player data editor: the sysop's list of this month's players and a
// form for one record.
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "door/config.h"
#include "door/session.h"
#include "door/startfailure.h"
#include "door/textlib.h"
#include "game/records.h"
#include "platform/host.h"
#include "platform/screen_codes.h"
#include "sysop/fieldedit.h"
#include "sysop/form.h"
#include "sysop/screen.h"
#include "sysop/tools.h"

namespace {

constexpr int Plain = Colour::Attribute(Colour::Grey, Colour::Black);
constexpr int Marked = Colour::Attribute(Colour::Black, Colour::Grey);
constexpr int ValueAttr = Colour::Attribute(Colour::Yellow, Colour::Black);
constexpr int Notice = Colour::Attribute(Colour::White, Colour::Black);
constexpr int EditAttr = 112;
constexpr int ListTop = 8, ListBottom = 17, ListColumn = 26;
constexpr int ListRows = ListBottom - ListTop + 1;

struct FormField {
    int row, col, width;
    FieldKind kind;
};

constexpr int FieldCount = 6;
constexpr std::array<FormField, FieldCount + 1> Fields{{
    {},
    {7, 34, 30, FieldKind::Upper},    // name
    {8, 34, 15, FieldKind::Digits},   // monthly score, in points
    {9, 34, 2, FieldKind::Digits},    // days played
    {10, 34, 2, FieldKind::Digits},   // extra days today
    {11, 34, 10, FieldKind::Digits},  // last played, mm-dd-yyyy
    {12, 34, 31, FieldKind::Any},     // day map
}};

const std::array<std::vector<HelpLine>, FieldCount + 1> Help = {{
    {},
    {
        {18, 13, "This is the name of the player. Be careful editing this."},
    },
    {
        {17, 13, "This is the total Monthly Score. This can be any number"},
        {18, 13, "ranging from 0 to 922,337,203,685,477. Do Not use commas."},
    },
    {
        {17, 13, "This is the total days played in the current month. You"},
        {18, 13, "should subtract one from this when resetting a day."},
    },
    {
        {17, 12, "This is the number of Extra Days the user has played for"},
        {18, 12, "the current day. This works with the value set for extra"},
        {19, 12, "days in the configuration file."},
    },
    {
        {17, 13, "This is the date the player last played. If resetting"},
        {18, 13, "a players day so they can play again then set the date"},
        {19, 13, "back one day."},
    },
    {
        {17, 11, "The X's and O's represent the days of the month, 1 to 31."},
        {18, 11, "An X equals Played and O equals Not Played. If resetting"},
        {19, 11, "a players day then change the appropriate. X to an O."},
    },
}};

using Texts = std::array<std::string, FieldCount + 1>;

std::string TrimTrailing(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A typed score in points as Money, held to what Money can count.
Money ScoreValue(const std::string& text) {
    constexpr Money most = std::numeric_limits<Money>::max() / MoneyPerPoint;
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    bool negative = text[i] == '-';
    if (negative || text[i] == '+') ++i;
    Money points = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) points = std::min(points * 10 + (text[i] - '0'), most);
    return (negative ? -points : points) * MoneyPerPoint;
}

constexpr HelpArea HelpRows{17, 19, 8, 64};

void DrawValue(const Texts& field, int n) {
    const FormField& f = Fields[static_cast<size_t>(n)];
    DrawFieldValue(f.row, f.col, f.width, ValueAttr, field[static_cast<size_t>(n)]);
}

// The record from the form: what was typed, numbers left exactly as they
// were when their text was not changed.
PlayerRecord FromForm(const PlayerRecord& old, const Texts& shown, const Texts& field) {
    PlayerRecord record = old;
    record.Name = TrimBlanks(field[1]);
    if (field[2] != shown[2]) record.MonthlyScore = ScoreValue(field[2]);
    if (field[3] != shown[3]) record.DaysPlayed = NumericValue16(field[3]);
    if (field[4] != shown[4]) record.ExtraDaysToday = NumericValue16(field[4]);
    record.LastPlayed = field[5];
    record.DayMap = field[6];
    return record;
}

// One record in the form.  Returns when the sysop has saved it or left it.
void EditRecord(int32_t number, const PlayerRecord& old) {
    ConsoleClear(Plain);
    ConsoleMessage(Message::EditorRecordForm);
    Texts field;
    field[1] = TrimBlanks(old.Name);
    field[2] = std::to_string(old.MonthlyScore / MoneyPerPoint);
    field[3] = std::to_string(old.DaysPlayed);
    field[4] = std::to_string(old.ExtraDaysToday);
    // Only trailing blanks go: a leading one is a day of the day map, and
    // dropping it would move every later day one place on saving.
    field[5] = TrimTrailing(old.LastPlayed);
    field[6] = TrimTrailing(old.DayMap);
    for (int n = 1; n <= FieldCount; ++n) {
        field[static_cast<size_t>(n)] = Padded(field[static_cast<size_t>(n)], Fields[static_cast<size_t>(n)].width);
        DrawValue(field, n);
    }
    const Texts shown = field;

    int n = 1;
    for (;;) {
        const FormField& f = Fields[static_cast<size_t>(n)];
        ShowFieldHelp(HelpRows, Plain, Help[static_cast<size_t>(n)]);
        int key = FieldEdit(field[static_cast<size_t>(n)], f.row, f.col, EditAttr, f.kind);
        DrawValue(field, n);
        n = NextField(n, key, FieldCount);
        if (key == Key::Escape) {
            ConsoleMessage(Message::EditorLeaveQuestion);
            for (;;) {
                key = WaitKey();
                if (key == 'A' || key == 'a') return;
                if (key == Key::Escape) break;
            }
            ConsoleText(17, 8, Notice, std::string(64, ' '));
            ConsoleText(17, 32, Notice, "Saving Changes...");
            if (!WritePlayerAt(number, old, FromForm(old, shown, field))) {
                ConsoleText(17, 8, Notice, std::string(64, ' '));
                ConsoleText(17, 14, Notice, "Not saved: the player file has changed since it was read.");
                Pause(3, true);
            }
            return;
        }
    }
}

// The list's line for a player: the stored name, 30 characters.
std::string ListName(const PlayerRecord& player) { return Padded(player.Name, 30); }

}  // namespace

void RunEditor() {
    // The editor is the sysop's: nothing of it goes to a caller's line.
    Session.LocalMode = true;
    auto& console = platform::Host().console;
    if (!platform::Host().keyboard) {
        console.SetAttr(Plain);
        console.Write("The player data editor needs the local keyboard: run it from the console.");
        console.NewLine();
        // Without a terminal nobody sees the console: said where a sysop looks.
        NoteStartFailure("EDIT, the player data editor, needs the local keyboard: run it from the console");
        DoorShutdown();
    }
    for (;;) {
        // Without a player file there is nothing to read (and nothing to make).
        std::vector<PlayerRecord> players = ReadExistingPlayers();
        if (players.empty()) {
            ConsoleClear(Plain);
            console.Write("No Records To Edit...");
            console.NewLine();
            DoorShutdown();
        }
        const int count = static_cast<int>(players.size());
        ConsoleClear(Plain);
        ConsoleMessage(Message::EditorListScreen);
        for (int k = 0; k < std::min(count, ListRows); ++k) ConsoleText(ListTop + k, ListColumn, Plain, ListName(players[static_cast<size_t>(k)]));

        int chosen = 1, row = ListTop;
        auto mark = [&](int attribute) {
            ConsoleText(row, ListColumn - 1, attribute, " " + ListName(players[static_cast<size_t>(chosen - 1)]) + " ");
        };
        mark(Marked);
        for (bool opened = false; !opened;) {
            int key = WaitKey();
            if (key == ExtendedCode(Scan::Up) && chosen > 1) {
                mark(Plain);
                --chosen;
                if (row == ListTop) ScrollWindow(ListTop, ListColumn, ListBottom, 56, -1, 124);
                else --row;
                mark(Marked);
            } else if (key == ExtendedCode(Scan::Down) && chosen < count) {
                mark(Plain);
                ++chosen;
                if (row == ListBottom) ScrollWindow(ListTop, ListColumn, ListBottom, 56, 1, 124);
                else ++row;
                mark(Marked);
            } else if (key == Key::Enter) {
                // A record gone meanwhile: the list is read again.
                if (auto record = ReadPlayerAt(chosen)) EditRecord(chosen, *record);
                opened = true;
            } else if (key == Key::Escape) {
                ConsoleClear(Plain);
                DoorShutdown();
            }
        }
    }
}
