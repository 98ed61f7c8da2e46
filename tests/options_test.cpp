// The board's options beside the command words, and the loopback-only port.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "door/options.h"
#include "platform/connect.h"
#include "platform/work_folder.h"
#include "tests/fakes.h"
#include "tests/loopback.h"

namespace {

TEST(LaunchOptions, TakenOutOfTheTailBeforeTheWords) {
    struct Case {
        std::vector<std::string> arguments;
        const char* tail;
        int port;
        const char* dropFile;
        bool utf8;
        bool fails;
        int node = 0;
        const char* portPath = "";
        bool telnet = false;
    } cases[] = {
        {{"FOSSIL", "--port=2323"}, "FOSSIL", 2323, "", false, false},
        {{"--dropfile=/bbs/SETUP/EDIT/door32.sys", "ALIAS"}, "ALIAS", 0, "/bbs/SETUP/EDIT/door32.sys", false, false},
        {{"--utf8", "FOSSIL", "SPLIT"}, "FOSSIL SPLIT", 0, "", true, false},
        {{"?", ""}, "? ", 0, "", false, false},  // a blank after "?" stays in the tail
        {{"--port=LOCAL"}, "", 0, "", false, true},
        {{"--verbose", "FOSSIL"}, "FOSSIL", 0, "", false, true},
        {{"--dropfile="}, "", 0, "", false, true},
        {{"--node=7", "FOSSIL"}, "FOSSIL", 0, "", false, false, 7},
        {{"--node=65535"}, "", 0, "", false, false, 65535},
        {{"--node=0"}, "", 0, "", false, true},
        {{"--node=65536"}, "", 0, "", false, true},
        {{"--node=%#"}, "", 0, "", false, true},  // a board that did not fill in its argument
        {{"--port=/run/wwiv/node3.sock"}, "", 0, "", false, false, 0, "/run/wwiv/node3.sock"},
        {{"--port=run/node3.sock"}, "", 0, "", false, true},
        {{"--port=2323", "--telnet"}, "", 2323, "", false, false, 0, "", true},
        {{"--telnet"}, "", 0, "", false, true, 0, "", true},
        // A word with one "-" is a mistyped option, not a word of the tail.
        {{"-h"}, "", 0, "", false, true},
        {{"FOSSIL", "-utf8"}, "FOSSIL", 0, "", false, true},
        {{"-"}, "", 0, "", false, true},
        {{"--trace="}, "", 0, "", false, true},
    };
    for (const auto& c : cases) {
        std::string failure;
        EXPECT_EQ(TakeOptions(c.arguments, failure), c.tail);
        EXPECT_EQ(Launch.port, c.port);
        EXPECT_EQ(Launch.dropFile, c.dropFile);
        EXPECT_EQ(Launch.utf8, c.utf8);
        EXPECT_EQ(Launch.node, c.node);
        EXPECT_EQ(Launch.portPath, c.portPath);
        EXPECT_EQ(Launch.telnet, c.telnet);
        EXPECT_EQ(!failure.empty(), c.fails) << failure;
    }
}

TEST(LaunchOptions, HelpVersionAndTraceAreTaken) {
    struct Case {
        std::vector<std::string> arguments;
        bool help, version;
        const char* trace;
    } cases[] = {
        {{"--help"}, true, false, ""},
        {{"LOCAL", "--version"}, false, true, ""},
        {{"--trace=/tmp/x y", "FOSSIL"}, false, false, "/tmp/x y"},
        {{"FOSSIL"}, false, false, ""},
    };
    for (const auto& c : cases) {
        std::string failure;
        TakeOptions(c.arguments, failure);
        EXPECT_TRUE(failure.empty()) << failure;
        EXPECT_EQ(Launch.help, c.help);
        EXPECT_EQ(Launch.version, c.version);
        EXPECT_EQ(Launch.traceFile, c.trace);
    }
    // Every option the parser takes is in the help.
    const std::string usage = UsageText("skarnvld");
    for (const char* option : {"--dir=", "--dropfile=", "--port=", "--utf8", "--trace=", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// --dir: the door enters its game directory before anything else.  A
// relative --dropfile is the board's own path from the folder it started
// the door in; the folder that cannot be entered says which and why, and
// leaves the door where it was.
TEST(LaunchOptions, DirEntersTheGameDirectoryFirst) {
    GameDirectory scratch;  // the board's folder, the current one
    ::mkdir((scratch.Path() + "/game").c_str(), 0700);
    scratch.WriteFile("plain", "");
    const std::string bbs = platform::CurrentFolder();
    struct Case {
        std::vector<std::string> arguments;
        bool entered;
        const char* folder;    // after bbs, where the door is afterwards
        const char* dropFile;  // "@" stands for the board's folder
        const char* why;       // in the failure; "" for none
    } cases[] = {
        {{"FOSSIL", "--dir=game", "--dropfile=e/1/temp/door.sys"}, true, "/game", "@/e/1/temp/door.sys", ""},
        {{"--dropfile=/bbs/e/1/door32.sys", "--dir=" + bbs + "/game"}, true, "/game", "/bbs/e/1/door32.sys", ""},
        {{"--dir=game", "--dropfile=C:\\BBS\\DOOR.SYS"}, true, "/game", "C:\\BBS\\DOOR.SYS", ""},
        {{"FOSSIL", "--dropfile=door.sys"}, false, "", "door.sys", ""},
        {{"--dir=missing", "--dropfile=door.sys"}, false, "", "door.sys",
         "--dir=missing: the game directory cannot be entered: No such file or directory"},
        {{"--dir=plain"}, false, "", "", "--dir=plain: the game directory cannot be entered: Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        std::string failure, why;
        TakeOptions(c.arguments, failure);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(EnterGameFolder(why), c.entered);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(platform::CurrentFolder(), bbs + c.folder);
        if (c.entered) {
            EXPECT_EQ(Launch.gameFolder, bbs + c.folder);
        }
        std::string dropFile = c.dropFile;
        if (dropFile[0] == '@') dropFile.replace(0, 1, bbs);
        EXPECT_EQ(Launch.dropFile, dropFile);
        ASSERT_EQ(::chdir(bbs.c_str()), 0);
    }
    // A "--dir=" that names nothing is refused with the other options.
    std::string failure;
    TakeOptions({"--dir=", "FOSSIL"}, failure);
    EXPECT_EQ(failure, "--dir= names no game directory");
}

TEST(LaunchOptions, OnlyALoopbackPortIsAccepted) {
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        int port;
    } cases[] = {
        {"2323", true, "127.0.0.1", 2323},         {"127.0.0.1:5000", true, "127.0.0.1", 5000},
        {"127.8.9.10:1", true, "127.8.9.10", 1},    {"[::1]:65535", true, "::1", 65535},
        {"10.0.0.1:2323", false, "", 0},           {"localhost:2323", false, "", 0},
        {"0.0.0.0:2323", false, "", 0},            {"[::]:2323", false, "", 0},
        {"[::ffff:10.0.0.1]:23", false, "", 0},    {"65536", false, "", 0},
        {"0", false, "", 0},                       {"23x", false, "", 0},
        {"", false, "", 0},                        {"-1", false, "", 0},
        {"::1:23", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string address, why;
        int port = 0;
        EXPECT_EQ(platform::ParseLoopbackPort(c.text, address, port, why), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
}

TEST(LaunchOptions, ARefusedConnectionSaysSo) {
    std::string failure;
    // Port 1 on loopback: nobody listens there on a test machine.
    EXPECT_EQ(platform::ConnectLine("127.0.0.1", 1, false, failure), nullptr);
    EXPECT_EQ(failure, "cannot connect to 127.0.0.1:1: Connection refused");
}

// A Unix socket listening in the scratch folder: the descriptor, or -1.
int UnixListener(const std::string& path, int backlog) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, backlog) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// A board's two kinds of bridge, listening in the scratch folder: a loopback
// TCP port and a Unix socket, neither accepting until a test does.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tcp = LoopbackListener(port);
        unix = UnixListener(path, 0);
        ASSERT_GE(tcp, 0);
        ASSERT_GE(unix, 0);
    }
    void TearDown() override {
        close(tcp);
        close(unix);
    }
    std::unique_ptr<platform::Line> Connect(bool toUnix, bool telnet, std::string& failure,
                                            double seconds = platform::ConnectSeconds) {
        return toUnix ? platform::ConnectUnixLine(path, telnet, failure, seconds)
                      : platform::ConnectLine("127.0.0.1", port, telnet, failure, seconds);
    }
    GameDirectory dir;
    const std::string path = dir.Path() + "/bridge.sock";
    int port = 0, tcp = -1, unix = -1;
};

// A bridge that never accepts: once its queue is full the next connection
// gets no answer, and the door gives up at its bound with the reason.
TEST_F(BridgeTest, AFullQueueEndsTheConnectAtTheBound) {
    struct Case {
        bool unix;
        const char* reason;
    } cases[] = {{false, "no answer within 0.3 seconds"}, {true, "no answer within 0.3 seconds (its queue is full)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unix ? "unix" : "tcp");
        std::vector<std::unique_ptr<platform::Line>> queued;
        std::string failure;
        for (int i = 0; i < 8 && failure.empty(); ++i)
            if (auto line = Connect(c.unix, false, failure, 0.3)) queued.push_back(std::move(line));
        EXPECT_FALSE(queued.empty()) << "the first connection is queued";
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    }
}

// The board's bridge is raw unless --telnet says otherwise: a 0xFF goes out
// once and a key after a caller's 0xFF is read, on a TCP port and a Unix
// socket alike.
TEST_F(BridgeTest, APortIsRawUnlessToldTelnet) {
    struct Case {
        bool unix, telnet;
        std::string wire;  // what the bridge receives for "\xff" sent
        std::string keys;  // what the door reads of "\xff1"
    } cases[] = {{false, false, "\xff", "\xff" "1"},
                 {true, false, "\xff", "\xff" "1"},
                 {false, true, "\xff\xff", ""}};  // telnet: IAC '1' is a command, no key
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unix ? "unix" : "tcp") + (c.telnet ? " telnet" : " raw"));
        std::string failure;
        auto line = Connect(c.unix, c.telnet, failure);
        ASSERT_TRUE(line) << failure;
        const int bridge = accept4(c.unix ? unix : tcp, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(bridge, 0);
        line->Transmit("\xff");
        std::string wire;
        char buffer[256];
        pollfd p{bridge, POLLIN, 0};
        for (ssize_t n; wire.find(c.wire) == std::string::npos && poll(&p, 1, 1000) == 1 &&
                        (n = read(bridge, buffer, sizeof buffer)) > 0;)
            wire.append(buffer, static_cast<size_t>(n));
        // Telnet opens with its own negotiation; what matters is the doubling.
        if (c.telnet) EXPECT_NE(wire.find(c.wire), std::string::npos);
        else EXPECT_EQ(wire, c.wire);
        ASSERT_EQ(write(bridge, "\xff" "1", 2), 2);
        close(bridge);  // the keys stay readable on the door's side
        std::string keys;
        for (int i = 0; i < 200 && !line->CarrierLost(); ++i) {
            while (line->CharsWaiting()) keys += static_cast<char>(line->ReadChar());
            usleep(1000);
        }
        while (line->CharsWaiting()) keys += static_cast<char>(line->ReadChar());
        EXPECT_EQ(keys, c.keys);
        line->Close();
    }
}

TEST(LaunchOptions, AUnixPathThatIsNoSocketSaysWhat) {
    GameDirectory dir;
    dir.WriteFile("plain", "x");
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {{dir.Path() + "/plain", ": not a socket"},
                 {dir.Path() + "/missing", ": No such file or directory"},
                 {"/" + std::string(120, 'x'), "absolute path of at most 107 characters"}};
    for (const auto& c : cases) {
        std::string failure;
        EXPECT_EQ(platform::ConnectUnixLine(c.path, false, failure), nullptr);
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    }
}

}  // namespace
