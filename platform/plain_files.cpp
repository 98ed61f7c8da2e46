#include "platform/plain_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

std::string Describe(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error = errno) {
    throw FileError(what, path, error);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int Close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot write", path);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A complete, durable file at a fresh temporary name beside path.
std::string WriteTemporary(const std::string& path, std::string_view bytes, mode_t mode, bool sync = true) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        std::string temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST && attempt < 100) continue;
        if (fd < 0) Fail("cannot create", temp);
        Descriptor file(fd);
        try {
            WriteAll(fd, bytes, temp);
            if (sync && ::fsync(fd) != 0) Fail("cannot write", temp);
            if (file.Close() != 0) Fail("cannot write", temp);
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
        return temp;
    }
}

}  // namespace

FileError::FileError(const std::string& what, const std::string& path, int error)
    : std::runtime_error(Describe(what, path, error)), error(error) {}

std::string ReadRegularFile(const std::string& path, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail("cannot open", path);
    Descriptor file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) Fail("cannot read", path);
    if (!S_ISREG(st.st_mode)) Fail("not a regular file:", path, EINVAL);
    if (static_cast<uint64_t>(st.st_size) > maxBytes) Fail("too large:", path, EFBIG);
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t have = 0;
    while (have < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot read", path);
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    bytes.resize(have);
    // A file that grew meanwhile is read on, within the bound.
    char more[4096];
    while (true) {
        ssize_t n = ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot read", path);
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) Fail("too large:", path, EFBIG);
        bytes.append(more, static_cast<size_t>(n));
    }
    return bytes;
}

void ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode, Durable durable) {
    std::string temp = WriteTemporary(path, bytes, mode, durable == Durable::Now);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        Fail("cannot replace", path, error);
    }
    if (durable == Durable::Now) SyncFolder(FolderOf(path));
}

void ReplaceFileFrom(const std::string& path, const std::function<void(const std::function<void(std::string_view)>&)>& make,
                     mode_t mode) {
    static std::atomic<unsigned> counter{0};
    std::string temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) Fail("cannot create", temp);
    Descriptor file(fd);
    try {
        make([&](std::string_view piece) { WriteAll(fd, piece, temp); });
        if (::fsync(fd) != 0 || file.Close() != 0) Fail("cannot write", temp);
        if (::rename(temp.c_str(), path.c_str()) != 0) Fail("cannot replace", path);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    SyncFolder(FolderOf(path));
}

void SyncFiles(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open", path);
    int result = ::syncfs(fd);
    int error = errno;
    ::close(fd);
    if (result != 0) Fail("cannot write", path, error);
}

void CreateNewFile(const std::string& path, std::string_view bytes, mode_t mode) {
    std::string temp = WriteTemporary(path, bytes, mode);
    // A link, not a rename: it fails when the name is taken.
    if (::link(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        Fail("cannot create", path, error);
    }
    ::unlink(temp.c_str());
    SyncFolder(FolderOf(path));
}

void MakeFolders(const std::string& path, mode_t mode) {
    struct stat there;
    if (path.empty() || (::stat(path.c_str(), &there) == 0 && S_ISDIR(there.st_mode))) return;
    for (size_t at = 1;; ++at) {
        at = path.find('/', at);
        std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) Fail("cannot make folder", part);
        if (at == std::string::npos) break;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) Fail("not a folder:", path, ENOTDIR);
}

std::vector<FolderEntry> ListFolder(const std::string& path) {
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        if (errno == ENOENT) return entries;
        Fail("cannot read folder", path);
    }
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry e;
        e.name = name;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            e.regular = S_ISREG(st.st_mode);
            e.bytes = static_cast<uint64_t>(st.st_size);
            e.modified = st.st_mtim.tv_sec;
        }
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

bool PathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void RemovePath(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail("cannot remove", path);
}

void MovePath(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return;
    if (errno != EXDEV) Fail("cannot move " + from + " to", to);
    ReplaceFile(to, ReadRegularFile(from, SIZE_MAX), 0644);
    RemovePath(from);
}

bool RenameWithin(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno == EXDEV) return false;
    Fail("cannot move " + from + " to", to);
}

void LinkPath(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0) Fail("cannot link " + from + " as", to);
}

bool TakeBusyFlag(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        Fail("cannot make busy flag", path);
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    ssize_t ignored = ::write(fd, pid.data(), pid.size());
    (void)ignored;
    ::close(fd);
    return true;
}

bool FlagOfDeadProcess(const std::string& path) {
    std::string text;
    try {
        text = ReadRegularFile(path, 4096);
    } catch (const FileError&) {
        return false;
    }
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return false;
    size_t end = text.find_first_not_of("0123456789", begin);
    std::string digits = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (digits.empty() || digits.size() > 9) return false;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    if (pid <= 0) return false;
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    // A zombie is gone too: it only waits for a parent (or an init that
    // does not reap) to collect its status.
    std::string stat;
    try {
        stat = ReadRegularFile("/proc/" + digits + "/stat", 4096);
    } catch (const FileError&) {
        return false;
    }
    size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && (stat[name + 2] == 'Z' || stat[name + 2] == 'X');
}

bool RemoveFlagOfDeadProcess(const std::string& path) {
    if (!FlagOfDeadProcess(path)) return false;
    const std::string aside = path + ".stale-" + std::to_string(::getpid());
    if (::rename(path.c_str(), aside.c_str()) != 0) return false;
    const bool dead = FlagOfDeadProcess(aside);
    if (!dead && ::link(aside.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        ::unlink(aside.c_str());
        Fail("cannot put back the busy flag", path);
    }
    ::unlink(aside.c_str());
    return dead;
}

}  // namespace platform
