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
    // On a terminal of its own (script's pty), as a sysop starts it.
    const std::string screen =
        Output("cd " + Quote(dir.Path()) + " && script -qec 'alone/skarnvld LOCAL' /dev/null </dev/null");
    for (const std::string& told : {screen, dir.ReadFile("SKARNVLD.ERR")}) {
        EXPECT_NE(told.find("The local screen needs " + alone + "/"), std::string::npos) << told;
        EXPECT_NE(told.find("skarnvld-console: No such file or directory"), std::string::npos) << told;
    }
}

}  // namespace
