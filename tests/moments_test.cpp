// The moments that matter, chosen on purpose: the last minutes before
// midnight on one node and on many, a change of month and of year, the 29th
// of February, both summer-time changes.  The built door runs on pipes at
// each moment (tests/moment.h) as a board starts it; the caller's bytes and
// the activity log show what it made of the clock.  The sysop's F1 at the
// same moment is checked on the fake clock, where the allowance can be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "door/guard.h"
#include "door/session.h"
#include "game/champion_record.h"
#include "game/player_record.h"
#include "tests/door_process.h"
#include "tests/harness.h"
#include "tests/moment.h"

namespace {

using moment::Moment;

const std::string F10 = "\x1b[21~";  // as an xterm console sends it

class MomentsTest : public DoorTest {
protected:
    // Seconds the sysop's F1 adds at the moment, on a fresh 45-minute
    // allowance.
    int32_t AddedByF1(const Moment& at, bool multiNode) {
        clock.Set(at.hour * 3600 + at.minute * 60 + at.second);
        Session.MultiNode = multiNode;
        int minutes = 45;
        SetTimeLimit(minutes);
        const int32_t before = Session.SecondsAllowed;
        TimeUp();
        return Session.SecondsAllowed - before;
    }
};

TEST_F(MomentsTest, WhatTheDoorMakesOfTheClockAtTheMomentsThatMatter) {
    struct Case {
        const char* what;
        Moment at;
        bool multiNode;
        int cutTo;            // the minutes the start-up's midnight question names, 0 for none
        int32_t f1Adds;       // seconds
        double sysopWaits;    // seconds from the first question to the sysop's F10
        const char* signOn;   // time and date on the log's IN line
        // Time on its OUT line, whose reason is the sysop's F10 even where a
        // summer-time change steps the clock while the caller waits.
        const char* signOff;
    } cases[] = {
        {"mid-month, midday", {2026, 6, 15, 12, 0, 0}, false, 0, 60, 0, "12:00 06-15-2026", "12:00"},
        {"evening, one node", {2026, 6, 10, 23, 25, 0}, false, 0, 0, 0, "23:25 06-10-2026", "23:25"},
        {"evening, many nodes", {2026, 6, 10, 23, 25, 0}, true, 35, 0, 0, "23:25 06-10-2026", "23:25"},
        {"a month's end", {2026, 1, 31, 23, 59, 56}, false, 0, 0, 6, "23:59 01-31-2026", "00:00"},
        {"a year's end, many nodes", {2026, 12, 31, 23, 45, 0}, true, 15, 0, 0, "23:45 12-31-2026", "23:45"},
        {"a new year", {2027, 1, 1, 0, 0, 30}, false, 0, 60, 0, "00:00 01-01-2027", "00:00"},
        {"the 29th of February", {2028, 2, 29, 12, 0, 0}, false, 0, 60, 0, "12:00 02-29-2028", "12:00"},
        {"summer time begins", {2026, 3, 29, 1, 59, 56}, false, 0, 60, 6, "01:59 03-29-2026", "03:00"},
        {"summer time ends", {2026, 10, 25, 2, 59, 56, 1}, false, 0, 60, 6, "02:59 10-25-2026", "02:00"},
    };
    dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}});
    dir.WriteFile("DOOR.SYS", CallerDoorSys("ERIC BLOODAXE", 45));
    for (const auto& c : cases) {
        std::remove((dir.Path() + "/SKARNVLD.LOG").c_str());
        dir.WriteConfig({{2, c.multiNode ? "Y" : "N"}});
        CallerLine caller;
        DoorProcess door(dir.Path(), "FOSSIL", caller.DoorIn(), caller.DoorOut(), moment::Variables(c.at));
        caller.StartReading();
        const std::string question = c.cutTo ? "your time is cut to " : "Any Key";
        ASSERT_TRUE(caller.WaitFor(question)) << c.what << ": " << caller.Seen();
        if (c.cutTo) {
            // The minutes follow in a colour of their own.
            const std::string seen = caller.Seen();
            size_t at = seen.find(question) + question.size();
            while (seen.compare(at, 1, "\x1b") == 0) at = seen.find('m', at) + 1;
            EXPECT_EQ(std::atoi(seen.c_str() + at), c.cutTo) << c.what << ": " << seen.substr(at);
        }
        usleep(static_cast<useconds_t>(c.sysopWaits * 1e6));
        door.TypeOnConsole(F10);
        ASSERT_TRUE(door.WaitForEnd(30)) << c.what;
        const std::string log = dir.ReadFile("SKARNVLD.LOG");
        EXPECT_NE(log.find("IN: ERIC BLOODAXE " + std::string(c.signOn) + " "), std::string::npos)
            << c.what << ": " << log;
        const std::string signOff = "OUT: " + std::string(c.signOff) + " Forced Off By Sysop\r\n";
        EXPECT_NE(log.find(signOff), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(AddedByF1(c.at, c.multiNode), c.f1Adds) << c.what;
    }
}

