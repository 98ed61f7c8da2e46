// Callers who would hold a node: one who stops reading, one who floods the
// line with keys.  The built door runs on pipes as a board starts it; the
// test is the caller and judges by the bytes the caller gets, the activity
// log and the player file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "door/input.h"
#include "door/session.h"
#include "platform/serial.h"
#include "tests/door_process.h"
#include "tests/fakes.h"
#include "tests/harness.h"

namespace {

const std::string F10 = "\x1b[21~";  // as an xterm console sends it

class HostileLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}});
        dir.WriteFile("DOOR.SYS", CallerDoorSys("ERIC BLOODAXE", 30));
    }
    std::string Log() const { return dir.ReadFile("SKARNVLD.LOG"); }
    GameDirectory dir;
};

TEST_F(HostileLine, ACallerWhoStopsReadingCannotHoldTheNode) {
    // The caller's output is a 4 KB pipe that the caller stops reading once
    // the first question has come; then a few keys typed ahead make the door
    // draw far more than the pipe holds.
    struct Case {
        const char* what;
        const char* stallSeconds;
        bool sysopPressesF10;
        const char* logged;
    } cases[] = {
        {"the line is given up", "2", false, " Carrier Dropped\r\n"},
        {"the sysop's F10 still works", "3600", true, " Forced Off By Sysop\r\n"},
    };
    for (const auto& c : cases) {
        std::remove((dir.Path() + "/SKARNVLD.LOG").c_str());
        std::remove((dir.Path() + "/SKARNVLD.DAT").c_str());
        CallerLine caller(4096);
        DoorProcess door(dir.Path(), "FOSSIL", caller.DoorIn(), caller.DoorOut(), {{"SKARNVLD_STALL_SECONDS", c.stallSeconds}});
        caller.StartReading();
        ASSERT_TRUE(caller.WaitFor("Any Key ")) << c.what;
        caller.StopReading();
        // Keys past the title and its pause into the game, whose screens
        // the door draws into the full pipe without waiting for it.
        for (const double end = MonotonicNow() + 30; caller.Unread() < 4000 && door.Running() && MonotonicNow() < end;) {
            caller.Type("1");
            usleep(200000);
        }
        ASSERT_GE(caller.Unread(), 4000) << c.what << ": the caller's pipe never filled";
        const double stuck = MonotonicNow();
        if (c.sysopPressesF10) {
            // Time still runs while the line takes nothing: the console's
            // keys are read.
            usleep(500000);
            ASSERT_TRUE(door.Running()) << c.what;
            door.TypeOnConsole(F10);
        }
        ASSERT_TRUE(door.WaitForEnd(30)) << c.what << ": the door is held by its line";
        RecordProperty(std::string("seconds_stuck_to_end_") + c.stallSeconds, std::to_string(MonotonicNow() - stuck));
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what << "\n" << Log();
        if (!c.sysopPressesF10) {
            // The game had begun: the caller's record is saved.
            EXPECT_NE(dir.ReadFile("SKARNVLD.DAT").find("ERIC BLOODAXE"), std::string::npos) << c.what;
        }
        if (kMeasureMemory) {
            EXPECT_LT(door.Usage().ru_maxrss, kMemoryBoundKb) << c.what;
        }
    }
}

TEST_F(HostileLine, AFloodOfKeysCostsNoMemoryAndTheMenuAnswersAfterIt) {
    CallerLine caller;
    DoorProcess door(dir.Path(), "FOSSIL", caller.DoorIn(), caller.DoorOut());
    caller.StartReading();
    ASSERT_TRUE(caller.WaitFor("Any Key "));
    // Two seconds at full speed here; the benchmark floods for twenty.
    caller.StartFlood('h');
    usleep(2000000);
    const size_t flooded = caller.StopFlood();
    RecordProperty("bytes_flooded", std::to_string(flooded));
    EXPECT_GT(flooded, 64u * 1024);  // far more than the door keeps
    ASSERT_TRUE(caller.WaitFor("Play The Skarnvolden"));
    const size_t before = caller.Seen().size();
    caller.Type("3");
    EXPECT_TRUE(caller.WaitFor("How to Play", before)) << "the menu does not answer after the flood";
    caller.HangUp();
    ASSERT_TRUE(door.WaitForEnd(30));
    RecordProperty("peak_kb", std::to_string(door.Usage().ru_maxrss));
    const double cpu = static_cast<double>(door.Usage().ru_utime.tv_sec + door.Usage().ru_stime.tv_sec) +
                       static_cast<double>(door.Usage().ru_utime.tv_usec + door.Usage().ru_stime.tv_usec) / 1e6;
    RecordProperty("cpu_seconds", std::to_string(cpu));
    if (kMeasureMemory) {
        EXPECT_LT(door.Usage().ru_maxrss, kMemoryBoundKb);
    }
    EXPECT_NE(Log().find(" Carrier Dropped\r\n"), std::string::npos);
}

TEST_F(HostileLine, TheSysopsF10EndsTheSessionDuringAFlood) {
    // The flood starts at the opening, where the door pauses, flushes keys
    // and shows the title; F10 comes while it goes on.
    struct Case {
        const char* what;
        const char* waitFor;
    } cases[] = {
        {"at the first question", "Any Key "},
        {"at the menu", "Play The Skarnvolden"},
    };
    for (const auto& c : cases) {
        std::remove((dir.Path() + "/SKARNVLD.LOG").c_str());
        CallerLine caller;
        DoorProcess door(dir.Path(), "FOSSIL", caller.DoorIn(), caller.DoorOut());
        caller.StartReading();
        caller.StartFlood('h');
        ASSERT_TRUE(caller.WaitFor(c.waitFor)) << c.what;
        door.TypeOnConsole(F10);
        ASSERT_TRUE(door.WaitForEnd(30)) << c.what << ": F10 was swallowed by the flood";
        caller.StopFlood();
        EXPECT_TRUE(caller.WaitFor("Sysop Forcing You Back To BBS")) << c.what;
        EXPECT_NE(Log().find(" Forced Off By Sysop\r\n"), std::string::npos) << c.what;
    }
}

}  // namespace

