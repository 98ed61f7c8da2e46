// A broken board against the built door: files it reads whole that are no
// plain files, or far larger than anything it needs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "tests/door_process.h"
#include "tests/fakes.h"

namespace {

struct Pipes {
    Pipes() {
        EXPECT_EQ(pipe2(toDoor, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(fromDoor, O_CLOEXEC), 0);
    }
    ~Pipes() {
        for (int fd : {toDoor[0], toDoor[1], fromDoor[0], fromDoor[1]})
            if (fd >= 0) close(fd);
    }
    // Everything the door sent to the caller, once the door has gone.
    std::string Received() {
        close(fromDoor[1]);
        fromDoor[1] = -1;
        char buf[4096];
        for (ssize_t n; (n = read(fromDoor[0], buf, sizeof buf)) > 0;) seen.append(buf, static_cast<size_t>(n));
        return seen;
    }
    // Reads what the door sends until text has come (a guard against a
    // hang, not a measure of speed).
    bool WaitFor(const std::string& text, double seconds = 20) {
        const double end = MonotonicNow() + seconds;
        while (seen.find(text) == std::string::npos && MonotonicNow() < end) {
            pollfd p{fromDoor[0], POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(fromDoor[0], buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<size_t>(n));
        }
        return seen.find(text) != std::string::npos;
    }
    void HangUp() {
        close(toDoor[1]);
        toDoor[1] = -1;
    }
    int toDoor[2], fromDoor[2];
    std::string seen;
};

TEST(BrokenBoard, FilesReadWholeMustBePlainFiles) {
    struct Case {
        const char* what;
        const char* file;
        enum { Fifo, DevZero, Directory, LinkLoop } kind;
        const char* told;  // in the error log; on the console too after the fatal report
        const char* noted;  // in the error log
    } cases[] = {
        // An unreadable drop file has a message of its own; the error log says why.
        {"drop file as a FIFO", "DOOR.SYS", Case::Fifo, "DOOR.SYS is a FIFO, not a regular file",
         "could not be read as DOOR.SYS (error 75"},
        {"drop file as /dev/zero", "DOOR.SYS", Case::DevZero, "DOOR.SYS is a device, not a regular file",
         "could not be read as DOOR.SYS (error 75"},
        {"drop file as a directory", "DOOR.SYS", Case::Directory, "DOOR.SYS: is a directory",
         "could not be read as DOOR.SYS (error 75"},
        {"drop file as a link loop", "DOOR.SYS", Case::LinkLoop, "DOOR.SYS: Too many levels of symbolic links",
         "could not be read as DOOR.SYS (error 57"},
        {"configuration as a FIFO", "SKARNVLD.CFG", Case::Fifo, "SKARNVLD.CFG is a FIFO, not a regular file",
         "ERROR 75 on "},
    };
    for (const auto& c : cases) {
        GameDirectory dir;
        dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}});
        const std::string path = dir.Path() + "/" + c.file;
        std::remove(path.c_str());
        switch (c.kind) {
            case Case::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
            case Case::DevZero: ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); break;
            case Case::Directory: ASSERT_EQ(mkdir(path.c_str(), 0700), 0); break;
            case Case::LinkLoop: ASSERT_EQ(symlink(c.file, path.c_str()), 0); break;
        }
        if (std::string(c.file) != "DOOR.SYS") dir.WriteFile("DOOR.SYS", CallerDoorSys("ERIC", 30));
        Pipes line;
        DoorProcess door(dir.Path(), "FOSSIL", line.toDoor[0], line.fromDoor[1]);
        ASSERT_TRUE(door.WaitForEnd(20)) << c.what << ": the door hangs";
        RecordProperty(std::string("seconds_") + c.file, std::to_string(door.SecondsRun()));
        RecordProperty(std::string("peak_kb_") + c.file, std::to_string(door.Usage().ru_maxrss));
        const bool drop = std::string(c.file) == "DOOR.SYS";
        const std::string told = drop ? "the drop file could not be read" : c.told;
        EXPECT_NE(door.ConsoleText().find(told), std::string::npos) << c.what << "\n" << door.ConsoleText();
        EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find(c.told), std::string::npos) << c.what;
        EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find(c.noted), std::string::npos) << c.what;
        EXPECT_EQ(line.Received(), "") << c.what;  // the caller's line is never opened
        if (kMeasureMemory) {
            EXPECT_LT(door.Usage().ru_maxrss, kMemoryBoundKb) << c.what;
        }
    }
}

TEST(BrokenBoard, AHugeDropFileCostsOnlyTheLinesRead) {
    GameDirectory dir;
    dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}});
    std::string huge = CallerDoorSys("ERIC BLOODAXE", 30);
    huge.reserve(10u << 20);
    while (huge.size() < (10u << 20)) huge += "x\r\n";
    dir.WriteFile("DOOR.SYS", huge);
    std::string().swap(huge);  // the door's peak counts this process's memory at the fork
    Pipes line;
    {
        DoorProcess door(dir.Path(), "FOSSIL", line.toDoor[0], line.fromDoor[1]);
        // The caller reaches the first question and hangs up there.
        EXPECT_TRUE(line.WaitFor("Any Key "));
        line.HangUp();
        ASSERT_TRUE(door.WaitForEnd(20));
        RecordProperty("peak_kb", std::to_string(door.Usage().ru_maxrss));
        if (kMeasureMemory) {
            EXPECT_LT(door.Usage().ru_maxrss, kMemoryBoundKb);
        }
    }
    EXPECT_NE(dir.ReadFile("SKARNVLD.LOG").find("IN: ERIC BLOODAXE "), std::string::npos);
    EXPECT_NE(dir.ReadFile("SKARNVLD.LOG").find(" Carrier Dropped\r\n"), std::string::npos);
}

