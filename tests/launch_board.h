// A board that starts the built door the ways Linux boards do, and the
// caller's side of its line: the caller's bytes, what a caller's terminal
// shows of them (fed to the door's own ANSI interpreter), and a hang-up the
// board's way.  Shared by the launch tests and the launch benchmark.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ansi.h"
#include "platform/console.h"
#include "platform/utf8_line.h"
#include "tests/loopback.h"
#include "tests/moment.h"

namespace launch {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// How the board hands the caller over.
enum class Way {
    PtyCooked,   // forkpty, the pty cooked with ISTRIP at first (ENiGMA, Synchronet's Standard)
    PtyRaw,      // forkpty, raw, TERM=xterm (Synchronet's Binary)
    Pipes,       // standard input and output are pipes, no controlling terminal
    Socket,      // DOOR32.SYS names the inherited socket 12; /dev/null on 0 and 1
    Connect,     // the board listens on a loopback port and passes --port (ENiGMA's socket I/O)
};

// How the board hangs up.
enum class HangUp {
    CloseLine,   // the caller's side is closed
    Signal,      // SIGHUP to the door's pid only, nothing more
    Escalate,    // SIGHUP, then SIGTERM 4.5 s later, then SIGKILL 5 s after that
};

inline const char* WayName(Way way) {
    switch (way) {
        case Way::PtyCooked: return "pty cooked";
        case Way::PtyRaw: return "pty raw";
        case Way::Pipes: return "pipes";
        case Way::Socket: return "inherited socket";
        case Way::Connect: return "connect to port";
    }
    return "?";
}

// Sequences that only a terminal library (the sysop's console) sends, and the
// lead bytes of the UTF-8 it would draw boxes and blocks with.
inline const char* const LibraryBytes[] = {"\x1b(B", "\x1b[?1049", "\x1b[39;49m", "\x1b[1;25r", "\x1b[?1h", "\x1b=",
                                    "\x1b[?12l", "\xe2\x94", "\xe2\x95", "\xe2\x96"};

class Board {
public:
    Board(Way way, bool utf8) : way_(way), utf8_(utf8) {}
    ~Board() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {caller_, callerOut_, pty_, errors_, listener_})
            if (fd >= 0) close(fd);
    }

    // Starts the door in the game directory with the command words.
    bool Launch(const std::string& gameDir, std::vector<std::string> words) {
        int door[2] = {-1, -1};  // [0] the caller's end, [1] the door's
        int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
        if (pipe2(err, O_CLOEXEC) != 0) return Fail("pipe");
        if (way_ == Way::Socket) {
            if (!TcpPair(door[0], door[1])) return Fail("no loopback socket pair");
        } else if (way_ == Way::Pipes) {
            if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return Fail("pipe");
        } else if (way_ == Way::Connect) {
            if (!Listen()) return Fail("cannot listen on loopback");
            words.push_back("--port=" + std::to_string(port_));
        }
        std::vector<std::string> args = {SKARNVLD_BINARY};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Synchronet's Binary way sets no TERM: the board's own is inherited.
        std::vector<std::string> environment = moment::Inherited();
        environment.push_back("TERM=xterm");
        std::vector<char*> envp;
        for (auto& word : environment) envp.push_back(word.data());
        envp.push_back(nullptr);

        start_ = Clock::now();
        if (way_ == Way::PtyCooked || way_ == Way::PtyRaw || way_ == Way::Connect) {
            termios t{};
            if (openpty(&pty_, &callerOut_, nullptr, nullptr, nullptr) != 0) return Fail("openpty");
            tcgetattr(callerOut_, &t);
            close(callerOut_);
            callerOut_ = -1;
            close(pty_);
            pty_ = -1;
            if (way_ == Way::PtyRaw) cfmakeraw(&t);
            else t.c_iflag |= ISTRIP;  // cooked, echo on, as a fresh pty is
            winsize ws{25, 80, 0, 0};
            pid_ = forkpty(&pty_, nullptr, &t, &ws);
            if (pid_ < 0) return Fail("fork");
            if (pid_ == 0) {
                // Descriptor 2 a pipe the board logs (Synchronet); the pty on 0 and 1.
                dup2(err[1], 2);
                if (chdir(gameDir.c_str()) != 0) _exit(127);
                execve(argv[0], argv.data(), envp.data());
                _exit(127);
            }
            if (way_ != Way::Connect) caller_ = pty_, pty_ = -1;
        } else {
            pid_ = fork();
            if (pid_ < 0) return Fail("fork");
            if (pid_ == 0) {
                setsid();  // no controlling terminal
                int null = open("/dev/null", O_RDWR);
                if (way_ == Way::Pipes) {
                    dup2(in[0], 0);
                    dup2(out[1], 1);
                } else {
                    dup2(null, 0);
                    dup2(null, 1);
                    dup2(door[1], 12);  // blocking, not close-on-exec
                }
                dup2(err[1], 2);
                if (chdir(gameDir.c_str()) != 0) _exit(127);
                execve(argv[0], argv.data(), envp.data());
                _exit(127);
            }
            if (way_ == Way::Pipes) {
                caller_ = out[0];
                callerOut_ = in[1];
                close(in[0]);
                close(out[1]);
            } else {
                caller_ = door[0];
                close(door[1]);
            }
        }
        close(err[1]);
        errors_ = err[0];
        if (way_ == Way::Connect && !Accept()) return Fail("the door did not connect");
        return true;
    }

    // Reads the caller's bytes until the caller's screen shows text (false
    // when the door stops sending first, or after 20 seconds).
    bool WaitFor(const std::string& text) {
        for (auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
            if (Shows(text)) return true;
            if (!ReadSome(200)) return Shows(text);
        }
        return false;
    }

    bool Type(const std::string& keys) {
        const int fd = callerOut_ >= 0 ? callerOut_ : caller_;
        return write(fd, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }

    // Hangs up the board's way; returns seconds from the hang-up to the
    // door's end, and whether it ended before a SIGKILL was needed.
    double HangUpAndWait(HangUp how, bool& endedByItself) {
        const auto start = Clock::now();
        if (how == HangUp::CloseLine) {
            for (int* fd : {&caller_, &callerOut_})
                if (*fd >= 0) close(*fd), *fd = -1;
        } else {
            kill(pid_, SIGHUP);
        }
        endedByItself = true;
        // The board's own patience: Synchronet's SIGTERM after 4.5 s and
        // SIGKILL 5 s later; ENiGMA and a closed line simply wait.
        bool termSent = false;
        for (;;) {
            Drain();
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                endedByItself = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                return SecondsSince(start);
            }
            const double waited = SecondsSince(start);
            if (how == HangUp::Escalate && !termSent && waited > 4.5) {
                kill(pid_, SIGTERM);
                termSent = true;
                endedByItself = false;
            }
            if (waited > (how == HangUp::Escalate ? 9.5 : 20.0)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
                endedByItself = false;
                return SecondsSince(start);
            }
            usleep(2000);
        }
    }

    // Waits for the door to end by itself (at most 20 seconds); true when it did.
    bool Ended() {
        for (auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
            Drain();
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            usleep(2000);
        }
        return false;
    }

    const std::string& Bytes() const { return bytes_; }
    const std::string& Failure() const { return failure_; }
    double FirstByteSeconds() const { return firstByte_; }
    std::string Errors() {
        std::string text;
        char buf[4096];
        fcntl(errors_, F_SETFL, O_NONBLOCK);
        for (ssize_t n; (n = read(errors_, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        return text;
    }
    // What the pty of a connect-to-port door received (the board throws it away).
    const std::string& PtyBytes() const { return ptyBytes_; }
    std::string Row(int row) const { return screen_.RowText(row); }

private:
    bool Fail(const std::string& why) {
        failure_ = why;
        return false;
    }

    bool Shows(const std::string& text) const {
        for (int r = 1; r <= platform::Console::Rows; ++r)
            if (screen_.RowText(r).find(text) != std::string::npos) return true;
        return false;
    }

    // False when the door's side has ended.
    bool ReadSome(int ms) {
        pollfd p[2] = {{caller_, POLLIN, 0}, {pty_, POLLIN, 0}};
        if (poll(p, 2, ms) <= 0) return true;
        char buf[4096];
        if (p[1].revents) {
            ssize_t n = read(pty_, buf, sizeof buf);
            if (n > 0) ptyBytes_.append(buf, static_cast<size_t>(n));
            else close(pty_), pty_ = -1;
        }
        if (!p[0].revents) return true;
        ssize_t n = read(caller_, buf, sizeof buf);
        if (n <= 0) return false;
        if (bytes_.empty()) firstByte_ = SecondsSince(start_);
        std::string shown = Untelnet(std::string(buf, static_cast<size_t>(n)));
        bytes_ += shown;
        if (utf8_) {
            // The caller's terminal shows the characters in the cells the
            // CP437 bytes would take.
            std::string cells;
            for (char c : shown) decoder_.Take(static_cast<uint8_t>(c), cells);
            shown = cells;
        }
        interpreter_.Feed(shown);
        return true;
    }

    void Drain() {
        if (caller_ >= 0 && !ReadSome(0)) close(caller_), caller_ = -1;
    }

    // A socket line speaks telnet: the door doubles every 0xFF.
    std::string Untelnet(const std::string& bytes) {
        if (way_ != Way::Socket && way_ != Way::Connect) return bytes;
        std::string plain;
        for (char c : bytes) {
            if (iac_) {
                iac_ = false;
                if (c == '\xff') plain += c;
                else telnetCommands_ += c;
            } else if (c == '\xff') {
                iac_ = true;
            } else {
                plain += c;
            }
        }
        return plain;
    }

    bool Listen() {
        listener_ = LoopbackListener(port_);
        return listener_ >= 0;
    }

    bool Accept() {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 20000) != 1) return false;
        caller_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return caller_ >= 0;
    }

    bool TcpPair(int& ours, int& theirs) {
        if (!Listen()) return false;
        ours = LoopbackConnect(port_);
        if (ours < 0) return false;
        theirs = accept4(listener_, nullptr, nullptr, 0);  // the door inherits it
        close(listener_);
        listener_ = -1;
        return theirs >= 0;
    }

    Way way_;
    bool utf8_;
    platform::Utf8Keys decoder_;
    pid_t pid_ = -1;
    int caller_ = -1, callerOut_ = -1, pty_ = -1, errors_ = -1, listener_ = -1, port_ = 0;
    Clock::time_point start_;
    double firstByte_ = -1;
    std::string bytes_, ptyBytes_, telnetCommands_, failure_;
    bool iac_ = false;
    platform::Console screen_;
    platform::AnsiInterpreter interpreter_{screen_};
};

}  // namespace launch
