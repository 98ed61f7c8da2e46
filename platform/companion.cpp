#include "platform/companion.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {
namespace {

// The folder this program was started from (its link resolved), "" when
// the system does not say.
std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    const std::string self(path, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/') + 1);
}

}  // namespace

int ExecCompanion(const std::string& name, const std::string& installedFromHere, char** argv, std::string& tried) {
    const std::string folder = OwnFolder();
    if (folder.empty()) return errno;
    int error = ENOENT;
    for (const std::string& place : {folder + name, folder + installedFromHere + "/" + name}) {
        tried = place;
        ::execv(place.c_str(), argv);
        error = errno;
        if (error != ENOENT) break;  // there, but it would not run: say so
    }
    return error;
}

}  // namespace platform
