// The session guard: the caller's time across midnight and at its end, the
// sysop's time keys, the status line, and the chat on both screens.
#include <gtest/gtest.h>

#include "door/guard.h"
#include "door/output.h"
#include "door/session.h"
#include "platform/ansi.h"
#include "tests/harness.h"

namespace {

class GuardTest : public DoorTest {
protected:
    GuardTest() {
        StartedRemote();
        Session.BbsName = "The Frozen Fjord";
        Session.BbsType = "Synchronet";
        Allow(clock.Now(), 45 * 60);
    }
    // The time state as SetTimeLimit leaves it, with `seconds` left.
    void Allow(double now, int32_t seconds) {
        clock.Set(now);
        Session.StartTime = static_cast<int32_t>(now);
        Session.EndTime = Session.StartTime + seconds;
        Session.SecondsAllowed = seconds;
    }
    // Columns col..col+length-1 of a row, blanks kept.
    std::string Text(int row, int col, int length) const {
        return platform::Host().console.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(length));
    }
};

TEST_F(GuardTest, MinutesLeftShowAtOnceOnTheStatusLine) {
    struct Case {
        int minutes;
        const char* shown;
    } cases[] = {{120, " 98 "}, {99, " 98 "}, {45, " 44 "}, {10, " 9  "}, {1, " 0  "}, {0, "-1  "}};
    // The start-up draws the line; a game with no time left would end at once.
    Session.SessionPhase = Phase::StartUp;
    for (const auto& c : cases) {
        int minutes = c.minutes;
        SetTimeLimit(minutes);
        Session.ShownMinutes = -1;  // as at start-up: nothing shown yet
        DrawStatusLine();
        CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow);
        EXPECT_EQ(Text(24, 77, 4), c.shown) << c.minutes;
        EXPECT_EQ(Cell(24, 78).attr, 0x70);
    }
}

TEST_F(GuardTest, ASingleNodeSessionCountsOnAcrossMidnight) {
    clock.Set(23 * 3600 + 50 * 60);
    int minutes = 30;
    SetTimeLimit(minutes);
    EXPECT_EQ(Session.EndTime, 87595);
    clock.Set(100);  // 00:01:40
    CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow);
    EXPECT_EQ(Session.SecondsAllowed, 87595 - 86500);
    EXPECT_EQ(Session.MinutesLeft, 18);
    clock.Set(87595 - 86400);
    EXPECT_THROW(CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow), ProgramEnd);
    EXPECT_EQ(Session.ExitReason, 9);
}

TEST_F(GuardTest, AMultiNodeSessionCutAtMidnightDoesNotGetANewDay) {
    // Cut to five seconds before midnight, the caller still at a start-up
    // question when the clock passes midnight.
    Session.MultiNode = true;
    Session.SessionPhase = Phase::StartUp;
    clock.Set(86390);
    int minutes = 30;
    SetTimeLimit(minutes);
    EXPECT_EQ(Session.EndTime, 86395);
    CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow);
    clock.Set(86397);
    CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow);  // the start-up goes on
    EXPECT_EQ(Session.ExitReason, 9);
    Session.SessionPhase = Phase::Game;
    clock.Set(20);
    EXPECT_THROW(CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow), ProgramEnd);
    EXPECT_LT(Session.SecondsAllowed, 0);
}

TEST_F(GuardTest, TimeUsedUpEndsOnlyTheGameProper) {
    Allow(50000, 30);
    clock.Set(50031);
    Session.SessionPhase = Phase::StartUp;
    CheckTime(TimeRedraw::Always, TimeWarning::WhenLow);
    EXPECT_EQ(Session.ExitReason, 9);
    Session.ExitReason = Exit::None;
    Session.SessionPhase = Phase::Game;
    EXPECT_THROW(CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow),
                 ProgramEnd);  // the minutes shown are the same
    EXPECT_EQ(Session.ExitReason, 9);
    EXPECT_NE(Sent().find("Your time is up!"), std::string::npos);  // message 23, then the closing
    EXPECT_EQ(Row(1), "Updating Records & Bulletins.....");
}

TEST_F(GuardTest, SysopTimeKeysStopAtTheirLimits) {
    struct Case {
        const char* note;
        bool multiNode;
        double now;
        int32_t before;
        bool up;
        int presses;
        int32_t after;
    } cases[] = {
        {"F1 stops at 5880", false, 40000, 5700, true, 5, 5880},
        {"F1 adds nothing from 98 minutes", false, 40000, 5935, true, 1, 5935},
        {"F1 on a single node may pass midnight", false, 86300, 30, true, 5, 150},
        {"F1 on a multi-node board ends before midnight", true, 86000, 200, true, 5, 380},
        {"F1 with midnight in sight", true, 86340, 55, true, 1, 55},
        {"F2 leaves the last minute", false, 40000, 61, false, 3, 1},
        {"F2 at 60 seconds does nothing", false, 40000, 60, false, 1, 60},
    };
    for (const auto& c : cases) {
        Session.MultiNode = c.multiNode;
        Allow(c.now, c.before);
        for (int i = 0; i < c.presses; ++i) c.up ? TimeUp() : TimeDown();
        EXPECT_EQ(Session.SecondsAllowed, c.after) << c.note;
        EXPECT_EQ(Session.EndTime, Session.StartTime + c.after) << c.note;
        if (Session.MultiNode) {
            EXPECT_LE(Session.EndTime, 86395) << c.note;
        }
    }
}

