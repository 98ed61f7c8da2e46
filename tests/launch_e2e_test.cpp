// The built door started the ways Linux boards start a native door, judged
// by the caller's bytes alone: what a caller's terminal would show of them
// (they are fed to the door's own ANSI interpreter as the caller's screen),
// that no byte of the sysop's terminal library is among them, that keys
// work, and that a hang-up the board's way saves the record and ends the
// door before the board would have to kill it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/fakes.h"
#include "tests/launch_board.h"

namespace {

using namespace launch;

struct LaunchCase {
    Way way;
    HangUp hangUp;
    bool utf8 = false;
};

// Every byte above 127 is part of a well-formed UTF-8 character.
bool WellFormedUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        const size_t more = b < 0x80 ? 0 : b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 9;
        if (more == 9 || (more > 0 && i + more >= bytes.size())) return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

class LaunchTest : public ::testing::TestWithParam<LaunchCase> {
protected:
    void SetUp() override {
        const Way way = GetParam().way;
        const bool door32 = way == Way::Socket || way == Way::Connect;
        dir_.WriteConfig({{1, "1"}, {3, "The Frozen Fjord"}, {4, "Erik the Red"}, {5, door32 ? "DOOR32.SYS" : "DOOR.SYS"},
                          {6, dir_.Path() + "/"}, {7, "LOG"}, {10, "Synchronet"}});
        if (door32) {
            // LF line ends, as Synchronet writes it for a native door.
            dir_.WriteFile("door32.sys", std::string(way == Way::Socket ? "2\n12\n" : "2\n-1\n") +
                                             "38400\nSynchronet 3.22\n7\nEric Bloodaxe\nEric\n10\n45\n1\n3\n");
        } else {
            dir_.WriteFile("DOOR.SYS", DoorSys({{1, "COM1:"}, {2, "38400"}, {10, "Eric Bloodaxe"}, {19, "45"},
                                                {20, "GR"}}));
        }
    }

    std::vector<std::string> Words() const {
        const Way way = GetParam().way;
        std::vector<std::string> words;
        if (way != Way::Socket && way != Way::Connect) words.push_back("FOSSIL");
        if (GetParam().utf8) words.push_back("--utf8");
        return words;
    }

    GameDirectory dir_;
};

TEST_P(LaunchTest, CallerPlaysAndHangsUpTheBoardsWay) {
    const LaunchCase c = GetParam();
    Board board(c.way, c.utf8);
    ASSERT_TRUE(board.Launch(dir_.Path(), Words())) << board.Failure();
    ASSERT_TRUE(board.WaitFor("Press Any Key to continue")) << board.Errors() << board.Bytes();
    EXPECT_EQ(board.Row(23).find("* Press Any Key to continue *"), 25u) << board.Row(23);
    ASSERT_TRUE(board.Type(" "));
    ASSERT_TRUE(board.WaitFor("press S to skip"));
    ASSERT_TRUE(board.Type(" "));
    ASSERT_TRUE(board.WaitFor("Play The Skarnvolden"));
    ASSERT_TRUE(board.Type("1"));
    ASSERT_TRUE(board.WaitFor("Next Card"));
    ASSERT_TRUE(board.Type("h"));
    ASSERT_TRUE(board.WaitFor("Next Card"));

    bool endedByItself = false;
    const double seconds = board.HangUpAndWait(c.hangUp, endedByItself);
    RecordProperty("first_byte_seconds", std::to_string(board.FirstByteSeconds()));
    RecordProperty("hang_up_to_exit_seconds", std::to_string(seconds));
    std::printf("[ launch ] %s: first byte %.3f s after exec, hang-up to exit %.3f s\n", WayName(c.way),
                board.FirstByteSeconds(), seconds);
    EXPECT_TRUE(endedByItself) << "the board had to kill the door";

    for (const char* bytes : LibraryBytes) {
        if (c.utf8 && bytes[0] != '\x1b') continue;  // box characters are what a UTF-8 caller gets
        EXPECT_EQ(board.Bytes().find(bytes), std::string::npos) << "terminal-library bytes reached the caller";
    }
    if (c.utf8) {
        EXPECT_TRUE(WellFormedUtf8(board.Bytes()));
        EXPECT_NE(board.Bytes().find("\u2550"), std::string::npos) << "the title's double lines";
    }
    EXPECT_EQ(board.PtyBytes().find("\x1b"), std::string::npos) << "the console was drawn on the board's pty";
    const std::string log = dir_.ReadFile("SKARNVLD.LOG");
    EXPECT_NE(log.find("IN: ERIC BLOODAXE "), std::string::npos) << log;
    EXPECT_NE(log.find(" Carrier Dropped\r\n"), std::string::npos) << log;
    EXPECT_NE(dir_.ReadFile("SKARNVLD.DAT").find("ERIC BLOODAXE"), std::string::npos);
}

std::string CaseName(const ::testing::TestParamInfo<LaunchCase>& info) {
    static const char* const ways[] = {"PtyCooked", "PtyRaw", "Pipes", "Socket", "Connect"};
    static const char* const hangUps[] = {"LineClosed", "Sighup", "SighupSigtermSigkill"};
    return std::string(ways[static_cast<int>(info.param.way)]) + hangUps[static_cast<int>(info.param.hangUp)] +
           (info.param.utf8 ? "Utf8" : "");
}

INSTANTIATE_TEST_SUITE_P(Boards, LaunchTest,
                         ::testing::Values(LaunchCase{Way::PtyCooked, HangUp::CloseLine},
                                           LaunchCase{Way::PtyCooked, HangUp::Signal},
                                           LaunchCase{Way::PtyRaw, HangUp::Escalate},
                                           LaunchCase{Way::Pipes, HangUp::CloseLine},
                                           LaunchCase{Way::Socket, HangUp::CloseLine},
                                           LaunchCase{Way::Socket, HangUp::Escalate},
                                           LaunchCase{Way::Connect, HangUp::Signal},
                                           LaunchCase{Way::Connect, HangUp::CloseLine},
                                           LaunchCase{Way::PtyRaw, HangUp::Signal, true},
                                           LaunchCase{Way::Socket, HangUp::CloseLine, true}),
                         CaseName);

}  // namespace

