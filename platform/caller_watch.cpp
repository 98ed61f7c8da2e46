#include "platform/caller_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/monotonic.h"
#include "platform/trace.h"

namespace platform {
namespace {

// Descriptors looked at for inherited connections: boards leave a few low ones.
constexpr int kHighestInherited = 255;
// How long one look at the connections stands: the line is asked before
// every print, and the idle wait wakes at the end of a connection anyway.
constexpr double kLookSeconds = 0.001;

class WatchedLine final : public Line {
public:
    WatchedLine(std::unique_ptr<Line> inner, std::vector<int> connections)
        : inner_(std::move(inner)), connections_(std::move(connections)) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        for (int fd : connections_) {
            epoll_event ev{};
            ev.events = EPOLLRDHUP;  // their bytes are the board's to read
            ev.data.fd = fd;
            if (epoll_ >= 0 && ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
                ::close(epoll_);
                epoll_ = -1;
            }
        }
    }
    ~WatchedLine() override {
        if (epoll_ >= 0) ::close(epoll_);
    }

    void Transmit(std::string_view bytes) override { inner_->Transmit(bytes); }
    bool CharsWaiting() override { return inner_->CharsWaiting(); }
    int ReadChar() override { return inner_->ReadChar(); }
    size_t Waiting() override { return inner_->Waiting(); }
    size_t PendingOutput() const override { return inner_->PendingOutput(); }
    bool EndedBeforeFirstByte() override { return inner_->EndedBeforeFirstByte(); }
    void Close() override { inner_->Close(); }
    void Polled(short revents) override { inner_->Polled(revents); }
    double SecondsToNextLook() override { return inner_->SecondsToNextLook(); }
    void WatchKeys(bool watch) override { inner_->WatchKeys(watch); }

    bool CarrierLost() override {
        if (inner_->CarrierLost()) return true;
        if (!gone_ && MonotonicSeconds() >= nextLook_) {
            gone_ = ConnectionEnded();
            nextLook_ = MonotonicSeconds() + kLookSeconds;
            if (gone_) Trace("line: carrier lost: the caller's own connection, which the board left open, ended");
        }
        return gone_;
    }

    // The line's own descriptor and the connections, in one.
    int PollFd() const override {
        const int inner = inner_->PollFd();
        if (epoll_ < 0 || gone_) return gone_ ? -1 : inner;
        if (inner != innerFd_) {
            if (innerFd_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, innerFd_, nullptr);
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = inner;
            innerFd_ = inner >= 0 && ::epoll_ctl(epoll_, EPOLL_CTL_ADD, inner, &ev) == 0 ? inner : -1;
        }
        return epoll_;
    }

private:
    bool ConnectionEnded() const {
        for (int fd : connections_) {
            pollfd p{fd, POLLRDHUP, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) return true;
        }
        return false;
    }

    std::unique_ptr<Line> inner_;
    std::vector<int> connections_;
    int epoll_ = -1;
    mutable int innerFd_ = -1;
    bool gone_ = false;
    double nextLook_ = 0;
};

}  // namespace

bool IsInheritedConnection(int fd) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags < 0 || (flags & FD_CLOEXEC)) return false;
    int type = 0, listening = 0;
    socklen_t size = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return false;
    size = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening) return false;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

std::vector<int> InheritedConnections() {
    std::vector<int> found;
    for (int fd = 3; fd <= kHighestInherited; ++fd)
        if (IsInheritedConnection(fd)) found.push_back(fd);
    return found;
}

std::unique_ptr<Line> WatchCallerConnections(std::unique_ptr<Line> line, std::vector<int> connections) {
    if (connections.empty()) return line;
    if (Tracing()) {
        std::string list;
        for (int fd : connections) list += " " + std::to_string(fd);
        Trace("line: watching the caller's own connection the board left open, descriptor" + list);
    }
    return std::make_unique<WatchedLine>(std::move(line), std::move(connections));
}

}  // namespace platform
