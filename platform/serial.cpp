// The caller's line: a descriptor pair (the board's standard input and output,
// or a serial device opened here), its terminal modes, and the many ways a
// Linux host says that the caller has gone.
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/trace.h"

#include "platform/monotonic.h"

namespace platform {
namespace {

// Bytes the caller may type ahead of the door before the door stops reading
// (a pasted screenful is fine; a flood is left in the kernel).
constexpr size_t kMaxTypedAhead = 64 * 1024;
// One read from the line at most: the door's input buffer is at most
// kMaxTypedAhead plus this.
constexpr size_t kReadChunk = 4096;
// Output the line has not taken yet.  Screens come a few kilobytes at a
// time, so even a 300-baud modem never holds this much back; a line that
// does is not being read.
constexpr size_t kMaxPendingOutput = 1024 * 1024;
// A line that has taken no byte of the door's output for this long has
// nobody reading it: a modem at any speed takes a byte in well under a
// second, and a caller's XOFF (Ctrl-S) is a pause of seconds, not a minute.
// SKARNVLD_STALL_SECONDS changes it for boards with unusual links.
constexpr double kDefaultStallSeconds = 60;
// At the close, what is still pending gets this long without progress to
// reach the caller (the closing lines), and this long at most in all.
constexpr double kCloseStallSeconds = 3;
constexpr double kCloseMostSeconds = 30;
// How long what an idle wait saw on the line stands as the answer of the
// checks that follow it (the pass after a wait takes microseconds).
constexpr double kQuietAnswerSeconds = 0.001;

double StallSeconds() {
    const char* set = std::getenv("SKARNVLD_STALL_SECONDS");
    if (set == nullptr || *set == '\0') return kDefaultStallSeconds;
    char* end = nullptr;
    const double seconds = std::strtod(set, &end);
    if (*end != '\0' || !(seconds >= 1 && seconds <= 3600)) return kDefaultStallSeconds;
    return seconds;
}

volatile std::sig_atomic_t hangupSeen = 0;

// The signal handler's way to wake a wait that began just before the signal
// came (poll would otherwise sleep on to its time-out).  Both ends are made
// before any handler is installed and never closed.
int wakeRead = -1;
int wakeWrite = -1;

void EnsureWakePipe() {
    if (wakeRead >= 0) return;
    int p[2];
    if (::pipe2(p, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead = p[0];
        wakeWrite = p[1];
    }
}

void DrainWakePipe() {
    if (wakeRead < 0) return;
    char buf[64];
    while (::read(wakeRead, buf, sizeof buf) > 0) {
    }
}

extern "C" void OnHangupSignal(int) {
    const int saved = errno;
    hangupSeen = 1;
    if (wakeWrite >= 0) {
        const ssize_t ignored = ::write(wakeWrite, "!", 1);
        (void)ignored;
    }
    errno = saved;
}

bool IsTerminal(int fd) {
    termios t;
    return ::tcgetattr(fd, &t) == 0;
}

bool IsSocket(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Raw input and output, keeping the speed and the character format the
// board set (a real serial line may be 7E1).  flowControl adds RTS/CTS and
// XON/XOFF in both directions.
void RawModes(termios& t, bool flowControl) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                        IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD;
    if (flowControl) {
        t.c_iflag |= IXON | IXOFF;
        t.c_cflag |= CRTSCTS;
    }
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

// tcsetattr from a process outside the terminal's foreground group would
// stop it with SIGTTOU, unless the signal is blocked.
int SetModes(int fd, const termios& t) {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &old);
    const int rc = ::tcsetattr(fd, TCSANOW, &t);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return rc;
}

// A terminal's modes, changed for the line and put back as they were when
// the line closes (or is destroyed on any way out).
class TerminalModes {
public:
    TerminalModes() = default;
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;
    ~TerminalModes() { Restore(); }

    void MakeRaw(int fd, bool flowControl) {
        termios t;
        if (::tcgetattr(fd, &t) != 0) return;
        saved_ = t;
        fd_ = fd;
        RawModes(t, flowControl);
        SetModes(fd, t);
    }

    // TCSANOW: waiting for output to drain could hang on a dead line, and
    // what was written keeps the processing it was written with anyway.
    void Restore() {
        if (fd_ < 0) return;
        SetModes(fd_, saved_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    termios saved_{};
};

class DescriptorLine final : public Line {
public:
    DescriptorLine(int in, int out, bool ownsDescriptors)
        : in_(in), out_(out), owns_(ownsDescriptors), socketIn_(IsSocket(in)), socketOut_(IsSocket(out)),
          stallSeconds_(StallSeconds()) {
        // DCD counts only where the modem lines can be read and the line was
        // not set to ignore them (CLOCAL: a direct cable, a pty).
        int bits = 0;
        termios t;
        dcd_ = ::ioctl(in_, TIOCMGET, &bits) == 0 && ::tcgetattr(in_, &t) == 0 && (t.c_cflag & CLOCAL) == 0;
        // Output never waits: a socket is written with MSG_DONTWAIT, anything
        // else is made non-blocking until the close (the flag belongs to the
        // descriptor the board handed over, so it is put back).
        if (!socketOut_) {
            outFlags_ = ::fcntl(out_, F_GETFL);
            if (outFlags_ >= 0 && (outFlags_ & O_NONBLOCK) == 0) ::fcntl(out_, F_SETFL, outFlags_ | O_NONBLOCK);
        }
        // One descriptor to poll for the caller's bytes, a hang-up signal and,
        // while output is pending, room on the line.  Where the input cannot
        // be watched by epoll (/dev/null), the input itself is polled.
        EnsureWakePipe();
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll_ >= 0) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = in_;
            bool ok = ::epoll_ctl(epoll_, EPOLL_CTL_ADD, in_, &ev) == 0;
            ev.data.fd = wakeRead;
            ok = ok && wakeRead >= 0 && ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeRead, &ev) == 0;
            if (!ok) {
                ::close(epoll_);
                epoll_ = -1;
            }
        }
    }

    ~DescriptorLine() override { Close(); }

    TerminalModes inModes, outModes;

    // Queues the bytes and writes what the line takes now; the rest goes
    // out from the later calls (every wait of the door wakes for room).
    void Transmit(std::string_view bytes) override {
        if (closed_ || outputFailed_ || hangupSeen) return;  // the caller has gone: dropped
        if (Pending() + bytes.size() > kMaxPendingOutput) {
            Fail();  // far more held back than any working line holds
            return;
        }
        if (Pending() == 0) lastTaken_ = MonotonicSeconds();
        pending_.append(bytes);
        WritePending();
    }

    size_t PendingOutput() const override { return Pending(); }

    bool EndedBeforeFirstByte() override {
        if (!closed_ && !everReceived_) Receive();
        return inputEnded_ && !everReceived_;
    }

    bool CharsWaiting() override {
        if (closed_) return false;
        // The wake-up byte has done its work once a reader has seen the
        // signal; left in the pipe it would keep every later wait awake.
        if (hangupSeen) DrainWakePipe();
        if (next_ < received_.size()) return true;
        if (!SeenQuiet()) Receive();
        return next_ < received_.size();
    }

    int ReadChar() override {
        if (next_ >= received_.size()) return 0;
        return static_cast<unsigned char>(received_[next_++]);
    }

    size_t Waiting() override {
        if (closed_) return 0;
        int kernel = 0;
        if (inputEnded_ || ::ioctl(in_, FIONREAD, &kernel) != 0 || kernel < 0) kernel = 0;
        return received_.size() - next_ + static_cast<size_t>(kernel);
    }

    bool CarrierLost() override {
        if (closed_) return false;
        if (!lost_) {
            WritePending();
            // A dropped carrier hangs up the device, which the wait would have seen.
            const bool quiet = SeenQuiet();
            // With keys still to read the input's end can wait to be seen;
            // looking at the line for each key would cost a call per byte.
            // A wait that reads no keys looks all the same: keys it holds
            // must not hide that the caller has gone.
            if (!hangupSeen && !outputFailed_ && !quiet && (next_ >= received_.size() || !keysWatched_)) Receive();
            lost_ = hangupSeen || outputFailed_ || inputEnded_ || (!quiet && DcdDown());
            if (lost_)
                Trace(hangupSeen      ? "line: carrier lost: a hang-up signal came"
                      : outputFailed_ ? "line: carrier lost: output failed or stalled"
                      : inputEnded_   ? "line: carrier lost: the input ended"
                                      : "line: carrier lost: DCD is down");
        }
        return lost_;
    }

    // Nothing came, no hang-up signal and no end of the input: the checks
    // straight after the wait need not ask the descriptors again.
    // Without the keys watched, a quiet wait says nothing of them.
    void Polled(short revents) override {
        quietUntil_ = revents == 0 && keysWatched_ ? MonotonicSeconds() + kQuietAnswerSeconds : 0;
    }

    void WatchKeys(bool watch) override {
        if (watch == keysWatched_) return;
        keysWatched_ = watch;
        if (epoll_ < 0 || inputEnded_) return;
        epoll_event ev{};
        ev.events = InEvents() | (out_ == in_ && watchingOut_ ? EPOLLOUT : 0u);
        ev.data.fd = in_;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, in_, &ev);
    }

