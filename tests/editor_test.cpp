// The player data editor: the list, the form and what it writes.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/session.h"
#include "game/player_record.h"
#include "sysop/screen.h"
#include "tests/harness.h"

namespace {

const std::string Up("\0H", 2), Down("\0P", 2), Right("\0M", 2), Home("\0G", 2), Del("\0S", 2);
const std::string Esc = "\x1b", Enter = "\r";

PlayerRecord Player(const std::string& name, Money points = 0, int16_t days = 1, int16_t extra = 0,
                    const std::string& date = "12-23-2026",
                    const std::string& map = std::string(22, 'O') + "X" + std::string(8, 'O')) {
    PlayerRecord p;
    p.Name = name;
    p.MonthlyScore = points * MoneyPerPoint;
    p.DaysPlayed = days;
    p.ExtraDaysToday = extra;
    p.LastPlayed = date;
    p.DayMap = map;
    return p;
}

std::string FileOf(const std::vector<PlayerRecord>& players) {
    std::string bytes;
    for (const auto& p : players) bytes += EncodePlayerRecord(p);
    return bytes;
}

std::string NameOf(int n) { return std::string("PLAYER ") + (n < 10 ? "0" : "") + std::to_string(n); }

std::vector<PlayerRecord> Players(int count, Money points = 0) {
    std::vector<PlayerRecord> players;
    for (int n = 1; n <= count; ++n) players.push_back(Player(NameOf(n), points));
    return players;
}

// Passes the scripted keys on, and lets a test act when one is read.
class WatchedKeyboard : public platform::Keyboard {
public:
    explicit WatchedKeyboard(platform::Keyboard& inner) : inner_(inner) {}
    std::string ReadKey() override {
        std::string key = inner_.ReadKey();
        if (!key.empty()) ++taken;
        if (!key.empty() && onKey) onKey(taken);
        return key;
    }
    int PollFd() const override { return inner_.PollFd(); }
    std::function<void(int)> onKey;
    int taken = 0;

private:
    platform::Keyboard& inner_;
};

class EditorTest : public DoorTest {
protected:
    void Keys(const std::vector<std::string>& keys) {
        for (const auto& key : keys) {
            if (key.size() == 2 && key[0] == '\0') script.Console(key);
            else
                for (char c : key) script.Console(std::string(1, c));
        }
    }
    void Repeat(const std::string& key, int times) {
        for (int i = 0; i < times; ++i) script.Console(key);
    }
    void WritePlayers(const std::vector<PlayerRecord>& players) { dir.WriteFile("SKARNVLD.DAT", FileOf(players)); }
    PlayerRecord Stored(int number) {
        return DecodePlayerRecord(dir.ReadFile("SKARNVLD.DAT").substr(static_cast<size_t>(number - 1) * 83, 83));
    }
    std::string RowFrom(int row, int col, size_t length) const {
        return platform::Host().console.RowText(row).substr(static_cast<size_t>(col - 1), length);
    }
    static std::string Listed(const std::string& name) { return " " + layout::FieldText(name, 30) + " "; }
};

TEST_F(EditorTest, NoRecordsToEdit) {
    struct Case {
        const char* what;
        bool exists;
        size_t bytes;
    } cases[] = {{"missing", false, 0}, {"empty", true, 0}, {"part of one record", true, 82}};
    for (const auto& c : cases) {
        ResetSession();
        std::remove("SKARNVLD.DAT");
        if (c.exists) dir.WriteFile("SKARNVLD.DAT", std::string(c.bytes, 'A'));
        Run("EDIT");
        EXPECT_EQ(Row(1), "No Records To Edit...") << c.what;
        EXPECT_EQ(dir.Exists("SKARNVLD.DAT"), c.exists) << c.what;
        if (c.exists) {
            EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), std::string(c.bytes, 'A')) << c.what;
        } else {
            EXPECT_FALSE(dir.Exists("SKARNVLD.CHP"));  // nothing is made for a missing file
        }
    }
}

