#include "platform/connect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/monotonic.h"
#include "platform/serial.h"
#include "platform/telnet.h"

namespace platform {
namespace {

bool PortNumber(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

bool IsLoopback(const std::string& address) {
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Connects without waiting longer than the seconds given: the socket is made
// non-blocking for the attempt and blocking again once it is connected.  A
// Unix socket whose queue is full refuses at once (EAGAIN) rather than
// waiting, so that is tried again until the time is up.
int Connect(const sockaddr_storage& to, socklen_t size, double seconds, const std::string& name,
            std::string& failure) {
    const auto fail = [&](const std::string& why, int fd) {
        failure = "cannot connect to " + name + ": " + why;
        if (fd >= 0) ::close(fd);
        return -1;
    };
    const int fd = ::socket(to.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return fail(std::strerror(errno), -1);
    const double deadline = MonotonicSeconds() + seconds;
    const auto msLeft = [&] { return static_cast<int>(std::max(0.0, (deadline - MonotonicSeconds()) * 1000)); };
    char bound[32];
    std::snprintf(bound, sizeof bound, "%g", seconds);
    const std::string late = std::string("no answer within ") + bound + " seconds";
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), size) == 0) break;
        if (errno == EAGAIN && to.ss_family == AF_UNIX) {
            if (msLeft() == 0) return fail(late + " (its queue is full)", fd);
            ::poll(nullptr, 0, std::min(50, msLeft()));
            continue;
        }
        // Interrupted, the attempt goes on as one in progress does.
        if (errno != EINPROGRESS && errno != EINTR) return fail(std::strerror(errno), fd);
        pollfd p{fd, POLLOUT, 0};
        int ready;
        while ((ready = ::poll(&p, 1, msLeft())) < 0 && errno == EINTR) {
        }
        if (ready == 0) return fail(late, fd);
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) return fail(std::strerror(error), fd);
        break;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The connected socket as the caller's line: raw bytes unless the board
// asked for telnet on it.
std::unique_ptr<Line> Speaking(int fd, bool telnet) {
    auto line = OpenSocketLine(fd, true);
    return telnet ? SpeakTelnet(std::move(line)) : std::move(line);
}

}  // namespace

bool ParseLoopbackPort(const std::string& text, std::string& address, int& port, std::string& why) {
    std::string host = "127.0.0.1", number = text;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find("]:");
        if (close == std::string::npos) {
            why = "an IPv6 address is written [::1]:N";
            return false;
        }
        host = text.substr(1, close - 1);
        number = text.substr(close + 2);
    } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        number = text.substr(colon + 1);
        if (host.find(':') != std::string::npos) {
            why = "an IPv6 address is written [::1]:N";
            return false;
        }
    }
    if (!PortNumber(number, port)) {
        why = "the port must be a number from 1 to 65535";
        return false;
    }
    if (!IsLoopback(host)) {
        why = "only a numeric loopback address (127.x.x.x or [::1]) is accepted";
        return false;
    }
    address = host;
    return true;
}

std::unique_ptr<Line> ConnectLine(const std::string& address, int port, bool telnet, std::string& failure,
                                  double seconds) {
    const std::string name = (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":" +
                             std::to_string(port);
    sockaddr_storage to{};
    socklen_t size = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&to);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&to);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        size = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        size = sizeof *v6;
    } else {
        failure = "cannot connect to " + name + ": not a numeric address";
        return nullptr;
    }
    const int fd = Connect(to, size, seconds, name, failure);
    if (fd < 0) return nullptr;
    // Single keys and short screens: sent as they are written.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return Speaking(fd, telnet);
}

std::unique_ptr<Line> ConnectUnixLine(const std::string& path, bool telnet, std::string& failure, double seconds) {
    sockaddr_storage to{};
    auto* un = reinterpret_cast<sockaddr_un*>(&to);
    if (path.empty() || path[0] != '/' || path.size() >= sizeof un->sun_path) {
        failure = "cannot connect to " + path + ": a Unix socket is named by an absolute path of at most " +
                  std::to_string(sizeof un->sun_path - 1) + " characters";
        return nullptr;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        failure = "cannot connect to " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!S_ISSOCK(st.st_mode)) {
        failure = "cannot connect to " + path + ": not a socket";
        return nullptr;
    }
    un->sun_family = AF_UNIX;
    std::memcpy(un->sun_path, path.c_str(), path.size() + 1);
    const int fd = Connect(to, sizeof *un, seconds, path, failure);
    return fd < 0 ? nullptr : Speaking(fd, telnet);
}

}  // namespace platform