    // Output held up is given up on at the stall bound: a moment to look.
    double SecondsToNextLook() override {
        if (Pending() == 0 || outputFailed_ || closed_) return Line::SecondsToNextLook();
        return std::max(0.0, lastTaken_ + stallSeconds_ - MonotonicSeconds());
    }

    void Close() override {
        if (closed_) return;
        DrainAtClose();
        closed_ = true;
        // Output nobody will read must not hold up the close (a serial close
        // waits for its output to drain).
        if ((lost_ || hangupSeen || outputFailed_) && IsTerminal(out_)) ::tcflush(out_, TCOFLUSH);
        if (outFlags_ >= 0 && (outFlags_ & O_NONBLOCK) == 0) ::fcntl(out_, F_SETFL, outFlags_);
        outModes.Restore();
        inModes.Restore();
        if (epoll_ >= 0) ::close(epoll_);
        epoll_ = -1;
        if (owns_) {
            ::close(in_);
            if (out_ != in_) ::close(out_);
        }
    }

    // Nothing to wait for on a closed or dead line (the session is ending).
    int PollFd() const override {
        if (closed_ || lost_) return -1;
        if (epoll_ >= 0) return epoll_;
        return inputEnded_ ? -1 : in_;
    }

private:
    // The input's events: its keys, or only its end (a hang-up, a closed
    // pipe or socket) while no keys are read.
    uint32_t InEvents() const { return keysWatched_ ? EPOLLIN : EPOLLRDHUP; }

