// The sysop's monitor program against a real node.  The node is started the
// way boards start a door (forkpty: the pty is its standard input and
// output and its controlling terminal, so it runs headless); the test holds
// the caller's side of the pty and keeps the caller's screen from its bytes.
// The monitors run in tmux windows; the test also attaches a monitor of its
// own through the socket, which gives it the node's console model exactly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/ansi.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "monitor/node/monitor_protocol.h"
#include "monitor/node/monitor_socket.h"
#include "tests/fakes.h"
#include "tests/moment.h"
#include "tests/shell.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Console;
using namespace monitor;
using platform::Fd;

struct PaneCell {
    char32_t ch = U' ';
    int fg = 7, bg = 0;
};

// A tmux pane as `capture-pane -p -e -N` gives it: glyphs and SGR colours.
std::vector<std::vector<PaneCell>> ParsePane(const std::string& text) {
    std::vector<std::vector<PaneCell>> rows(1);
    int fg = 7, bg = 0;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\n') {
            rows.emplace_back();
            ++i;
            continue;
        }
        if (b == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = text.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
            if (end == std::string::npos) break;
            if (text[end] == 'm') {
                std::vector<int> codes;
                std::stringstream in(text.substr(i + 2, end - i - 2));
                for (std::string part; std::getline(in, part, ';');) codes.push_back(part.empty() ? 0 : std::stoi(part));
                if (codes.empty()) codes.push_back(0);
                // The terminal's colour order (red before blue) to the PC's.
                static constexpr int pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
                for (size_t k = 0; k < codes.size(); ++k) {
                    const int c = codes[k];
                    if (c == 0) fg = 7, bg = 0;
                    else if (c >= 30 && c <= 37) fg = pc[c - 30];
                    else if (c >= 90 && c <= 97) fg = pc[c - 90] + 8;
                    else if (c >= 40 && c <= 47) bg = pc[c - 40];
                    else if (c >= 100 && c <= 107) bg = pc[c - 100];  // bright backgrounds are not the PC's
                    else if (c == 39) fg = 7;
                    else if (c == 49) bg = 0;
                    else if ((c == 38 || c == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
                        const int n = codes[k + 2] & 15;
                        (c == 38 ? fg : bg) = pc[n & 7] + (n & 8);
                        k += 2;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        char32_t cp = b;
        int len = 1;
        if (b >= 0xF0) cp = b & 0x07, len = 4;
        else if (b >= 0xE0) cp = b & 0x0F, len = 3;
        else if (b >= 0xC0) cp = b & 0x1F, len = 2;
        for (int k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
        i += len;
        rows.back().push_back(PaneCell{cp, fg, bg});
    }
    return rows;
}

std::string Utf8Row(const Console& c, int row) {
    std::string out;
    for (int col = 1; col <= Console::Cols; ++col) {
        const uint8_t ch = c.Read(row, col).ch;
        platform::AppendUtf8(out, ch == 0 ? U' ' : platform::Cp437ToUnicode(ch));
    }
    return out;
}

class MonitorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Installed("tmux")) GTEST_SKIP() << "tmux is not installed";
        dir_.WriteConfig({{1, "1"}, {3, "The Frozen Fjord"}, {4, "Erik the Red"}, {5, "DOOR.SYS"},
                          {6, dir_.Path() + "/"}, {7, "LOG"}, {10, "Synchronet"}});
        dir_.WriteFile("DOOR.SYS", CallerDoorSys("Eric Bloodaxe", 45));
        tmux_ = "tmux -u -f /dev/null -L " + Quote("skarnvld-mon-" + std::to_string(getpid()));
    }
    void TearDown() override {
        if (!tmux_.empty()) {
            const std::string socket = Tmux("display -p '#{socket_path}' 2>/dev/null");
            Tmux("kill-server 2>/dev/null");
            if (!socket.empty()) unlink(socket.substr(0, socket.find('\n')).c_str());
        }
        if (caller_ >= 0) close(caller_);
        if (node_ > 0) {
            kill(node_, SIGKILL);
            waitpid(node_, nullptr, 0);
        }
    }

    std::string Tmux(const std::string& args) { return Output(tmux_ + " " + args); }

    // The board's way: forkpty, the pty cooked as a fresh one is.
    void StartNode() {
        winsize ws{25, 80, 0, 0};
        moment::Environment environment({"TERM=xterm"});
        node_ = forkpty(&caller_, nullptr, nullptr, &ws);
        ASSERT_GE(node_, 0);
        if (node_ == 0) {
            if (chdir(dir_.Path().c_str()) != 0) _exit(127);
            execle(SKARNVLD_BINARY, "skarnvld", "FOSSIL", static_cast<char*>(nullptr), environment.Get());
            _exit(127);
        }
        ASSERT_TRUE(CallerSees("Any Key"));
        // The test's own monitor: the node's console model, cell for cell.
        Folder folder;
        std::string error;
        ASSERT_TRUE(OpenFolder(dir_.Path() + "/" + kFolderName, false, folder, error)) << error;
        model_.Reset(ConnectNode(folder, "1.sock", error));
        ASSERT_TRUE(model_.Valid()) << error;
        const std::string attach = Frame(Kind::Attach, "");
        ASSERT_EQ(write(model_.Get(), attach.data(), attach.size()), static_cast<ssize_t>(attach.size()));
    }

    // Takes in what the node sent the caller and the test's monitor.
    void Pump(int ms) {
        pollfd p[2] = {{caller_, POLLIN, 0}, {model_.Get(), POLLIN, 0}};
        if (poll(p, 2, ms) <= 0) return;
        char buffer[65536];
        if (p[0].revents) {
            const ssize_t n = read(caller_, buffer, sizeof buffer);
            if (n > 0) callerAnsi_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        }
        if (p[1].revents) {
            const ssize_t n = read(model_.Get(), buffer, sizeof buffer);
            if (n > 0) reader_.Feed(buffer, static_cast<size_t>(n));
            Kind kind;
            std::string payload;
            while (reader_.Next(kind, payload)) {
                if (kind == Kind::Screen || kind == Kind::Update) {
                    EXPECT_TRUE(ApplyScreen(payload, model));
                }
            }
        }
    }

    template <typename Done>
    bool PumpUntil(Done done, int seconds = 15) {
        for (auto end = Clock::now() + std::chrono::seconds(seconds); Clock::now() < end;) {
            if (done()) return true;
            Pump(50);
        }
        return done();
    }

    static bool Shows(const Console& c, const std::string& text, int first = 1, int last = 25) {
        for (int r = first; r <= last; ++r)
            if (c.RowText(r).find(text) != std::string::npos) return true;
        return false;
    }
    bool CallerSees(const std::string& text) {
        return PumpUntil([&] { return Shows(caller, text); });
    }
    void Type(const std::string& keys) {
        ASSERT_EQ(write(caller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // A monitor in a tmux window of its own; the pid of the window's process.
    // inShell: the monitor runs under the window's shell rather than as the
    // window's process (tmux at once continues a window process that stops).
    std::string Monitor(const std::string& window, const std::string& args, bool inShell = false) {
        const std::string command = "cd " + Quote(dir_.Path()) + " && TERM=screen-256color " +
                                    (inShell ? "" : "exec ") + SKARNVLD_MONITOR_BINARY + " " + args +
                                    (inShell ? "; exit" : "");
        if (tmux_started_) {
            Tmux("new-window -d -t mon -n " + window + " " + Quote(command));
        } else {
            Tmux("new-session -d -s mon -x 80 -y 26 -n " + window + " " + Quote(command) +
                 " \\; set -g remain-on-exit on");
            tmux_started_ = true;
        }
        return Tmux("display -p -t mon:" + window + " '#{pane_pid}'");
    }
    std::vector<std::vector<PaneCell>> Pane(const std::string& window) {
        return ParsePane(Tmux("capture-pane -p -e -N -t mon:" + window));
    }
    bool PaneShows(const std::string& window, const std::string& text) {
        const std::string plain = Tmux("capture-pane -p -t mon:" + window);
        return plain.find(text) != std::string::npos;
    }
    void Keys(const std::string& window, const std::string& keys) { Tmux("send-keys -t mon:" + window + " " + keys); }

    // The pane shows the model's 25 rows cell for cell, in the model's
    // colours, steady while the node is quiet.
    bool PaneIsModel(const std::string& window, std::string* why = nullptr) {
        std::string last;
        bool same = false;
        for (auto end = Clock::now() + std::chrono::seconds(15); Clock::now() < end && !same;) {
            Pump(100);
            const auto pane = Pane(window);
            same = pane.size() >= 25;
            for (int r = 1; same && r <= 25; ++r) {
                const auto& row = pane[static_cast<size_t>(r - 1)];
                for (int c = 1; same && c <= 80; ++c) {
                    const platform::Cell cell = model.Read(r, c);
                    const PaneCell got = c <= static_cast<int>(row.size()) ? row[static_cast<size_t>(c - 1)] : PaneCell{};
                    const char32_t want = cell.ch == 0 ? U' ' : platform::Cp437ToUnicode(cell.ch);
                    const bool blank = want == U' ' || want == U'\u00A0';
                    if (got.ch != want || got.bg != ((cell.attr >> 4) & 7) || (!blank && got.fg != (cell.attr & 15))) {
                        same = false;
                        last = "row " + std::to_string(r) + " col " + std::to_string(c) + ": pane U+" +
                               std::to_string(static_cast<unsigned>(got.ch)) + " " + std::to_string(got.fg) + " on " +
                               std::to_string(got.bg) + ", model attr " + std::to_string(cell.attr) + " in \"" +
                               Utf8Row(model, r) + "\"";
                    }
                }
            }
        }
        if (why) *why = last;
        return same;
    }

    GameDirectory dir_;
    std::string tmux_;
    bool tmux_started_ = false;
    pid_t node_ = -1;
    int caller_ = -1;
    Fd model_;
    FrameReader reader_;
    Console model;   // the node's console, as its socket tells it
    Console caller;  // the caller's screen, from the caller's bytes
    platform::AnsiInterpreter callerAnsi_{caller};
};

TEST_F(MonitorEndToEnd, SysopWatchesTypesChatsAndSendsTheCallerBack) {
    StartNode();
    Monitor("one", "1");
    Type(" ");
    ASSERT_TRUE(CallerSees("press S to skip"));
    Type(" ");
    ASSERT_TRUE(CallerSees("Play The Skarnvolden"));
    std::string why;
    EXPECT_TRUE(PaneIsModel("one", &why)) << "the menu: " << why;
    EXPECT_TRUE(PaneShows("one", "Ctrl-]")) << "the detach key is shown";

    Type("1");
    ASSERT_TRUE(CallerSees("Next Card"));
    EXPECT_TRUE(PaneIsModel("one", &why)) << "the card table: " << why;
    EXPECT_TRUE(Shows(model, "Time: 44", 24, 24)) << model.RowText(24);

    // F2 and F1 change the minutes on the status line and on the caller's
    // table alike (a minute of the clock may pass meanwhile).
    auto minutes = [&] { return std::stoi(model.RowText(24).substr(76)); };
    auto callerShowsMinutes = [&] {
        return PumpUntil([&] { return Shows(caller, "Time Out: " + std::to_string(minutes()) + " ", 10, 10); });
    };
    const int start = minutes();
    Keys("one", "F2");
    EXPECT_TRUE(PumpUntil([&] { return minutes() <= start - 1; })) << model.RowText(24);
    EXPECT_TRUE(callerShowsMinutes()) << caller.RowText(10);
    const int lowered = minutes();
    Keys("one", "F1");
    EXPECT_TRUE(PumpUntil([&] { return minutes() == lowered + 1; })) << model.RowText(24);
    EXPECT_TRUE(callerShowsMinutes()) << caller.RowText(10);

    // Ordinary keys of the monitor do not count until Alt-K turns the marker on.
    const Console table = model;
    Keys("one", "h");
    Pump(300);
    Pump(300);
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(model.RowText(r), table.RowText(r)) << "the sysop's h was a guess";
    EXPECT_FALSE(Shows(model, "KeyBrd", 24, 24));
    Keys("one", "M-k");
    EXPECT_TRUE(PumpUntil([&] { return Shows(model, "KeyBrd", 24, 24); }));

    // F7: the chat on both screens, both ways; ESC puts both screens back.
    Console tableBefore = caller;
    Keys("one", "F7");
    ASSERT_TRUE(CallerSees("Sysop Chat"));
    Keys("one", "-l " + Quote("Hello Eric"));
    EXPECT_TRUE(CallerSees("Hello Eric"));
    Type("Hi sysop");
    EXPECT_TRUE(PumpUntil([&] { return PaneShows("one", "Hi sysop"); }));
    EXPECT_TRUE(PaneIsModel("one", &why)) << "the chat: " << why;
    Keys("one", "Escape");
    EXPECT_TRUE(PumpUntil([&] { return !Shows(caller, "Sysop Chat"); }));
    EXPECT_TRUE(PumpUntil([&] {
        for (int r = 1; r <= 23; ++r)
            if (caller.RowText(r) != tableBefore.RowText(r)) return false;
        return true;
    })) << "the caller's table was not restored";
    EXPECT_TRUE(PaneIsModel("one", &why)) << "after the chat: " << why;

    // A second monitor on the same node; the first detaches and the node goes on.
    Monitor("two", "1");
    EXPECT_TRUE(PaneIsModel("two", &why)) << "the second monitor: " << why;
    Keys("one", "C-]");
    EXPECT_TRUE(PumpUntil([&] { return PaneShows("one", "the sysop's monitor"); })) << "no list after detaching";
    EXPECT_TRUE(PumpUntil([&] { return PaneShows("one", "At the card table"); }));
    Type("h");  // a guess: the card turns and the game pauses on the result
    EXPECT_TRUE(PumpUntil([&] { return Shows(caller, "You're") || Shows(caller, "Cards Tie"); }));
    EXPECT_TRUE(PaneIsModel("two", &why)) << "after a guess: " << why;
    EXPECT_EQ(waitpid(node_, nullptr, WNOHANG), 0) << "the node ended with the detach";

    // F10 from the second: the caller goes back to the board.
    Keys("two", "F10");
    EXPECT_TRUE(PumpUntil([&] { return PaneShows("two", "The node's session has ended."); }))
        << Tmux("capture-pane -p -t mon:two");
    int status = 0;
    EXPECT_TRUE(PumpUntil([&] { return waitpid(node_, &status, WNOHANG) == node_; }));
    node_ = -1;
    Pump(200);
    EXPECT_TRUE(Shows(caller, "Sysop Forcing You Back To BBS"));
    EXPECT_EQ(callerAnsi_.Attr(), 7) << "the caller's terminal is left in the last words' colour";
    EXPECT_NE(dir_.ReadFile("SKARNVLD.LOG").find("Forced Off By Sysop"), std::string::npos)
        << dir_.ReadFile("SKARNVLD.LOG");
    EXPECT_FALSE(dir_.Exists(std::string(kFolderName) + "/1.sock"));
}

TEST_F(MonitorEndToEnd, StoppedMonitorNeverHoldsUpTheCaller) {
    StartNode();
    const std::string shell = Monitor("stuck", "1", true);
    pid_t stuck = 0;
    for (auto end = Clock::now() + std::chrono::seconds(10); stuck == 0 && Clock::now() < end;) {
        std::ifstream children("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                               std::to_string(std::stoi(shell)) + "/children");
        if (!(children >> stuck)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(stuck, 0) << "the monitor did not start";
    Type(" ");
    ASSERT_TRUE(CallerSees("press S to skip"));
    Type(" ");
    ASSERT_TRUE(CallerSees("Play The Skarnvolden"));
    ASSERT_TRUE(PumpUntil([&] { return PaneShows("stuck", "Play The Skarnvolden"); }));
    // The sysop's terminal stops the monitor (as a Ctrl-S or a frozen ssh
    // link would); the caller goes on reading the instructions, page after
    // page, far more than the monitor's share of the node's memory holds.
    ASSERT_EQ(kill(stuck, SIGSTOP), 0);
    int screens = 0;
    auto watchers = [&] {
        const std::string list = Output(std::string(SKARNVLD_MONITOR_BINARY) + " --list --dir=" + Quote(dir_.Path()));
        return list.substr(list.rfind(' ') + 1, 1);
    };
    double slowest = 0;
    for (; screens < 300 && (screens % 20 != 0 || watchers() != "1"); ++screens) {
        const auto start = Clock::now();
        Type("3");
        ASSERT_TRUE(CallerSees("How to Play")) << "screen " << screens;
        caller.ClearScreen();
        Type("a");
        ASSERT_TRUE(CallerSees("Play The Skarnvolden")) << "screen " << screens;
        caller.ClearScreen();
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    RecordProperty("screens_until_dropped", screens);
    RecordProperty("slowest_round_trip_ms", std::to_string(slowest * 1e3));
    EXPECT_LT(screens, 300) << "the stopped monitor was never let go";
    ASSERT_EQ(kill(stuck, SIGCONT), 0);
    EXPECT_TRUE(PumpUntil([&] { return PaneShows("stuck", "fell behind"); }));
    EXPECT_EQ(waitpid(node_, nullptr, WNOHANG), 0);
}

}  // namespace
