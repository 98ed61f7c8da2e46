// A caller on the line: the line itself over real descriptors (ptys, pipes,
// sockets, a serial device stood in for by a pty), and whole remote sessions
// on the fake line, from the drop file to the hang-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>

#include "door/output.h"
#include "door/session.h"
#include "platform/serial.h"
#include "tests/harness.h"

using platform::FossilSignature;

namespace {

// Sets an environment variable (or removes it) for one test.
class ScopedEnv {
public:
    // The old value is copied before the change because the pointer from getenv may go stale once
    // setenv or unsetenv runs. An empty optional removes the variable, while an empty string sets
    // it to "", and the port tests tell these apart. The name is kept as a bare pointer, so it
    // must outlive the object; string literals do.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    // A variable that did not exist before is removed again rather than left empty.
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Both ends of a pty; the slave side is where the door sits.
struct Pty {
    // The slave's device path is kept in name so that a test can open the same terminal a second
    // time or put it in an environment variable as a port's device.
    Pty() {
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        name = ttyname(slave);
    }
    // A master already closed by HangUp is skipped: its number may belong to another descriptor by
    // now.
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    // Closing the master hangs up the slave side. The -1 keeps the destructor from closing the
    // same number twice.
    void HangUp() {
        close(master);
        master = -1;
    }
    // The modes belong to the terminal, not to a descriptor, so this look through the slave also
    // shows changes made through another descriptor on the same pty. If the call fails the result
    // stays all zero, which does not match a cooked terminal's flags.
    termios Modes() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }
    // Gathers output until the line has been quiet for 200 ms, so text arriving in several pieces
    // comes back whole. An empty result therefore means that nothing came for 200 ms, not just
    // that nothing was there at the first look.
    std::string Read() const {
        std::string out;
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, 200) > 0) {
            char buf[256];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    int master = -1, slave = -1;
    std::string name;
};

// A hang-up counts as readable too, since poll reports it without being asked. A negative
// descriptor is refused after the && because poll ignores such entries and would return 0 anyway;
// a line with nothing left to wait for gives -1.
bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return fd >= 0 && poll(&p, 1, ms) > 0;
}

// Takes what has already arrived and does not wait for more, so the pty tests call Readable first.
std::string Received(platform::Line& line) {
    std::string keys;
    while (line.CharsWaiting()) keys += static_cast<char>(line.ReadChar());
    return keys;
}

// With SIGPIPE ignored, a write to a pipe or socket whose other end is gone fails with an error
// instead of killing the test process. The hang-up tests write to such lines on purpose. The
// signal setting is process-wide, so the destructor puts the earlier one back.
class LineTest : public ::testing::Test {
protected:
    LineTest() { previousPipe_ = std::signal(SIGPIPE, SIG_IGN); }
    ~LineTest() override { std::signal(SIGPIPE, previousPipe_); }

private:
    void (*previousPipe_)(int);
};