TEST_F(EditorTest, TouchesOnlyThePlayerFile) {
    // Listing, opening and saving a record: a missing champion file stays
    // missing (the next start begins a new one), a present one unchanged.
    const std::string champion(90, 'C');
    for (bool present : {false, true}) {
        ResetSession();
        std::remove("SKARNVLD.CHP");
        if (present) dir.WriteFile("SKARNVLD.CHP", champion);
        WritePlayers({Player("ANNA", 10), Player("BJORN", 20)});
        Keys({Down, Enter, Down, "7", Esc, Esc, Esc});
        Run("EDIT");
        EXPECT_EQ(Stored(2).MonthlyScore, 70 * MoneyPerPoint) << present;
        EXPECT_EQ(dir.Exists("SKARNVLD.CHP"), present);
        if (present) {
            EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), champion);
        }
    }
}

TEST_F(EditorTest, ListScrollsUnderTheMark) {
    struct Case {
        int players, downs, ups;
        int markRow, chosen, top;  // the mark's row, the chosen player, the player on row 8
    } cases[] = {
        {25, 24, 0, 17, 25, 16},  // nine moves of the mark, then fifteen scrolls
        {25, 25, 0, 17, 25, 16},  // past the last player nothing happens
        {25, 0, 1, 8, 1, 1},      // nor before the first
        {25, 24, 10, 8, 15, 15},  // back up: the mark to row 8, then the list scrolls down
        {3, 5, 0, 10, 3, 1},
    };
    for (const auto& c : cases) {
        ResetSession();
        platform::Host().console = platform::Console();
        WritePlayers(Players(c.players));
        Repeat(Down, c.downs);
        Repeat(Up, c.ups);
        EXPECT_THROW(Run("EDIT"), fake::ScriptExhausted);
        EXPECT_EQ(RowFrom(c.markRow, 25, 32), Listed(NameOf(c.chosen))) << c.downs << "/" << c.ups;
        EXPECT_EQ(Cell(c.markRow, 25).attr, 0x70);
        EXPECT_EQ(Cell(c.markRow, 56).attr, 0x70);
        EXPECT_EQ(RowFrom(8, 26, 9), NameOf(c.top)) << c.downs << "/" << c.ups;
        for (int row = 8; row <= 17; ++row) {
            int shown = c.top + row - 8;
            std::string expected = shown <= c.players ? layout::FieldText(NameOf(shown), 30) : std::string(30, ' ');
            EXPECT_EQ(RowFrom(row, 26, 30), expected) << row;
            if (row != c.markRow) {
                EXPECT_EQ(Cell(row, 26).attr, 7) << row;
            }
        }
    }
}

TEST_F(EditorTest, FormShowsTheRecord) {
    WritePlayers({Player("  Astrid  ", 1234, 5, 1, "12-23-2026", "XXXO")});
    Keys({Enter});
    EXPECT_THROW(Run("EDIT"), fake::ScriptExhausted);
    EXPECT_EQ(RowFrom(7, 34, 30), layout::FieldText("Astrid", 30));
    EXPECT_EQ(Cell(7, 34).attr, 112);  // being edited
    EXPECT_EQ(RowFrom(8, 34, 15), layout::FieldText("1234", 15));
    EXPECT_EQ(Cell(8, 34).attr, 14);
    EXPECT_EQ(RowFrom(9, 34, 2), "5 ");
    EXPECT_EQ(RowFrom(10, 34, 2), "1 ");
    EXPECT_EQ(RowFrom(11, 34, 10), "12-23-2026");
    EXPECT_EQ(RowFrom(12, 34, 31), layout::FieldText("XXXO", 31));
    EXPECT_EQ(RowFrom(18, 13, 56), "This is the name of the player. Be careful editing this.");
    EXPECT_EQ(Cell(18, 13).attr, 7);
}

