// DOS file semantics: name mapping, error numbers, share locks, records,
// text lines, and that a failed write never leaves a torn file.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "tests/fakes.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[PATH_MAX];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldCwd_ = buf;
        char tmpl[] = "/tmp/skfiles.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        // A test may have left a directory read-only.
        for (auto& e : fs::recursive_directory_iterator(dir_))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::set<std::string> Entries(const std::string& path = ".") {
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(path)) names.insert(e.path().filename().string());
        return names;
    }
    // The DOS error number op throws, 0 when it succeeds.
    static int ErrorOf(const std::function<void()>& op) {
        try {
            op();
        } catch (const DosError& e) {
            return e.number;
        }
        return 0;
    }
    // Runs op in a child process; its result is the child's exit code, or
    // -1 when the child did not exit normally.
    static int InChild(const std::function<int()>& op) {
        pid_t pid = fork();
        if (pid == 0) _exit(op());
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir_, oldCwd_;
};

TEST_F(FilesTest, HostPathMapsDosNames) {
    fs::create_directory("GAME");
    Put("GAME/SKARNVLD.DAT", "x");
    Put("Mixed.Txt", "x");
    std::string dosDir = dir_;
    std::replace(dosDir.begin(), dosDir.end(), '/', '\\');

    const struct {
        std::string dos, host;
    } cases[] = {
        {"C:" + dosDir + "\\game\\skarnvld.dat", dir_ + "/GAME/SKARNVLD.DAT"},
        {"C:GAME\\SKARNVLD.DAT", "GAME/SKARNVLD.DAT"},
        {"c:\\", "/"},
        {"game\\skarnvld.dat", "GAME/SKARNVLD.DAT"},
        {"Game/Skarnvld.Dat", "GAME/SKARNVLD.DAT"},
        {"GAME\\\\SKARNVLD.DAT", "GAME/SKARNVLD.DAT"},
        {"MIXED.TXT", "Mixed.Txt"},
        {"game\\New.Txt", "GAME/New.Txt"},
        {"NoDir\\game\\New.Txt", "NoDir/game/New.Txt"},
        {"game\\skarnvld.dat\\x", "GAME/SKARNVLD.DAT/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(HostPath(c.dos), c.host) << c.dos;

    // The operations go through the same mapping: no second file in another case.
    EXPECT_EQ(ReadFileBytes("game\\skarnvld.dat", Share::None), "x");
    WriteTextLines("MIXED.TXT", {"new"}, Share::Exclusive);
    WriteTextLines("Fresh.Cfg", {"new"}, Share::Exclusive);
    EXPECT_EQ(Entries(), (std::set<std::string>{"GAME", "Mixed.Txt", "Fresh.Cfg"}));
    EXPECT_EQ(Get("Mixed.Txt"), "new\r\n");
    EXPECT_TRUE(FileExists("gAmE\\SkArNvLd.DaT"));
    EXPECT_FALSE(FileExists("GAME"));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FilesTest, HostPathPrefersExactMatch) {
    Put("abc", "lower");
    Put("ABC", "upper");
    EXPECT_EQ(HostPath("abc"), "abc");
    EXPECT_EQ(HostPath("ABC"), "ABC");
    std::string other = HostPath("Abc");
    EXPECT_TRUE(other == "abc" || other == "ABC") << other;
    EXPECT_EQ(HostPath("aBC"), other);  // the same choice for every spelling
}

TEST_F(FilesTest, ErrorNumbers) {
    Put("PLAIN.DAT", "data");
    Put("OTHER.DAT", "other");
    fs::create_directory("SUB");
    const struct {
        const char* what;
        std::function<void()> op;
        int number;
    } cases[] = {
        {"missing file", [] { ReadFileBytes("NOSUCH.DAT", Share::None); }, 53},
        {"missing file in a directory", [] { ReadTextLines("sub\\nosuch.dat", Share::Shared); }, 53},
        {"missing record file", [] { RecordFile("NOSUCH.DAT", 10, RecordFile::Mode::Read, Share::None); }, 53},
        {"remove missing", [] { RemoveFile("NOSUCH.DAT"); }, 53},
        {"rename missing", [] { RenameFile("NOSUCH.DAT", "NEW.DAT"); }, 53},
        {"rename onto a file", [] { RenameFile("PLAIN.DAT", "other.dat"); }, 58},
        {"missing directory", [] { ReadFileBytes("NODIR\\X.DAT", Share::None); }, 76},
        {"missing directory, append", [] { AppendTextLines("NODIR\\X.LOG", {"x"}, Share::None); }, 76},
        {"missing directory, replace", [] { WriteTextLines("NODIR\\X.TXT", {"x"}, Share::Exclusive); }, 76},
        {"missing directory, records",
         [] { RecordFile("NODIR\\X.DAT", 10, RecordFile::Mode::ReadWrite, Share::None); }, 76},
        {"rename into a missing directory", [] { RenameFile("PLAIN.DAT", "NODIR\\PLAIN.DAT"); }, 76},
        {"file as a directory", [] { ReadFileBytes("PLAIN.DAT\\X", Share::None); }, 76},
        {"empty name", [] { ReadFileBytes("", Share::None); }, 64},
        {"drive only", [] { WriteFileBytes("C:", "x", Share::None); }, 64},
        {"NUL in name", [] { AppendTextLines(std::string("A\0B", 3), {"x"}, Share::None); }, 64},
        {"name too long", [] { ReadFileBytes(std::string(300, 'A'), Share::None); }, 64},
        {"directory read as a file", [] { ReadFileBytes("SUB", Share::None); }, 75},
        {"write to a read-only record file",
         [] { RecordFile("PLAIN.DAT", 4, RecordFile::Mode::Read, Share::None).Write(1, "x"); }, 75},
        {"record 0 read", [] { RecordFile("PLAIN.DAT", 4, RecordFile::Mode::Read, Share::None).Read(0); }, 63},
        {"record 0 write",
         [] { RecordFile("PLAIN.DAT", 4, RecordFile::Mode::ReadWrite, Share::None).Write(0, "x"); }, 63},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.op), c.number) << c.what;
    EXPECT_EQ(Get("PLAIN.DAT"), "data");
    EXPECT_EQ(Get("OTHER.DAT"), "other");
}

TEST_F(FilesTest, RemoveAndRename) {
    Put("OLD.DAT", "kept");
    RenameFile("old.dat", "New.Dat");
    EXPECT_EQ(Entries(), std::set<std::string>{"New.Dat"});
    EXPECT_EQ(Get("New.Dat"), "kept");
    RemoveFile("NEW.DAT");
    EXPECT_TRUE(Entries().empty());
}

// flock locks belong to the open file description, so a second open in this
// process meets the first one's lock just as another node would.
TEST_F(FilesTest, ShareModesConflict) {
    const Share S = Share::Shared, X = Share::Exclusive, N = Share::None;
    const struct {
        Share held, wanted;
        bool conflict;
    } pairs[] = {
        {S, S, false}, {S, X, true}, {X, S, true}, {X, X, true}, {N, X, false}, {X, N, false},
    };
    const struct {
        const char* what;
        std::function<void(Share)> op;
        bool writes;
    } ops[] = {
        {"record open", [](Share s) { RecordFile("LOCK.DAT", 4, RecordFile::Mode::ReadWrite, s); }, false},
        {"read bytes", [](Share s) { ReadFileBytes("LOCK.DAT", s); }, false},
        {"read lines", [](Share s) { ReadTextLines("LOCK.DAT", s); }, false},
        {"replace", [](Share s) { WriteTextLines("LOCK.DAT", {"new"}, s); }, true},
        {"append", [](Share s) { AppendTextLines("LOCK.DAT", {"new"}, s); }, true},
    };
    for (const auto& p : pairs) {
        for (const auto& o : ops) {
            Put("LOCK.DAT", "old\r\n");
            RecordFile holder("LOCK.DAT", 4, RecordFile::Mode::ReadWrite, p.held);
            int number = ErrorOf([&] { o.op(p.wanted); });
            EXPECT_EQ(number, p.conflict ? 70 : 0)
                << o.what << " held " << int(p.held) << " wanted " << int(p.wanted);
            if (p.conflict) {
                EXPECT_EQ(Get("LOCK.DAT"), "old\r\n") << o.what;
            }
        }
    }
    // Once the holder has closed, the file is free again.
    { RecordFile holder("LOCK.DAT", 4, RecordFile::Mode::ReadWrite, X); }
    EXPECT_EQ(ErrorOf([] { ReadFileBytes("LOCK.DAT", Share::Exclusive); }), 0);
}

TEST_F(FilesTest, LockHeldByAnotherProcess) {
    Put("CHAMP.CHP", "c");
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    if (pid == 0) {
        RecordFile held("CHAMP.CHP", 1, RecordFile::Mode::ReadWrite, Share::Exclusive);
        char c = 'r';
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(1);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(ErrorOf([] { ReadFileBytes("champ.chp", Share::Shared); }), 70);
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status;
    waitpid(pid, &status, 0);
    EXPECT_EQ(ErrorOf([] { ReadFileBytes("champ.chp", Share::Shared); }), 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// Another process that holds CHAMP.CHP exclusively until it is told to let
// go; `after` seconds after being told, it does.
class Holder {
public:
    explicit Holder(double after) {
        EXPECT_EQ(pipe(ready_), 0);
        EXPECT_EQ(pipe(go_), 0);
        pid_ = fork();
        if (pid_ == 0) {
            RecordFile held("CHAMP.CHP", 1, RecordFile::Mode::ReadWrite, Share::Exclusive);
            char c = 'r';
            if (write(ready_[1], &c, 1) != 1 || read(go_[0], &c, 1) != 1) _exit(1);
            usleep(static_cast<useconds_t>(after * 1e6));
            _exit(0);
        }
        char c;
        EXPECT_EQ(read(ready_[0], &c, 1), 1);
    }
    void LetGo() {
        if (told_) return;
        told_ = true;
        EXPECT_EQ(write(go_[1], "x", 1), 1);
    }
    ~Holder() {
        LetGo();
        int status;
        waitpid(pid_, &status, 0);
        for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) close(fd);
    }

private:
    pid_t pid_ = -1;
    int ready_[2] = {-1, -1}, go_[2] = {-1, -1};
    bool told_ = false;
};

struct LockWaitReset {
    ~LockWaitReset() { SetLockWait(0); }
};

// With a lock wait, an open sleeps until the holder lets go and then goes
// on; without one it fails at once.
TEST_F(FilesTest, LockWaitSleepsUntilTheHolderLetsGo) {
    LockWaitReset reset;
    Put("CHAMP.CHP", "c");
    Holder holder(0.2);
    EXPECT_EQ(ErrorOf([] { ReadFileBytes("champ.chp", Share::Shared); }), 70);
    EXPECT_EQ(LastLockWait(), 0);
    SetLockWait(20);
    holder.LetGo();
    EXPECT_EQ(ErrorOf([] { AppendTextLines("champ.chp", {"after"}, Share::Exclusive); }), 0);
    EXPECT_EQ(LastLockWait(), 0);
    EXPECT_EQ(Get("CHAMP.CHP"), "cafter\r\n");
}

// A node that dies holding a lock lets go of it as it dies: the waiting
// open goes on.
TEST_F(FilesTest, LockWaitEndsWhenTheHolderDies) {
    LockWaitReset reset;
    Put("CHAMP.CHP", "c");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        RecordFile held("CHAMP.CHP", 1, RecordFile::Mode::ReadWrite, Share::Exclusive);
        char c = 'r';
        if (write(ready[1], &c, 1) != 1) _exit(1);
        for (;;) pause();
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    std::thread killer([&] {
        usleep(100'000);
        kill(holder, SIGKILL);
    });
    SetLockWait(20);
    EXPECT_EQ(ErrorOf([] { RecordFile("CHAMP.CHP", 1, RecordFile::Mode::ReadWrite, Share::Exclusive); }), 0);
    killer.join();
    int status;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    close(ready[0]);
    close(ready[1]);
}

// A lock held past the wait: 70, after the whole wait and not before, the
// file untouched; and no wake-up of the wait is left to cut short what the
// program does next.
TEST_F(FilesTest, LockWaitEndsAtItsDeadline) {
    LockWaitReset reset;
    Put("CHAMP.CHP", "c");
    Holder holder(0);
    SetLockWait(0.3);
    const struct {
        const char* what;
        std::function<void()> op;
    } ops[] = {
        {"record open", [] { RecordFile("CHAMP.CHP", 1, RecordFile::Mode::ReadWrite, Share::Shared); }},
        {"replace", [] { WriteTextLines("CHAMP.CHP", {"new"}, Share::Exclusive); }},
        {"append", [] { AppendTextLines("CHAMP.CHP", {"new"}, Share::Exclusive); }},
    };
    for (const auto& o : ops) {
        EXPECT_EQ(ErrorOf(o.op), 70) << o.what;
        EXPECT_GE(LastLockWait(), 0.3) << o.what;
        EXPECT_EQ(Get("CHAMP.CHP"), "c") << o.what;
        timespec pause{0, 30'000'000};
        EXPECT_EQ(nanosleep(&pause, nullptr), 0) << o.what << ": interrupted after the wait";
    }
    EXPECT_EQ(Entries(), std::set<std::string>{"CHAMP.CHP"}) << "a temporary file was left";
}

// A file that holds what was read at a moment: replaced by what was read
// later, left alone for what was read earlier, and replaced after all when
// the newer stamp lies further ahead than a writer's reading could (a clock
// set back).
TEST_F(FilesTest, ReplaceUnlessNewerKeepsTheLatestReading) {
    auto stampOf = [](const std::string& path) {
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    };
    const int64_t now = StampNow();
    for (Share share : {Share::None, Share::Exclusive}) {
        std::remove("BULL.ASC");
        EXPECT_TRUE(ReplaceTextLinesUnlessNewer("BULL.ASC", {"first"}, now, share));
        EXPECT_EQ(Get("BULL.ASC"), "first\r\n");
        EXPECT_EQ(stampOf("BULL.ASC"), now);
        EXPECT_FALSE(ReplaceTextLinesUnlessNewer("BULL.ASC", {"earlier"}, now - 1000, share));
        EXPECT_EQ(Get("BULL.ASC"), "first\r\n");
        EXPECT_TRUE(ReplaceTextLinesUnlessNewer("BULL.ASC", {"later"}, now + 1000, share));
        EXPECT_EQ(Get("BULL.ASC"), "later\r\n");
        EXPECT_EQ(stampOf("BULL.ASC"), now + 1000);
        EXPECT_TRUE(ReplaceTextLinesUnlessNewer("BULL.ASC", {"set back"}, now - 120'000'000'000, share));
        EXPECT_EQ(Get("BULL.ASC"), "set back\r\n");
        EXPECT_EQ(Entries(), std::set<std::string>{"BULL.ASC"});
    }
}

TEST_F(FilesTest, RecordsAreFixedSizeAndZeroFilledPastTheEnd) {
    const std::string zeros(8, '\0');
    {
        RecordFile f("PLAYERS.DAT", 8, RecordFile::Mode::ReadWrite, Share::Shared);
        EXPECT_EQ(f.Count(), 0u);
        EXPECT_EQ(f.Read(1), zeros);
        f.Write(3, "abc");
        f.Write(1, "0123456789");  // cut to the record size
        f.Sync();
        EXPECT_EQ(f.Bytes(), 24u);
        EXPECT_EQ(f.Count(), 3u);
        EXPECT_EQ(f.Read(1), "01234567");
        EXPECT_EQ(f.Read(2), zeros);
        EXPECT_EQ(f.Read(3), std::string("abc\0\0\0\0\0", 8));
        EXPECT_EQ(f.Read(4), zeros);
        f.Close();
        EXPECT_NE(ErrorOf([&] { f.Read(1); }), 0);  // closed: no silent zeros
    }
    EXPECT_EQ(Get("PLAYERS.DAT"), std::string("01234567") + zeros + std::string("abc\0\0\0\0\0", 8));

    Put("SHORT.DAT", "0123456789");  // a torn last record
    RecordFile f("short.dat", 8, RecordFile::Mode::Read, Share::None);
    EXPECT_EQ(f.Count(), 1u);
    EXPECT_EQ(f.Read(2), std::string("89") + std::string(6, '\0'));
}

TEST_F(FilesTest, TextLinesEndInCrLfAndReadEitherEnding) {
    WriteTextLines("OUT.TXT", {"one", "", "three"}, Share::Exclusive);
    EXPECT_EQ(Get("OUT.TXT"), "one\r\n\r\nthree\r\n");
    AppendTextLines("LOG.TXT", {"a"}, Share::Exclusive);
    AppendTextLines("log.txt", {"b", "c"}, Share::Shared);
    EXPECT_EQ(Get("LOG.TXT"), "a\r\nb\r\nc\r\n");
    WriteFileBytes("BIN.DAT", std::string("\0\r\n\x1a\xff", 5), Share::None);
    EXPECT_EQ(ReadFileBytes("BIN.DAT", Share::None), std::string("\0\r\n\x1a\xff", 5));

    using Lines = std::vector<std::string>;
    const struct {
        std::string raw;
        Lines lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\r\nb\n", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
        {"a\rb\r\n", {"a\rb"}},
        {"a\r\nb\r\n\x1a", {"a", "b"}},
    };
    for (const auto& c : cases) {
        Put("IN.TXT", c.raw);
        EXPECT_EQ(ReadTextLines("in.txt", Share::Shared), c.lines) << testing::PrintToString(c.raw);
    }
}

// A link where the door writes is never written through: what it points at
// may be anybody's.  The replaced file keeps its access.
TEST_F(FilesTest, ReplaceRefusesALinkAndKeepsAccess) {
    Put("real.txt", "old");
    chmod("real.txt", 0640);
    ASSERT_EQ(symlink("real.txt", "LINK.TXT"), 0);
    for (const auto& write : std::vector<std::function<void()>>{
             [] { WriteFileBytes("link.txt", "new", Share::Exclusive); },
             [] { AppendTextLines("link.txt", {"new"}, Share::None); },
             [] { RecordFile("link.txt", 4, RecordFile::Mode::ReadWrite, Share::None).Write(1, "new"); },
         }) {
        try {
            write();
            ADD_FAILURE() << "written through the link";
        } catch (const RefusedFile& refused) {
            EXPECT_EQ(refused.number, 75);
            EXPECT_EQ(refused.cause.rfind("LINK.TXT: is a symbolic link", 0), 0u) << refused.cause;
        }
    }
    EXPECT_TRUE(fs::is_symlink("LINK.TXT"));
    EXPECT_EQ(Get("real.txt"), "old");
    WriteFileBytes("real.txt", "new", Share::Exclusive);
    struct stat st;
    ASSERT_EQ(stat("real.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), (std::set<std::string>{"real.txt", "LINK.TXT"}));
}

// A full disk in the middle of a write: the file size limit makes write()
// fail after a partial write, as ENOSPC would, without filling a real disk.
TEST_F(FilesTest, FullDiskLeavesTheOldFileWhole) {
    const std::string old = "old line\r\n";
    const std::string big(10000, 'x');
    const struct {
        const char* what;
        std::function<void()> op;
    } cases[] = {
        {"replace lines", [&] { WriteTextLines("BULL.TXT", {big, big}, Share::Exclusive); }},
        {"replace bytes", [&] { WriteFileBytes("BULL.TXT", big, Share::None); }},
        {"append", [&] { AppendTextLines("BULL.TXT", {"short", big}, Share::Exclusive); }},
        {"record", [] { RecordFile("BULL.TXT", 3000, RecordFile::Mode::ReadWrite, Share::None).Write(2, "r"); }},
    };
    for (const auto& c : cases) {
        Put("BULL.TXT", old);
        int number = InChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
            return ErrorOf(c.op);
        });
        EXPECT_EQ(number, 61) << c.what;
        EXPECT_EQ(Get("BULL.TXT"), old) << c.what;
        EXPECT_EQ(Entries(), std::set<std::string>{"BULL.TXT"}) << c.what;  // no temporary left
    }
}

// Root writes into read-only directories: the write is made as a user.
TEST_F(FilesTest, ReadOnlyDirectoryLeavesTheOldFileWhole) {
    fs::create_directory("RO");
    Put("RO/BULL.TXT", "old\r\n");
    chmod("RO", 0555);
    chmod(".", 0755);  // the user may look in
    EXPECT_EQ(InChild([] {
                  return DropRoot() ? ErrorOf([] { WriteTextLines("ro\\bull.txt", {"new"}, Share::Exclusive); }) : 255;
              }),
              75);
    EXPECT_EQ(Get("RO/BULL.TXT"), "old\r\n");
    EXPECT_EQ(Entries("RO"), std::set<std::string>{"BULL.TXT"});
}

}  // namespace
