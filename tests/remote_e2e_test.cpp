// The built door with a real terminal emulator as the caller.  The door runs
// with the FOSSIL word in one tmux window (its controlling terminal: the
// sysop's console), its standard input and output a pty.  The test holds the
// pty's other side, the caller's modem, and relays it to a second tmux window
// through a CP437-to-UTF-8 translation (the C library's code-page tables):
// that window is the caller's screen.  (luit would be the usual translator,
// but Debian 12's luit reads CP 437 as a two-byte set and garbles every pair
// of high bytes.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/harness.h"
#include "tests/shell.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What a BBS caller's terminal shows for each byte: code page 437, with the
// PC's symbols for the control codes that are not acted on.
class Cp437Screen {
public:
    bool Load() {
        iconv_t cd = iconv_open("UTF-8", "IBM437");
        if (cd == reinterpret_cast<iconv_t>(-1)) return false;
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b), out[8];
            char* ip = &in;
            char* op = out;
            size_t il = 1, ol = sizeof out;
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) glyph_[b].assign(out, op);
        }
        iconv_close(cd);
        static const char* const symbols[32] = {
            nullptr, "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660", nullptr,
            nullptr, nullptr,  nullptr,  "\u2642", "\u2640", nullptr,  "\u266B", "\u263C",
            "\u25BA", "\u25C4", "\u2195", "\u203C", "\u00B6", "\u00A7", "\u25AC", "\u21A8",
            "\u2191", "\u2193", "\u2192", nullptr,  "\u221F", "\u2194", "\u25B2", "\u25BC"};
        for (int b = 0; b < 32; ++b)
            if (symbols[b]) glyph_[b] = symbols[b];
        return true;
    }
    std::string Translate(const char* bytes, size_t n) const {
        std::string out;
        for (size_t i = 0; i < n; ++i) out += glyph_[static_cast<unsigned char>(bytes[i])];
        return out;
    }

private:
    std::array<std::string, 256> glyph_;
};