TEST_F(EditorTest, WhatTheFormStores) {
    const PlayerRecord original = Player("Bjorn", 1234, 5, 1);
    struct Case {
        const char* what;
        std::vector<std::string> keys;  // in the form, from field 1, up to the question
        std::function<void(PlayerRecord&)> change;
    } cases[] = {
        {"name typed in lower case", {Del, Del, Del, Del, Del, "erik"}, [](PlayerRecord& p) { p.Name = "ERIK"; }},
        {"cleared score", {Down, Del, Del, Del, Del}, [](PlayerRecord& p) { p.MonthlyScore = 0; }},
        {"new score", {Down, "2147483647"}, [](PlayerRecord& p) { p.MonthlyScore = 2147483647LL * MoneyPerPoint; }},
        {"three-character day map", {Up, "XXO", Del, Del, Del, Del, Del, Del, Del, Del, Del, Del, Del, Del, Del, Del,
                                     Del, Del, Del, Del, Del, Del, Del, Del, Del, Del, Del, Del, Del, Del},
         [](PlayerRecord& p) { p.DayMap = "XXO"; }},
        {"nothing changed", {}, [](PlayerRecord&) {}},
    };
    for (const auto& c : cases) {
        ResetSession();
        WritePlayers({Player("Anna", 10), original});
        Keys({Down, Enter});
        Keys(c.keys);
        Keys({Esc, Esc, Esc});  // the question, save, and leave the list
        Run("EDIT");
        PlayerRecord expected = original;
        c.change(expected);
        EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), FileOf({Player("Anna", 10), expected})) << c.what;
    }
}

TEST_F(EditorTest, SavingUnchangedRecordTrimsTheName) {
    PlayerRecord odd = Player("  bob", 0, 123, 0, "12-22-2026", " XO");
    odd.MonthlyScore = 7 * MoneyPerPoint + 1;  // no whole number of points
    WritePlayers({odd});
    Keys({Enter, Esc, Esc, Esc});
    Run("EDIT");
    PlayerRecord stored = Stored(1);
    EXPECT_EQ(stored.Name, layout::FieldText("bob", 30));
    // Numbers not edited stay exactly as they were, even where the field is too narrow.
    EXPECT_EQ(stored.MonthlyScore, 7 * MoneyPerPoint + 1);
    EXPECT_EQ(stored.DaysPlayed, 123);
    // A blank day keeps its place in the day map.
    EXPECT_EQ(stored.DayMap, layout::FieldText(" XO", 31));
}

TEST_F(EditorTest, AbortLeavesTheFileUntouched) {
    WritePlayers(Players(3, 50));
    const std::string before = dir.ReadFile("SKARNVLD.DAT");
    Keys({Enter, "zzz", Down, "9", Esc, "q", "A"});  // keys but A and ESC do nothing at the question
    EXPECT_THROW(Run("EDIT"), fake::ScriptExhausted);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), before);
    // Back at the list, drawn anew with the mark on the first player.
    EXPECT_EQ(RowFrom(8, 25, 32), Listed(NameOf(1)));
    EXPECT_EQ(Cell(8, 25).attr, 0x70);
}

TEST_F(EditorTest, GivingAPlayerADayBack) {
    const std::string map = std::string(20, 'O') + "XXX" + std::string(8, 'O');
    WritePlayers({Player("ANNA", 10), Player("BJORN", 300, 3, 0, "12-23-2026", map), Player("CARL", 20)});
    const std::string before = dir.ReadFile("SKARNVLD.DAT");
    Keys({Down, Enter, Down, Down, "2", Down, Down, "1222", Down});
    Repeat(Right, 22);
    Keys({"O", Esc});
    // The question sits over the help; ESC saves.
    EXPECT_THROW(Run("EDIT"), fake::ScriptExhausted);
    EXPECT_EQ(RowFrom(17, 24, 33), "Done with this record.  What now?");
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), before);

    ResetSession();
    Keys({Down, Enter, Down, Down, "2", Down, Down, "1222", Down});
    Repeat(Right, 22);
    Keys({"O", Esc, Esc, Esc});
    Run("EDIT");
    PlayerRecord expected = Player("BJORN", 300, 2, 0, "12-22-2026", std::string(20, 'O') + "XXO" + std::string(8, 'O'));
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), FileOf({Player("ANNA", 10), expected, Player("CARL", 20)}));
}

