/*
 * Builds lines of plain text about the surroundings the process was started in: what descriptors
 * 0-2 are open on, the controlling terminal, the working directory and TERM. LaunchFacts gathers
 * the lines, taking each descriptor through DescribeDescriptor, which picks the kind and leaves
 * sockets and kernel names to the helpers, and later through DescribeTerminalModes. The code only
 * asks the kernel: it moves no data through the descriptors and changes no terminal setting. A
 * query that fails mostly becomes part of the text, often with the system's reason, so a closed
 * descriptor or an absent terminal is itself a fact.
 */
#include "platform/launch_facts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// The name the kernel gives the open file ("/dev/pts/3", "pipe:[4711]").
std::string KernelName(int fd) {
    char link[64], target[512];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink adds no terminating zero, so the string is built from the returned length; a name
    // over 511 bytes comes back cut.
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return "?";
    return std::string(target, static_cast<size_t>(n));
}

std::string AccessMode(int flags) {
    // The access mode is a small number inside the flags, not a set of bits: O_RDONLY is 0 on
    // Linux and could not be found by testing a bit.
    switch (flags & O_ACCMODE) {
        case O_RDONLY: return "read-only";
        case O_WRONLY: return "write-only";
        default: return "read-write";
    }
}

std::string Address(const sockaddr_storage& address, socklen_t length) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(in.sin_port));
    }
    if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        // The brackets keep the port apart from the address's own colons, as in "[::1]:23".
        return "[" + std::string(text) + "]:" + std::to_string(ntohs(in6.sin6_port));
    }
    if (address.ss_family == AF_UNIX) {
        const auto& un = reinterpret_cast<const sockaddr_un&>(address);
        // The kernel's length says how much of sun_path it filled in. A socket bound to no name
        // returns only the family, which makes this 0 and the result "unnamed".
        const size_t pathLength = length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path)
                                                                           : 0;
        const std::string path(un.sun_path, strnlen(un.sun_path, pathLength));
        return path.empty() ? "unnamed" : path;
    }
    return "family " + std::to_string(address.ss_family);
}

std::string DescribeSocket(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return std::string("socket (") + std::strerror(errno) + ")";
    int type = 0;
    socklen_t typeLength = sizeof type;
    ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength);
    const char* family = address.ss_family == AF_INET    ? "TCP/IPv4"
                         : address.ss_family == AF_INET6 ? "TCP/IPv6"
                         : address.ss_family == AF_UNIX  ? "Unix"
                                                         : "other";
    std::string text = std::string(family) + (type == SOCK_STREAM ? " stream" : " datagram") + " socket, here " +
                       Address(address, length);
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    // This fails for a listening or unconnected socket; the reason then takes the peer's place.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0)
        text += ", peer " + Address(peer, peerLength);
    else text += std::string(", no peer (") + std::strerror(errno) + ")";
    return text;
}

bool SameFile(int a, int b) {
    struct stat sa, sb;
    // Device and inode together identify a file, so two separate opens of one file match as well
    // as duplicated descriptors. A closed descriptor matches nothing.
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string ControllingTerminal() {
    // Opening /dev/tty succeeds only when the process has a controlling terminal, so the open
    // itself is the test.
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty < 0) return std::string("controlling terminal: none (") + std::strerror(errno) + ")";
    std::string text = "controlling terminal: yes";
    const pid_t foreground = ::tcgetpgrp(tty);
    // tcgetpgrp gives -1 on failure, which equals no process group: the text then says NOT in the
    // foreground and shows group -1.
    text += foreground == ::getpgrp() ? ", the door is in its foreground" : ", the door is NOT in its foreground";
    text += " (session " + std::to_string(::getsid(0)) + ", process group " + std::to_string(::getpgrp()) +
            ", foreground group " + std::to_string(foreground) + ")";
    // tcgetsid succeeds only on the caller's own controlling terminal, so another terminal is left
    // out of this list.
    std::string among;
    for (int fd = 0; fd <= 2; ++fd)
        if (::tcgetsid(fd) != -1) among += (among.empty() ? "" : ", ") + std::to_string(fd);
    text += among.empty() ? "; none of descriptors 0-2 is it" : "; it is descriptor " + among;
    ::close(tty);
    return text;
}

