#include "platform/connect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

std::unique_ptr<Line> ConnectLine(const std::string& address, int port, std::string& failure) {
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
    const int fd = ::socket(to.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failure = "cannot connect to " + name + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), size) != 0) {
        failure = "cannot connect to " + name + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // Single keys and short screens: sent as they are written.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return SpeakTelnet(OpenSocketLine(fd, true));
}

}  // namespace platform
