// The door hands a session with a local screen to skarnvld-console; a door
// installed without it says so, where a sysop's start-up failure is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/fakes.h"
#include "tests/shell.h"

namespace {

namespace fs = std::filesystem;

TEST(ConsoleProgram, ALocalSessionWithoutItIsAStartUpFailureNamingIt) {
    GameDirectory dir;
    const std::string alone = dir.Path() + "/alone";
    fs::create_directory(alone);
    fs::copy_file(SKARNVLD_BINARY, alone + "/skarnvld");
    Output("cd " + Quote(dir.Path()) + " && alone/skarnvld LOCAL </dev/null >/dev/null 2>errors");
    for (const char* file : {"errors", "SKARNVLD.ERR"}) {
        const std::string told = dir.ReadFile(file);
        SCOPED_TRACE(file);
        EXPECT_NE(told.find("The local screen needs " + alone + "/"), std::string::npos) << told;
        EXPECT_NE(told.find("skarnvld-console: No such file or directory"), std::string::npos) << told;
    }
}

}  // namespace
