// The built door started the ways Linux boards start a native door, judged
// by the caller's bytes alone: what a caller's terminal would show of them
// (they are fed to the door's own ANSI interpreter as the caller's screen),
// that no byte of the sysop's terminal library is among them, that keys
// work, and that a hang-up the board's way saves the record and ends the
// door before the board would have to kill it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes.h"
#include "tests/launch_board.h"
#include "tests/shell.h"

namespace {

using namespace launch;

// How the sysop asks for a trace, if at all.
enum class Traced { No, ByOption, ByEnvironment };

struct LaunchCase {
    Way way;
    HangUp hangUp;
    bool utf8 = false;
    Traced traced = Traced::No;
};

// What a trace must say of each way: the line kind with its reason, and
// what the door found the line to be.
struct TracedWay {
    Way way;
    const char* kind;
    const char* line;
} const tracedWays[] = {
    {Way::PtyCooked, "line kind: standard input and output, for the FOSSIL word was given",
     "line: standard input and output, raw (read-write terminal /dev/pts/"},
    {Way::PtyRaw, "line kind: standard input and output, for the FOSSIL word was given", "(the controlling terminal)"},
    {Way::Pipes, "line kind: standard input and output, for the FOSSIL word was given",
     "line: standard input and output, raw (read-only pipe pipe:["},
    {Way::Socket, "line kind: the one DOOR32.SYS names, for the drop file is DOOR32.SYS",
     "line: the inherited socket 12: telnet"},
    {Way::Connect, "line kind: a connection to the board's bridge, for --port was given",
     "line: --port given: connecting to 127.0.0.1:"},
};

// The names a session of the game writes in its directory.
bool GameFile(const std::string& name) { return name.rfind("SKARNVLD.", 0) == 0 || name.rfind("SKSCORES.", 0) == 0; }

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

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

// The caller's way from the opening screen to the card table.
void PlayToTheCardTable(Board& board) {
    ASSERT_TRUE(board.Type(" "));
    ASSERT_TRUE(board.WaitFor("press S to skip"));
    ASSERT_TRUE(board.Type(" "));
    ASSERT_TRUE(board.WaitFor("Play The Skarnvolden"));
    ASSERT_TRUE(board.Type("1"));
    ASSERT_TRUE(board.WaitFor("Next Card"));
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
        if (GetParam().traced == Traced::ByOption) words.push_back("--trace=door.trace");  // in the game directory
        return words;
    }

    GameDirectory dir_;
};

TEST_P(LaunchTest, CallerPlaysAndHangsUpTheBoardsWay) {
    const LaunchCase c = GetParam();
    Board board(c.way, c.utf8);
    const std::string trace = dir_.Path() + "/door.trace";
    if (c.traced == Traced::ByEnvironment) board.SetEnvironment({"SKARNVLD_TRACE=" + trace});
    const std::vector<std::string> before = Entries(dir_.Path());
    ASSERT_TRUE(board.Launch(dir_.Path(), Words())) << board.Failure();
    ASSERT_TRUE(board.WaitFor("Press Any Key to continue")) << board.Errors() << board.Bytes();
    EXPECT_EQ(board.Row(23).find("* Press Any Key to continue *"), 25u) << board.Row(23);
    ASSERT_NO_FATAL_FAILURE(PlayToTheCardTable(board));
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

    if (c.traced == Traced::No) {
        // Nothing but the game's own files appeared: no trace unasked for.
        for (const auto& name : Entries(dir_.Path())) {
            const bool isNew = std::find(before.begin(), before.end(), name) == before.end();
            EXPECT_TRUE(!isNew || GameFile(name)) << name;
        }
        return;
    }
    const std::string traced = dir_.ReadFile("door.trace");
    for (const auto& w : tracedWays) {
        if (w.way != c.way) continue;
        EXPECT_NE(traced.find(w.kind), std::string::npos) << traced;
        EXPECT_NE(traced.find(w.line), std::string::npos) << traced;
    }
    for (const char* record : {"] descriptor 0: ", "] descriptor 2: write-only pipe", "] controlling terminal: ",
                               "] TERM=xterm", "] drop file ", "caller \"Eric Bloodaxe\"", "] in 1 byte: 20 | |",
                               "] out ", "] the session ends: Carrier Dropped", "] the door ends, exit status 0"})
        EXPECT_NE(traced.find(record), std::string::npos) << record << "\n" << traced;
}

