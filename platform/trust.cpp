#include "platform/trust.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/files.h"

namespace platform {
namespace {

// The run-time error of a file refused (path/file access error).
constexpr int AccessError = 75;

std::string UserName(uid_t uid) {
    passwd entry{}, *found = nullptr;
    std::vector<char> buffer(4096);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return "";
    return found->pw_name;
}

std::string GroupName(gid_t gid) {
    group entry{}, *found = nullptr;
    std::vector<char> buffer(4096);
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return "";
    return found->gr_name;
}

// "nobody (65534)", or the number alone for an id nobody named.
std::string Named(const std::string& name, unsigned id) {
    return name.empty() ? std::to_string(id) : name + " (" + std::to_string(id) + ")";
}

// The folders a path passes through, from "/" down to the path itself.
std::vector<std::string> FoldersOnTheWay(const std::string& path) {
    std::vector<std::string> folders = {"/"};
    std::string at;
    size_t pos = 1;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        at += "/" + part;
        folders.push_back(at);
    }
    return folders;
}

// Why another user could change an entry in the folders of this way; a
// sticky folder of root's above the last passes.
std::string OpenOnTheWay(const std::string& way) {
    const std::vector<std::string> folders = FoldersOnTheWay(way);
    for (size_t i = 0; i < folders.size(); ++i) {
        struct stat st;
        if (::stat(folders[i].c_str(), &st) != 0) return "";  // nothing there: nothing is written either
        if (!OthersMayChange(st)) continue;
        const bool above = i + 1 < folders.size();
        if (above && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && st.st_uid == 0) continue;
        return OwnerAndMode(folders[i], st);
    }
    return "";
}

}  // namespace

bool OthersMayChange(const struct stat& st) {
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) return true;
    if (st.st_mode & S_IWOTH) return true;
    return (st.st_mode & S_IWGRP) && st.st_gid != 0;
}

std::string OwnerAndMode(const std::string& path, const struct stat& st) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return path + " (owner " + Named(UserName(st.st_uid), st.st_uid) + ", group " +
           Named(GroupName(st.st_gid), st.st_gid) + ", mode " + mode + ")";
}

std::string AbsoluteName(std::string_view name) {
    const std::string host = name.empty() ? "." : HostPath(name);
    if (!host.empty() && host[0] == '/') return host;
    std::unique_ptr<char, decltype(&std::free)> here(::getcwd(nullptr, 0), &std::free);
    const std::string folder = here ? here.get() : ".";
    if (host == ".") return folder;
    const std::string rest = host.rfind("./", 0) == 0 ? host.substr(2) : host;
    return folder == "/" ? "/" + rest : folder + "/" + rest;
}

std::string OwnerName(std::string_view name) {
    struct stat st;
    if (::stat((name.empty() ? std::string(".") : HostPath(name)).c_str(), &st) != 0) return "";
    const std::string user = UserName(st.st_uid);
    return user.empty() ? std::to_string(st.st_uid) : user;
}

std::string OpenToOthers(std::string_view name) {
    struct stat st;
    if (::stat((name.empty() ? std::string(".") : HostPath(name)).c_str(), &st) != 0) return "";
    return OthersMayChange(st) ? OwnerAndMode(AbsoluteName(name), st) : "";
}

std::string FolderOpenToOthers(std::string_view folder) {
    const std::string given = AbsoluteName(folder);
    std::string why = OpenOnTheWay(given);
    if (!why.empty()) return why;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(given.c_str(), nullptr), &std::free);
    return real ? OpenOnTheWay(real.get()) : "";
}

void RefuseWhereOthersMayChange(std::string_view file) {
    if (!RunningAsRoot()) return;
    const std::string host = HostPath(file);
    const size_t slash = host.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    const std::string why = FolderOpenToOthers(folder);
    if (why.empty()) return;
    throw RefusedFile{{AccessError, host + ": another user can write where it goes, " + why +
                                        "; run as root, the door writes no file there"}};
}

}  // namespace platform
