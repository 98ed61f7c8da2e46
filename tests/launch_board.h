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
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

// The kinds of door entry WWIV 5.9 has on Linux, as it starts each: through
// /bin/bash -c in its own BBS folder (there is no folder per door), with its
// listening socket, the caller's socket and a lock file left open to the
// door.
enum class Wwiv {
    StdioDoorSys,   // STDIO: forkpty, the pty cooked with odd control characters, no TERM
    StdioChainTxt,
    StdioDoor32,    // STDIO with DOOR32.SYS: line 1 says local, line 2 the caller's socket
    Door32Socket,   // DOOR32 (Socket): /dev/null on 0, the log on 1 and 2, the socket %H
                    // left open (DOOR32.SYS names it; "0<&%H 1>&%H" in the line puts it on 0 and 1)
    SockPort,       // Listen Socket Port: WWIV bridges the caller, raw, to a loopback port: --port=%Z
    SockUnix,       // Listen UNIX Socket: the same on a Unix socket: %Z is its path
};

// A Listen kind's bridge: WWIV looks at the caller's side every 100 ms, and
// once the caller has gone it SIGKILLs a door still running at once, with
// the door's side of the bridge still open (0.04-0.18 s after the hang-up,
// measured).
constexpr double WwivPumpSeconds = 0.1;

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
    Board(Way way, bool utf8) : way_(way), utf8_(utf8), telnet_(way == Way::Socket) {}
    ~Board() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {caller_, callerOut_, pty_, errors_, listener_, callerEnd_})
            if (fd >= 0) close(fd);
    }

    // Standard error on the caller's line as well (WWIV's way: its log on 1
    // and 2; on a pty, the pty), instead of a pipe of the board's own.
    void ErrorsOnTheLine() { errorsOnLine_ = true; }

    // Variables the board sets for the door beside TERM ("NAME=value").
    void SetEnvironment(std::vector<std::string> variables) { environment_ = std::move(variables); }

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
        std::vector<std::string> own = {"TERM=xterm"};
        own.insert(own.end(), environment_.begin(), environment_.end());
        moment::Environment environment(own);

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
                if (!errorsOnLine_) dup2(err[1], 2);
                if (chdir(gameDir.c_str()) != 0) _exit(127);
                execve(argv[0], argv.data(), environment.Get());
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
                dup2(errorsOnLine_ && way_ == Way::Pipes ? out[1] : err[1], 2);
                if (chdir(gameDir.c_str()) != 0) _exit(127);
                execve(argv[0], argv.data(), environment.Get());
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

    // Starts the door as WWIV does for the kind, in WWIV's folder bbsDir;
    // commandLine is the entry's command with %Z (the port or the path) and
    // %H (the caller's socket) still in it.  The DOOR32.SYS is written with
    // %H filled in.  Scratch files of the board's own go in gameDir.
    bool LaunchWwiv(const std::string& gameDir, const std::string& bbsDir, Wwiv kind, std::string commandLine,
                    std::string door32, const std::string& door32Path) {
        kind_ = kind;
        telnet_ = kind == Wwiv::Door32Socket;
        int caller[2] = {-1, -1};  // [0] the caller's end, [1] WWIV's, leaked to the door
        if (!TcpPair(caller[0], caller[1])) return Fail("no loopback socket pair");
        int board = LoopbackListener(port_);  // WWIV's own listener, leaked as well
        if (board < 0) return Fail("cannot listen");
        const int lock = open((gameDir + "/wwiv.lck").c_str(), O_RDWR | O_CREAT, 0600);
        for (int fd : {caller[1], board, lock}) fcntl(fd, F_SETFD, 0);
        std::string bridge;
        if (kind == Wwiv::SockPort) {
            if (!Listen()) return Fail("cannot listen on loopback");
            bridge = std::to_string(port_);
        } else if (kind == Wwiv::SockUnix) {
            bridge = gameDir + "/wwiv.sock";
            unlink(bridge.c_str());  // the last call's, as WWIV makes it anew
            listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", bridge.c_str());
            if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 1) != 0)
                return Fail("cannot listen on " + bridge);
        }
        Replace(commandLine, "%Z", bridge);
        Replace(commandLine, "%H", std::to_string(caller[1]));
        Replace(door32, "%H", std::to_string(caller[1]));
        if (FILE* f = std::fopen(door32Path.c_str(), "wb")) {
            std::fwrite(door32.data(), 1, door32.size(), f);
            std::fclose(f);
        }
        moment::Environment environment({"PATH=/usr/bin:/bin"});  // no TERM
        std::string bash = "/bin/bash", dashC = "-c";
        char* argv[] = {bash.data(), dashC.data(), commandLine.data(), nullptr};
        const std::string log = gameDir + "/wwiv.log";
        start_ = Clock::now();
        if (kind == Wwiv::StdioDoorSys || kind == Wwiv::StdioChainTxt || kind == Wwiv::StdioDoor32) {
            termios t{};
            t.c_iflag = ICRNL | IXON;
            t.c_oflag = OPOST | ONLCR;
            t.c_cflag = CS8 | CREAD | B38400;
            t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK;
            // WWIV leaves the control characters of a zeroed termios but these.
            t.c_cc[VINTR] = 3;
            t.c_cc[VERASE] = 8;
            t.c_cc[VMIN] = 1;
            winsize ws{25, 80, 0, 0};
            pid_ = forkpty(&caller_, nullptr, &t, &ws);
            if (pid_ < 0) return Fail("forkpty");
            if (pid_ == 0) {
                if (chdir(bbsDir.c_str()) != 0) _exit(127);
                execve(argv[0], argv, environment.Get());
                _exit(127);
            }
            callerEnd_ = caller[0];  // the caller's own socket: WWIV relays it to the pty
        } else {
            pid_ = fork();
            if (pid_ < 0) return Fail("fork");
            if (pid_ == 0) {
                setsid();
                const int null = open("/dev/null", O_RDONLY);
                const int logged = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
                dup2(null, 0);
                dup2(logged, 1);
                dup2(logged, 2);
                if (chdir(bbsDir.c_str()) != 0) _exit(127);
                execve(argv[0], argv, environment.Get());
                _exit(127);
            }
            if (kind == Wwiv::SockPort || kind == Wwiv::SockUnix) {
                callerEnd_ = caller[0];
                if (!Accept()) return Fail("the door did not connect");
            } else {
                caller_ = caller[0];
            }
        }
        for (int fd : {caller[1], board, lock}) close(fd);
        return true;
    }

    // WWIV's hang-up: the caller's side goes.  A STDIO or DOOR32 (Socket)
    // door is then waited for (WWIV closes the pty, or the door has the
    // caller's socket); a Listen kind is SIGKILLed at WWIV's next look at the
    // caller (pumpSeconds after the hang-up), its side of the bridge closed
    // only after.  True when the door ended by itself.
    bool HangUpWwiv(double pumpSeconds = WwivPumpSeconds) {
        if (kind_ == Wwiv::SockPort || kind_ == Wwiv::SockUnix) {
            close(callerEnd_), callerEnd_ = -1;
            usleep(static_cast<useconds_t>(pumpSeconds * 1e6));
            int status = 0;
            const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
            pid_ = -1;
            close(caller_), caller_ = -1;
            return ended && WIFEXITED(status);
        }
        bool endedByItself = false;
        HangUpAndWait(HangUp::CloseLine, endedByItself);
        return endedByItself;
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

    // An inherited socket speaks telnet: the door doubles every 0xFF.  The
    // board's bridge on --port is raw.
    std::string Untelnet(const std::string& bytes) {
        if (!telnet_) return bytes;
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

    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    }

    Way way_;
    Wwiv kind_ = Wwiv::StdioDoorSys;
    bool utf8_, telnet_;
    int callerEnd_ = -1;
    platform::Utf8Keys decoder_;
    pid_t pid_ = -1;
    int caller_ = -1, callerOut_ = -1, pty_ = -1, errors_ = -1, listener_ = -1, port_ = 0;
    Clock::time_point start_;
    double firstByte_ = -1;
    std::string bytes_, ptyBytes_, telnetCommands_, failure_;
    std::vector<std::string> environment_;
    bool errorsOnLine_ = false;
    bool iac_ = false;
    platform::Console screen_;
    platform::AnsiInterpreter interpreter_{screen_};
};

}  // namespace launch