std::string CaseName(const ::testing::TestParamInfo<LaunchCase>& info) {
    static const char* const ways[] = {"PtyCooked", "PtyRaw", "Pipes", "Socket", "Connect"};
    static const char* const hangUps[] = {"LineClosed", "Sighup", "SighupSigtermSigkill"};
    static const char* const traced[] = {"", "TracedByOption", "TracedByEnvironment"};
    return std::string(ways[static_cast<int>(info.param.way)]) + hangUps[static_cast<int>(info.param.hangUp)] +
           (info.param.utf8 ? "Utf8" : "") + traced[static_cast<int>(info.param.traced)];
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

// The sysop's trace names the line the door chose and why, on each way.
INSTANTIATE_TEST_SUITE_P(Traced, LaunchTest,
                         ::testing::Values(LaunchCase{Way::PtyCooked, HangUp::CloseLine, false, Traced::ByOption},
                                           LaunchCase{Way::PtyRaw, HangUp::Signal, false, Traced::ByEnvironment},
                                           LaunchCase{Way::Pipes, HangUp::CloseLine, false, Traced::ByEnvironment},
                                           LaunchCase{Way::Socket, HangUp::Escalate, false, Traced::ByOption},
                                           LaunchCase{Way::Connect, HangUp::CloseLine, false, Traced::ByOption}),
                         CaseName);

}  // namespace