TEST_F(LineTest, FossilLineOnAPtyIsRawUntilClosed) {
    Pty pty;
    termios before = pty.Modes();
    ASSERT_TRUE(before.c_lflag & ICANON);  // a board's pty, cooked and echoing
    // Starts at a value that neither outcome uses, so the check below proves that the call stored
    // its result.
    int16_t result = -1;
    auto line = platform::OpenStdioLine(result, pty.slave, pty.slave);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(result, FossilSignature);
    termios open = pty.Modes();
    EXPECT_FALSE(open.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(open.c_iflag & (ICRNL | IXON));
    EXPECT_FALSE(open.c_oflag & OPOST);

    // No newline is sent, so a cooked terminal would hold these bytes back. ICRNL would also turn
    // the \r into \n, and ISIG would take the \x03 out of the input.
    ASSERT_EQ(write(pty.master, "a\r\x03", 3), 3);  // Ctrl-C is a key, not a signal
    ASSERT_TRUE(Readable(line->PollFd(), 2000));
    EXPECT_EQ(Received(*line), "a\r\x03");
    // With output processing left on, the usual newline mapping would make the final \r\n arrive
    // as \r\r\n.
    line->Transmit("\x1b[2J\xdb line\r\n");
    EXPECT_EQ(pty.Read(), "\x1b[2J\xdb line\r\n");  // every byte as sent, nothing added
    EXPECT_FALSE(line->CarrierLost());

    // The modes are read through pty.slave after the close, so this also shows that closing the
    // line leaves the descriptors it was handed open.
    line->Close();
    termios after = pty.Modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(line->PollFd(), -1);
    EXPECT_FALSE(line->CarrierLost());  // a closed port reports no carrier loss
}

TEST_F(LineTest, FossilLineNeedsBothDescriptors) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const int closed = 900;  // a number nothing here opens
    ASSERT_EQ(fcntl(closed, F_GETFD), -1);
    struct Case {
        const char* note;
        int in, out;
        bool usable;
    } cases[] = {
        {"pipes", p[0], p[1], true},
        {"input not open", closed, p[1], false},
        {"output not open", p[0], closed, false},
        {"input only writable", p[1], p[1], false},
        {"output only readable", p[0], p[0], false},
    };
    // A pipe end works in one direction: p[1] is open but cannot be read, and p[0] is open but
    // cannot be written. An open descriptor is thus not enough; the direction has to fit as well.
    // Starting from -1 shows that a refused line stores 0.
    for (const auto& c : cases) {
        int16_t result = -1;
        auto line = platform::OpenStdioLine(result, c.in, c.out);
        EXPECT_EQ(line != nullptr, c.usable) << c.note;
        EXPECT_EQ(result, c.usable ? FossilSignature : 0) << c.note;
    }
    close(p[0]);
    close(p[1]);
}

