// The close of a session: which ways out store the caller's record and
// rewrite the bulletins, what the screen shows, the log line, and the
// paths that lead there.
#include <gtest/gtest.h>

#include "door/input.h"
#include "door/output.h"
#include "game/closing.h"
#include "game/entry.h"
#include "game/rounds.h"
#include "game/scoreboard.h"
#include "tests/standings_fixture.h"

namespace {

const std::string Old = "old bulletin";

class ClosingTest : public StandingsTest {
protected:
    ClosingTest() { Prepare(); }

    // A caller with a record loaded (100 points stored, 900 in play) and
    // bulletins from an earlier session.
    void Prepare() {
        Session.LogSetting = "LOG";
        Session.BbsType = "Synchronet";
        Session.BbsName = "The Frozen Fjord";
        Session.SignOnLine = "IN: ERIK 16:42 12-23-2026 Local Color";
        WritePlayers({Record("Anna", 300), Record("ERIK", 100)});
        Game.Player = Record("ERIK", 900);
        Game.RecordNumber = 2;
        dir.WriteFile("SKSCORES.ANS", Old);
        dir.WriteFile("SKSCORES.ASC", Old);
        std::remove("SKARNVLD.LOG");
        platform::Host().console = platform::Console();
        platform::Host().console.SetWindow(1, 23);
    }
    void Close(int16_t reason) {
        Session.ExitReason = static_cast<Exit::Reason>(reason);
        EXPECT_THROW(CloseGame(), ProgramEnd);
    }
    Money StoredScore() const { return DecodePlayerRecord(dir.ReadFile("SKARNVLD.DAT").substr(83)).MonthlyScore; }
    bool Rewritten() const {
        bool ansi = dir.ReadFile("SKSCORES.ANS") != Old, plain = dir.ReadFile("SKSCORES.ASC") != Old;
        EXPECT_EQ(ansi, plain);
        return ansi && plain;
    }
    std::string LogOut() const {
        std::string log = dir.ReadFile("SKARNVLD.LOG");
        size_t out = log.rfind("OUT: ");
        return out == std::string::npos ? "" : log.substr(out);
    }
    const std::string closing = "Closing the Synchronet Door and Returning to The Frozen Fjord...";
};

TEST_F(ClosingTest, WhichWaysOutUpdateRecordsAndBulletins) {
    struct Case {
        int16_t reason;
        bool updates;
        const char* logged;
    } cases[] = {
        {2, false, "Already Played Today"},
        {3, false, "Quit Before Playing"},
        {5, false, "None ANSI - Aborted Game"},
        {6, false, "Selected No, To Time Adjustment"},
        {MaintenanceTimeOut, false, "Multi-Node Maintenance Time-Out"},
        {4, true, "Normal Exit"},
        {7, true, "No-Input Time-Out"},
        {8, true, "Carrier Dropped"},
        {9, true, "Time Limit Exceeded"},
        {10, true, "Forced Off By Sysop"},
        {0, true, ""},
        {42, true, ""},
    };
    for (const auto& c : cases) {
        Prepare();
        PrintText(2, 1, 7, 0, "left from before");
        Close(c.reason);
        EXPECT_EQ(Rewritten(), c.updates) << c.reason;
        EXPECT_EQ(StoredScore(), (c.updates ? 900 : 100) * MoneyPerPoint) << c.reason;
        EXPECT_EQ(LogOut(), std::string("OUT: 16:42 ") + c.logged + "\r\n") << c.reason;
        EXPECT_EQ(Row(1), c.updates ? "Updating Records & Bulletins....." : "") << c.reason;
        // A dropped carrier does not clear what was on the screen.
        EXPECT_EQ(Row(2), c.reason == 8 ? "left from before" : "") << c.reason;
        EXPECT_EQ(Row(3), closing) << c.reason;
        EXPECT_EQ(Row(4), "") << c.reason;
        EXPECT_EQ(Row(5), "Please Wait...") << c.reason;
    }
}

TEST_F(ClosingTest, ClosingLinesInTheirColours) {
    Close(4);
    struct Piece {
        int row, col, attr;
    } pieces[] = {{1, 1, 14}, {1, 10, 15}, {1, 17, 14}, {1, 20, 15}, {1, 29, 12}, {1, 33, 12},
                  {3, 1, 14}, {3, 13, 12}, {3, 23, 14}, {3, 46, 15}, {3, 62, 14}, {5, 1, 7}};
    for (const auto& p : pieces) EXPECT_EQ(Cell(p.row, p.col).attr, p.attr) << p.row << "," << p.col;
}

TEST_F(ClosingTest, WithoutARecordLoadedOnlyTheBulletinsAreWritten) {
    Game.RecordNumber = 0;
    Close(9);
    EXPECT_TRUE(Rewritten());
    EXPECT_EQ(StoredScore(), 100 * MoneyPerPoint);
    EXPECT_NE(dir.ReadFile("SKSCORES.ASC").find("  1. Anna"), std::string::npos);
}

TEST_F(ClosingTest, GameOverOffersTheBoardThenClosesNormally) {
    for (const char* answer : {"n", "y"}) {
        Prepare();
        script.Console("x");  // not an answer
        script.Console(answer);
        if (*answer == 'y') script.Console("z");  // leaves the board
        EXPECT_THROW(GameOver(true), ProgramEnd);
        EXPECT_TRUE(script.Empty()) << answer;
        EXPECT_EQ(Session.ExitReason, 4);
        EXPECT_TRUE(Rewritten()) << answer;
        EXPECT_EQ(StoredScore(), 900 * MoneyPerPoint) << answer;
        EXPECT_NE(dir.ReadFile("SKSCORES.ASC").find("  1. ERIK"), std::string::npos) << answer;
        EXPECT_EQ(LogOut(), "OUT: 16:42 Normal Exit\r\n");
    }
}

TEST_F(ClosingTest, ACarrierLostAtTheBoardClosesWithTheUpdate) {
    AttachLine();
    Session.LocalMode = false;
    Session.PortOpen = true;
    line.carrierLost = true;
    EXPECT_THROW(ShowScoreBoard(false), ProgramEnd);
    EXPECT_EQ(Session.ExitReason, 8);
    EXPECT_TRUE(Rewritten());
    EXPECT_EQ(StoredScore(), 900 * MoneyPerPoint);
    EXPECT_EQ(LogOut(), "OUT: 16:42 Carrier Dropped\r\n");
}

TEST_F(ClosingTest, AnIdleCallerIsTimedOutWithTheUpdate) {
    AttachLine();
    Session.LocalMode = false;
    Session.PortOpen = true;
    clock.idleLimit = 400;
    EXPECT_THROW(InputKey(InputKind::AlphaNumeric), ProgramEnd);
    EXPECT_EQ(Session.ExitReason, 7);
    EXPECT_TRUE(Rewritten());
    EXPECT_EQ(LogOut().substr(11), "No-Input Time-Out\r\n");
}

// Whole local sessions, from start-up to the way out.
class ClosingSessionTest : public StandingsTest {
protected:
    ClosingSessionTest() {
        ResetSession();  // the session is the program's own from start-up
        ResetGame();
        dir.WriteFile("SKSCORES.ANS", Old);
        dir.WriteFile("SKSCORES.ASC", Old);
        script.Console("x");  // the opening screen
        script.Console(" ");  // the title screen
    }
    bool Untouched() const { return dir.ReadFile("SKSCORES.ANS") == Old && dir.ReadFile("SKSCORES.ASC") == Old; }
    std::string LastLine() const {
        std::string log = dir.ReadFile("SKARNVLD.LOG");
        size_t out = log.rfind("OUT: ");
        return out == std::string::npos ? "" : log.substr(out);
    }
    // The local caller, who has played today with days 1 to `played` done.
    void PlayedToday(int played) {
        PlayerRecord me = Record("SYSOP", 250, "12-23-2026", static_cast<int16_t>(played));
        me.DayMap = std::string(static_cast<size_t>(played), 'X') + std::string(31 - static_cast<size_t>(played), 'O');
        me.DayMap[22] = 'X';
        WritePlayers({me});
    }
};

TEST_F(ClosingSessionTest, QuitBeforePlayingLeavesTheBulletins) {
    script.Console("4");
    script.Console("y");
    Run("LOCAL");
    EXPECT_EQ(Session.ExitReason, 3);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(LastLine(), "OUT: 16:42 Quit Before Playing\r\n");
}

TEST_F(ClosingSessionTest, AlreadyPlayedTodayLeavesTheBulletins) {
    PlayedToday(31);
    script.Console("1");
    Run("LOCAL");
    EXPECT_EQ(Session.ExitReason, 2);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(LastLine(), "OUT: 16:42 Already Played Today\r\n");
}

TEST_F(ClosingSessionTest, AnEmptyDayEntryAtTheCalendarUpdates) {
    PlayedToday(20);  // days 21 and 22 missed
    script.Console("1");
    script.Console("y");   // make up a missed day
    script.Console("\r");  // no day given
    Run("LOCAL");
    EXPECT_EQ(Session.ExitReason, 0);
    EXPECT_FALSE(Untouched());
    EXPECT_NE(dir.ReadFile("SKSCORES.ASC").find("  1. SYSOP"), std::string::npos);
    EXPECT_EQ(LastLine(), "OUT: 16:42 \r\n");
}

TEST_F(ClosingSessionTest, TheWebPageGoesWhereSkarnvldWebSays) {
    dir.WriteFile("SKARNVLD.WEB", "; the standings\r\nSCORES.HTM\r\n");
    PlayedToday(20);
    script.Console("1");
    script.Console("y");
    script.Console("\r");
    Run("LOCAL");
    EXPECT_NE(dir.ReadFile("SCORES.HTM").find("<td class=\"name\">SYSOP</td>"), std::string::npos);
    EXPECT_NE(dir.ReadFile("SCORES.json").find("\"name\": \"SYSOP\""), std::string::npos);
}

TEST_F(ClosingSessionTest, QuitBeforePlayingWritesNoWebPage) {
    dir.WriteFile("SKARNVLD.WEB", "SCORES.HTM\r\n");
    script.Console("4");
    script.Console("y");
    Run("LOCAL");
    EXPECT_FALSE(dir.Exists("SCORES.HTM"));
    EXPECT_FALSE(dir.Exists("SCORES.json"));
}

TEST_F(ClosingSessionTest, TheTimeLimitAtTheMenuUpdates) {
    clock.idleLimit = 1e6;
    Run("LOCAL");
    EXPECT_EQ(Session.ExitReason, 9);
    EXPECT_FALSE(Untouched());
    EXPECT_EQ(LastLine().substr(11), "Time Limit Exceeded\r\n");
}

TEST_F(ClosingSessionTest, ViewScoresFromTheMenuWritesNothing) {
    WritePlayers({Record("Anna", 300)});
    const std::string before = dir.ReadFile("SKARNVLD.DAT");
    script.Console("2");
    EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted);
    EXPECT_EQ(Row(10).substr(1, 8), " 1. Anna");
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), before);
    EXPECT_TRUE(Untouched());
}

}  // namespace