// A quiet board's calendar on the built door: calls one after another,
// each at its moment, each caller choosing to play.  A new month that
// begins on the day number of the last call, a new game directory whose
// first session sees 1970, a clock years ahead then put right.  What each
// caller is given (a game, or the once-a-day screen) and, after the last
// call, the month on file and who is in it.
TEST_F(MomentsTest, TheCalendarOfAQuietBoard) {
    struct Call {
        Moment at;
        const char* caller;
        bool plays;  // a game, not "This Game May Only Be Played Once A Day"
    };
    struct Case {
        const char* what;
        std::vector<Call> calls;
        const char* stampAfter;
        const char* lastMonthAfter;
        std::vector<const char*> namesAfter;
    } cases[] = {
        {"a new month on the day number of the last call",
         {{{2027, 1, 10, 12, 0, 0}, "ALICE", true}, {{2027, 2, 10, 12, 0, 0}, "ALICE", true},
          {{2027, 2, 10, 12, 5, 0}, "BOB", true}, {{2027, 2, 11, 12, 0, 0}, "BOB", true}},
         "02-10-2027", "ALICE", {"ALICE", "BOB"}},
        {"a new game directory whose first session sees 1970",
         {{{1970, 1, 1, 1, 0, 9}, "EARLY BIRD", true}, {{2026, 12, 24, 12, 0, 0}, "ALICE", true},
          {{2026, 12, 24, 12, 5, 0}, "EARLY BIRD", true}},
         "12-01-2026", "No Champ", {"EARLY BIRD", "ALICE"}},
        {"a clock years ahead, put right the same day",
         {{{2026, 12, 20, 12, 0, 0}, "ALICE", true}, {{2030, 12, 24, 12, 0, 0}, "ALICE", true},
          {{2026, 12, 24, 12, 0, 0}, "ALICE", true}},
         "12-01-2026", "No Champ", {"ALICE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirectory board;
        board.WriteConfig({{5, "DOOR.SYS"}, {6, board.Path() + "/"}, {7, "LOG"}});
        for (const Call& call : c.calls) {
            SCOPED_TRACE(std::string(call.caller) + " at " + std::to_string(call.at.year) + "-" +
                         std::to_string(call.at.month) + "-" + std::to_string(call.at.day));
            board.WriteFile("DOOR.SYS", CallerDoorSys(call.caller, 45));
            CallerLine caller;
            DoorProcess door(board.Path(), "FOSSIL", caller.DoorIn(), caller.DoorOut(), moment::Variables(call.at));
            caller.StartReading();
            ASSERT_TRUE(caller.WaitFor("Any Key ")) << caller.Seen();
            caller.Type(" ");
            ASSERT_TRUE(caller.WaitFor("press S to skip"));
            caller.Type(" ");
            ASSERT_TRUE(caller.WaitFor("Play The Skarnvolden"));
            const size_t menu = caller.Seen().size();
            caller.Type("1");
            std::string seen;
            for (const double end = MonotonicNow() + 30; MonotonicNow() < end; usleep(10000)) {
                seen = caller.Seen().substr(menu);
                if (seen.find("Next Card") != std::string::npos || seen.find("Once A Day") != std::string::npos ||
                    seen.find("You've Played Today") != std::string::npos)
                    break;
            }
            EXPECT_EQ(seen.find("Next Card") != std::string::npos, call.plays) << seen;
            caller.HangUp();
            ASSERT_TRUE(door.WaitForEnd(20));
        }
        const ChampionRecord champion = DecodeChampionRecord(board.ReadFile("SKARNVLD.CHP"));
        EXPECT_EQ(champion.MonthStamp, c.stampAfter);
        EXPECT_EQ(champion.LastMonthName, layout::FieldText(c.lastMonthAfter, championlayout::NameWidth));
        const std::string players = board.ReadFile("SKARNVLD.DAT");
        std::vector<std::string> names;
        for (size_t at = 0; at + playerlayout::Size <= players.size(); at += playerlayout::Size) {
            std::string name = players.substr(at, playerlayout::NameWidth);
            names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
        }
        EXPECT_EQ(names, std::vector<std::string>(c.namesAfter.begin(), c.namesAfter.end()));
    }
}

}  // namespace