TEST_F(GuardTest, WarningOnlyWithTheTableShownAndNeverFromF1) {
    Allow(40000, 3 * 60 + 30);
    CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow);
    EXPECT_FALSE(Session.WarningDue);  // no table, no warning
    Session.TableShown = true;
    CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow);
    EXPECT_FALSE(Session.WarningDue);  // the minutes have not changed
    TimeUp();
    EXPECT_FALSE(Session.WarningDue);  // F1 never warns, even under 4 minutes
    clock.Set(40000 + 61);
    CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow);
    EXPECT_TRUE(Session.WarningDue);
    // The game screen's two figures: minutes used and minutes left.
    EXPECT_EQ(Text(10, 12, 2), "1 ");
    EXPECT_EQ(Text(10, 28, 2), "3 ");
    EXPECT_EQ(Cell(10, 28).attr, 0x0F);
    Session.WarningDue = false;
    TimeDown();
    EXPECT_TRUE(Session.WarningDue);
}

TEST_F(GuardTest, ATimeRedrawPutsTheCursorAndColoursBack) {
    DrawStatusLine();
    auto& console = platform::Host().console;
    for (bool typing : {true, false}) {
        PrintText(5, 10, 14, 1, "x");
        console.ShowCursor(typing);  // a line field shows its cursor, a menu does not
        Sent();
        CheckTime(TimeRedraw::Always, TimeWarning::WhenLow);
        EXPECT_EQ(console.CursorRow(), 5);
        EXPECT_EQ(console.CursorCol(), 11);
        EXPECT_EQ(console.CursorVisible(), typing);
        EXPECT_EQ(console.Attr(), 0x1E);
        EXPECT_EQ(console.WindowBottom(), 23);
        EXPECT_EQ(Sent(), "\x1b[1;33m\x1b[44m\x1b[5;11H");  // the status line itself is never sent
    }
}

TEST_F(GuardTest, StatusLineAsDrawn) {
    Session.ConnectText = "38400";
    Session.Fossil = FossilLine::Open;
    Session.NodeText = "2";
    Session.CallerName = "GUDRUN";
    DrawStatusLine();
    CheckTime(TimeRedraw::WhenChanged, TimeWarning::WhenLow);
    EXPECT_EQ(Row(24), " Baud: 38400 F / Node 2 The Skarnvolden Card Game v4.1" + std::string(17, ' ') + "Time: 45");
    EXPECT_EQ(Cell(24, 1).attr, 0x70);
    EXPECT_EQ(Cell(25, 80).attr, 0x70);
    ToggleKeyboard();
    EXPECT_EQ(Text(24, 64, 6), "KeyBrd");
    ToggleKeyboard();
    EXPECT_EQ(Text(24, 64, 6), "      ");
    EXPECT_EQ(Text(25, 31, 49), "[F1]=TimeUp   [F2]=TimeDn   [F7]=Chat   [F10]=BBS");
}