namespace {

// A door that cannot start under a board says why where the board and the
// sysop look: standard error (a pipe the board logs) and SKARNVLD.ERR.
TEST(LaunchFailure, TheReasonReachesTheBoardsLogAndTheErrorLog) {
    struct Case {
        Way way;
        std::vector<std::string> words;
        const char* door32;  // DOOR32.SYS to write, "DOOR.SYS" for a caller's DOOR.SYS, "" for no drop file
        const char* reason;
        bool configured = true;
    } cases[] = {
        {Way::Pipes, {"FOSSIL"}, "DOOR.SYS", "no configuration file SKARNVLD.CFG; the setup program needs the local keyboard",
         false},
        {Way::Pipes, {"FOSSIL"}, "", "the drop file "},
        {Way::PtyCooked, {"FOSSIL"}, "", "the drop file "},
        // A forkpty board without the FOSSIL word: the port the configuration
        // names is no serial port, and the pty is the caller's all the same.
        {Way::PtyCooked, {}, "DOOR.SYS", "is none of the serial ports 1 to 4"},
        {Way::Pipes, {"--port=1"}, "DOOR.SYS", "cannot connect to 127.0.0.1:1: Connection refused"},
        {Way::Pipes, {"--port=10.0.0.1:23"}, "", "only a numeric loopback address"},
        {Way::Pipes, {"--nodes=2"}, "", "unknown option --nodes=2"},
        {Way::Pipes, {"FOSSIL", "--dropfile=/nonexistent/SETUP/DOOR.SYS"}, "",
         "the drop file /nonexistent/SETUP/DOOR.SYS was not found"},
        {Way::Socket, {}, "7\n12\n38400\nX\n1\nA\nB\n10\n45\n1\n1\n", "could not be read as DOOR32.SYS"},
    };
    for (const auto& c : cases) {
        GameDirectory dir;
        const bool door32 = *c.door32 && std::string(c.door32) != "DOOR.SYS";
        dir.WriteConfig({{1, "5"}, {5, door32 ? "DOOR32.SYS" : "DOOR.SYS"}, {6, dir.Path() + "/"}});
        if (door32) dir.WriteFile("DOOR32.SYS", c.door32);
        else if (*c.door32) dir.WriteFile("DOOR.SYS", DoorSys({{1, "COM1:"}, {10, "A"}, {19, "45"}, {20, "GR"}}));
        if (!c.configured) std::remove((dir.Path() + "/SKARNVLD.CFG").c_str());
        Board board(c.way, false);
        ASSERT_TRUE(board.Launch(dir.Path(), c.words)) << board.Failure();
        SCOPED_TRACE(std::string(WayName(c.way)) + " " + c.reason);
        EXPECT_TRUE(board.Ended());
        const std::string errors = board.Errors();
        EXPECT_NE(errors.find(" START-UP FAILURE on "), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        const std::string logged = dir.ReadFile("SKARNVLD.ERR");
        EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
        for (const char* bytes : LibraryBytes) EXPECT_EQ(board.Bytes().find(bytes), std::string::npos);
    }
}

}  // namespace
