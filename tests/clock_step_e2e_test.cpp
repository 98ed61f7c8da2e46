// The built door on a caller's pipes while its wall clock is set forward or
// back (libfaketime): at a prompt the caller plays on; stepped back during a
// pause that reads no keys, a hang-up still ends the node at once.  And a
// machine dated 1970, then put right, keeps every record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/clock_step.h"
#include "tests/door_process.h"
#include "tests/harness.h"

namespace {

class ClockStepEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef SKARNVLD_SANITIZED
        GTEST_SKIP() << "a preloaded library cannot come before the sanitizers";
#endif
        if (!SteppedClock::Available()) GTEST_SKIP() << "libfaketime is not installed";
        dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}});
        dir.WriteFile("DOOR.SYS", CallerDoorSys("ERIC BLOODAXE", 30));
    }
    GameDirectory dir;
};

// Waits until the door has sent more than `from` bytes and then nothing for
// `quiet` seconds (it is waiting).
void WaitForQuiet(CallerLine& caller, size_t from, double quiet) {
    size_t seen = caller.Seen().size();
    for (double since = MonotonicNow(), end = since + 30; MonotonicNow() < end; usleep(10000)) {
        const size_t now = caller.Seen().size();
        if (now != seen) {
            seen = now;
            since = MonotonicNow();
        } else if (now > from && MonotonicNow() - since >= quiet) {
            return;
        }
    }
}

TEST_F(ClockStepEndToEnd, TheCallerPlaysOnAndAHangUpInAPauseEndsTheNode) {
    const struct {
        const char* what;
        long step;
    } cases[] = {{"back 30 s", -30}, {"back 2 h", -7200}, {"forward 2 h", 7200}};
    for (const auto& c : cases) {
        SteppedClock clock(dir.Path(), "2026-12-26 10:00:00");
        CallerLine caller;
        DoorProcess door(dir.Path(), "FOSSIL", caller.DoorIn(), caller.DoorOut(), clock.Environment());
        caller.StartReading();
        ASSERT_TRUE(caller.WaitFor("Any Key ")) << c.what;
        // At the prompt: the clock is set, and the caller's key comes at once.
        clock.Step(c.step);
        const size_t before = caller.Seen().size();
        caller.Type(" ");
        WaitForQuiet(caller, before + 100, 0.5);  // the title is shown; its pause has begun
        EXPECT_GT(caller.Seen().size(), before + 100) << c.what << ": the game did not go on";
        EXPECT_EQ(caller.Seen().find("No input in"), std::string::npos) << c.what;
        ASSERT_TRUE(door.Running()) << c.what;
        if (c.step < 0) {
            // A key ends the title's pause; the wipe after it pauses without
            // reading keys, and the clock is set back again during it.
            caller.Type(" ");
            usleep(30000);
            clock.Step(c.step);
            caller.HangUp();
            const double hungUp = MonotonicNow();
            ASSERT_TRUE(door.WaitForEnd(10)) << c.what << ": the node outlived the hang-up";
            const double took = MonotonicNow() - hungUp;
            RecordProperty(std::string("seconds_to_end_after_hang_up_") + (c.step == -30 ? "30s" : "2h"),
                           std::to_string(took));
            EXPECT_LT(took, 2.0) << c.what;
        } else {
            ASSERT_TRUE(caller.WaitFor("Play The Skarnvolden", before)) << c.what;
            caller.HangUp();
            ASSERT_TRUE(door.WaitForEnd(10)) << c.what;
        }
        const std::string log = dir.ReadFile("SKARNVLD.LOG");
        EXPECT_EQ(log.find("No-Input Time-Out"), std::string::npos) << c.what << "\n" << log;
        EXPECT_EQ(log.find("Time Limit Exceeded"), std::string::npos) << c.what << "\n" << log;
        std::remove((dir.Path() + "/SKARNVLD.LOG").c_str());
    }
}

TEST_F(ClockStepEndToEnd, AMachineDated1970ThenPutRightKeepsEveryRecord) {
    // A month of play on file, then a session on a machine that booted in
    // 1970, then one on the clock put right.
    dir.WriteFile("SKARNVLD.DAT", std::string(83, 'A'));  // a player of the month
    const std::string players = dir.ReadFile("SKARNVLD.DAT");
    std::string champion;
    for (const char* moment : {"2026-12-20 10:00:00", "1970-01-01 00:00:09", "2026-12-20 10:30:00"}) {
        SteppedClock clock(dir.Path(), moment);
        CallerLine caller;
        DoorProcess door(dir.Path(), "FOSSIL", caller.DoorIn(), caller.DoorOut(), clock.Environment());
        caller.StartReading();
        ASSERT_TRUE(caller.WaitFor("Any Key ")) << moment;
        caller.Type(" ");
        ASSERT_TRUE(caller.WaitFor("Play The Skarnvolden")) << moment;
        caller.Type("4y");  // quit from the menu
        ASSERT_TRUE(door.WaitForEnd(10)) << moment;
        if (champion.empty()) {  // the month's first session made the champion file
            champion = dir.ReadFile("SKARNVLD.CHP");
            ASSERT_EQ(champion.substr(38, 10), "12-01-2026");
            dir.WriteFile("SKARNVLD.DAT", players);
        }
        EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), players) << moment;
        EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), champion) << moment;
    }
    const std::string err = dir.ReadFile("SKARNVLD.ERR");
    EXPECT_NE(err.find("NOTE on 01-01-1970"), std::string::npos) << err;
    EXPECT_NE(err.find("before the month on file, December 2026: January 1970"), std::string::npos) << err;
    EXPECT_EQ(err.find("NOTE on 12-20-2026"), std::string::npos) << err;
}

}  // namespace