// Each way the other side can go away shows as a lost carrier.
TEST_F(LineTest, HangUpIsSeenOnEveryKindOfLine) {
    struct Ends {
        int in, out;          // the door's
        int peerIn, peerOut;  // the board's
    };
    // Pipe a carries the caller's keys to the door and pipe b the door's output back. The door
    // therefore gets a[0] and b[1], and the board keeps b[0] and a[1].
    auto pipes = [] {
        int a[2], b[2];
        EXPECT_EQ(pipe(a), 0);
        EXPECT_EQ(pipe(b), 0);
        return Ends{a[0], b[1], b[0], a[1]};
    };
    // One socket serves both directions, so in equals out and peerIn equals peerOut. The closing
    // code below compares them to avoid closing a number twice.
    auto sockets = [] {
        int s[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
        return Ends{s[0], s[0], s[1], s[1]};
    };
    struct Case {
        const char* note;
        bool sockets;
        bool closeKeys;  // the board closes the caller's keys (else the door's output)
    } cases[] = {
        {"pipe input ends", false, true},
        {"pipe output has no reader", false, false},
        {"socket closed", true, true},
    };
    for (const auto& c : cases) {
        Ends e = c.sockets ? sockets() : pipes();
        int16_t result = 0;
        auto line = platform::OpenStdioLine(result, e.in, e.out);
        ASSERT_NE(line, nullptr) << c.note;
        // A key waiting on a live line must not be taken for a hang-up, and asking about the
        // carrier must not swallow it: the k is still there to be read afterwards.
        ASSERT_EQ(write(e.peerOut, "k", 1), 1);
        EXPECT_FALSE(line->CarrierLost()) << c.note;
        EXPECT_EQ(Received(*line), "k") << c.note;
        if (c.closeKeys) {
            close(e.peerOut);
            if (e.peerIn != e.peerOut) close(e.peerIn);
            EXPECT_TRUE(Readable(line->PollFd(), 2000)) << c.note;  // the wait wakes up
        } else {
            // The keys pipe is still open while Transmit runs, so the write meets a pipe without a
            // reader before the input side has ended.
            close(e.peerIn);
            line->Transmit("lost");
            close(e.peerOut);
        }
        EXPECT_TRUE(line->CarrierLost()) << c.note;
        EXPECT_EQ(line->PollFd(), -1) << c.note;  // nothing left to wait for
        line->Transmit("dropped");                // and nothing blocks or fails
        line->Close();
        close(e.in);
        if (e.out != e.in) close(e.out);
    }
}

TEST_F(LineTest, PtyMasterClosedIsAHangUp) {
    Pty pty;
    int16_t result = 0;
    auto line = platform::OpenStdioLine(result, pty.slave, pty.slave);
    ASSERT_NE(line, nullptr);
    // Fetched before the hang-up, because a line that knows its carrier is lost gives -1 here.
    const int waitFd = line->PollFd();
    pty.HangUp();
    EXPECT_TRUE(Readable(waitFd, 2000));
    EXPECT_TRUE(line->CarrierLost());
    line->Close();  // restoring the modes of a dead pty is harmless
}

TEST_F(LineTest, HangUpSignalsEndTheCallAndWakeTheWait) {
    for (int sig : {SIGHUP, SIGTERM}) {
        // WatchHangupSignals changes how the whole process handles these signals, so the earlier
        // settings are saved first and put back at the end of the pass.
        struct sigaction oldHup{}, oldTerm{};
        sigaction(SIGHUP, nullptr, &oldHup);
        sigaction(SIGTERM, nullptr, &oldTerm);
        Pty pty;
        int16_t result = 0;
        auto line = platform::OpenStdioLine(result, pty.slave, pty.slave);
        ASSERT_NE(line, nullptr);
        // This has to come before raise: the default action of both signals would end the test
        // process.
        platform::WatchHangupSignals();
        EXPECT_FALSE(line->CarrierLost());
        raise(sig);
        EXPECT_TRUE(platform::HangupSignalled()) << sig;
        // A wait that starts after the signal still returns at once.
        EXPECT_TRUE(Readable(line->PollFd(), 2000)) << sig;
        EXPECT_TRUE(line->CarrierLost()) << sig;
        line->Transmit("not sent");
        EXPECT_EQ(pty.Read(), "") << sig;
        line->Close();
        // The signal's mark outlives the line. Without this reset the second pass would find the
        // carrier lost before its own signal was raised.
        platform::ClearHangupSignal();
        sigaction(SIGHUP, &oldHup, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }
}

TEST(SerialPorts, PortNumbersAndBaseAddressesNameTheFirstFourDevices) {
    struct Case {
        int port, device;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0x3F8, 1}, {0x2F8, 2}, {0x3E8, 3}, {0x2E8, 4},
                 {0, 0}, {5, 0}, {-1, 0}, {0x3F0, 0}};
    // A base address must match exactly: 0x2F8 gives device 2, while 0x3F0 gives 0, the answer for
    // no device. Failures print the port in decimal, so 0x3F8 appears as 1016.
    for (const auto& c : cases) EXPECT_EQ(platform::SerialDeviceNumber(c.port), c.device) << c.port;
    // Removing the variable keeps the machine's own environment out of the test. Port n falls back
    // to /dev/ttyS(n-1), and an empty variable counts as not set: port 2 still gives /dev/ttyS1.
    ScopedEnv unset("SKARNVLD_COM1", std::nullopt);
    ScopedEnv empty("SKARNVLD_COM2", "");
    ScopedEnv set("SKARNVLD_COM4", "/dev/ttyUSB0");
    EXPECT_EQ(platform::SerialDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(platform::SerialDevicePath(2), "/dev/ttyS1");
    EXPECT_EQ(platform::SerialDevicePath(4), "/dev/ttyUSB0");
}

TEST_F(LineTest, SerialDeviceIsRawWithFlowControlAndKeepsItsSpeed) {
    Pty pty;
    termios board = pty.Modes();
    cfsetispeed(&board, B2400);
    cfsetospeed(&board, B2400);
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &board), 0);
    // Read back after setting, because tcsetattr may succeed after applying just part of a
    // request. The later comparisons then use what the terminal really holds.
    board = pty.Modes();
    ScopedEnv device("SKARNVLD_COM2", pty.name);
    EXPECT_TRUE(platform::IsSerialDevice(pty.slave));
    std::string failure;
    auto line = platform::OpenSerialLine(platform::SerialDevicePath(2), failure);
    ASSERT_NE(line, nullptr) << failure;
    termios open = pty.Modes();
    EXPECT_FALSE(open.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_TRUE(open.c_cflag & CRTSCTS);
    // Compared with both bits together; a plain truth check on the mask would pass with one of the
    // two set.
    EXPECT_EQ(open.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(cfgetospeed(&open), static_cast<speed_t>(B2400));
    line->Transmit("hello");
    EXPECT_EQ(pty.Read(), "hello");
    ASSERT_EQ(write(pty.master, "y", 1), 1);
    ASSERT_TRUE(Readable(line->PollFd(), 2000));
    EXPECT_EQ(Received(*line), "y");
    line->Close();
    termios after = pty.Modes();
    EXPECT_EQ(after.c_lflag, board.c_lflag);
    EXPECT_EQ(after.c_cflag, board.c_cflag);
    EXPECT_EQ(after.c_iflag, board.c_iflag);
}

TEST(SerialPorts, NoUsableDeviceIsAFailureWithItsReason) {
    GameDirectory dir;
    dir.WriteFile("plain.txt", "not a device");
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/nonexistent/ttyS9", "No such file or directory"},
        {dir.Path() + "/plain.txt", "is not a serial device"},
    };
    // The first path cannot be opened at all; the second is an ordinary file that exists but is no
    // terminal. Both must return null and name the path along with the reason.
    for (const auto& c : cases) {
        std::string failure;
        EXPECT_EQ(platform::OpenSerialLine(c.path, failure), nullptr) << c.path;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.path), std::string::npos) << failure;
    }
}

