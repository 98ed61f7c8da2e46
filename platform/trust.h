// Who besides the door may change a file or a folder.  A door run as root
// must not let another user choose what root writes: as sshd's StrictModes
// does, it takes a file or folder only when root or the door's own user
// owns it and nobody else may write it (a group of root's own counts as
// root's).  Each answer that finds another user says which path, its owner
// and its mode, for the sysop's report.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace platform {

// Whether a user other than root and the door's own may change what st
// describes: another user owns it, or its group (other than root's) or
// everyone may write it.
bool OthersMayChange(const struct stat& st);

// "PATH (owner user 65534 nobody, mode 0755)": the facts the sysop needs to
// mend it.
std::string OwnerAndMode(const std::string& path, const struct stat& st);

// The name of the user who owns the file or folder at name (its number
// when nobody named it); "" when nothing is there.
std::string OwnerName(std::string_view name);

// Why another user may change the file or folder at name (a DOS name; a link
// there is followed): empty when nobody else may, or when nothing is there.
std::string OpenToOthers(std::string_view name);

// Why another user could change what is written in folder (a DOS name):
// the folder itself, or any folder above it, is open to others, on the way
// its name takes and on the way to where it really is.  A folder of root's
// with the sticky bit (/tmp) passes as one above, since nobody may rename
// what is not theirs in it.  Empty when only root and the door's user can.
std::string FolderOpenToOthers(std::string_view folder);

// Run as root, refuses (RefusedFile) a file (a DOS name) that is to be
// written in a folder FolderOpenToOthers finds open: another user could
// turn it into any file root may write.  Does nothing for an ordinary user.
void RefuseWhereOthersMayChange(std::string_view file);

// The name as the sysop finds it: an absolute path of the host (the current
// folder's path before a relative name; "." is the current folder itself).
std::string AbsoluteName(std::string_view name);

}  // namespace platform
