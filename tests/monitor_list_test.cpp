// The monitor's list of nodes, gathered from nodes running in a child
// process: namesakes marked, leftovers counted and not listed, a directory
// where no node ran told from a broken one.
#include "monitor/node_list.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "monitor/list_screen.h"
#include "monitor/node/monitor_node.h"
#include "tests/fakes.h"

using namespace platform;
using monitor::ConsoleOffer;

namespace {

// Nodes served in a child process until the test is done with them.
class NodesElsewhere {
public:
    // The child is ready once its byte arrives: Serve sends it after the last node is made and
    // drawn, so a listing taken after this constructor does not race the nodes' start. The child
    // inherits the working directory, so the folder must be made there first.
    explicit NodesElsewhere(const std::vector<std::string>& numbers) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(stop_), 0);
        child_ = fork();
        // Serve does not return, so the child never runs on into the rest of the test.
        if (child_ == 0) Serve(numbers, ready[1]);
        // With the parent's copy of the write end closed, a child that dies early gives the read
        // end of file, a failed check instead of a hang.
        close(ready[1]);
        char c;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
    }
    ~NodesElsewhere() {
        // The byte makes the child's poll see the stop pipe, and waitpid then holds until its
        // nodes have ended. As this process keeps the read end open too, the write raises no
        // SIGPIPE even if the child is already gone.
        EXPECT_EQ(write(stop_[1], "s", 1), 1);
        waitpid(child_, nullptr, 0);
        close(stop_[0]);
        close(stop_[1]);
    }

private:
    [[noreturn]] void Serve(const std::vector<std::string>& numbers, int ready) {
        std::vector<std::unique_ptr<ConsoleOffer>> nodes;
        for (const std::string& number : numbers) {
            ConsoleOffer::Hooks hooks{[number]() -> std::optional<monitor::NodeInfo> {
                                          monitor::NodeInfo info;
                                          info.node = number;
                                          info.caller = "CALLER " + number;
                                          info.activity = "In the menus";
                                          info.minutesLeft = 30;
                                          return info;
                                      },
                                      [] { return false; }};
            nodes.push_back(std::make_unique<ConsoleOffer>(nullptr, nullptr, hooks));
            nodes.back()->Draw(Host().console);
        }
        if (write(ready, "r", 1) != 1) _exit(1);
        for (;;) {
            // The stop pipe stays at index 0, ahead of the nodes' descriptors.
            std::vector<pollfd> p{{stop_[0], POLLIN, 0}};
            for (auto& n : nodes) p.push_back({n->PollFd(), POLLIN, 0});
            poll(p.data(), p.size(), 1000);
            if (p[0].revents) break;
            // Called for its effect, the result dropped; the timeout above brings each node its
            // turn about once a second even when no descriptor is ready.
            for (auto& n : nodes) n->HasBuffered();
        }
        // _exit runs no destructors, so the nodes have to be ended by hand.
        for (auto& n : nodes) n->End();
        _exit(0);
    }

    pid_t child_ = -1;
    int stop_[2] = {-1, -1};
};

TEST(MonitorList, NamesakesMarkedLeftoversCounted) {
    GameDirectory dir;
    ASSERT_EQ(mkdir("SKARNVLD.MON", 0700), 0);
    NodesElsewhere nodes({"2", "3", "3"});
    {
        // What a node killed outright leaves behind.
        Fd dead(socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "SKARNVLD.MON/7.sock");
        // Bound but never listening; closing a Unix socket leaves its path in the folder, so
        // 7.sock stays with nobody to answer.
        ASSERT_EQ(bind(dead.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    const NodeListing listing = ListNodes(dir.Path() + "/SKARNVLD.MON");
    EXPECT_EQ(listing.problem, "");
    EXPECT_EQ(listing.leftovers, 1);
    ASSERT_EQ(listing.nodes.size(), 3u);
    EXPECT_EQ(listing.nodes[0].info.node, "2");
    EXPECT_FALSE(listing.nodes[0].namesake);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(listing.nodes[i].info.node, "3");
        EXPECT_TRUE(listing.nodes[i].namesake);
        EXPECT_NE(ListLine(listing.nodes[i]).find("SAME NUMBER, pid "), std::string::npos) << ListLine(listing.nodes[i]);
    }
    // The caller starts at offset 10 and the activity at 31, so 40 characters keep nine letters of
    // "In the menus".
    EXPECT_EQ(ListLine(listing.nodes[0]).substr(0, 40), " 2        CALLER 2             In the me");
    EXPECT_EQ(FindNode(listing, "2").size(), 1u);
    EXPECT_EQ(FindNode(listing, "3").size(), 2u);
    EXPECT_EQ(FindNode(listing, "7").size(), 0u) << "a leftover is no node";

    Console screen;
    DrawList(screen, listing, 1, "", 26);
    EXPECT_EQ(screen.Read(5, 2).attr, 0x70) << "the chosen line is marked";
    EXPECT_NE(screen.RowText(23).find("1 socket(s) left by nodes that ended"), std::string::npos);
    EXPECT_NE(screen.RowText(25).find("Ctrl-]"), std::string::npos) << "the detach key is named";
}

TEST(MonitorList, NoFolderIsNoNodeYet) {
    GameDirectory dir;
    EXPECT_EQ(ListNodes(dir.Path() + "/SKARNVLD.MON").problem.find("No node has run here yet"), 0u);
    ASSERT_EQ(mkdir("SKARNVLD.MON", 0777), 0);
    // mkdir's mode is cut by the umask (022 would leave 0755), so chmod sets the write bits for
    // others.
    ASSERT_EQ(chmod("SKARNVLD.MON", 0777), 0);
    EXPECT_NE(ListNodes(dir.Path() + "/SKARNVLD.MON").problem.find("may be written by other users"), std::string::npos);
}

}  // namespace
