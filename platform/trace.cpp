#include "platform/trace.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform {

namespace trace_detail {
int fd = -1;
}

namespace {

size_t written = 0;

// The wall clock is right for a trace: the sysop lines it up with the
// board's own log.
std::string Stamp() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char text[64];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + n, sizeof text - n, ".%06ld", now.tv_nsec / 1000);
    return text;
}

// "games (uid 5)", or the number alone.
std::string UserOf(uid_t uid) {
    passwd entry{}, *found = nullptr;
    char buffer[1024];
    const std::string number = "uid " + std::to_string(uid);
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return number;
    return std::string(found->pw_name) + " (" + number + ")";
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
}

void WriteRecord(const std::string& record) {
    if (written + record.size() > kTraceMostBytes) {
        const std::string last = Stamp() + " [" + std::to_string(::getpid()) +
                                 "] the trace is full; nothing more is traced\n";
        [[maybe_unused]] const ssize_t ignored = ::write(trace_detail::fd, last.data(), last.size());
        StopTrace();
        return;
    }
    // One write per record: O_APPEND keeps the records of several nodes
    // whole in a shared file.
    for (size_t at = 0; at < record.size();) {
        const ssize_t n = ::write(trace_detail::fd, record.data() + at, record.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            StopTrace();  // a full disk or a lost file: the session goes on untraced
            return;
        }
        at += static_cast<size_t>(n);
    }
    written += record.size();
}

}  // namespace

bool StartTrace(const std::string& path, std::string& failure) {
    StopTrace();
    const std::string refused = "cannot open the trace " + path + ": ";
    // O_NONBLOCK: a FIFO planted under the name must not hang the open.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int err = errno;
        failure = refused + (err == ELOOP   ? std::string("it is a symbolic link")
                             : err == ENXIO ? std::string("not a regular file")  // a FIFO nobody reads
                             : err == EACCES || err == EPERM
                                 ? std::string(std::strerror(err)) + " (the trace must be a file the door's user, " +
                                       UserOf(::geteuid()) + ", may write)"
                                 : std::string(std::strerror(err)));
        return false;
    }
    // Only the door's user's own file of one name: another user's file, or a
    // second name of any file (which anyone who can write the folder may
    // make), would take the caller's name and keys to where that user
    // chose.
    struct stat st {};
    const char* why = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ? "not a regular file"
                      : st.st_uid != ::geteuid()                    ? "it belongs to another user"
                      : st.st_nlink > 1                             ? "it has more than one name (hard links)"
                                                                    : nullptr;
    if (why) {
        failure = refused + why;
        if (st.st_uid != ::geteuid() && S_ISREG(st.st_mode))
            failure += " (" + UserOf(st.st_uid) + ", not the door's user " + UserOf(::geteuid()) + ")";
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    // Kept off descriptors 0-2, which the board may have left closed and
    // which would then pass for the caller's line.
    if (fd <= 2) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        if (moved < 0) {
            failure = "cannot open the trace " + path + ": " + std::strerror(errno);
            return false;
        }
        fd = moved;
    }
    trace_detail::fd = fd;
    written = 0;
    return true;
}

void StopTrace() {
    if (trace_detail::fd >= 0) ::close(trace_detail::fd);
    trace_detail::fd = -1;
}

void Trace(std::string_view text) {
    if (!Tracing()) return;
    std::string record = Stamp() + " [" + std::to_string(::getpid()) + "] ";
    AppendEscaped(record, text);
    record += '\n';
    WriteRecord(record);
}

void TraceBytes(std::string_view what, std::string_view bytes) {
    if (!Tracing()) return;
    std::string text(what);
    text += " " + std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte: " : " bytes: ");
    Trace(text + HexRecord(bytes, kTraceBytesShown));
}

std::string HexRecord(std::string_view bytes, size_t shown) {
    const std::string_view head = bytes.substr(0, shown);
    std::string hex, text;
    for (unsigned char c : head) {
        char pair[4];
        std::snprintf(pair, sizeof pair, hex.empty() ? "%02x" : " %02x", c);
        hex += pair;
        text += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '.';
    }
    std::string record = hex + " |" + text + "|";
    if (bytes.size() > head.size()) record += " and " + std::to_string(bytes.size() - head.size()) + " more";
    return record;
}

}  // namespace platform
