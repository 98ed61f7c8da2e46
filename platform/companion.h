// Another program of this package taking over the process (the same process
// id, descriptors and environment): looked for beside this program, as in
// the build tree, then at its installed place relative to this program.
#pragma once

#include <string>

namespace platform {

// Replaces the process with the program `name` run with argv.  Returns only
// when neither place has it: errno of the failure, the path tried last in
// `tried`.
int ExecCompanion(const std::string& name, const std::string& installedFromHere, char** argv, std::string& tried);

}  // namespace platform