namespace {

// A door that cannot start under a board says why where the board and the
// sysop look: standard error (a pipe the board logs, or the caller's line
// itself) and SKARNVLD.ERR.
TEST(LaunchFailure, TheReasonReachesTheBoardsLogAndTheErrorLog) {
    struct Case {
        Way way;
        std::vector<std::string> words;
        const char* door32;  // DOOR32.SYS to write, "DOOR.SYS" for a caller's DOOR.SYS, "" for no drop file
        const char* reason;
        bool configured = true;
        bool errorsOnLine = false;  // standard error is the caller's line too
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
        {Way::PtyCooked, {"-h"}, "DOOR.SYS", "unknown option -h", true, true},
        {Way::Pipes, {"FOSSIL"}, "", "the drop file ", true, true},
        {Way::Pipes, {"FOSSIL", "--dropfile=/nonexistent/SETUP/DOOR.SYS"}, "",
         "the drop file /nonexistent/SETUP/DOOR.SYS was not found"},
        // The sysop's tool with no terminal to draw on, and a word's letters
        // inside a path, which are no word: a session like any other.
        {Way::Pipes, {"EDIT"}, "DOOR.SYS", "EDIT, the player data editor, needs the local keyboard"},
        {Way::Pipes, {"FOSSIL", "/srv/bbs/credits/x"}, "", "the drop file "},
        {Way::Pipes, {"FOSSIL", "/srv/bbs/setup/x"}, "", "the drop file "},
        {Way::Socket, {}, "7\n12\n38400\nX\n1\nA\nB\n10\n45\n1\n1\n", "could not be read as DOOR32.SYS"},
        // Local, /dev/null for a line and no socket named: nobody could play.
        {Way::Socket, {}, "0\n-1\n38400\nWWIV 5.9.0\n1\nA\nB\n10\n2700\n1\n1\n", "there is no terminal to play on"},
        // ENiGMA's socket entry without --port: its pty is no caller's line.
        {Way::PtyCooked, {}, "2\n-1\n115200\nENiGMA\n1\nA\nB\n10\n45\n1\n1\n", "needs --port=N"},
        // The FOSSIL word with /dev/null on standard input and output.
        {Way::Socket, {"FOSSIL"}, "DOOR.SYS",
         "(standard input: read-write character device /dev/null) had ended before its first byte"},
    };
    for (const auto& c : cases) {
        GameDirectory dir;
        const bool door32 = *c.door32 && std::string(c.door32) != "DOOR.SYS";
        dir.WriteConfig({{1, "5"}, {5, door32 ? "DOOR32.SYS" : "DOOR.SYS"}, {6, dir.Path() + "/"}});
        if (door32) dir.WriteFile("DOOR32.SYS", c.door32);
        else if (*c.door32) dir.WriteFile("DOOR.SYS", DoorSys({{1, "COM1:"}, {10, "A"}, {19, "45"}, {20, "GR"}}));
        if (!c.configured) std::remove((dir.Path() + "/SKARNVLD.CFG").c_str());
        Board board(c.way, false);
        if (c.errorsOnLine) board.ErrorsOnTheLine();
        ASSERT_TRUE(board.Launch(dir.Path(), c.words)) << board.Failure();
        SCOPED_TRACE(std::string(WayName(c.way)) + " " + c.reason);
        EXPECT_TRUE(board.Ended());
        const std::string errors = c.errorsOnLine ? board.Bytes() : board.Errors();
        EXPECT_NE(errors.find(" START-UP FAILURE on "), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        const std::string logged = dir.ReadFile("SKARNVLD.ERR");
        EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
        for (const char* bytes : LibraryBytes) EXPECT_EQ(board.Bytes().find(bytes), std::string::npos);
    }
}

// Standard input that has ended before a byte came is no caller's line,
// whatever it is: the door says so and starts no session that would only
// log a dropped carrier.
TEST(LaunchFailure, AnInputAtItsEndBeforeTheFirstByteIsNoCallersLine) {
    struct Case {
        const char* what;
        const char* reason;
    } cases[] = {
        {"/dev/null", "(standard input: read-only character device /dev/null) had ended before its first byte"},
        {"an empty file", "(standard input: read-only file "},
        {"a pipe its writer has closed", "(standard input: read-only pipe pipe:["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirectory dir;
        dir.WriteConfig({{1, "5"}, {5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}});
        dir.WriteFile("DOOR.SYS", DoorSys({{1, "COM1:"}, {10, "A"}, {19, "45"}, {20, "GR"}}));
        dir.WriteFile("empty", "");
        int out[2], err[2], closed[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(closed, O_CLOEXEC), 0);
        close(closed[1]);
        const std::string what = c.what;
        const int in = what == "/dev/null"       ? open("/dev/null", O_RDONLY | O_CLOEXEC)
                       : what == "an empty file" ? open((dir.Path() + "/empty").c_str(), O_RDONLY | O_CLOEXEC)
                                                 : closed[0];
        moment::Environment environment({"TERM=xterm"});
        std::string program = SKARNVLD_BINARY, fossil = "FOSSIL";
        char* argv[] = {program.data(), fossil.data(), nullptr};
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setsid();
            dup2(in, 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            if (chdir(dir.Path().c_str()) != 0) _exit(127);
            execve(argv[0], argv, environment.Get());
            _exit(127);
        }
        for (int fd : {out[1], err[1], closed[0], in}) close(fd);
        if (in != closed[0]) close(closed[0]);
        std::string errors;
        char buf[4096];
        for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) errors.append(buf, static_cast<size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
        for (int fd : {out[0], err[0]}) close(fd);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_NE(errors.find(" START-UP FAILURE on "), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("had ended before its first byte"), std::string::npos);
        EXPECT_EQ(dir.ReadFile("SKARNVLD.LOG"), "") << "no session was logged";
    }
}

}  // namespace

namespace {

// The game directory and drop files of a WWIV caller, Eric Bloodaxe on
// instance 2: LF line ends, DOOR32.SYS's line 1 always 0 and line 9 in
// seconds; its line 2, the caller's socket, is filled in by the board.
void WriteWwivCall(const GameDirectory& dir, const char* dropName) {
    dir.WriteConfig({{1, "1"}, {2, "Y"}, {3, "The Frozen Fjord"}, {4, "Erik the Red"}, {5, dropName},
                     {6, dir.Path() + "/"}, {7, "LOG"}, {10, "WWIV"}});
    std::string lf;
    for (char ch : DoorSys({{1, "COM1:"}, {2, "38400"}, {4, "2"}, {10, "Eric Bloodaxe"}, {19, "45"}, {20, "GR"}}))
        if (ch != '\r') lf += ch;
    std::string chain;
    for (int n = 1; n <= 32; ++n)
        chain += std::string(n == 2 ? "Eric" : n == 3 ? "Eric Bloodaxe" : n == 14 ? "1" : n == 16 ? "2700.00"
                             : n == 20 ? "38400" : "") + "\n";
    dir.WriteFile("door.sys", lf);
    dir.WriteFile("chain.txt", chain);
    ::mkdir((dir.Path() + "/bbs").c_str(), 0700);
}

const char* const WwivDoor32 = "0\n%H\n38400\nWWIV 5.9.0\n7\nEric Bloodaxe\nEric\n10\n2700\n1\n2\n";

// The entry's command line with WWIV's codes filled in as WWIV fills them
// (%G stands for the game directory's path).
std::string WwivCommandLine(const GameDirectory& dir, const char* words) {
    std::string line = std::string(SKARNVLD_BINARY) + " " + words;
    for (auto [from, to] : {std::pair<std::string, std::string>{"%R", dir.Path() + "/door.sys"},
                            {"%C", dir.Path() + "/chain.txt"}, {"%E", dir.Path() + "/door32.sys"}, {"%N", "2"},
                            {"%G", dir.Path()}})
        for (size_t at; (at = line.find(from)) != std::string::npos;) line.replace(at, 2, to);
    return line;
}

// A WWIV entry: its kind, configuration line 5, and the words after the
// program's path (%R %C %E %N as WWIV fills them in, %Z %H by the board).
struct WwivEntry {
    Wwiv kind;
    const char* dropName;
    const char* words;
};

// The entries as docs/wwiv.md gives them.
const WwivEntry wwivEntries[] = {
    {Wwiv::StdioDoorSys, "DOOR.SYS", "--dir=%G FOSSIL --dropfile=%R"},
    {Wwiv::StdioChainTxt, "CHAIN.TXT", "--dir=%G FOSSIL --dropfile=%C --node=%N"},
    {Wwiv::StdioDoor32, "DOOR32.SYS", "--dir=%G --dropfile=%E"},
    {Wwiv::Door32Socket, "DOOR.SYS", "--dir=%G FOSSIL --dropfile=%R 0<&%H 1>&%H"},
    {Wwiv::Door32Socket, "DOOR32.SYS", "--dir=%G --dropfile=%E"},
    {Wwiv::SockPort, "DOOR32.SYS", "--dir=%G --dropfile=%E --port=%Z"},
    {Wwiv::SockUnix, "DOOR32.SYS", "--dir=%G --dropfile=%E --port=%Z"},
};

// WWIV's kinds of door entry, started as WWIV starts them (in its own BBS
// folder), with the entry's command line as docs/wwiv.md gives it.  The
// caller plays and hangs up: WWIV waits for a STDIO or DOOR32 (Socket) door,
// and SIGKILLs a Listen kind at its next look, which the door, watching the
// caller's own connection WWIV leaves open to it, has ended before.  The
// caller's bytes are clean, the session is logged, the record is saved and
// the BBS folder is left alone.
TEST(WwivLaunch, EveryKindOfEntryPlaysAndSavesTheRecord) {
    int index = 0;
    for (const auto& c : wwivEntries) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(index++) + ": " + c.words);
        GameDirectory dir;
        WriteWwivCall(dir, c.dropName);
        Board board(Way::Pipes, false);
        // The board writes DOOR32.SYS with the caller's socket once it has one.
        ASSERT_TRUE(board.LaunchWwiv(dir.Path(), dir.Path() + "/bbs", c.kind, WwivCommandLine(dir, c.words),
                                     WwivDoor32, dir.Path() + "/door32.sys"))
            << board.Failure();
        ASSERT_TRUE(board.WaitFor("Press Any Key to continue")) << dir.ReadFile("wwiv.log") << board.Bytes();
        ASSERT_NO_FATAL_FAILURE(PlayToTheCardTable(board));
        for (const char* bytes : LibraryBytes)
            EXPECT_EQ(board.Bytes().find(bytes), std::string::npos) << "terminal-library bytes reached the caller";
        const auto hungUp = Clock::now();
        const bool endedByItself = board.HangUpWwiv();
        std::printf("[ wwiv ] %s: %s %.3f s\n", c.words, endedByItself ? "ended" : "killed", SecondsSince(hungUp));
        EXPECT_TRUE(endedByItself);
        EXPECT_NE(dir.ReadFile("SKARNVLD.DAT").find("ERIC BLOODAXE"), std::string::npos);
        EXPECT_EQ(dir.ReadFile("SKARNVLD.ERR"), "");
        EXPECT_NE(dir.ReadFile("SKARNVLD.LOG").find(" Carrier Dropped\r\n"), std::string::npos);
        EXPECT_TRUE(Entries(dir.Path() + "/bbs").empty()) << "the door wrote in WWIV's own folder";
    }
}

// WWIV's Listen kinds SIGKILL the door 0.04-0.18 s after the caller hangs
// up.  Killed at the soonest, on a disk whose every flush takes longer than
// that, the session's log lines and the caller's record are kept all the
// same, and the next caller's node clears what the killed one left in the
// game directory.
TEST(WwivLaunch, KilledAMomentAfterTheHangUpTheLogAndTheRecordAreKept) {
    for (const auto& c : wwivEntries) {
        SCOPED_TRACE(c.words);
        GameDirectory dir;
        WriteWwivCall(dir, c.dropName);
        const std::string words = WwivCommandLine(dir, c.words);
        {
            Board board(Way::Pipes, false);
#ifdef SLOW_DISK_PRELOAD
            const std::string slowDisk = "LD_PRELOAD=\"${LD_PRELOAD:+$LD_PRELOAD:}" SLOW_DISK_PRELOAD "\" " + words;
#else
            const std::string& slowDisk = words;  // a sanitized door takes no preload
#endif
            ASSERT_TRUE(board.LaunchWwiv(dir.Path(), dir.Path() + "/bbs", c.kind, slowDisk, WwivDoor32,
                                         dir.Path() + "/door32.sys"))
                << board.Failure();
            ASSERT_TRUE(board.WaitFor("Press Any Key to continue")) << dir.ReadFile("wwiv.log") << board.Bytes();
            ASSERT_NO_FATAL_FAILURE(PlayToTheCardTable(board));
            board.HangUpWwiv(0.04);
        }
        const std::string log = dir.ReadFile("SKARNVLD.LOG");
        EXPECT_NE(log.find("IN: ERIC BLOODAXE "), std::string::npos) << log;
        EXPECT_NE(log.find(" Carrier Dropped\r\n"), std::string::npos) << log;
        EXPECT_NE(dir.ReadFile("SKARNVLD.DAT").find("ERIC BLOODAXE"), std::string::npos);

        Board next(Way::Pipes, false);
        ASSERT_TRUE(next.LaunchWwiv(dir.Path(), dir.Path() + "/bbs", c.kind, words, WwivDoor32,
                                    dir.Path() + "/door32.sys"))
            << next.Failure();
        ASSERT_TRUE(next.WaitFor("Press Any Key to continue")) << dir.ReadFile("wwiv.log") << next.Bytes();
        const std::string list = Output(std::string(SKARNVLD_MONITOR_BINARY) + " --list --dir=" + Quote(dir.Path()));
        EXPECT_NE(list.find("ERIC BLOODAXE"), std::string::npos) << list;
        EXPECT_EQ(list.find("left by nodes that ended"), std::string::npos) << list;
        for (const auto& name : Entries(dir.Path())) EXPECT_NE(name.rfind(".", 0), 0u) << name;
    }
}

// A --dir that cannot be entered: the reason on the door's standard error
// (a STDIO chain's pty) and in the trace asked for, and no other file
// written in WWIV's folder, which is no game directory.
TEST(WwivLaunch, AGameDirectoryThatCannotBeEnteredSaysSo) {
    GameDirectory dir;
    WriteWwivCall(dir, "DOOR.SYS");
    Board board(Way::Pipes, false);
    ASSERT_TRUE(board.LaunchWwiv(dir.Path(), dir.Path() + "/bbs", Wwiv::StdioDoorSys,
                                 WwivCommandLine(dir, "--dir=%G/missing FOSSIL --dropfile=%R --trace=%G/t.txt"),
                                 WwivDoor32,
                                 dir.Path() + "/door32.sys"))
        << board.Failure();
    EXPECT_TRUE(board.WaitFor("the game directory cannot be entered")) << board.Bytes();
    EXPECT_NE(board.Bytes().find("START-UP FAILURE"), std::string::npos) << board.Bytes();
    EXPECT_NE(board.Bytes().find("/missing: the game directory cannot be entered: No such file or directory"),
              std::string::npos)
        << board.Bytes();
    board.HangUpWwiv();
    EXPECT_TRUE(Entries(dir.Path() + "/bbs").empty()) << "the door wrote in WWIV's own folder";
    EXPECT_FALSE(dir.Exists("SKARNVLD.LOG"));
    EXPECT_NE(dir.ReadFile("t.txt").find("start-up failure: --dir=" + dir.Path() +
                                         "/missing: the game directory cannot be entered"),
              std::string::npos)
        << dir.ReadFile("t.txt");
}

// The line a DOOR32 (Socket) chain gets without "0<&%H 1>&%H": standard
// input is /dev/null, at its end before the first byte.  That is no caller.
TEST(WwivLaunch, FossilOnDevNullIsAStartUpFailure) {
    GameDirectory dir;
    WriteWwivCall(dir, "DOOR.SYS");
    Board board(Way::Pipes, false);
    ASSERT_TRUE(board.LaunchWwiv(dir.Path(), dir.Path() + "/bbs", Wwiv::Door32Socket,
                                 WwivCommandLine(dir, "--dir=%G FOSSIL --dropfile=%R"), WwivDoor32,
                                 dir.Path() + "/door32.sys"))
        << board.Failure();
    board.HangUpWwiv();  // it has ended by now, or the board waits for it
    const std::string log = dir.ReadFile("SKARNVLD.LOG"), errors = dir.ReadFile("SKARNVLD.ERR");
    const std::string reason = "(standard input: read-only character device /dev/null) had ended before its first byte";
    EXPECT_NE(errors.find("START-UP FAILURE"), std::string::npos) << errors;
    EXPECT_NE(errors.find(reason), std::string::npos) << errors;
    EXPECT_NE(dir.ReadFile("wwiv.log").find(reason), std::string::npos) << "the board's log is not told";
    EXPECT_EQ(log.find("Carrier Dropped"), std::string::npos) << log;
}

}  // namespace