// A speed of six digits with the FOSSIL mark and a node (DOOR32.SYS) would
// reach the centred title: the node stays whole and the title gives way,
// a blank after it.  A node the environment gave as a whole drop folder
// (Synchronet's %SBBSNODE%) is shown by the number the folder ends in.
TEST_F(GuardTest, TheNodeNumberIsNeverOverwritten) {
    struct Case {
        const char* speed;
        const char* node;
        const char* row;
    } cases[] = {
        {"115200", "3", " Baud: 115200 F / Node 3 The Skarnvolden Card Game v4.1"},
        {"115200", "12", " Baud: 115200 F / Node 12 The Skarnvolden Card Game v4.1"},
        {"19200", "1", " Baud: 19200 F / Node 1 The Skarnvolden Card Game v4.1 "},
        {"9600", "1", " Baud: 9600 F / Node 1 The Skarnvolden Card Game v4.1  "},  // as centred
        {"38400", "/tmp/sbbs/node3/", " Baud: 38400 F / Node 3 The Skarnvolden Card Game v4.1"},
        {"38400", "/sbbs/node12", " Baud: 38400 F / Node 12 The Skarnvolden Card Game v4.1"},
        {"38400", "C:\\SBBS\\NODE07\\", " Baud: 38400 F / Node 7 The Skarnvolden Card Game v4.1"},
        {"38400", "NODEA", " Baud: 38400 F / Node NODEA The Skarnvolden Card Game v4.1"},
        // Far too long for the room: cut, with the blank before the title kept.
        {"115200 ARQ/V42BIS/LAPM", "12", " Baud: 115200 ARQ/V F / Node 12 The Skarnvolden Card Game v4.1 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        Session.ConnectText = c.speed;
        Session.Fossil = FossilLine::Open;
        Session.NodeText = c.node;
        DrawStatusLine();
        EXPECT_EQ(Row(24).substr(0, std::string(c.row).size()), c.row);
        EXPECT_EQ(Text(24, 72, 5), "Time:");
    }
}

TEST_F(GuardTest, CallerNameFieldHoldsNineteenCharacters) {
    struct Case {
        const char* name;
        const char* field;
    } cases[] = {
        {"OLAF", "[OLAF **************]"},
        {"ERIKA", "[ERIKA *************]"},
        {"ERIKA THE RED HAIR", "[ERIKA THE RED HAIR ]"},        // 18: the blank fills it
        {"ERIKA THE REDHAIRED", "[ERIKA THE REDHAIRED ]"},      // 19: the blank and no asterisk
        {"ERIKA THE RED-HAIRED OF NORWAY", "[ERIKA THE RED-HAIRE ]"},  // cut to 19
        {"", "[ ******************]"},
    };
    for (const auto& c : cases) {
        Session.CallerName = c.name;
        DrawStatusLine();
        std::string field = c.field;
        EXPECT_EQ(Text(25, 2, 6 + static_cast<int>(field.size())), "User: " + field) << c.name;
    }
}

class ChatTest : public GuardTest {
protected:
    ChatTest() {
        // Something on both screens where the chat will be.
        for (int16_t row = 5; row <= 17; ++row) {
            PrintText(row, 10, row % 16, row % 8, std::string(60, static_cast<char>('a' + row)));
        }
    }
};

TEST_F(ChatTest, AfterEscBothScreensShowWhatWasThere) {
    std::string before[24];
    for (int row = 1; row <= 23; ++row) before[row] = Row(row);
    script.Console("h");
    script.Caller("hi\r");
    script.Console("\r");
    script.Console("\b");
    script.Console("\x1b");
    SysopChat();
    std::string sent = Sent();
    EXPECT_NE(sent.find("\x1b[7;20H\x1b[1;33mh"), std::string::npos);
    EXPECT_NE(sent.find("\x1b[12;20H\x1b[1;36mh"), std::string::npos);
    EXPECT_NE(sent.find("\x1b[13;19H\x1b[1;36m "), std::string::npos);  // the caller's Enter

    // The caller's screen, rebuilt from every byte sent since the fixture
    // began drawing.
    platform::Console caller;
    platform::AnsiInterpreter terminal(caller);
    terminal.Feed(sent);
    for (int row = 6; row <= 16; ++row) {
        EXPECT_EQ(Row(row), before[row]) << row;
        for (int col = 17; col <= 64; ++col) {
            EXPECT_EQ(caller.Read(row, col).ch, Cell(row, col).ch) << row << "," << col;
            EXPECT_EQ(caller.Read(row, col).attr, Cell(row, col).attr) << row << "," << col;
        }
    }
    EXPECT_EQ(Session.LastKeyTime, static_cast<int32_t>(clock.Now()));
}

TEST_F(ChatTest, ALongCallerLineWrapsAndClearsItsRows) {
    std::string typed;
    for (int i = 0; i < 200; ++i) typed += static_cast<char>('A' + i % 26);
    script.Caller(typed);
    EXPECT_THROW(SysopChat(), fake::ScriptExhausted);
    std::string sent = Sent();
    // 42 characters a row, columns 20 to 61, in rows 12 to 15.
    for (int k : {0, 41, 42, 83, 84, 167}) {
        std::string at = "\x1b[" + std::to_string(12 + k / 42) + ";" + std::to_string(20 + k % 42) + "H\x1b[1;36m";
        EXPECT_NE(sent.find(at + typed[static_cast<size_t>(k)]), std::string::npos) << k;
    }
    // The 169th character found the four rows full: they were cleared on
    // both sides and writing began again at the top.
    for (int row = 12; row <= 15; ++row)
        EXPECT_NE(sent.find("\x1b[" + std::to_string(row) + ";20H\x1b[40m" + std::string(43, ' ')), std::string::npos);
    EXPECT_EQ(Text(12, 20, 43), typed.substr(168) + std::string(11, ' '));
    for (int row = 13; row <= 15; ++row) EXPECT_EQ(Text(row, 20, 43), std::string(43, ' ')) << row;
    EXPECT_EQ(Cell(12, 20).attr, 0x0B);
}

}  // namespace