TEST(SerialPorts, TheConsoleTellsTheCallersLineApart) {
    Pty a, b;
    // A second descriptor on the same terminal, with a number of its own, so a match has to come
    // from the device and not from the number. O_NOCTTY keeps the open from making the pty the
    // test's controlling terminal.
    const int again = open(a.name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(again, 0);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_TRUE(platform::SameTerminal(a.slave, again));
    EXPECT_FALSE(platform::SameTerminal(a.slave, b.slave));
    // A pipe is no terminal, so even a descriptor compared with itself gives false.
    EXPECT_FALSE(platform::SameTerminal(p[0], p[0]));
    {
        // While the variable is set, the first pty stands as port 3's device and is recognised
        // through the other descriptor. The second pty is a terminal too, but no port names it.
        ScopedEnv com3("SKARNVLD_COM3", a.name);
        EXPECT_TRUE(platform::IsSerialDevice(again));
        EXPECT_FALSE(platform::IsSerialDevice(b.slave));
        EXPECT_FALSE(platform::IsSerialDevice(p[0]));
    }
    close(again);
    close(p[0]);
    close(p[1]);
}

// Whole remote sessions on the fake line.
const std::vector<std::pair<int, std::string>> RemoteCaller = {
    {1, "COM1:"}, {2, "38400"}, {10, "Eric Bloodaxe"}, {19, "45"}, {20, "GR"}};

class RemoteTest : public DoorTest {
protected:
    RemoteTest() {
        dir.WriteConfig({{3, "The Frozen Fjord"}, {4, "Erik the Red"}, {5, "DOOR.SYS"}, {6, ""}, {7, "LOG"},
                         {10, "Synchronet"}});
        dir.WriteFile("DOOR.SYS", DoorSys(RemoteCaller));
    }
    // Queues the keys ahead of time, so it has to be called before Run.
    void CallerToMenu() {
        script.Caller(" ");  // "Press Any Key to continue"
        script.Caller(" ");  // ends the title screen's pause
    }
    std::string Log() const { return dir.ReadFile("SKARNVLD.LOG"); }
};

TEST_F(RemoteTest, FossilCallerReachesTheMenuOnBothScreens) {
    AttachLine();
    CallerToMenu();
    // The exception is the expected end: at the menu the door asks for a key that the script does
    // not have. The session stops there with its state intact for the checks below.
    EXPECT_THROW(Run("FOSSIL"), fake::ScriptExhausted);
    EXPECT_EQ(Session.Fossil, FossilLine::Open);
    EXPECT_EQ(Session.PortOpen, true);
    EXPECT_EQ(Session.LocalMode, false);
    EXPECT_EQ(Session.CallerName, "ERIC BLOODAXE");
    EXPECT_EQ(Session.SignOnLine, "IN: ERIC BLOODAXE 16:42 12-23-2026 38400 Color");
    EXPECT_EQ(Row(24).substr(0, 15), " Baud: 38400 F ");
    EXPECT_EQ(Row(25).substr(0, 29), " User: [ERIC BLOODAXE *****] ");
    // Comes before the look at line.received so that output still held back is counted.
    FlushOutput();
    EXPECT_NE(line.received.find("Play The Skarnvolden"), std::string::npos);
    EXPECT_NE(line.received.find("Welcome to the great card hall of"), std::string::npos);
    EXPECT_EQ(line.received.find("Baud:"), std::string::npos);  // the status line stays local
}

TEST_F(RemoteTest, ALocalDropFileNeverOpensTheLine) {
    dir.WriteFile("DOOR.SYS", DoorSys({{1, "COM0:"}, {10, "Erik the Red"}, {19, "45"}, {20, "GR"}}));
    for (const char* tail : {"", "FOSSIL"}) {
        // The session is global, so the second pass would otherwise start from what the first one
        // left behind.
        ResetSession();
        script.Console(" ");
        script.Console(" ");
        EXPECT_THROW(Run(tail), fake::ScriptExhausted) << tail;
        EXPECT_EQ(Session.LocalMode, true) << tail;
        EXPECT_EQ(Session.PortOpen, false) << tail;
        EXPECT_EQ(Session.ConnectText, "Local") << tail;
        EXPECT_EQ(platform::Host().line, nullptr) << tail;
    }
}

TEST_F(RemoteTest, HangUpClosesTheGameAndLogsIt) {
    // The caller is gone once the last scripted key has been read.
    class HangsUp : public fake::Line {
    public:
        explicit HangsUp(fake::Script& s) : fake::Line(s), script_(s) {}
        // Three keys are queued, two for the pauses and the 3. The carrier counts as lost from the
        // moment the third is taken, so Run returns normally instead of throwing ScriptExhausted.
        bool CarrierLost() override { return script_.Empty(); }

    private:
        fake::Script& script_;
    } hangsUp(script);
    platform::Host().line = &hangsUp;
    CallerToMenu();
    script.Caller("3");  // the instructions: the hang-up comes while they are drawn
    Run("");
    EXPECT_EQ(Session.ExitReason, 8);
    EXPECT_TRUE(hangsUp.closed);
    // Rows count from 1 but substr from 0: the 32-character message begins in column 24 of row 9.
    EXPECT_EQ(Row(9).substr(23, 32), "Carrier lost - the line is dead.");
    EXPECT_EQ(Row(1), "Updating Records & Bulletins.....");
    EXPECT_NE(Log().find("IN: ERIC BLOODAXE 16:42 12-23-2026 38400 Color\r\nOUT: 16:42 Carrier Dropped\r\n"),
              std::string::npos);
    // Nothing more went to the line after the hang-up.
    std::string sent = hangsUp.received;
    EXPECT_EQ(sent.find("Carrier lost"), std::string::npos);
    EXPECT_EQ(sent.find("Updating"), std::string::npos);
}

TEST_F(RemoteTest, PortsThatNameNoDeviceAreFatal) {
    // Gives port 2 a path that cannot exist, so the result does not depend on the machine's serial
    // ports. The &H2F8/3 case reaches it because 0x2F8 is port 2's base address; the other two
    // cases fail earlier, before a device is looked up.
    ScopedEnv com2("SKARNVLD_COM2", "/nonexistent/ttyS1");
    struct Case {
        const char* portLine;
        const char* detail;
    } cases[] = {
        {"7", "Port \"7\" in SKARNVLD.CFG is none of the serial ports 1 to 4"},
        {"&H2F8/3", "COM2: /nonexistent/ttyS1: No such file or directory"},
        {"%TRVPORTID%", "Port \"%TRVPORTID%\" in SKARNVLD.CFG is none of the serial ports 1 to 4"},
    };
    for (const auto& c : cases) {
        ResetSession();
        // Removes the report of the pass before, so that the ERROR 57 found below was written by
        // this one.
        std::remove("SKARNVLD.ERR");
        dir.WriteConfig({{1, c.portLine}});
        Run("");
        // Before the status line is drawn the report has all 25 rows.
        EXPECT_EQ(Row(22), "Comm Port I/O Error") << c.portLine;
        EXPECT_EQ(Row(24), c.detail);
        EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("ERROR 57 on 12-23-2026"), std::string::npos);
        EXPECT_FALSE(dir.Exists("SKARNVLD.LOG"));
        EXPECT_EQ(Session.PortOpen, false);
    }
}

