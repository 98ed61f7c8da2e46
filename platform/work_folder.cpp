#include "platform/work_folder.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {

std::string CurrentFolder() {
    char here[PATH_MAX];
    return ::getcwd(here, sizeof here) ? std::string(here) : std::string();
}

bool EnterFolder(const std::string& path, std::string& entered, std::string& why) {
    if (::chdir(path.c_str()) != 0) {
        why = std::strerror(errno);
        return false;
    }
    entered = CurrentFolder();
    if (entered.empty()) {
        why = std::string("its name cannot be read back: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace platform
