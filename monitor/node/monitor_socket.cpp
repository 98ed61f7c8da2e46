#include "monitor/node/monitor_socket.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace monitor {
namespace {

// Connections a node holds waiting for accept().
constexpr int kBacklog = 8;

std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

bool MemberOf(uid_t uid, gid_t primary, gid_t group) {
    if (primary == group) return true;
    passwd pw{}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgrouplist(pw.pw_name, primary, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (getgrouplist(pw.pw_name, primary, groups.data(), &count) < 0) return false;
    }
    groups.resize(static_cast<size_t>(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects a socket to path: 0, or the errno of the failure.
int ConnectTo(int fd, const std::string& path) {
    sockaddr_un address;
    if (!FillAddress(path, address)) return ENAMETOOLONG;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    return errno;
}

// What stands at an entry: nothing, a socket somebody listens on, or a
// leftover (a socket nobody answers on, or anything else: only this user can
// have put it in the folder).
enum class Occupant { None, Live, Leftover, Directory };

Occupant Inspect(const Folder& folder, const std::string& entry) {
    struct stat st;
    if (fstatat(folder.fd.Get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Occupant::None;
    if (S_ISDIR(st.st_mode)) return Occupant::Directory;
    if (!S_ISSOCK(st.st_mode)) return Occupant::Leftover;
    Fd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!probe.Valid()) return Occupant::Live;  // cannot tell: leave it alone
    const int rc = ConnectTo(probe.Get(), EntryPath(folder, entry));
    return rc == ECONNREFUSED ? Occupant::Leftover : Occupant::Live;
}

// Binds fd to the entry with the socket file made 0600 (0660 when shared)
// from the start, so there is no moment in which it is open to others.
int BindEntry(const Folder& folder, int fd, const std::string& entry) {
    sockaddr_un address;
    if (!FillAddress(EntryPath(folder, entry), address)) return ENAMETOOLONG;
    const mode_t previous = umask(folder.groupShared ? 0117 : 0177);
    const int rc = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    umask(previous);
    return rc == 0 ? 0 : error;
}

// Locks the folder for the duration of a claim or a release.
class FolderLock {
public:
    explicit FolderLock(const Folder& folder) : fd_(folder.fd.Get()) {
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() { flock(fd_, LOCK_UN); }

private:
    int fd_;
};

bool TryEntry(Folder& folder, const std::string& entry, Listener& listener, std::string& error) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!fd.Valid()) {
            error = Why("socket");
            return false;
        }
        const int rc = BindEntry(folder, fd.Get(), entry);
        if (rc == EADDRINUSE) {
            const Occupant who = Inspect(folder, entry);
            if (who == Occupant::Live || who == Occupant::Directory) return false;
            if (who == Occupant::Leftover) unlinkat(folder.fd.Get(), entry.c_str(), 0);
            continue;
        }
        if (rc != 0) {
            errno = rc;
            error = Why("bind " + entry);
            return false;
        }
        struct stat st;
        if (fstatat(folder.fd.Get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) {
            error = "the socket " + entry + " vanished as it was made";
            return false;
        }
        // In a shared folder without the set-group-ID bit the socket would
        // take this user's own group.
        // Where that fails (a user outside the folder's group) the socket
        // stays this user's alone: the sysop's monitor, run as this user,
        // still reaches it, so the node goes on.
        if (folder.groupShared && st.st_gid != folder.group &&
            fchownat(folder.fd.Get(), entry.c_str(), static_cast<uid_t>(-1), folder.group, AT_SYMLINK_NOFOLLOW) != 0) {
        }
        if (listen(fd.Get(), kBacklog) != 0) {
            error = Why("listen");
            unlinkat(folder.fd.Get(), entry.c_str(), 0);
            return false;
        }
        listener.fd = std::move(fd);
        listener.entry = entry;
        listener.dev = st.st_dev;
        listener.ino = st.st_ino;
        return true;
    }
    return false;
}

// Sockets that nodes killed before they could remove them left behind.
// Under the folder's lock no node is between its bind and its listen, so a
// socket nobody answers on is nobody's.
void SweepLeftovers(const Folder& folder) {
    for (const std::string& entry : SocketEntries(folder)) {
        struct stat st;
        if (fstatat(folder.fd.Get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) continue;
        if (Inspect(folder, entry) == Occupant::Leftover) unlinkat(folder.fd.Get(), entry.c_str(), 0);
    }
}

}  // namespace

bool OpenFolder(const std::string& path, bool create, Folder& folder, std::string& error) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Fd fd(open(path.c_str(), flags));
    if (!fd.Valid() && errno == ENOENT && create) {
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            error = Why("cannot make the folder " + path);
            return false;
        }
        fd.Reset(open(path.c_str(), flags));
    }
    if (!fd.Valid()) {
        error = errno == ELOOP || errno == ENOTDIR ? path + " is not a folder (a link or a file stands there)"
                                                   : Why("cannot open the folder " + path);
        return false;
    }
    struct stat st;
    if (fstat(fd.Get(), &st) != 0) {
        error = Why("cannot look at " + path);
        return false;
    }
    const bool shared = (st.st_mode & S_IRWXG) == S_IRWXG;
    if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !shared)) {
        error = path + " may be written by other users: refused (make it 0700, or 2770 to share it with its group)";
        return false;
    }
    const uid_t self = geteuid();
    if (st.st_uid != self && !(shared && MemberOf(self, getegid(), st.st_gid))) {
        error = path + " belongs to another user: refused";
        return false;
    }
    folder.fd = std::move(fd);
    folder.path = path;
    folder.groupShared = shared;
    folder.owner = st.st_uid;
    folder.group = st.st_gid;
    return true;
}