TEST_F(RemoteTest, StartUpQuestionsAnsweredByTheCaller) {
    struct Case {
        const char* note;
        bool lateOnAMultiNodeBoard;
        const char* graphics;
        const char* answers;
        int16_t exitReason;
        const char* logged;
    } cases[] = {
        {"no to the midnight cut", true, "GR", "xn", 6, "Selected No, To Time Adjustment"},
        {"abort at the display question", false, "NG", "qa", 5, "None ANSI - Aborted Game"},
        {"yes to the cut, then quit at the menu", true, "GR", "Y 4y", 3, "Quit Before Playing"},
        {"mono, then quit at the menu", false, "NG", "m 4y", 3, "Quit Before Playing"},
    };
    for (const auto& c : cases) {
        ResetSession();
        std::remove("SKARNVLD.LOG");
        AttachLine();
        dir.WriteConfig({{2, c.lateOnAMultiNodeBoard ? "Y" : "N"}});
        auto lines = RemoteCaller;
        lines.push_back({20, c.graphics});  // later lines win
        dir.WriteFile("DOOR.SYS", DoorSys(lines));
        // 23:30 leaves 30 minutes before midnight, less than the 45 the drop file grants, which
        // brings up the question about the cut and gives MidnightMinutes 30. At 16:42 there are
        // 438 minutes left and no cut is needed.
        if (c.lateOnAMultiNodeBoard) clock.Set(23 * 3600 + 30 * 60);
        else clock.Set(16 * 3600 + 42 * 60);
        // Each character is queued as a key of its own. In "xn" and "qa" the first key is no valid
        // answer and must be passed over, so the second one decides. In "Y 4y" the Y accepts the
        // cut, the space passes a pause, and 4 and y quit from the menu.
        for (const char* k = c.answers; *k; ++k) script.Caller(std::string(1, *k));
        Run("");
        EXPECT_EQ(Session.ExitReason, c.exitReason) << c.note;
        EXPECT_NE(Log().find(std::string(" ") + c.logged + "\r\n"), std::string::npos) << c.note;
        if (c.lateOnAMultiNodeBoard) {
            EXPECT_EQ(Session.MidnightMinutes, 30) << c.note;
        }
    }
}

}  // namespace