    bool SeenQuiet() const { return quietUntil_ > 0 && MonotonicSeconds() < quietUntil_; }

    size_t Pending() const { return pending_.size() - sent_; }

    // Writes what the line takes without waiting; a line that has taken
    // nothing for stallSeconds_ has nobody reading it.
    void WritePending() {
        while (Pending() > 0 && !outputFailed_ && !hangupSeen) {
            const char* at = pending_.data() + sent_;
            const ssize_t n = socketOut_ ? ::send(out_, at, Pending(), MSG_NOSIGNAL | MSG_DONTWAIT)
                                         : ::write(out_, at, Pending());
            if (n > 0) {
                if (Tracing()) TraceBytes("out", std::string_view(at, static_cast<size_t>(n)));
                sent_ += static_cast<size_t>(n);
                lastTaken_ = MonotonicSeconds();
            } else if (n < 0 && errno == EINTR) {
                // A signal: the loop looks at the hang-up flag.
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (MonotonicSeconds() - lastTaken_ >= stallSeconds_) {
                    Trace("line: output stalled: nothing taken for the stall bound");
                    Fail();
                }
                break;
            } else {
                if (Tracing()) Trace(std::string("line: output failed: ") + std::strerror(errno));
                Fail();  // EPIPE, EIO, ECONNRESET: nobody is there
            }
        }
        if (Pending() == 0 || outputFailed_) {
            // Given back, not kept: a node waits at its screens far longer
            // than it draws them.
            pending_.clear();
            pending_.shrink_to_fit();
            sent_ = 0;
        } else if (sent_ >= pending_.size() / 2) {
            pending_.erase(0, sent_);
            sent_ = 0;
        }
        WatchForRoom(Pending() > 0);
    }

    void Fail() {
        outputFailed_ = true;
        pending_.clear();
        sent_ = 0;
        WatchForRoom(false);
    }

    // While output is pending the poll descriptor also wakes for room on the
    // line, so the door's idle wait goes on writing.
    void WatchForRoom(bool watch) {
        if (watch == watchingOut_ || epoll_ < 0) return;
        epoll_event ev{};
        ev.data.fd = out_;
        int rc;
        if (out_ == in_) {
            ev.events = watch ? (InEvents() | EPOLLOUT) : InEvents();
            rc = inputEnded_ ? ::epoll_ctl(epoll_, watch ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, out_, &ev)
                             : ::epoll_ctl(epoll_, EPOLL_CTL_MOD, out_, &ev);
        } else {
            ev.events = EPOLLOUT;
            rc = ::epoll_ctl(epoll_, watch ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, out_, &ev);
        }
        // A descriptor epoll cannot watch (a regular file) never blocks anyway.
        if (rc == 0 || !watch) watchingOut_ = watch;
    }

    // The closing lines are still on their way: give them a bounded time.
    void DrainAtClose() {
        if (lost_ || outputFailed_ || hangupSeen) return;
        const double start = MonotonicSeconds();
        while (Pending() > 0 && !outputFailed_ && !hangupSeen) {
            const double now = MonotonicSeconds();
            if (now - lastTaken_ >= kCloseStallSeconds || now - start >= kCloseMostSeconds) break;
            pollfd p{out_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) break;
            WritePending();
            if (DcdDown()) break;
        }
    }

