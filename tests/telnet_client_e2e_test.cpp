// A real telnet client (Debian's telnet) plays over the socket line, as a
// board's Socket I/O hands the caller's connection to the door: the test is
// the board (it accepts the call, negotiates as a board's telnet server
// does, and passes the socket on as descriptor 12 named by DOOR32.SYS).  The
// client runs on a pty of the test's, whose output reaches the caller's
// tmux window through a CP437-to-UTF-8 translation.  The caller's name holds
// a 0xFF (code page 437's no-break space): had the door not doubled it, the
// client would take it for a telnet command and swallow the letter after it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/utf8_line.h"
#include "tests/fakes.h"
#include "tests/loopback.h"
#include "tests/shell.h"

namespace {

using Clock = std::chrono::steady_clock;

class TelnetClientEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Installed("tmux") || !Installed("telnet")) GTEST_SKIP() << "tmux or telnet is not installed";
        dir_.WriteConfig({{1, "1"}, {3, "The Frozen Fjord"}, {4, "Erik the Red"}, {5, "DOOR32.SYS"},
                          {6, dir_.Path() + "/"}, {7, "LOG"}, {10, "Synchronet"}});
        dir_.WriteFile("door32.sys", "2\n12\n38400\nSynchronet 3.22\n7\nEric\xff" "Bloodaxe\nEric\n10\n45\n1\n2\n");
        tmux_ = "tmux -u -f /dev/null -L " + Quote("skarnvld-i11-telnet-" + std::to_string(getpid()));
    }
    void TearDown() override {
        StopRelay();
        for (pid_t* pid : {&door_, &client_}) {
            if (*pid > 0) {
                kill(*pid, SIGKILL);
                waitpid(*pid, nullptr, 0);
            }
        }
        if (!tmux_.empty()) {
            const std::string socket = Tmux("display -p '#{socket_path}' 2>/dev/null");
            Tmux("kill-server 2>/dev/null");
            if (!socket.empty()) unlink(socket.substr(0, socket.find('\n')).c_str());
        }
        for (int fd : {master_, toScreen_, fromKeys_, stop_[0], stop_[1]})
            if (fd >= 0) close(fd);
    }

    std::string Tmux(const std::string& args) { return Output(tmux_ + " " + args); }

    std::vector<std::string> Screen() {
        std::vector<std::string> rows;
        std::stringstream in(Tmux("capture-pane -p -t i11:caller"));
        for (std::string row; std::getline(in, row);) rows.push_back(row);
        rows.resize(25);
        return rows;
    }

    bool Shows(const std::string& text) {
        for (auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
            for (const auto& row : Screen())
                if (row.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    void Type(const std::string& keys) { Tmux("send-keys -t i11:caller -l " + Quote(keys)); }

    // The caller's window: a plain terminal that shows what the relay writes
    // and hands over what is typed.
    void CallerWindow() {
        ASSERT_TRUE(OpenCallerWindow(tmux_, dir_.Path(), "i11", toScreen_, fromKeys_))
            << "the caller's window did not start";
    }

    // The telnet client on a pty of its own, calling the board's port.
    void Client(int port) {
        int slave = -1;
        ASSERT_EQ(openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        const std::string portText = std::to_string(port);
        client_ = fork();
        ASSERT_GE(client_, 0);
        if (client_ == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
            setenv("TERM", "ansi", 1);
            execlp("telnet", "telnet", "-8", "-E", "127.0.0.1", portText.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(slave);
    }

    void StartRelay() {
        ASSERT_EQ(pipe2(stop_, O_CLOEXEC), 0);
        relay_ = std::thread([this] {
            for (bool keys = true;;) {
                pollfd p[3] = {{master_, POLLIN, 0}, {keys ? fromKeys_ : -1, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                if (poll(p, 3, -1) < 0) continue;
                if (p[2].revents) return;
                char buf[4096];
                if (p[0].revents) {
                    ssize_t n = read(master_, buf, sizeof buf);
                    if (n <= 0) return;
                    const std::string shown = platform::Cp437ToUtf8Screen(std::string(buf, static_cast<size_t>(n)));
                    for (size_t at = 0; at < shown.size();) {
                        ssize_t w = write(toScreen_, shown.data() + at, shown.size() - at);
                        if (w <= 0) return;
                        at += static_cast<size_t>(w);
                    }
                }
                if (p[1].revents) {
                    ssize_t n = read(fromKeys_, buf, sizeof buf);
                    if (n > 0) (void)!write(master_, buf, static_cast<size_t>(n));
                    else keys = false;
                }
            }
        });
    }
    void StopRelay() {
        if (!relay_.joinable()) return;
        (void)!write(stop_[1], "x", 1);
        relay_.join();
    }

    // The board: the door on the call's socket as descriptor 12, nothing on
    // standard input and output, no controlling terminal.
    void Door(int call) {
        door_ = fork();
        ASSERT_GE(door_, 0);
        if (door_ == 0) {
            setsid();
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            dup2(call, 12);
            if (chdir(dir_.Path().c_str()) != 0) _exit(127);
            execl(SKARNVLD_BINARY, SKARNVLD_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    double SecondsToEnd() {
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(20)) {
            if (waitpid(door_, nullptr, WNOHANG) == door_) {
                door_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    GameDirectory dir_;
    std::string tmux_;
    int master_ = -1, toScreen_ = -1, fromKeys_ = -1, stop_[2] = {-1, -1};
    pid_t client_ = -1, door_ = -1;
    std::thread relay_;
};

TEST_F(TelnetClientEndToEnd, ACallerPlaysARoundOverTheSocket) {
    int port = 0;
    const int listener = LoopbackListener(port);
    ASSERT_GE(listener, 0);

    CallerWindow();
    Client(port);
    StartRelay();
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 20000), 1) << "the telnet client did not call";
    const int call = accept4(listener, nullptr, nullptr, 0);
    close(listener);
    ASSERT_GE(call, 0);
    // What a board's telnet server says first: it echoes, needs no go-ahead,
    // and keeps the line eight bits wide both ways.
    const std::string hello = "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00";
    ASSERT_EQ(write(call, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
    Door(call);
    close(call);

    ASSERT_TRUE(Shows("Press Any Key to continue"));
    Type(" ");
    ASSERT_TRUE(Shows("press S to skip"));
    Type(" ");
    ASSERT_TRUE(Shows("Play The Skarnvolden"));
    Type("1");
    ASSERT_TRUE(Shows("Next Card"));
    EXPECT_NE(Screen()[4].find("ERIC\u00a0BLOODAXE"), std::string::npos) << Screen()[4];
    Type("h");
    ASSERT_TRUE(Shows("Next Card"));
    for (const auto& row : Screen()) EXPECT_EQ(row.find("\xef\xbf\xbd"), std::string::npos) << row;  // no stray byte

    // The caller leaves: the client's connection closes.
    kill(client_, SIGKILL);
    waitpid(client_, nullptr, 0);
    client_ = -1;
    const double seconds = SecondsToEnd();
    RecordProperty("hang_up_to_exit_seconds", std::to_string(seconds));
    std::printf("[ telnet ] hang-up to exit %.3f s\n", seconds);
    EXPECT_EQ(door_, -1) << "the door did not end";
    EXPECT_NE(dir_.ReadFile("SKARNVLD.LOG").find(" Carrier Dropped\r\n"), std::string::npos);
    EXPECT_NE(dir_.ReadFile("SKARNVLD.DAT").find("ERIC\xff" "BLOODAXE"), std::string::npos);
}

}  // namespace
