// DOS file semantics on POSIX: DOS names mapped onto the host tree, SHARE
// modes as flock() locks, and the run-time error numbers the error trap knows.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/descriptor.h"
#include "platform/monotonic.h"
#include "platform/run_errors.h"
#include "platform/trace.h"
#include "platform/trust.h"

namespace platform {
namespace {

std::string ParentOf(const std::string& host) {
    size_t slash = host.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return host.substr(0, slash);
}

std::string BaseOf(const std::string& host) {
    size_t slash = host.find_last_of('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error number for a failed host call on `host`.
int DosNumber(int err, const std::string& host) {
    switch (err) {
        case ENOENT: return IsDirectory(ParentOf(host)) ? RunError::FileNotFound : RunError::PathNotFound;
        case ENOTDIR: return RunError::PathNotFound;
        case ENAMETOOLONG:
        case EINVAL: return RunError::BadFileName;
        case EWOULDBLOCK: return RunError::PermissionDenied;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY: return RunError::PathFileAccess;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // the file-size limit: as final as a full disk for this write
            return RunError::DiskFull;
        default: return RunError::DeviceIo;
    }
}

// The sysop's line for a failed operation on `host`: the file, then why.
std::string Cause(const std::string& host, const std::string& why) { return host + ": " + why; }

[[noreturn]] void Fail(int err, const std::string& host) {
    const char* why = err == EWOULDBLOCK ? "held by another node" : std::strerror(err);
    throw DosError{DosNumber(err, host), Cause(host, why)};
}

[[noreturn]] void Refuse(const std::string& host, const std::string& why) {
    throw RefusedFile{{RunError::PathFileAccess, Cause(host, why)}};
}

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

// An open with O_NOFOLLOW fails with ELOOP on a link; anything else that
// fails with ELOOP is a real loop further up the path.  A FIFO nobody reads
// fails a non-blocking open for writing with ENXIO.
[[noreturn]] void FailNoFollow(int err, const std::string& host) {
    struct stat st;
    if (err == ELOOP && ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        Refuse(host, "is a symbolic link; the door writes no file through a link");
    if (err == ENXIO && ::lstat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        Refuse(host, std::string("is ") + KindOf(st.st_mode) + ", not a regular file; the door writes only files");
    Fail(err, host);
}

// What an open for writing found must be a regular file of one name: a
// FIFO or a device would hold the door or take the bytes elsewhere, and a
// second name (a hard link, which anyone who can write the folder may make
// to any file) would be changed with it.
void CheckWritable(int fd, const std::string& host) {
    struct stat st;
    if (::fstat(fd, &st) != 0) Fail(errno, host);
    if (!S_ISREG(st.st_mode))
        Refuse(host, std::string("is ") + KindOf(st.st_mode) + ", not a regular file; the door writes only files");
    if (st.st_nlink > 1)
        Refuse(host, "has " + std::to_string(st.st_nlink) +
                         " names (hard links); the door writes in place only a file of one name");
}

// A file read under a second name that another user could have made (a
// hard link in a folder others can write, which the door cannot tell from
// one its owner made) may be anyone's file: refused as a planted link is.
void CheckSecondName(const std::string& host, const struct stat& st) {
    if (st.st_nlink <= 1) return;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(host.c_str(), nullptr), &std::free);
    const std::string folder = ParentOf(real ? std::string(real.get()) : host);
    struct stat dir;
    if (::stat(folder.c_str(), &dir) != 0 || !OthersMayChange(dir)) return;
    Refuse(host, "has " + std::to_string(st.st_nlink) + " names (hard links) in " + OwnerAndMode(folder, dir) +
                     ", which other users can write; it is not read");
}

// The host path of a name the caller gave, or error 64 for names no DOS
// program could have meant.
std::string CheckedHostPath(std::string_view dosName) {
    if (dosName.empty() || dosName.find('\0') != std::string_view::npos) throw DosError{RunError::BadFileName};
    std::string host = HostPath(dosName);
    if (host.empty()) throw DosError{RunError::BadFileName};
    return host;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

// The entry of `dir` equal to `name` without regard to case; when several
// are, the first in byte order, so the answer does not depend on readdir order.
bool FindIgnoreCase(const std::string& dir, const std::string& name, std::string& found) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        std::string_view entry = e->d_name;
        if (!EqualsIgnoreCase(entry, name)) continue;
        if (!any || entry < found) found = std::string(entry);
        any = true;
    }
    ::closedir(d);
    return any;
}

double lockWait = 0;
double lastLockWait = 0;

timespec Timespec(double seconds) {
    timespec t;
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    return t;
}

// The signal that ends a lock wait at its deadline.  Its handler does
// nothing and is installed without SA_RESTART, so the sleeping flock()
// returns EINTR.
int WakeSignal() { return SIGRTMIN + 4; }

void OnWakeSignal(int) {}

void InstallWakeSignal() {
    static const bool installed = [] {
        struct sigaction sa {};
        sa.sa_handler = OnWakeSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        return ::sigaction(WakeSignal(), &sa, nullptr) == 0;
    }();
    (void)installed;
}

// A timer that signals this thread at the deadline and every few
// milliseconds after it: a signal that comes between the look at the clock
// and the flock() call is missed, the next one is not.
class WakeTimer {
public:
    explicit WakeTimer(double seconds) {
        InstallWakeSignal();
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, WakeSignal());
        ::pthread_sigmask(SIG_UNBLOCK, &set, &saved_);
        sigevent ev{};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = WakeSignal();
        ev._sigev_un._tid = ::gettid();
        if (::timer_create(CLOCK_MONOTONIC, &ev, &timer_) != 0) return;
        itimerspec when{};
        when.it_value = Timespec(std::max(seconds, 1e-6));
        when.it_interval = Timespec(0.005);
        armed_ = ::timer_settime(timer_, 0, &when, nullptr) == 0;
        if (!armed_) ::timer_delete(timer_);
    }
    ~WakeTimer() {
        if (armed_) ::timer_delete(timer_);
        // A signal already on its way must not cut short a later call.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, WakeSignal());
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        const timespec none{0, 0};
        while (::sigtimedwait(&set, nullptr, &none) > 0) {
        }
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;
    bool Armed() const { return armed_; }

private:
    timer_t timer_{};
    bool armed_ = false;
    sigset_t saved_;
};

// Sleeps in the kernel's queue for the lock for at most `seconds`.  True
// when granted; false with errno EWOULDBLOCK when the time ran out.
bool WaitForLock(int fd, int op, double seconds) {
    const double deadline = MonotonicSeconds() + seconds;
    WakeTimer timer(seconds);
    for (;;) {
        if (!timer.Armed()) {
            // No timer to be had: look again every few milliseconds instead.
            if (::flock(fd, op | LOCK_NB) == 0) return true;
            if (errno != EWOULDBLOCK && errno != EINTR) return false;
            if (MonotonicSeconds() >= deadline) break;
            const timespec pause = Timespec(0.002);
            ::nanosleep(&pause, nullptr);
            continue;
        }
        if (::flock(fd, op) == 0) return true;
        if (errno != EINTR) return false;
        if (MonotonicSeconds() >= deadline) break;
    }
    errno = EWOULDBLOCK;
    return false;
}

// A lock held elsewhere is waited for as long as SetLockWait allows, then
// it is the share violation (70).
void Lock(int fd, Share share, const std::string& host) {
    lastLockWait = 0;
    if (share == Share::None) return;
    const int op = share == Share::Exclusive ? LOCK_EX : LOCK_SH;
    int rc;
    do {
        rc = ::flock(fd, op | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return;
    const int busy = errno;
    if (busy == EWOULDBLOCK && Tracing())
        Trace("lock: " + host + " is held elsewhere; the " + (share == Share::Exclusive ? "exclusive" : "shared") +
              " lock is waited for up to " + std::to_string(lockWait) + " s");
    if (busy != EWOULDBLOCK || lockWait <= 0) Fail(busy, host);
    const double start = MonotonicSeconds();
    const bool got = WaitForLock(fd, op, lockWait);
    const int err = errno;
    if (Tracing())
        Trace("lock: " + host + (got ? ": got it after " : ": gave up after ") +
              std::to_string(MonotonicSeconds() - start) + " s");
    if (got) return;
    if (err == EWOULDBLOCK) lastLockWait = MonotonicSeconds() - start;
    Fail(err, host);
}

// Opens a file of records without following a link at the name, and
// without waiting: a FIFO there must not hold the door.  Written in place,
// it must be a regular file of one name; read, a regular file read as
// whole files are.
int OpenOrFail(const std::string& host, int flags, Share share) {
    Fd fd(::open(host.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.Valid()) FailNoFollow(errno, host);
    if ((flags & O_ACCMODE) != O_RDONLY) {
        CheckWritable(fd.Get(), host);
    } else {
        struct stat st;
        if (::fstat(fd.Get(), &st) != 0) Fail(errno, host);
        if (!S_ISREG(st.st_mode))
            Refuse(host, std::string("is ") + KindOf(st.st_mode) + ", not a regular file; the door reads only files");
        CheckSecondName(host, st);
    }
    Lock(fd.Get(), share, host);
    return fd.Release();
}

// Writes all of data at the file position (or the end, with O_APPEND);
// returns errno of the failure, 0 when everything was written.
int WriteAll(int fd, std::string_view data, size_t& written) {
    written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        written += static_cast<size_t>(n);
    }
    return 0;
}

// Reads from the file position to the end, or up to `most` bytes.  The bytes
// go straight into the string: a buffer on the stack would stay in the
// process's memory (its pages once touched) for the rest of the session.
std::string ReadAll(int fd, const std::string& host, size_t most = std::numeric_limits<size_t>::max()) {
    std::string data;
    struct stat st;
    // One byte beyond a regular file's size, so its end is seen without growing.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(std::min(static_cast<size_t>(st.st_size), most - 1) + 1);
    while (data.size() < most) {
        const size_t have = data.size();
        size_t room = data.capacity() > have ? data.capacity() - have : std::max<size_t>(have, 4096);
        room = std::min(room, most - have);
        data.resize(have + room);
        const ssize_t n = ::read(fd, data.data() + have, room);
        data.resize(have + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, host);
        }
        if (n == 0) break;
    }
    return data;
}

// Whether a link at `host` may be followed for reading: as sshd judges a
// key file, only one made by the door's own user or by root.
void CheckLinkOwner(const std::string& host, const struct stat& link) {
    if (link.st_uid == ::geteuid() || link.st_uid == 0) return;
    Refuse(host, "is a symbolic link made by user " + std::to_string(link.st_uid) +
                     ", who is neither this door's user nor root; it is not followed");
}

// Opens `host` for reading; a link at the name is followed only as
// CheckLinkOwner allows.  The link is looked at again after the open, so one
// swapped in meanwhile is caught too.
int OpenForReading(const std::string& host) {
    Fd fd(::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Valid() || errno != ELOOP) {
        if (!fd.Valid()) Fail(errno, host);
        return fd.Release();
    }
    struct stat link;
    if (::lstat(host.c_str(), &link) != 0) Fail(errno, host);
    if (!S_ISLNK(link.st_mode)) Fail(ELOOP, host);
    CheckLinkOwner(host, link);
    fd.Reset(::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) Fail(errno, host);
    struct stat again;
    if (::lstat(host.c_str(), &again) != 0) Fail(errno, host);
    if (!S_ISLNK(again.st_mode) || again.st_ino != link.st_ino || again.st_dev != link.st_dev)
        Refuse(host, "was replaced while it was opened; not read");
    CheckLinkOwner(host, again);
    return fd.Release();
}

// Opens a file that is to be read whole.  Only a regular file (or a link to
// one) will do: a FIFO would hang the open or the read, a device would never
// end.  O_NONBLOCK keeps the open itself from waiting for a FIFO's writer.
int OpenRegularForReading(const std::string& host, Share share) {
    Fd fd(OpenForReading(host));
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) Fail(errno, host);
    if (S_ISDIR(st.st_mode)) throw DosError{RunError::PathFileAccess, Cause(host, "is a directory")};
    if (!S_ISREG(st.st_mode)) throw UnfitFile(host + " is " + KindOf(st.st_mode) + ", not a regular file");
    CheckSecondName(host, st);
    Lock(fd.Get(), share, host);
    return fd.Release();
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    text.reserve(total);
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

// Locks the file now at `host` for a whole-file replace.  The lock has to be
// on the file being replaced, not on the new one: that is the file other
// nodes open and lock, so a reader's shared lock stops an exclusive writer
// (70) and two writers never overlap.  If the path is swapped for another
// file between our open and our lock (another writer's rename), the lock is
// on a file nobody sees any more, so open again.  A missing file has nobody
// to share it with: no lock is needed.
void LockForReplace(Fd& guard, const std::string& host, Share share) {
    guard.Reset();
    if (share == Share::None) return;
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_NONBLOCK: the descriptor is only for the lock, and must not hang
        // on a FIFO someone left under the name.
        const int flags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::open(host.c_str(), O_RDONLY | flags);
        if (fd < 0 && errno == EACCES) fd = ::open(host.c_str(), O_WRONLY | flags);
        if (fd < 0) {
            if (errno == ENOENT) return;
            FailNoFollow(errno, host);
        }
        guard.Reset(fd);
        Lock(fd, share, host);
        struct stat held, now;
        if (::fstat(fd, &held) != 0) Fail(errno, host);
        if (::stat(host.c_str(), &now) != 0) {
            if (errno == ENOENT) return;
            Fail(errno, host);
        }
        if (held.st_dev == now.st_dev && held.st_ino == now.st_ino) return;
        guard.Reset();
    }
    lastLockWait = 0;
    throw DosError{RunError::PermissionDenied};  // the file keeps changing under us: contention
}

// A temporary's name: a dot, the target's name, ".~", the writer's pid, "-"
// and a count.  The dot keeps it from being taken for a DOS name; the pid
// tells whether its writer still runs (RemoveDeadTemporaries).
constexpr const char* TempMark = ".~";

// The writer's pid in a temporary's name, or 0 when it is none.
long TempWriter(std::string_view entry) {
    if (entry.size() < 2 || entry[0] != '.') return 0;
    const size_t mark = entry.rfind(TempMark);
    if (mark == std::string_view::npos || mark < 2) return 0;
    const std::string_view rest = entry.substr(mark + 2);
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
    long pid = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i == dash) continue;
        if (rest[i] < '0' || rest[i] > '9' || i > 18) return 0;
        if (i < dash) pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

// Creates a new, empty temporary file beside `host`.  O_EXCL: a name planted
// there (a link above all) is never opened, another is tried.
int CreateTemp(const std::string& host, std::string& tempName) {
    static std::atomic<unsigned> counter{0};
    std::string dir = ParentOf(host);
    std::string base = BaseOf(host).substr(0, 200);
    for (;;) {
        tempName = (dir == "/" ? "" : dir) + "/." + base + TempMark + std::to_string(::getpid()) + "-" +
                   std::to_string(counter++);
        int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) Fail(errno, host);
    }
}

void SyncDirectory(const std::string& dir) {
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.Valid()) ::fsync(d.Get());  // best effort: the data itself is already safe
}

// A stamp no more than this far ahead of ours is another writer's later
// reading; further ahead, a clock set back since.
constexpr int64_t NewerWindow = 60'000'000'000;

int64_t StampOf(const struct stat& st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool Newer(const struct stat& st, const int64_t* stamp) {
    if (stamp == nullptr) return false;
    const int64_t ahead = StampOf(st) - *stamp;
    return ahead > 0 && ahead < NewerWindow;
}

// Whole-file replace: write a temporary file, make it durable, rename it
// over the old.  Until the rename the old file is untouched, so a full disk
// or a crash leaves it whole.  The new file is made before the lock is
// taken, so the lock is held for the rename alone; with a stamp, the
// replace is dropped when the file there is newer.  False when dropped.
bool ReplaceFile(std::string_view name, std::string_view bytes, Share share, const int64_t* stamp = nullptr) {
    std::string host = CheckedHostPath(name);
    struct stat old;
    const bool existed = ::lstat(host.c_str(), &old) == 0;
    if (existed && S_ISLNK(old.st_mode)) FailNoFollow(ELOOP, host);
    if (existed && Newer(old, stamp)) return false;

    std::string tempName;
    Fd temp(CreateTemp(host, tempName));
    struct TempGuard {
        const std::string& name;
        bool keep = false;
        ~TempGuard() {
            if (!keep) ::unlink(name.c_str());
        }
    } guard{tempName};

    if (existed && S_ISREG(old.st_mode)) {
        // The new file takes the old one's place, so it takes its access too
        // (not a set-id bit: whatever stood there, this is a text).
        ::fchmod(temp.Get(), old.st_mode & 01777);
        if (::geteuid() == 0) {
            if (::fchown(temp.Get(), old.st_uid, old.st_gid) != 0) { /* keep ours */ }
        }
    }

    size_t written;
    if (int err = WriteAll(temp.Get(), bytes, written)) Fail(err, host);
    if (stamp) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*stamp / 1'000'000'000),
                                                     static_cast<long>(*stamp % 1'000'000'000)}};
        ::futimens(temp.Get(), times);  // best effort: without it the file is stamped now
    }
    if (::fsync(temp.Get()) != 0) Fail(errno, host);
    if (::close(temp.Release()) != 0) Fail(errno, host);

    Fd lock;
    for (;;) {
        LockForReplace(lock, host, share);
        struct stat held;
        if (lock.Valid() && ::fstat(lock.Get(), &held) == 0 && Newer(held, stamp)) return false;
        if (lock.Valid() || share == Share::None) {
            if (::rename(tempName.c_str(), host.c_str()) != 0) Fail(errno, host);
            break;
        }
        // No file to lock: another writer may be making one at this moment,
        // and that one must not be replaced unseen.
        if (::renameat2(AT_FDCWD, tempName.c_str(), AT_FDCWD, host.c_str(), RENAME_NOREPLACE) == 0) break;
        if (errno == EINVAL) {
            if (::rename(tempName.c_str(), host.c_str()) != 0) Fail(errno, host);
            break;
        }
        if (errno != EEXIST) Fail(errno, host);
    }
    guard.keep = true;
    lock.Reset();  // the others may go on while the directory reaches the disk
    SyncDirectory(ParentOf(host));
    return true;
}

}  // namespace

void SetLockWait(double seconds) { lockWait = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

double LastLockWait() { return lastLockWait; }

int64_t StampNow() {
    timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::string HostPath(std::string_view dosName) {
    std::string_view rest = dosName;
    if (rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')))
        rest.remove_prefix(2);
    bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    // Looking names up only makes sense for names the host can hold.
    bool lookUp = rest.find('\0') == std::string_view::npos;

    std::string result = absolute ? "/" : "";
    bool beneathMissing = false;  // once a component is missing, nothing below it exists
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t end = rest.find_first_of("\\/", pos);
        if (end == std::string_view::npos) end = rest.size();
        std::string part(rest.substr(pos, end - pos));
        pos = end + 1;
        if (part.empty()) continue;

        std::string dir = result.empty() ? "." : result;
        std::string candidate = result;
        if (!candidate.empty() && candidate.back() != '/') candidate += '/';
        if (lookUp && !beneathMissing) {
            struct stat st;
            if (::lstat((candidate + part).c_str(), &st) != 0) {
                std::string found;
                if (FindIgnoreCase(dir, part, found))
                    part = found;
                else
                    beneathMissing = true;
            }
        }
        result = candidate + part;
    }
    return result;
}

bool NameTaken(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    std::string host = HostPath(name);
    struct stat st;
    return !host.empty() && ::lstat(host.c_str(), &st) == 0;
}

bool RunningAsRoot() { return ::geteuid() == 0; }

int RemoveDeadTemporaries(std::string_view folder) {
    const std::string dir = folder.empty() ? "." : HostPath(folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        const long pid = TempWriter(e->d_name);
        // A pid that runs, or that this user may not ask about, may still be writing.
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

bool FileExists(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    std::string host = HostPath(name);
    struct stat st;
    return !host.empty() && ::stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ReadFileBytes(std::string_view name, Share share, size_t maxBytes) {
    std::string host = CheckedHostPath(name);
    Fd fd(OpenRegularForReading(host, share));
    std::string data = ReadAll(fd.Get(), host, maxBytes == NoLimit ? NoLimit : maxBytes + 1);
    if (data.size() > maxBytes)
        throw UnfitFile(host + " is larger than the " + std::to_string(maxBytes) + " bytes it may have");
    return data;
}

std::string ReadFileTail(std::string_view name, size_t bytes) {
    std::string host = CheckedHostPath(name);
    Fd fd(OpenRegularForReading(host, Share::None));
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) Fail(errno, host);
    const off_t size = st.st_size;
    const off_t from = size > static_cast<off_t>(bytes) ? size - static_cast<off_t>(bytes) : 0;
    if (::lseek(fd.Get(), from, SEEK_SET) < 0) Fail(errno, host);
    return ReadAll(fd.Get(), host, bytes);
}

std::vector<std::string> ReadTextLines(std::string_view name, Share share, LineBounds bounds) {
    std::string host = CheckedHostPath(name);
    Fd fd(OpenRegularForReading(host, share));
    // Enough for every line the reader takes at its longest, and room for
    // over-long lines that are cut: beyond that nothing is read at all.
    const size_t scan = bounds.lines * (bounds.length + 2) + (1u << 20);
    std::string text = ReadAll(fd.Get(), host, scan);
    // A DOS editor may leave its end-of-file mark (Ctrl-Z) after the last line.
    while (!text.empty() && text.back() == '\x1a') text.pop_back();
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size() && lines.size() < bounds.lines) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t stop = end;
        if (stop > pos && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text, pos, std::min(stop - pos, bounds.length));
        pos = end + 1;
    }
    return lines;
}

void WriteTextLines(std::string_view name, const std::vector<std::string>& lines, Share share) {
    ReplaceFile(name, JoinLines(lines), share);
}

void WriteFileBytes(std::string_view name, std::string_view bytes, Share share) {
    ReplaceFile(name, bytes, share);
}

bool ReplaceTextLinesUnlessNewer(std::string_view name, const std::vector<std::string>& lines, int64_t stamp,
                                 Share share) {
    return ReplaceFile(name, JoinLines(lines), share, &stamp);
}

bool ReplaceBytesUnlessNewer(std::string_view name, std::string_view bytes, int64_t stamp, Share share) {
    return ReplaceFile(name, bytes, share, &stamp);
}

void AppendTextLines(std::string_view name, const std::vector<std::string>& lines, Share share) {
    std::string host = CheckedHostPath(name);
    // Whether this call makes the file: one it made and could not write is
    // not left behind empty, as if there were nothing to say.
    bool created = false;
    Fd fd;
    for (int attempt = 0; !fd.Valid(); ++attempt) {
        fd.Reset(::open(host.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.Valid() || errno != ENOENT || attempt == 8) break;
        fd.Reset(::open(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666));
        created = fd.Valid();
        if (!fd.Valid() && errno != EEXIST) break;
    }
    if (!fd.Valid()) FailNoFollow(errno, host);
    CheckWritable(fd.Get(), host);
    Lock(fd.Get(), share, host);
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) Fail(errno, host);
    const off_t before = st.st_size;

    // One write with O_APPEND: the kernel puts it at the end in one step, so
    // the lines are never split by another writer's.
    std::string text = JoinLines(lines);
    size_t written;
    if (int err = WriteAll(fd.Get(), text, written)) {
        // Take back a partial line rather than leave it for the next reader.
        // Only when the tail is ours: a node appending beside us under a
        // shared lock may have written after us, and its line stays.
        if (written > 0 && ::fstat(fd.Get(), &st) == 0 &&
            st.st_size == before + static_cast<off_t>(written))
            if (::ftruncate(fd.Get(), before) != 0) { /* the error below is reported anyway */ }
        if (created && ::fstat(fd.Get(), &st) == 0 && st.st_size == 0) ::unlink(host.c_str());
        Fail(err, host);
    }
    // The lines are in place: the next node may append while they reach the disk.
    if (share != Share::None) ::flock(fd.Get(), LOCK_UN);
    if (::fsync(fd.Get()) != 0 && errno != EINVAL) Fail(errno, host);
    if (::close(fd.Release()) != 0) Fail(errno, host);
}

void RemoveFile(std::string_view name) {
    std::string host = CheckedHostPath(name);
    struct stat st;
    if (::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        Refuse(host, "is a symbolic link; the door removes no link it did not make");
    if (::unlink(host.c_str()) != 0) Fail(errno, host);
}

void RenameFile(std::string_view from, std::string_view to) {
    std::string source = CheckedHostPath(from);
    std::string target = CheckedHostPath(to);
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) Fail(errno, source);
    // DOS NAME never replaces a file; ask the kernel so the check and the
    // rename are one step, and check by hand on file systems that cannot.
    int rc = ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {
        if (::lstat(target.c_str(), &st) == 0) throw DosError{RunError::FileExists};
        rc = ::rename(source.c_str(), target.c_str());
    }
    if (rc != 0) {
        if (errno == EEXIST) throw DosError{RunError::FileExists};
        if (errno == ENOENT && ::lstat(source.c_str(), &st) != 0) Fail(ENOENT, source);
        Fail(errno, target);
    }
}

RecordFile::RecordFile(std::string_view name, size_t recordSize, Mode mode, Share share)
    : recordSize_(recordSize) {
    if (recordSize == 0) throw DosError{RunError::IllegalFunctionCall};
    host_ = CheckedHostPath(name);
    fd_ = OpenOrFail(host_, mode == Mode::ReadWrite ? (O_RDWR | O_CREAT) : O_RDONLY, share);
}

void RecordFile::Fail(int err) const { platform::Fail(err, host_); }

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

uint64_t RecordFile::Bytes() const {
    if (fd_ < 0) throw DosError{RunError::BadFileNumber};
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail(errno);
    return static_cast<uint64_t>(st.st_size);
}

namespace {

// Byte offset of record `number` (from 1), or error 63 when there is none.
off_t RecordOffset(uint64_t number, size_t recordSize) {
    if (number < 1) throw DosError{RunError::BadRecordNumber};
    uint64_t index = number - 1;
    if (index > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) / recordSize - 1)
        throw DosError{RunError::BadRecordNumber};
    return static_cast<off_t>(index * recordSize);
}

}  // namespace

std::string RecordFile::Read(uint64_t number) const {
    if (fd_ < 0) throw DosError{RunError::BadFileNumber};
    off_t offset = RecordOffset(number, recordSize_);
    std::string record(recordSize_, '\0');
    size_t got = 0;
    while (got < recordSize_) {
        ssize_t n = ::pread(fd_, record.data() + got, recordSize_ - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (n == 0) break;  // past the end: the rest stays zero
        got += static_cast<size_t>(n);
    }
    return record;
}

void RecordFile::Write(uint64_t number, std::string_view bytes) {
    if (fd_ < 0) throw DosError{RunError::BadFileNumber};
    off_t offset = RecordOffset(number, recordSize_);
    std::string record(bytes.substr(0, recordSize_));
    record.resize(recordSize_, '\0');

    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail(errno);
    const off_t before = st.st_size;
    size_t done = 0;
    int err = 0;
    while (done < recordSize_) {
        ssize_t n = ::pwrite(fd_, record.data() + done, recordSize_ - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (n == 0) {
            err = ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (err == 0) return;
    // A record that would not fit is not left half on the end of the file.
    if (::fstat(fd_, &st) == 0 && st.st_size > before)
        if (::ftruncate(fd_, before) != 0) { /* the write error is what counts */ }
    if (err == EBADF) throw DosError{RunError::PathFileAccess, Cause(host_, "opened for reading only")};
    Fail(err);
}

void RecordFile::Sync() {
    if (fd_ < 0) throw DosError{RunError::BadFileNumber};
    if (::fsync(fd_) != 0 && errno != EINVAL) Fail(errno);
}

void RecordFile::Close() {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(errno);
}

}  // namespace platform