std::string Baud(speed_t code) {
    // A speed_t is a code that need not equal the rate, hence the table; a code not listed is
    // shown as its bare number.
    static const struct {
        speed_t code;
        const char* baud;
    } speeds[] = {{B0, "0 (hung up)"}, {B300, "300"},       {B1200, "1200"},    {B2400, "2400"},
                  {B4800, "4800"},     {B9600, "9600"},     {B19200, "19200"},  {B38400, "38400"},
                  {B57600, "57600"},   {B115200, "115200"}, {B230400, "230400"}};
    for (const auto& s : speeds)
        if (s.code == code) return s.baud;
    return "code " + std::to_string(static_cast<unsigned>(code));
}

}  // namespace

std::string DescribeDescriptor(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return "closed";
    struct stat st {};
    if (::fstat(fd, &st) != 0) return AccessMode(flags) + ", " + std::strerror(errno);
    std::string text = AccessMode(flags) + (flags & O_NONBLOCK ? " non-blocking " : " ");
    termios t;
    // Terminals are asked for first because they are character devices too, and the S_ISCHR branch
    // below would otherwise take them.
    if (::tcgetattr(fd, &t) == 0) {
        text += "terminal " + KernelName(fd);
        if (::tcgetsid(fd) != -1) text += " (the controlling terminal)";
    } else if (S_ISSOCK(st.st_mode)) {
        text += DescribeSocket(fd);
    } else if (S_ISFIFO(st.st_mode)) {
        text += "pipe " + KernelName(fd);
    } else if (S_ISREG(st.st_mode)) {
        text += "file " + KernelName(fd);
    } else if (S_ISCHR(st.st_mode)) {
        text += "character device " + KernelName(fd);
    } else if (S_ISDIR(st.st_mode)) {
        text += "directory " + KernelName(fd);
    } else {
        text += "other " + KernelName(fd);
    }
    return text;
}

std::string DescribeTerminalModes(int fd) {
    termios t;
    // Empty means no terminal modes could be read, and LaunchFacts then leaves the line out.
    if (::tcgetattr(fd, &t) != 0) return "";
    // A mode that is off gets a minus, as stty prints it: " echo" or " -echo". The leading blank
    // lets the pieces be joined directly.
    const auto flag = [](bool on, const char* name) { return std::string(on ? " " : " -") + name; };
    std::string text = "speed " + Baud(::cfgetospeed(&t));
    text += flag(t.c_lflag & ICANON, "icanon") + flag(t.c_lflag & ECHO, "echo") + flag(t.c_lflag & ISIG, "isig") +
            flag(t.c_iflag & ICRNL, "icrnl") + flag(t.c_iflag & IXON, "ixon") + flag(t.c_oflag & OPOST, "opost") +
            flag(t.c_cflag & CLOCAL, "clocal") + flag(t.c_cflag & CRTSCTS, "crtscts");
    char bits[96];
    // The octal words also show the flags not named above. Four 32-bit values of at most 12
    // characters and 30 of fixed text make 78, within the buffer.
    std::snprintf(bits, sizeof bits, " (iflag %#o oflag %#o cflag %#o lflag %#o)", t.c_iflag, t.c_oflag, t.c_cflag,
                  t.c_lflag);
    text += bits;
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0)
        text += ", " + std::to_string(size.ws_col) + " x " + std::to_string(size.ws_row);
    return text;
}

// Gives 6 lines when none of the descriptors is a terminal, and 9 when all three are.
std::vector<std::string> LaunchFacts() {
    std::vector<std::string> facts;
    for (int fd = 0; fd <= 2; ++fd) {
        std::string text = "descriptor " + std::to_string(fd) + ": " + DescribeDescriptor(fd);
        // Stops at the lowest match: with all three on one terminal, 1 and 2 are both reported as
        // the same file as 0.
        for (int earlier = 0; earlier < fd; ++earlier)
            if (SameFile(fd, earlier)) {
                text += " (the same file as " + std::to_string(earlier) + ")";
                break;
            }
        facts.push_back(text);
    }
    facts.push_back(ControllingTerminal());
    for (int fd = 0; fd <= 2; ++fd) {
        const std::string modes = DescribeTerminalModes(fd);
        if (!modes.empty()) facts.push_back("terminal modes of " + std::to_string(fd) + ": " + modes);
    }
    char here[4096];
    facts.push_back(::getcwd(here, sizeof here) ? "current directory: " + std::string(here)
                                                : std::string("current directory: ") + std::strerror(errno));
    const char* term = std::getenv("TERM");
    facts.push_back(term ? "TERM=" + std::string(term) : "TERM is not set");
    return facts;
}

}  // namespace platform
