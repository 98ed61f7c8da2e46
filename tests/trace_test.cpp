// The sysop's trace file: opened only where it is safe, records dated and
// bounded, a caller's bytes unable to forge a record.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "platform/files.h"
#include "platform/trace.h"
#include "tests/fakes.h"

namespace {

TEST(Trace, OpenedOnlyWhereItIsSafe) {
    enum class Planted { Nothing, OldTrace, Link, Fifo, Folder, SecondName, OthersFile };
    struct Case {
        Planted planted;
        bool opens;
        const char* why;
    } cases[] = {
        {Planted::Nothing, true, ""},
        {Planted::OldTrace, true, ""},
        {Planted::Link, false, "symbolic link"},
        {Planted::Fifo, false, "not a regular file"},
        {Planted::Folder, false, "Is a directory"},
        // The caller's name and keys must not go where another user chose:
        // into a second name of any file, or into another user's file.
        {Planted::SecondName, false, "it has more than one name (hard links)"},
        {Planted::OthersFile, false, "uid 65534), not the door's user "},
    };
    for (const auto& c : cases) {
        if (c.planted == Planted::OthersFile && geteuid() != 0) continue;  // only root can give a file away
        GameDirectory dir;
        const std::string path = dir.Path() + "/trace";
        dir.WriteFile("victim", "kept\n");
        if (c.planted == Planted::OldTrace) dir.WriteFile("trace", "an earlier session\n");
        const int planted = c.planted == Planted::Link         ? symlink((dir.Path() + "/victim").c_str(), path.c_str())
                            : c.planted == Planted::Fifo       ? mkfifo(path.c_str(), 0600)
                            : c.planted == Planted::Folder     ? mkdir(path.c_str(), 0700)
                            : c.planted == Planted::SecondName ? link((dir.Path() + "/victim").c_str(), path.c_str())
                                                               : 0;
        if (c.planted == Planted::OthersFile) {
            dir.WriteFile("trace", "");
            ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
            chmod(path.c_str(), 0666);
        }
        ASSERT_EQ(planted, 0);
        SCOPED_TRACE(static_cast<int>(c.planted));

        std::string failure;
        EXPECT_EQ(platform::StartTrace(path, failure), c.opens) << failure;
        EXPECT_EQ(platform::Tracing(), c.opens);
        EXPECT_NE(failure.find(c.why), std::string::npos) << failure;
        platform::Trace("a record");
        platform::StopTrace();
        EXPECT_EQ(dir.ReadFile("victim"), "kept\n");
        if (!c.opens) continue;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        if (c.planted == Planted::Nothing) {
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        const std::string trace = dir.ReadFile("trace");
        EXPECT_EQ(trace.rfind(c.planted == Planted::OldTrace ? "an earlier session\n" : "", 0), 0u) << trace;
        EXPECT_NE(trace.find("] a record\n"), std::string::npos) << trace;
    }
}

TEST(Trace, RecordsAreDatedEscapedAndBounded) {
    GameDirectory dir;
    std::string failure;
    ASSERT_TRUE(platform::StartTrace(dir.Path() + "/trace", failure)) << failure;
    platform::Trace("caller \"EVE\r\nforged record\x1b[2J\"");
    platform::TraceBytes("in", "\x1b[A\r");
    platform::TraceBytes("out", std::string(platform::kTraceBytesShown + 36, 'x'));
    platform::StopTrace();
    platform::Trace("after the stop");

    const std::string trace = dir.ReadFile("trace");
    const std::string pid = std::to_string(getpid());
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} \[)" + pid + R"(\] )";
    const std::string x64 = "78( 78){" + std::to_string(platform::kTraceBytesShown - 1) + "}";
    const std::regex expected(stamp + R"(caller "EVE\\x0d\\x0aforged record\\x1b\[2J"\n)" + stamp +
                              R"(in 4 bytes: 1b 5b 41 0d \|\.\[A\.\|\n)" + stamp + "out " +
                              std::to_string(platform::kTraceBytesShown + 36) + " bytes: " + x64 + R"( \|x{)" +
                              std::to_string(platform::kTraceBytesShown) + R"(}\| and 36 more\n)");
    EXPECT_TRUE(std::regex_match(trace, expected)) << trace;
}

// A lock another node holds is traced as waited for and as given up on.
TEST(Trace, ALockHeldElsewhereIsWaitedForInTheTrace) {
    GameDirectory dir;
    dir.WriteFile("SKARNVLD.LOG", "");
    const int other = open((dir.Path() + "/SKARNVLD.LOG").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    std::string failure;
    ASSERT_TRUE(platform::StartTrace(dir.Path() + "/trace", failure)) << failure;
    platform::SetLockWait(0.05);
    EXPECT_THROW(platform::AppendTextLines("SKARNVLD.LOG", {"a line"}, platform::Share::Exclusive), platform::DosError);
    platform::SetLockWait(0);
    platform::StopTrace();
    close(other);
    const std::string trace = dir.ReadFile("trace");
    EXPECT_NE(trace.find("lock: SKARNVLD.LOG is held elsewhere; the exclusive lock is waited for up to 0.05"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("lock: SKARNVLD.LOG: gave up after "), std::string::npos) << trace;
}

}  // namespace