    // Takes what the caller has sent, one bounded read; notes the end of the
    // input.  What has been read is dropped from the buffer as it goes, so
    // the buffer never holds more than the typed-ahead bound and one read.
    void Receive() {
        if (inputEnded_ || received_.size() - next_ >= kMaxTypedAhead) return;
        pollfd p{in_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return;
        if (p.revents & POLLNVAL) {
            EndInput();
            return;
        }
        if (next_ > 0) {
            received_.erase(0, next_);
            next_ = 0;
        }
        // What is waiting goes straight into the buffer: a read buffer on the
        // stack would keep a page of stack in every node for good.  Readable
        // with nothing waiting is the end of the input (or an error), which
        // a read of one byte reports.
        int waiting = 0;
        if (::ioctl(in_, FIONREAD, &waiting) != 0 || waiting < 1) waiting = 1;
        const size_t want = std::min(static_cast<size_t>(waiting), kReadChunk), have = received_.size();
        received_.resize(have + want);
        // poll said readable, so even a blocking descriptor returns at once
        // (raw mode: VMIN 1).
        const ssize_t n = socketIn_ ? ::recv(in_, received_.data() + have, want, MSG_DONTWAIT)
                                    : ::read(in_, received_.data() + have, want);
        const int error = errno;
        received_.resize(have + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0) {
            everReceived_ = true;
            TraceBytes("in", std::string_view(received_).substr(have));
        } else if (n == 0 || (error != EINTR && error != EAGAIN && error != EWOULDBLOCK)) {
            if (Tracing())
                Trace(n == 0 ? "line: end of input" : std::string("line: input failed: ") + std::strerror(error));
            EndInput();
        }
    }

    // The end of the input (EOF, EIO after a hang-up) stays readable for
    // ever: stop watching it, so no wait spins on it.
    void EndInput() {
        inputEnded_ = true;
        if (epoll_ < 0) return;
        if (out_ == in_ && watchingOut_) {
            epoll_event ev{};
            ev.events = EPOLLOUT;
            ev.data.fd = out_;
            ::epoll_ctl(epoll_, EPOLL_CTL_MOD, in_, &ev);
        } else {
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, in_, nullptr);
        }
    }

    bool DcdDown() const {
        if (!dcd_) return false;
        int bits = 0;
        return ::ioctl(in_, TIOCMGET, &bits) == 0 && (bits & TIOCM_CAR) == 0;
    }

    int in_, out_;
    bool owns_;
    bool socketIn_, socketOut_;
    double stallSeconds_;
    bool dcd_ = false;
    int outFlags_ = -1;
    int epoll_ = -1;
    std::string received_;
    size_t next_ = 0;
    std::string pending_;
    size_t sent_ = 0;
    double lastTaken_ = 0;
    bool watchingOut_ = false, keysWatched_ = true;
    bool inputEnded_ = false, outputFailed_ = false, lost_ = false, closed_ = false;
    bool everReceived_ = false;
    double quietUntil_ = 0;  // monotonic seconds: the last wait's answer stands until then
};

bool Usable(int fd, bool forWriting) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    const int mode = flags & O_ACCMODE;
    return forWriting ? mode != O_RDONLY : mode != O_WRONLY;
}

// The terminal device a descriptor stands for.  /dev/tty is a device of its
// own (5,0) whichever terminal it leads to; TIOCGDEV names the real one.
bool DeviceOf(int fd, dev_t& device) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    device = st.st_rdev;
    unsigned int real = 0;
    if (::ioctl(fd, TIOCGDEV, &real) == 0) {
        // The kernel's own encoding, as in /proc/self/stat's tty_nr.
        device = makedev((real >> 8) & 0xfff, (real & 0xff) | ((real >> 12) & 0xfff00));
    }
    return true;
}

}  // namespace

std::unique_ptr<Line> OpenStdioLine(int16_t& result, int inFd, int outFd) {
    result = 0;
    if (!Usable(inFd, false) || !Usable(outFd, true)) return nullptr;
    auto line = std::make_unique<DescriptorLine>(inFd, outFd, false);
    // A board usually hands over a pty in cooked mode with echo: the door's
    // own echo and its single keys need it raw.
    line->inModes.MakeRaw(inFd, false);
    if (IsTerminal(outFd) && !SameTerminal(inFd, outFd)) line->outModes.MakeRaw(outFd, false);
    result = FossilSignature;
    return line;
}