TEST(BoundedReads, TextLinesTakeOnlyWhatTheirReaderNeeds) {
    GameDirectory dir;
    struct Case {
        const char* what;
        std::string text;
        platform::LineBounds bounds;
        std::vector<std::string> lines;
    } cases[] = {
        {"all lines fit", "a\r\nb\r\nc", {5, 10}, {"a", "b", "c"}},
        {"only the first lines", "a\r\nb\r\nc\r\nd\r\n", {2, 10}, {"a", "b"}},
        {"long lines cut", "abcdef\nxy\n", {5, 3}, {"abc", "xy"}},
        {"end-of-file mark", "a\r\n\x1a", {5, 10}, {"a"}},
    };
    for (const auto& c : cases) {
        dir.WriteFile("T.TXT", c.text);
        EXPECT_EQ(platform::ReadTextLines("T.TXT", platform::Share::None, c.bounds), c.lines) << c.what;
    }
}

TEST(BoundedReads, WholeFilesArePlainAndWithinTheirBound) {
    GameDirectory dir;
    dir.WriteFile("FIVE.TXT", "12345");
    EXPECT_EQ(platform::ReadFileBytes("FIVE.TXT", platform::Share::None, 5), "12345");
    EXPECT_THROW(platform::ReadFileBytes("FIVE.TXT", platform::Share::None, 4), platform::UnfitFile);
    ASSERT_EQ(mkfifo((dir.Path() + "/PIPE.TXT").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir.Path() + "/ZERO.TXT").c_str()), 0);
    ASSERT_EQ(symlink("FIVE.TXT", (dir.Path() + "/LINK.TXT").c_str()), 0);
    EXPECT_THROW(platform::ReadFileBytes("PIPE.TXT", platform::Share::None), platform::UnfitFile);
    EXPECT_THROW(platform::ReadTextLines("ZERO.TXT", platform::Share::Shared), platform::UnfitFile);
    EXPECT_EQ(platform::ReadFileBytes("LINK.TXT", platform::Share::None, 5), "12345");
}

// A trace the board's user cannot write is said where the sysop looks: in
// the error log too, since a board often sends standard error nowhere.  The
// session goes on untraced.
TEST(BrokenBoard, ATraceThatCannotBeWrittenIsNotedInTheErrorLog) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        const char* why;
        bool root;  // the case for root (else for an ordinary user)
    } cases[] = {
        {"a second name of another file", "it has more than one name (hard links)", root},
        {"another user's file", "it belongs to another user", true},
        {"a folder the door's user may not write", "Permission denied (the trace must be a file the door's user",
         false},
    };
    for (const Case& c : cases) {
        if (c.root != root) continue;  // root may write any folder; only root can give a file away
        SCOPED_TRACE(c.what);
        GameDirectory dir;
        dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}});
        dir.WriteFile("DOOR.SYS", CallerDoorSys("ERIC", 30));
        dir.WriteFile("victim", "kept\n");
        std::string trace = dir.Path() + "/door.trace";
        if (std::string(c.what) == "a second name of another file") {
            ASSERT_EQ(link((dir.Path() + "/victim").c_str(), trace.c_str()), 0);
        } else if (std::string(c.what) == "another user's file") {
            dir.WriteFile("door.trace", "");
            ASSERT_EQ(chown(trace.c_str(), 65534, 65534), 0);
            chmod(trace.c_str(), 0666);
        } else {
            ASSERT_EQ(mkdir((dir.Path() + "/closed").c_str(), 0500), 0);
            trace = dir.Path() + "/closed/door.trace";
        }
        Pipes line;
        {
            DoorProcess door(dir.Path(), "FOSSIL", line.toDoor[0], line.fromDoor[1], {{"SKARNVLD_TRACE", trace}});
            EXPECT_TRUE(line.WaitFor("Any Key ")) << "the session did not start";
            line.HangUp();
            ASSERT_TRUE(door.WaitForEnd(20));
        }
        const std::string log = dir.ReadFile("SKARNVLD.ERR");
        EXPECT_NE(log.find("NOTE on "), std::string::npos) << log;
        EXPECT_NE(log.find("cannot open the trace " + trace + ": " + c.why), std::string::npos) << log;
        EXPECT_NE(log.find("; the session is not traced\r\n"), std::string::npos) << log;
        EXPECT_EQ(dir.ReadFile("victim"), "kept\n");
        EXPECT_NE(dir.ReadFile("SKARNVLD.LOG").find(" Carrier Dropped\r\n"), std::string::npos);
    }
}

}  // namespace
