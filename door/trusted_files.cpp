#include "door/trusted_files.h"

#include <string>

#include "door/errortrap.h"
#include "door/session.h"
#include "platform/files.h"
#include "platform/trust.h"

namespace {

// The start-up failure's number: a file refused, as for a planted link.
constexpr int AccessError = 75;

}  // namespace

void RequireTrustedGameDirectory() {
    if (!platform::RunningAsRoot()) return;
    const std::string folder = platform::OpenToOthers(".");
    if (!folder.empty()) {
        Session.GameDirectoryRefused = true;
        LibraryFailure("run as root, the door refuses a game directory that another user can write: " + folder +
                           "; run the door as the board's user (runuser -u USER -- COMMAND), or make the "
                           "folder root's alone",
                       AccessError);
    }
    const std::string config = platform::OpenToOthers(Session.ConfigPath);
    if (!config.empty())
        LibraryFailure("run as root, the door refuses a configuration file that another user can write: " + config +
                           "; make it root's alone (chown root, chmod 644)",
                       AccessError);
}