TEST_F(EditorTest, FormOpensTheRecordAsTheFileHoldsItNow) {
    // Another node writes the file while the list is shown; Enter reads the
    // record again.
    struct Case {
        const char* what;
        std::vector<PlayerRecord> meanwhile;
        std::vector<std::string> keys;  // after Down and Enter
    } cases[] = {
        {"played since", {Player("ANNA"), Player("BJORN", 500, 4)}, {Esc, Esc, Esc}},  // saved unchanged, then leave
        {"record gone", {Player("ANNA")}, {Esc}},  // back at the list, which ESC leaves
    };
    for (const auto& c : cases) {
        ResetSession();
        WritePlayers({Player("ANNA"), Player("BJORN", 300, 3)});
        WatchedKeyboard watched(keyboard);
        platform::Host().keyboard = &watched;
        watched.onKey = [&](int taken) {
            if (taken == 2) WritePlayers(c.meanwhile);
        };
        Keys({Down, Enter});
        Keys(c.keys);
        Run("EDIT");
        platform::Host().keyboard = &keyboard;
        EXPECT_TRUE(script.Empty()) << c.what;
        EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), FileOf(c.meanwhile)) << c.what;
    }
}

TEST_F(EditorTest, MessagesOnTheConsole) {
    // Colours as the door takes them, a move right of 48 (its byte is "0")
    // drawn as blanks, and the clear code.
    struct Case {
        const char* what;
        std::string message;
        std::string row1, row5;  // trailing blanks trimmed
        int col, attr;           // one cell of row 5
    } cases[] = {
        {"position and colours", "\x1bP\x05\x03\x1b" "F\x0e\x1b" "B\x01" "AB", "", "  AB", 3, 0x1E},
        {"black by \"0\"", "\x1bP\x05\x01\x1b" "F0\x1b" "B\x07X", "", "X", 1, 0x70},
        {"background beyond 7 ignored", "\x1bP\x05\x01\x1b" "B\x09X", "", "X", 1, 0x07},
        {"move right", "\x1bP\x05\x01\x1b" "B\x02\x1bJ0X", "", std::string(48, ' ') + "X", 48, 0x27},
        {"clear", "\x1bP\x05\x01OLD\x1b" "F\x10NEW", "NEW", "", 1, 0x07},
        {"other command", "\x1bP\x05\x01\x1bQ@", "", "Q@", 2, 0x07},
    };
    Session.BaseName = "SKARNVLD";
    for (const auto& c : cases) {
        platform::Host().console = platform::Console();
        dir.WriteFile("SKARNVLD.SLB", BuildLibrary({{25, c.message}}));
        ConsoleMessage(25);
        EXPECT_EQ(Row(1), c.row1) << c.what;
        EXPECT_EQ(Row(5), c.row5) << c.what;
        EXPECT_EQ(Cell(5, c.col).attr, c.attr) << c.what;
    }
}

TEST_F(EditorTest, NoSaveIntoAPlayerFileThatHasChanged) {
    // The month changes while the form is open: the file is deleted, or
    // begun again with other players.
    struct Case {
        const char* what;
        bool replaced;
    } cases[] = {{"deleted", false}, {"begun again", true}};
    for (const auto& c : cases) {
        ResetSession();
        WritePlayers({Player("ANNA"), Player("BJORN")});
        WatchedKeyboard watched(keyboard);
        platform::Host().keyboard = &watched;
        watched.onKey = [&](int taken) {
            if (taken != 4) return;  // the ESC that saves
            if (c.replaced) WritePlayers({Player("CARL"), Player("DAGNY")});
            else std::remove("SKARNVLD.DAT");
        };
        Keys({Down, Enter, Esc, Esc, " "});  // " " ends the note that nothing was saved
        if (c.replaced) Keys({Esc});         // the list of the new file
        Run("EDIT");
        EXPECT_TRUE(script.Empty()) << c.what;
        platform::Host().keyboard = &keyboard;
        if (c.replaced) {
            EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), FileOf({Player("CARL"), Player("DAGNY")}));
        } else {
            EXPECT_FALSE(dir.Exists("SKARNVLD.DAT"));
            EXPECT_EQ(Row(1), "No Records To Edit...");
        }
    }
}

}  // namespace