namespace {

// Two callers at once on one game directory are two numbers in the sysop's
// list, whichever way the board says the number.
TEST(NodeNumbers, TwoCallersAtOnceAreTwoNodesInTheList) {
    struct Case {
        const char* how;
        const char* folders[2];
        const char* line4[2];
        const char* option[2];
    } cases[] = {
        {"--node", {"a", "b"}, {"", ""}, {"--node=3", "--node=4"}},
        {"DOOR.SYS line 4", {"a", "b"}, {"3", "4"}, {"", ""}},
        {"the folder", {"node3", "node4"}, {"", ""}, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        GameDirectory dir;
        dir.WriteConfig({{1, "1"}, {2, "Y"}, {5, "DOOR.SYS"}, {6, dir.Path() + "/"}});
        std::unique_ptr<Board> boards[2];
        for (int i = 0; i < 2; ++i) {
            const std::string folder = dir.Path() + "/" + c.folders[i];
            ::mkdir(folder.c_str(), 0700);
            dir.WriteFile(std::string(c.folders[i]) + "/DOOR.SYS",
                          DoorSys({{1, "COM1:"}, {4, c.line4[i]}, {10, i == 0 ? "Astrid" : "Bjorn"}, {19, "45"},
                                   {20, "GR"}}));
            std::vector<std::string> words = {"FOSSIL", "--dropfile=" + folder + "/DOOR.SYS"};
            if (*c.option[i]) words.push_back(c.option[i]);
            boards[i] = std::make_unique<Board>(Way::PtyCooked, false);
            ASSERT_TRUE(boards[i]->Launch(dir.Path(), words)) << boards[i]->Failure();
        }
        for (auto& board : boards) ASSERT_TRUE(board->WaitFor("Press Any Key to continue")) << board->Errors();
        const std::string list = Output(std::string(SKARNVLD_MONITOR_BINARY) + " --list --dir=" + Quote(dir.Path()));
        EXPECT_NE(list.find("\n 3        ASTRID"), std::string::npos) << list;
        EXPECT_NE(list.find("\n 4        BJORN"), std::string::npos) << list;
        EXPECT_EQ(list.find("SAME NUMBER"), std::string::npos) << list;
    }
}

}  // namespace
