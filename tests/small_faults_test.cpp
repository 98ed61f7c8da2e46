// Small faults, one case each: a telnet subnegotiation that never ends, a
// hang-up before the game directory has its champion file, a champion
// record without a name, and what killed nodes leave behind.  (The monitor
// that keeps a place for its own user is in monitor_node_test.cpp.)
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "door/session.h"
#include "game/bulletins.h"
#include "game/champion_record.h"
#include "game/records.h"
#include "monitor/node/monitor_socket.h"
#include "platform/serial.h"
#include "platform/telnet.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

// The keys a telnet line reads from what its caller sends.
std::string TelnetKeys(const std::string& sent) {
    int s[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s) != 0) return "no socketpair";
    auto line = platform::SpeakTelnet(platform::OpenSocketLine(s[1], true));
    for (size_t at = 0; at < sent.size();) {
        const ssize_t n = write(s[0], sent.data() + at, sent.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
        // Read as it comes, as the door does.
        pollfd p{line->PollFd(), POLLIN, 0};
        poll(&p, 1, 100);
    }
    std::string keys;
    for (int quiet = 0; quiet < 3;) {
        pollfd p{line->PollFd(), POLLIN, 0};
        poll(&p, 1, 100);
        const size_t before = keys.size();
        while (line->CharsWaiting()) keys += static_cast<char>(line->ReadChar());
        quiet = keys.size() == before ? quiet + 1 : 0;
    }
    line.reset();
    close(s[0]);
    return keys;
}

// A pid that ran and has ended.
pid_t DeadPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

class SmallFaultTest : public DoorTest {};

TEST_F(SmallFaultTest, EachHasItsCase) {
    const std::string IAC = "\xff", SB = "\xfa", SE = "\xf0", TTYPE = "\x18";
    struct Case {
        const char* what;
        std::function<std::string()> failure;  // "" when the fault is gone
    } cases[] = {
        {"a subnegotiation without its end swallows only its bound",
         [&]() -> std::string {
             const std::string keys = TelnetKeys(IAC + SB + TTYPE + std::string(20000, 'x') + "AB");
             if (keys.size() < 2 || keys.substr(keys.size() - 2) != "AB") return "the keys after it were lost";
             if (keys.size() < 20000 - 2048) return "more than the bound was swallowed: " + std::to_string(keys.size());
             return "";
         }},
        {"keys after a subnegotiation's end are read",
         [&]() -> std::string {
             const std::string keys = TelnetKeys(IAC + SB + TTYPE + std::string(500, 'x') + IAC + SE + "hi");
             return keys == "hi" ? "" : "read " + keys.substr(0, 40);
         }},
        {"a hang-up at the first screen of a new game directory makes no champion file",
         [&]() -> std::string {
             dir.WriteConfig({{5, "DOOR.SYS"}, {6, ""}, {8, "BULL.ASC"}, {9, "BULL.ANS"}});
             dir.WriteFile("DOOR.SYS", CallerDoorSys("SIGRID", 30));
             std::remove("SKARNVLD.CHP");
             AttachLine();
             line.carrierLost = true;
             Run("FOSSIL");
             line.carrierLost = false;
             platform::Host().line = nullptr;
             if (Session.ExitReason != Exit::CarrierDropped) return "ended otherwise";
             if (dir.Exists("SKARNVLD.CHP"))
                 return "SKARNVLD.CHP of " + std::to_string(dir.ReadFile("SKARNVLD.CHP").size()) + " bytes";
             if (dir.Exists("BULL.ANS")) return "a bulletin with no standings";
             return "";
         }},
        {"a champion record without a name is no blank champion in a bulletin",
         [&]() -> std::string {
             ResetSession();
             Started();
             Session.AnsiBulletinPath = "BULL.ANS";
             Session.AsciiBulletinPath = "BULL.ASC";
             DailyCheck();
             ChampionRecord nameless = Game.Champion;
             nameless.LastMonthName = std::string(30, ' ');  // a month in which nobody played
             nameless.AllTimeName = std::string(30, '\0');
             dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(nameless));
             WriteBulletins();
             const std::string plain = dir.ReadFile("BULL.ASC");
             if (plain.find("is  with") != std::string::npos) return plain;
             if (plain.find("Last Months Champion is No Champ with 0") == std::string::npos) return plain;
             if (plain.find("All Time Champion is Nobody with 0") == std::string::npos) return plain;
             return "";
         }},
        {"temporaries of killed nodes are cleared at the next start, a live writer's kept",
         [&]() -> std::string {
             fs::create_directory("bull");
             const std::string dead = std::to_string(DeadPid()), live = std::to_string(getppid());
             const std::vector<std::string> gone = {".SKARNVLD.DAT.~" + dead + "-0", "bull/.BULL.ANS.~" + dead + "-7"};
             const std::vector<std::string> kept = {".SKARNVLD.DAT.~" + live + "-1", ".NOTOURS", "bull/BULL.ANS"};
             for (const auto& name : gone) dir.WriteFile(name, "half a copy");
             for (const auto& name : kept) dir.WriteFile(name, "in use");
             dir.WriteConfig({{8, "bull/BULL.ASC"}, {9, "bull\\BULL.ANS"}});
             script.Console(" ");
             ResetSession();
             try {
                 Run("LOCAL");
             } catch (const fake::ScriptExhausted&) {
             }
             for (const auto& name : gone)
                 if (dir.Exists(name)) return "left: " + name;
             for (const auto& name : kept)
                 if (!dir.Exists(name)) return "removed: " + name;
             return "";
         }},
        {"sockets of killed nodes are cleared when a node starts, a live node's kept",
         [&]() -> std::string {
             std::string error;
             monitor::Folder folder;
             if (!monitor::OpenFolder(monitor::kFolderName, true, folder, error)) return error;
             monitor::Listener live, starting;
             if (!monitor::Listen(folder, "2", live, error)) return error;
             {
                 platform::Fd dead(socket(AF_UNIX, SOCK_STREAM, 0));
                 sockaddr_un address{};
                 address.sun_family = AF_UNIX;
                 std::snprintf(address.sun_path, sizeof address.sun_path, "%s/7.sock", monitor::kFolderName);
                 if (bind(dead.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "bind";
             }
             if (!monitor::Listen(folder, "3", starting, error)) return error;
             const auto entries = monitor::SocketEntries(folder);
             monitor::Unlisten(folder, live);
             monitor::Unlisten(folder, starting);
             if (entries != std::vector<std::string>{"2.sock", "3.sock"})
                 return "left " + std::to_string(entries.size());
             return "";
         }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.failure(), "") << c.what;
}

}  // namespace