std::string EntryPath(const Folder& folder, const std::string& entry) {
    static const bool proc = access("/proc/self/fd", X_OK) == 0;
    if (!proc) return folder.path + "/" + entry;
    return "/proc/self/fd/" + std::to_string(folder.fd.Get()) + "/" + entry;
}

bool PeerOf(int socket, Peer& peer) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
    peer.pid = cred.pid;
    peer.uid = cred.uid;
    peer.gid = cred.gid;
    return true;
}

bool PeerAllowed(const Peer& peer, uid_t self, const Folder& folder) {
    if (peer.uid == self) return true;
    if (!folder.groupShared) return false;
    return peer.uid == folder.owner || MemberOf(peer.uid, peer.gid, folder.group);
}

std::string EntryName(const std::string& node) {
    std::string name;
    for (char c : node.substr(0, 32)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        name += plain ? c : '_';
    }
    if (name.empty()) name = "_";
    return name + ".sock";
}

bool Listen(Folder& folder, const std::string& node, Listener& listener, std::string& error) {
    FolderLock lock(folder);
    SweepLeftovers(folder);
    const std::string first = EntryName(node);
    if (TryEntry(folder, first, listener, error)) return true;
    if (!error.empty()) return false;
    const std::string second = first.substr(0, first.size() - 5) + "~" + std::to_string(getpid()) + ".sock";
    if (TryEntry(folder, second, listener, error)) return true;
    if (error.empty()) error = "the socket names " + first + " and " + second + " are both taken";
    return false;
}

void Unlisten(Folder& folder, Listener& listener) {
    if (!listener.fd.Valid()) return;
    if (folder.fd.Valid()) {
        FolderLock lock(folder);
        struct stat st;
        if (fstatat(folder.fd.Get(), listener.entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_dev == listener.dev && st.st_ino == listener.ino)
            unlinkat(folder.fd.Get(), listener.entry.c_str(), 0);
    }
    listener.fd.Reset();
    listener.entry.clear();
}

std::vector<std::string> SocketEntries(const Folder& folder) {
    std::vector<std::string> names;
    const int fd = fcntl(folder.fd.Get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return names;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return names;
    }
    // The duplicate shares the folder's read position with every earlier look.
    rewinddir(dir);
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0 && name[0] != '.')
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int ConnectNode(const Folder& folder, const std::string& entry, std::string& error, bool* refused) {
    if (refused) *refused = false;
    struct stat st;
    if (fstatat(folder.fd.Get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) {
        error = entry + " is not a node's socket";
        return -1;
    }
    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        error = Why("socket");
        return -1;
    }
    if (const int rc = ConnectTo(fd.Get(), EntryPath(folder, entry)); rc != 0) {
        if (refused) *refused = rc == ECONNREFUSED;
        errno = rc;
        error = rc == ECONNREFUSED ? entry + ": no node answers (left over from a node that ended)"
                                   : Why("cannot reach " + entry);
        return -1;
    }
    Peer peer;
    if (!PeerOf(fd.Get(), peer)) {
        error = Why("cannot tell who answers on " + entry);
        return -1;
    }
    if (!PeerAllowed(peer, geteuid(), folder)) {
        error = entry + ": answered by user " + std::to_string(peer.uid) + ", not the door's user: refused";
        return -1;
    }
    return fd.Release();
}

}  // namespace monitor