// The same against the door's own loops, on a line that never runs dry.

namespace {

class EndlessLine : public platform::Line {
public:
    void Transmit(std::string_view) override {}
    bool CharsWaiting() override { return true; }
    int ReadChar() override {
        ++read;
        return 'h';
    }
    size_t Waiting() override { return waiting; }
    bool CarrierLost() override { return false; }
    void Close() override {}
    size_t waiting = 100;
    long read = 0;
};

class EndlessLineTest : public DoorTest {
protected:
    void SetUp() override {
        StartedRemote();
        platform::Host().line = &endless;
    }
    void TearDown() override { platform::Host().line = &line; }
    EndlessLine endless;
};

TEST_F(EndlessLineTest, FlushKeysTakesOnlyWhatWasWaitingAtItsStart) {
    FlushKeys();
    EXPECT_EQ(endless.read, 100);
}

TEST_F(EndlessLineTest, APauseThatKeysMayEndEndsAtTheFirstOne) {
    const double start = clock.Now();
    EXPECT_EQ(Pause(5, true), "h");
    EXPECT_EQ(endless.read, 101);  // what was waiting, then the key that ends it
    EXPECT_EQ(clock.Now(), start);
}

TEST_F(EndlessLineTest, TheSysopsF10IsHeardInAPauseAndInTheFlush) {
    for (bool inFlush : {true, false}) {
        ResetSession();
        StartedRemote();
        platform::Host().line = &endless;
        std::remove("SKARNVLD.LOG");
        Session.LogSetting = "LOG";
        script.Console(std::string("\0D", 2));
        clock.Wait(0, {1000});  // the sysop's key is there
        if (inFlush) {
            EXPECT_THROW(FlushKeys(), ProgramEnd);
        } else {
            EXPECT_THROW(Pause(5, true), ProgramEnd);
        }
        EXPECT_NE(dir.ReadFile("SKARNVLD.LOG").find(" Forced Off By Sysop\r\n"), std::string::npos) << inFlush;
    }
}

}  // namespace

// The line itself: writing never waits, and what it holds back is bounded.

namespace {

TEST(LineOutput, NeverWaitsAndHoldsBackABoundedAmount) {
    struct Case {
        const char* what;
        bool socket;
        size_t sent;
        bool lost;
    } cases[] = {
        {"a pipe: a screenful more than it holds", false, 256 * 1024, false},
        {"a socket: a screenful more than it holds", true, 256 * 1024, false},
        {"a pipe: far more than any working line holds back", false, 2 * 1024 * 1024, true},
        {"a socket: far more than any working line holds back", true, 4 * 1024 * 1024, true},
    };
    for (const auto& c : cases) {
        int toDoor[2], fromDoor[2];
        if (c.socket) {
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toDoor), 0);
            fromDoor[0] = toDoor[1];  // the caller's end
            fromDoor[1] = toDoor[0];  // the door's end, both ways
            toDoor[1] = -1;
            const int small = 4096;
            setsockopt(fromDoor[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        } else {
            ASSERT_EQ(pipe2(toDoor, O_CLOEXEC), 0);
            ASSERT_EQ(pipe2(fromDoor, O_CLOEXEC), 0);
            ASSERT_GE(fcntl(fromDoor[1], F_SETPIPE_SZ, 4096), 0);
        }
        int16_t result = 0;
        auto line = platform::OpenStdioLine(result, toDoor[0], fromDoor[1]);
        ASSERT_TRUE(line);
        const std::string screen(16 * 1024, 'x');
        for (size_t sent = 0; sent < c.sent; sent += screen.size()) line->Transmit(screen);  // returns at once
        EXPECT_EQ(line->CarrierLost(), c.lost) << c.what;
        if (!c.lost) {
            EXPECT_GT(line->PendingOutput(), 0u) << c.what;
            EXPECT_LT(line->PendingOutput(), c.sent) << c.what;
            // The caller reads again: the rest goes out as the door goes on.
            std::string got;
            char buf[4096];
            while (got.size() < c.sent) {
                const ssize_t n = read(fromDoor[0], buf, sizeof buf);
                ASSERT_GT(n, 0);
                got.append(buf, static_cast<size_t>(n));
                line->CarrierLost();
            }
            EXPECT_EQ(got, std::string(c.sent, 'x')) << c.what;
            EXPECT_EQ(line->PendingOutput(), 0u) << c.what;
        } else {
            EXPECT_EQ(line->PendingOutput(), 0u) << c.what;  // nothing kept for nobody
        }
        line->Close();
        // The board's descriptor is as the board left it after the close.
        EXPECT_EQ(fcntl(fromDoor[1], F_GETFL) & O_NONBLOCK, 0) << c.what;
        if (c.socket) fromDoor[1] = -1;  // the same descriptor as toDoor[0]
        for (int fd : {toDoor[0], toDoor[1], fromDoor[0], fromDoor[1]})
            if (fd >= 0) close(fd);
    }
}

}  // namespace
