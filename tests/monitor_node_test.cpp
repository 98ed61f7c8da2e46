// A node's console offered on its socket: the folder and socket made safely,
// leftovers and namesakes, who may connect, and what attached monitors see
// and type.  The monitor's end is played by the test through the same
// protocol the monitor program speaks.
#include "monitor/node/monitor_node.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "monitor/node/monitor_protocol.h"
#include "monitor/node/monitor_socket.h"
#include "tests/fakes.h"

using namespace platform;
using monitor::ConsoleOffer;
using monitor::Kind;

namespace {

namespace fs = std::filesystem;

const char* const Folder = "SKARNVLD.MON";

struct NodeState {
    bool started = true;
    std::string node = "3";
    bool typing = false;
};

ConsoleOffer::Hooks HooksFor(NodeState& state) {
    return {[&state]() -> std::optional<monitor::NodeInfo> {
                if (!state.started) return std::nullopt;
                monitor::NodeInfo info;
                info.node = state.node;
                info.caller = "ERIC BLOODAXE";
                info.activity = "In the menus";
                info.minutesLeft = 44;
                return info;
            },
            [&state] { return state.typing; }};
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

// The monitor's end of one connection.
struct Watcher {
    Fd fd;
    monitor::FrameReader reader;
    Console screen;
    bool ended = false;
    std::string endText;

    explicit Watcher(const std::string& entry) {
        monitor::Folder folder;
        std::string error;
        EXPECT_TRUE(monitor::OpenFolder(Folder, false, folder, error)) << error;
        fd.Reset(monitor::ConnectNode(folder, entry, error));
        EXPECT_TRUE(fd.Valid()) << error;
    }
    void Send(Kind kind, const std::string& payload = "") {
        const std::string frame = monitor::Frame(kind, payload);
        ASSERT_EQ(write(fd.Get(), frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    }
    // The next frame, letting the node in this same process take its turns.
    bool Next(ConsoleOffer& node, Kind& kind, std::string& payload) {
        for (int turn = 0; turn < 500; ++turn) {
            if (reader.Next(kind, payload)) return true;
            node.HasBuffered();
            pollfd p{fd.Get(), POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            char buffer[65536];
            const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
            if (n <= 0) return false;
            reader.Feed(buffer, static_cast<size_t>(n));
        }
        return false;
    }
    // Applies frames until one of the kind has come.
    bool Until(ConsoleOffer& node, Kind wanted, std::string* got = nullptr) {
        Kind kind;
        std::string payload;
        while (Next(node, kind, payload)) {
            if (kind == Kind::Screen || kind == Kind::Update) {
                EXPECT_TRUE(monitor::ApplyScreen(payload, screen));
            }
            if (kind == Kind::End) {
                ended = true;
                endText = payload;
            }
            if (kind == wanted) {
                if (got) *got = payload;
                return true;
            }
        }
        return false;
    }
    bool SameAs(const Console& console) const {
        for (int r = 1; r <= Console::Rows; ++r)
            for (int c = 1; c <= Console::Cols; ++c) {
                const Cell a = screen.Read(r, c), b = console.Read(r, c);
                if (a.ch != b.ch || a.attr != b.attr) return false;
            }
        return screen.CursorRow() == console.CursorRow() && screen.CursorCol() == console.CursorCol();
    }
};

monitor::NodeInfo ListNode(ConsoleOffer& node, const std::string& entry) {
    Watcher w(entry);
    w.Send(Kind::List);
    std::string payload;
    monitor::NodeInfo info;
    EXPECT_TRUE(w.Until(node, Kind::Info, &payload));
    EXPECT_TRUE(monitor::DecodeInfo(payload, info));
    return info;
}

class MonitorNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host().console = Console();
        Host().console.Write("The Skarnvolden Card Game");
    }
    GameDirectory dir;
    NodeState state;
};

TEST_F(MonitorNodeTest, SocketIsOwnersOnlyAndOnlyForTheSessionsLife) {
    state.started = false;
    auto node = std::make_unique<ConsoleOffer>(nullptr, nullptr, HooksFor(state));
    node->Draw(Host().console);
    node->HasBuffered();
    EXPECT_FALSE(fs::exists(Folder)) << "no node number yet, no socket";
    EXPECT_EQ(node->Entry(), "");

    state.started = true;
    node->Draw(Host().console);
    ASSERT_EQ(node->Entry(), "3.sock") << node->Failure();
    EXPECT_EQ(ModeOf(Folder) & 07777, 0700u);
    const mode_t socketMode = ModeOf(std::string(Folder) + "/3.sock");
    EXPECT_TRUE(S_ISSOCK(socketMode));
    EXPECT_EQ(socketMode & 07777, 0600u);

    // A monitor is told when the session ends, and the socket goes with it.
    Watcher w("3.sock");
    w.Send(Kind::Attach);
    ASSERT_TRUE(w.Until(*node, Kind::Screen));
    node->End();
    EXPECT_TRUE(w.Until(*node, Kind::End));
    EXPECT_EQ(w.endText, "The node's session has ended.");
    EXPECT_FALSE(fs::exists(std::string(Folder) + "/3.sock"));
}

TEST_F(MonitorNodeTest, GroupSharedFolderGivesGroupSockets) {
    ASSERT_EQ(mkdir(Folder, 0770), 0);
    ASSERT_EQ(chmod(Folder, 02770), 0);
    ConsoleOffer node(nullptr, nullptr, HooksFor(state));
    node.Draw(Host().console);
    ASSERT_EQ(node.Entry(), "3.sock") << node.Failure();
    EXPECT_EQ(ModeOf(std::string(Folder) + "/3.sock") & 07777, 0660u);
}

TEST_F(MonitorNodeTest, LeftoversOfADeadNodeAreReplacedNeverFollowed) {
    ASSERT_EQ(mkdir(Folder, 0700), 0);
    // A socket nobody listens on any more: what a killed node leaves.
    {
        Fd dead(socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s/3.sock", Folder);
        ASSERT_EQ(bind(dead.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    // And a link planted where the second node would go, aimed at a file
    // elsewhere that must stay untouched.
    std::ofstream("precious") << "keep me";
    ASSERT_EQ(symlink("../precious", (std::string(Folder) + "/4.sock").c_str()), 0);

    ConsoleOffer three(nullptr, nullptr, HooksFor(state));
    three.Draw(Host().console);
    EXPECT_EQ(three.Entry(), "3.sock") << three.Failure();
    EXPECT_EQ(ListNode(three, "3.sock").caller, "ERIC BLOODAXE");

    NodeState fourState = state;
    fourState.node = "4";
    ConsoleOffer four(nullptr, nullptr, HooksFor(fourState));
    four.Draw(Host().console);
    EXPECT_EQ(four.Entry(), "4.sock") << four.Failure();
    EXPECT_TRUE(S_ISSOCK(ModeOf(std::string(Folder) + "/4.sock")));
    EXPECT_EQ(dir.ReadFile("precious"), "keep me");
    EXPECT_TRUE(S_ISREG(ModeOf("precious")));
}

TEST_F(MonitorNodeTest, UnsafeFolderIsRefused) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a link to another folder", [] {
             fs::create_directory("elsewhere");
             ASSERT_EQ(symlink("elsewhere", Folder), 0);
         }},
        {"a plain file", [] { std::ofstream(Folder) << "x"; }},
        {"writable by everybody", [] {
             ASSERT_EQ(mkdir(Folder, 0700), 0);
             ASSERT_EQ(chmod(Folder, 0777), 0);
         }},
        {"writable by its group, not shared", [] {
             ASSERT_EQ(mkdir(Folder, 0700), 0);
             ASSERT_EQ(chmod(Folder, 0720), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Folder);
        fs::remove_all("elsewhere");
        c.make();
        ConsoleOffer node(nullptr, nullptr, HooksFor(state));
        node.Draw(Host().console);
        EXPECT_EQ(node.Entry(), "");
        EXPECT_NE(node.Failure(), "");
        EXPECT_TRUE(!fs::exists("elsewhere") || fs::is_empty("elsewhere"));
        // The node goes on without its console offered: no descriptor to wait on.
        EXPECT_EQ(node.PollFd(), -1);
    }
}

TEST_F(MonitorNodeTest, SecondNodeWithTheSameNumberTakesANameOfItsOwn) {
    ConsoleOffer first(nullptr, nullptr, HooksFor(state));
    first.Draw(Host().console);
    ASSERT_EQ(first.Entry(), "3.sock");
    NodeState namesake = state;
    ConsoleOffer second(nullptr, nullptr, HooksFor(namesake));
    second.Draw(Host().console);
    EXPECT_EQ(second.Entry(), "3~" + std::to_string(getpid()) + ".sock");
    // Both answer, both as node 3: the monitor shows them side by side.
    EXPECT_EQ(ListNode(first, "3.sock").node, "3");
    EXPECT_EQ(ListNode(second, second.Entry()).node, "3");
    EXPECT_EQ(first.Entry(), "3.sock");
}

TEST(MonitorPeer, OnlyTheDoorsUserOrTheSharedGroup) {
    monitor::Folder own, shared;
    own.owner = shared.owner = 1000;
    shared.groupShared = true;
    shared.group = 4242;  // a group nobody below is in but by primary group
    struct Case {
        const char* what;
        monitor::Peer peer;
        const monitor::Folder& folder;
        bool allowed;
    };
    const Case cases[] = {
        {"the same user", {1, 1000, 1000}, own, true},
        {"another user", {1, 1001, 1000}, own, false},
        {"root, in an unshared folder", {1, 0, 0}, own, false},
        {"another user of the shared group", {1, 1001, 4242}, shared, true},
        {"another user outside the group", {1, 1001, 1001}, shared, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monitor::PeerAllowed(c.peer, 1000, c.folder), c.allowed) << c.what;
}

// A node run by another user: this process (root) gets past the socket's
// mode, so only the checks of the peer stand between them.
TEST_F(MonitorNodeTest, ProcessOfAnotherUserIsTurnedAway) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a node as another user";
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    ASSERT_EQ(chown(dir.Path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    int ready[2], stop[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stop), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
        ConsoleOffer node(nullptr, nullptr, HooksFor(state));
        node.Draw(Host().console);
        if (node.Entry() != "3.sock") _exit(3);
        if (write(ready[1], "r", 1) != 1) _exit(4);
        for (int turn = 0; turn < 1000; ++turn) {
            pollfd p[2] = {{node.PollFd(), POLLIN, 0}, {stop[0], POLLIN, 0}};
            poll(p, 2, 10);
            if (p[1].revents) break;
            node.HasBuffered();
        }
        node.End();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    // The monitor's side: the folder is not this user's.
    monitor::Folder folder;
    std::string error;
    EXPECT_FALSE(monitor::OpenFolder(Folder, false, folder, error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;

    // The node's side: a connection made anyway gets nothing and is closed.
    Fd fd(socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/3.sock", Folder);
    ASSERT_EQ(connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string list = monitor::Frame(Kind::List, "");
    // The node may have closed already: that must not end this test with SIGPIPE.
    (void)!send(fd.Get(), list.data(), list.size(), MSG_NOSIGNAL);
    char buffer[64];
    pollfd p{fd.Get(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    EXPECT_LE(read(fd.Get(), buffer, sizeof buffer), 0) << "the node answered a stranger";

    ASSERT_EQ(write(stop[1], "s", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int fd2 : {ready[0], ready[1], stop[0], stop[1]}) close(fd2);
}

TEST_F(MonitorNodeTest, AttachedMonitorsSeeTheConsoleAndTypeOnIt) {
    ConsoleOffer node(nullptr, nullptr, HooksFor(state));
    Console& console = Host().console;
    node.Draw(console);
    ASSERT_EQ(node.Entry(), "3.sock");
    Watcher a("3.sock"), b("3.sock");
    a.Send(Kind::Attach);
    ASSERT_TRUE(a.Until(node, Kind::Screen));
    EXPECT_TRUE(a.SameAs(console));
    EXPECT_EQ(node.Watchers(), 1);

    // Changes reach the first; the second joins in the middle.
    console.Locate(24, 64);
    console.SetAttr(0x70);
    console.Write("KeyBrd");
    console.Locate(10, 5);
    node.Draw(console);
    ASSERT_TRUE(a.Until(node, Kind::Update));
    EXPECT_TRUE(a.SameAs(console));
    b.Send(Kind::Attach);
    ASSERT_TRUE(b.Until(node, Kind::Screen));
    console.SetAttr(0x1E);
    console.Write("\xDB\x03 hearts");
    node.Draw(console);
    ASSERT_TRUE(a.Until(node, Kind::Update));
    ASSERT_TRUE(b.Until(node, Kind::Update));
    EXPECT_TRUE(a.SameAs(console));
    EXPECT_TRUE(b.SameAs(console));
    EXPECT_EQ(a.screen.Read(10, 5).attr, 0x1E);
    EXPECT_EQ(ListNode(node, "3.sock").watchers, 2);

    // Function keys always reach the door; ordinary ones only while the
    // sysop's keys count.
    a.Send(Kind::Key, std::string("\0;", 2));
    a.Send(Kind::Key, "x");
    b.Send(Kind::Key, std::string("\0D", 2));
    std::vector<std::string> got;
    for (int turn = 0; turn < 200 && got.size() < 2; ++turn) {
        std::string key = node.ReadKey();
        if (!key.empty()) got.push_back(key);
        else usleep(5000);
    }
    EXPECT_EQ(got, (std::vector<std::string>{std::string("\0;", 2), std::string("\0D", 2)}));
    state.typing = true;
    a.Send(Kind::Key, "y");
    std::string key;
    for (int turn = 0; turn < 200 && key.empty(); ++turn) {
        key = node.ReadKey();
        if (key.empty()) usleep(5000);
    }
    EXPECT_EQ(key, "y");

    // One leaves; the other stays attached.
    b.fd.Reset();
    for (int turn = 0; turn < 200 && node.Watchers() != 1; ++turn) {
        node.HasBuffered();
        usleep(5000);
    }
    EXPECT_EQ(node.Watchers(), 1);
}

TEST_F(MonitorNodeTest, NobodyWatchingMeansNoWakeUps) {
    ConsoleOffer node(nullptr, nullptr, HooksFor(state));
    node.Draw(Host().console);
    ASSERT_GE(node.PollFd(), 0);
    {
        // A monitor that only asks for the list and goes.
        EXPECT_EQ(ListNode(node, "3.sock").minutesLeft, 44);
    }
    for (int i = 0; i < 50; ++i) {
        Host().console.Write("drawing while nobody watches ");
        node.Draw(Host().console);
        node.HasBuffered();
    }
    pollfd p{node.PollFd(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "the node would wake up for nothing";
    EXPECT_EQ(node.Watchers(), 0);
}

TEST_F(MonitorNodeTest, StalledMonitorIsDroppedWithoutHoldingTheNode) {
    ConsoleOffer node(nullptr, nullptr, HooksFor(state));
    Console& console = Host().console;
    node.Draw(console);
    Watcher stalled("3.sock"), healthy("3.sock");
    stalled.Send(Kind::Attach);
    healthy.Send(Kind::Attach);
    ASSERT_TRUE(healthy.Until(node, Kind::Screen));
    // Whole screens redrawn, far more than any socket holds; the stalled
    // monitor reads nothing meanwhile.  Every Draw returns (the test would
    // hang otherwise) and the healthy monitor keeps up.
    int frames = 0;
    for (; frames < 2000 && node.Watchers() == 2; ++frames) {
        console.SetAttr(static_cast<uint8_t>(frames & 0x7F));
        for (int r = 1; r <= 25; ++r) {
            console.Locate(r, 1);
            console.Write(std::string(79, static_cast<char>('A' + frames % 26)));
        }
        node.Draw(console);
        ASSERT_TRUE(healthy.Until(node, Kind::Update));
    }
    EXPECT_LT(frames, 2000) << "the stalled monitor was never dropped";
    EXPECT_EQ(node.Watchers(), 1);
    EXPECT_TRUE(healthy.SameAs(console));
    // When it reads again, it learns why its picture stopped.
    EXPECT_TRUE(stalled.Until(node, Kind::End));
    EXPECT_EQ(stalled.endText, "This monitor fell behind the node and was dropped.");
}

// Eight places, all taken by the node's own user: the newest of that user
// still gets in, in the place of the oldest that only sits there, then of
// the oldest watching.
TEST_F(MonitorNodeTest, TheOwnUsersNewestMonitorAlwaysFindsAPlace) {
    ConsoleOffer node(nullptr, nullptr, HooksFor(state));
    node.Draw(Host().console);
    std::vector<std::unique_ptr<Watcher>> monitors;
    for (int i = 0; i < 8; ++i) {
        monitors.push_back(std::make_unique<Watcher>("3.sock"));
        if (i >= 6) {  // the two newest watch; the rest sit idle
            monitors.back()->Send(Kind::Attach);
            ASSERT_TRUE(monitors.back()->Until(node, Kind::Screen)) << "monitor " << i + 1;
        }
    }
    std::vector<std::unique_ptr<Watcher>> newcomers;
    for (int i = 0; i < 7; ++i) {
        newcomers.push_back(std::make_unique<Watcher>("3.sock"));
        newcomers.back()->Send(Kind::Attach);
        ASSERT_TRUE(newcomers.back()->Until(node, Kind::Screen)) << "newcomer " << i + 1 << " was locked out";
        Watcher& gone = *monitors[static_cast<size_t>(i)];
        EXPECT_TRUE(gone.Until(node, Kind::End)) << i;
        EXPECT_EQ(gone.endText, "A newer monitor of this node's own user took this place.") << i;
        EXPECT_EQ(node.Watchers(), i < 6 ? i + 3 : 8) << i;
    }
}

TEST_F(MonitorNodeTest, BrokenMonitorIsDisconnected) {
    ConsoleOffer node(nullptr, nullptr, HooksFor(state));
    node.Draw(Host().console);
    Watcher w("3.sock");
    const char junk[] = "\xFFgarbage that is no frame";
    ASSERT_GT(write(w.fd.Get(), junk, sizeof junk), 0);
    Kind kind;
    std::string payload;
    EXPECT_FALSE(w.Next(node, kind, payload)) << "the node answered garbage";
    // It goes on serving others.
    EXPECT_EQ(ListNode(node, "3.sock").node, "3");
}

}  // namespace