std::unique_ptr<Line> OpenSocketLine(int fd, bool ownsDescriptor) {
    return std::make_unique<DescriptorLine>(fd, fd, ownsDescriptor);
}

std::unique_ptr<Line> OpenInheritedSerialLine(int fd) {
    if (!IsTerminal(fd) || !Usable(fd, false) || !Usable(fd, true)) return nullptr;
    auto line = std::make_unique<DescriptorLine>(fd, fd, false);
    line->inModes.MakeRaw(fd, true);
    return line;
}

bool IsSocketDescriptor(int fd) { return IsSocket(fd); }

bool StandardStreamsAreLine() {
    const auto carries = [](int fd, bool forWriting) {
        struct stat st;
        if (!Usable(fd, forWriting) || ::fstat(fd, &st) != 0) return false;
        return S_ISSOCK(st.st_mode) || S_ISFIFO(st.st_mode) || IsTerminal(fd);
    };
    return carries(0, false) && carries(1, true);
}

int SerialDeviceNumber(int port) {
    switch (port) {
        case 1: case 0x3F8: return 1;
        case 2: case 0x2F8: return 2;
        case 3: case 0x3E8: return 3;
        case 4: case 0x2E8: return 4;
        default: return 0;
    }
}

std::string SerialDevicePath(int device) {
    const std::string variable = "SKARNVLD_COM" + std::to_string(device);
    const char* set = std::getenv(variable.c_str());
    if (set != nullptr && *set != '\0') return set;
    return "/dev/ttyS" + std::to_string(device - 1);
}

std::unique_ptr<Line> OpenSerialLine(const std::string& path, std::string& failure) {
    // Without O_NONBLOCK the open would wait for a carrier; the line keeps it
    // so a transmit held up by flow control can watch the carrier.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!IsTerminal(fd)) {
        failure = path + " is not a serial device";
        ::close(fd);
        return nullptr;
    }
    auto line = std::make_unique<DescriptorLine>(fd, fd, true);
    line->inModes.MakeRaw(fd, true);
    return line;
}

void WatchHangupSignals() {
    EnsureWakePipe();
    struct sigaction sa{};
    sa.sa_handler = OnHangupSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked write or wait returns at once
    ::sigaction(SIGHUP, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGTTOU, SIG_IGN);
}

bool HangupSignalled() { return hangupSeen != 0; }

void ClearHangupSignal() {
    hangupSeen = 0;
    DrainWakePipe();
}

bool SameTerminal(int fdA, int fdB) {
    dev_t a, b;
    return DeviceOf(fdA, a) && DeviceOf(fdB, b) && a == b && IsTerminal(fdA);
}

bool IsControllingTerminal(int fd) {
    // Only the session's own controlling terminal answers this question.
    return ::tcgetsid(fd) != -1;
}

bool IsSerialDevice(int fd) {
    dev_t device;
    if (!DeviceOf(fd, device)) return false;
    for (int n = 1; n <= 4; ++n) {
        struct stat st;
        if (::stat(SerialDevicePath(n).c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device) return true;
    }
    return false;
}

namespace {

void WriteErrorLine(const std::string& text) {
    // A terminal may be in raw mode (the caller's line): a bare line feed
    // would not return the cursor.
    const std::string line = text + (IsTerminal(2) ? "\r\n" : "\n");
    for (size_t at = 0; at < line.size();) {
        const ssize_t n = ::write(2, line.data() + at, line.size() - at);
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) at += static_cast<size_t>(n);
    }
}

int drawingFd = -1;
std::vector<std::string> heldErrorLines;

}  // namespace

void TellBoard(const std::string& text) {
    struct stat err, other;
    if (IsTerminal(2) || ::fstat(2, &err) != 0) return;
    for (int fd : {0, 1})
        if (::fstat(fd, &other) == 0 && other.st_dev == err.st_dev && other.st_ino == err.st_ino) return;
    WriteErrorLine(text);
}

void SayOnStandardError(const std::string& text) {
    if (drawingFd >= 0 && SameTerminal(drawingFd, 2)) heldErrorLines.push_back(text);
    else WriteErrorLine(text);
}

void DrawingOnTerminal(int fd) {
    drawingFd = fd;
    if (fd >= 0) return;
    for (const auto& line : heldErrorLines) WriteErrorLine(line);
    heldErrorLines.clear();
}

void ReserveStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int placeholder = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (placeholder >= 0 && placeholder != fd) {
            ::dup2(placeholder, fd);
            ::close(placeholder);
        }
    }
}

int OpenControllingTerminal() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::tcgetpgrp(fd) != ::getpgrp()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace platform
