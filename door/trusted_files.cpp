#include "door/trusted_files.h"

#include <string>

#include "door/errortrap.h"
#include "door/session.h"
#include "platform/files.h"
#include "platform/trust.h"

namespace {

// The start-up failure's number: a file refused, as for a planted link.
constexpr int AccessError = 75;

// How the sysop mends it: the door run as the file's owner when that is a
// user of its own (the board's), else the file made root's alone.
std::string Remedy(const std::string& name, const std::string& what) {
    const std::string owner = platform::OwnerName(name);
    std::string remedy = "; run the door as the board's user";
    if (owner != "root" && owner != "0" && !owner.empty()) remedy += " (runuser -u " + owner + " -- COMMAND)";
    return remedy + ", or make the " + what + " root's alone (chown root, chmod go-w)";
}

}  // namespace

void RequireTrustedGameDirectory() {
    if (!platform::RunningAsRoot()) return;
    const std::string folder = platform::OpenToOthers(".");
    if (!folder.empty()) {
        Session.GameDirectoryRefused = true;
        LibraryFailure("run as root, the door refuses a game directory that another user can write: " + folder +
                           Remedy(".", "folder"),
                       AccessError);
    }
    const std::string config = platform::OpenToOthers(Session.ConfigPath);
    if (!config.empty())
        LibraryFailure("run as root, the door refuses a configuration file that another user can write: " + config +
                           Remedy(Session.ConfigPath, "file"),
                       AccessError);
}