// The caller's modem: bytes between the door's pty and the caller's window.
class Relay {
public:
    Relay(int modem, int toScreen, int fromKeys, const Cp437Screen& cp) : modem_(modem), toScreen_(toScreen),
          fromKeys_(fromKeys), cp_(cp) {
        EXPECT_EQ(pipe2(stop_, O_CLOEXEC), 0);
        thread_ = std::thread([this] { Run(); });
    }
    ~Relay() { Stop(); }
    void Stop() {
        if (!thread_.joinable()) return;
        EXPECT_EQ(write(stop_[1], "x", 1), 1);
        thread_.join();
        close(stop_[0]);
        close(stop_[1]);
    }

private:
    void Run() {
        bool keys = true;
        for (;;) {
            pollfd p[3] = {{modem_, POLLIN, 0}, {keys ? fromKeys_ : -1, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(p, 3, -1) < 0) continue;
            if (p[2].revents) return;
            char buf[4096];
            if (p[0].revents) {
                ssize_t n = read(modem_, buf, sizeof buf);
                if (n <= 0) return;  // the door has hung up
                std::string shown = cp_.Translate(buf, static_cast<size_t>(n));
                for (size_t at = 0; at < shown.size();) {
                    ssize_t w = write(toScreen_, shown.data() + at, shown.size() - at);
                    if (w <= 0) return;
                    at += static_cast<size_t>(w);
                }
            }
            if (p[1].revents) {
                ssize_t n = read(fromKeys_, buf, sizeof buf);
                if (n > 0) EXPECT_EQ(write(modem_, buf, static_cast<size_t>(n)), n);
                else keys = false;
            }
        }
    }
    int modem_, toScreen_, fromKeys_;
    const Cp437Screen& cp_;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

const char* const DoorSys =
    "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nEric Bloodaxe\r\nTrondheim\r\n"
    "555-1234\r\n555-1234\r\nPASSWORD\r\n10\r\n5\r\n12-01-2026\r\n2700\r\n45\r\nGR\r\n";

class RemoteEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Installed("tmux")) GTEST_SKIP() << "tmux is not installed";
        if (!cp_.Load()) GTEST_SKIP() << "the C library has no IBM437 table";
        dir_.WriteConfig({{1, "1"}, {3, "The Frozen Fjord"}, {4, "Erik the Red"}, {5, "DOOR.SYS"},
                          {6, dir_.Path() + "/"}, {7, "LOG"}, {10, "Synchronet"}});
        dir_.WriteFile("DOOR.SYS", DoorSys);
        tmux_ = "tmux -u -f /dev/null -L " + Quote("skarnvld-e2e-" + std::to_string(getpid()));
    }
    void TearDown() override {
        relay_.reset();
        if (!tmux_.empty()) {
            const std::string socket = Tmux("display -p '#{socket_path}' 2>/dev/null");
            Tmux("kill-server 2>/dev/null");
            // The server leaves its socket behind.
            if (!socket.empty()) unlink(socket.substr(0, socket.find('\n')).c_str());
        }
        for (int* fd : {&modem_, &line_, &toScreen_, &fromKeys_})
            if (*fd >= 0) close(*fd);
    }

    std::string Tmux(const std::string& args) { return Output(tmux_ + " " + args); }

    // The caller's window, the modem between it and the door, and the door.
    void Call(const std::string& words) {
        ASSERT_EQ(openpty(&modem_, &line_, nullptr, nullptr, nullptr), 0);
        // The tmux server started below must not keep the modem open: the
        // hang-up is this process closing it.
        fcntl(modem_, F_SETFD, FD_CLOEXEC);
        fcntl(line_, F_SETFD, FD_CLOEXEC);
        const std::string lineName = ttyname(line_);
        ASSERT_TRUE(OpenCallerWindow(tmux_, dir_.Path(), "e2e", toScreen_, fromKeys_))
            << "the caller's window did not start";
        relay_ = std::make_unique<Relay>(modem_, toScreen_, fromKeys_, cp_);
        Tmux("new-window -d -t e2e -n console " +
             Quote("cd " + Quote(dir_.Path()) + " && TERM=screen exec " + SKARNVLD_BINARY + " " + words + " <>" +
                   lineName + " >&0"));  // standard error stays on the window: tmux ends a window nobody holds
        door_ = std::stoi(Tmux("display -p -t e2e:console '#{pane_pid}'"));
    }

    std::vector<std::string> Screen(const char* window) {
        auto rows = Lines(Tmux(std::string("capture-pane -p -t e2e:") + window));
        rows.resize(25);
        return rows;
    }

    void Type(const std::string& keys) { Tmux("send-keys -t e2e:caller -l " + Quote(keys)); }

    // Waits until the caller's screen shows `text` and its rows 1-23 are the
    // console's rows 1-23, steady across two looks.
    void SameScreens(const std::string& text) {
        std::vector<std::string> caller, console, last;
        bool found = false, same = false;
        for (auto end = Clock::now() + std::chrono::seconds(15); Clock::now() < end;) {
            caller = Screen("caller");
            console = Screen("console");
            caller.resize(23);
            console.resize(23);
            found = false;
            for (const auto& row : caller) found = found || row.find(text) != std::string::npos;
            same = caller == console;
            if (found && same && caller == last) return;
            last = caller;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        EXPECT_TRUE(found) << "the caller never saw \"" << text << "\"";
        for (size_t r = 0; r < 23; ++r) EXPECT_EQ(caller[r], console[r]) << "row " << r + 1;
    }

    bool DoorRunning() const {
        std::ifstream stat("/proc/" + std::to_string(door_) + "/stat");
        std::string pid, name, state;
        return stat >> pid >> name >> state && state != "Z";
    }

    // Seconds from now until the door process has ended (at most 10).
    double SecondsToEnd() {
        const auto start = Clock::now();
        while (DoorRunning() && Clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    void ToMenu() {
        SameScreens("Press Any Key to continue");
        Type(" ");
        SameScreens("press S to skip");  // the title screen
        Type(" ");
        SameScreens("Play The Skarnvolden");
    }

    GameDirectory dir_;
    Cp437Screen cp_;
    std::string tmux_;
    int modem_ = -1, line_ = -1, toScreen_ = -1, fromKeys_ = -1;
    std::unique_ptr<Relay> relay_;
    int door_ = 0;
};

TEST_F(RemoteEndToEnd, CallerPlaysAndHangsUp) {
    Call("FOSSIL");
    ToMenu();
    Type("3");
    SameScreens("How to Play");
    Type("a");
    SameScreens("Play The Skarnvolden");
    Type("1");
    SameScreens("Next Card");
    Type("h");
    SameScreens("Next Card");
    EXPECT_NE(Screen("console")[23].find("Baud: 38400 F"), std::string::npos);
    EXPECT_TRUE(DoorRunning());

    // The caller's modem drops the line.
    relay_->Stop();
    close(line_);
    line_ = -1;
    close(modem_);
    modem_ = -1;
    const double seconds = SecondsToEnd();
    RecordProperty("seconds_from_hang_up_to_end", std::to_string(seconds));
    EXPECT_LT(seconds, 1.0);
    std::string log = dir_.ReadFile("SKARNVLD.LOG");
    EXPECT_NE(log.find("IN: ERIC BLOODAXE "), std::string::npos) << log;
    EXPECT_NE(log.find(" Carrier Dropped\r\n"), std::string::npos) << log;
    EXPECT_NE(dir_.ReadFile("SKARNVLD.DAT").find("ERIC BLOODAXE"), std::string::npos);
    bool told = false;
    for (const auto& row : Screen("console")) told = told || row.find("Carrier lost") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST_F(RemoteEndToEnd, BoardsHangUpSignalEndsTheSessionAtAPrompt) {
    Call("FOSSIL");
    ToMenu();
    ASSERT_EQ(kill(door_, SIGHUP), 0);
    const double seconds = SecondsToEnd();
    RecordProperty("seconds_from_hang_up_to_end", std::to_string(seconds));
    EXPECT_LT(seconds, 1.0);
    EXPECT_NE(dir_.ReadFile("SKARNVLD.LOG").find(" Carrier Dropped\r\n"), std::string::npos);
}

// Started without libfaketime: the library keeps a descriptor of its own
// open, the lowest free one, which is standard input when that is closed.
// Nothing checked here hangs on the clock.
TEST_F(RemoteEndToEnd, FossilWordWithoutAUsableLine) {
    Tmux("new-session -d -s e2e -x 80 -y 25 -n console " +
         Quote("cd " + Quote(dir_.Path()) + " && TERM=screen exec env -u LD_PRELOAD " + SKARNVLD_BINARY +
               " FOSSIL <&- >/dev/null") +
         " \\; set -g remain-on-exit on");
    door_ = std::stoi(Tmux("display -p -t e2e:console '#{pane_pid}'"));
    bool shown = false;
    for (auto end = Clock::now() + std::chrono::seconds(20); !shown && Clock::now() < end;) {
        auto rows = Screen("console");
        shown = rows[0] == "Fossil Error #0 /" && rows[1] == "Shutting Down Door..." &&
                rows[2] == "Try Door Using Standard COM Port Addressing...";
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(shown);
    EXPECT_LT(SecondsToEnd(), 20.0);  // after its five-second pause, on a busy machine too
    EXPECT_NE(dir_.ReadFile("SKARNVLD.ERR").find("ERROR 255"), std::string::npos);
    EXPECT_FALSE(dir_.Exists("SKARNVLD.LOG"));
    EXPECT_FALSE(dir_.Exists("SKARNVLD.DAT"));
}

}  // namespace
