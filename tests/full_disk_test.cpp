// The built door on a file system that fills up, or turns read-only, while
// a caller plays: the end of the session is told on standard error (the
// board's log) with the file and the host's reason, no record or bulletin is
// torn, and no empty error log is left as if nothing had happened.  The file
// system is a small tmpfs of the test's own, mounted in a mount namespace of
// its own (in a user namespace too when the suite runs as an ordinary user).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stddef.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/door_process.h"
#include "tests/fakes.h"

namespace {

namespace fs = std::filesystem;

enum class Fault { Full, ReadOnly };

bool WriteTo(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

std::string Failed(const std::string& what) { return what + " failed: " + std::strerror(errno); }

// This process in mount (and, for an ordinary user, user) namespaces of its
// own, with a tmpfs of `kb` at `at`; false with the reason when the host
// allows neither (qemu-user, a chroot, a container).
bool OwnTmpfs(const std::string& at, int kb, std::string& why) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) return why = Failed("unshare(CLONE_NEWNS)"), false;
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return why = Failed("unshare(CLONE_NEWUSER)"), false;
        // The same user inside as outside, so the files are the door's own.
        if (!WriteTo("/proc/self/setgroups", "deny") ||
            !WriteTo("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteTo("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return why = "the user namespace's maps could not be written", false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return why = Failed("mount --make-rprivate /"), false;
    const std::string size = "mode=0700,size=" + std::to_string(kb) + "k";
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, size.c_str()) != 0) return why = Failed("mount -t tmpfs"), false;
    return true;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fills the file system that holds `dir` to the last byte; only one as
// small as the test's own.
bool Fill(const std::string& dir) {
    struct statvfs fs;
    if (statvfs(dir.c_str(), &fs) != 0 || fs.f_blocks * fs.f_frsize > (1u << 20)) return false;
    const int fd = open((dir + "/.filler").c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, "x", 1) > 0) {
    }
    close(fd);
    return true;
}

// The door as a board with no terminal of its own starts it: the caller's
// line on two pipes, standard error on the board's log, no controlling
// terminal (so no console is drawn).
pid_t StartDoor(const std::string& dir, int lineIn, int lineOut, int errorOut) {
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(lineIn, 0);
        dup2(lineOut, 1);
        dup2(errorOut, 2);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl(SKARNVLD_BINARY, SKARNVLD_BINARY, "FOSSIL", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool EndsWithin(pid_t pid, double seconds) {
    for (const double end = MonotonicNow() + seconds; MonotonicNow() < end; usleep(5000))
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

// A caller plays into a game, the fault strikes, the caller hangs up.  The
// facts the test judges come back as name -> text (run in a child: the
// namespaces end with it).
std::map<std::string, std::string> Session(const std::string& disk, Fault fault) {
    std::map<std::string, std::string> facts;
    std::string why;
    if (!OwnTmpfs(disk, 256, why)) return {{"no world", why}};
    for (const auto& entry : fs::directory_iterator(GAME_DATA_DIR)) fs::copy(entry.path(), disk);
    GameDirectory::Configure(disk, {{5, "DOOR.SYS"}, {6, disk + "/"}, {7, "LOG"}, {8, "BULL.ASC"}, {9, "BULL.ANS"}});
    WriteTo(disk + "/DOOR.SYS", CallerDoorSys("GUNNHILD", 30));
    for (const char* name : {"BULL.ANS", "BULL.ASC"}) WriteTo(disk + "/" + name, "last session's bulletin\r\n");
    const std::string errors = fs::path(disk).parent_path() / "stderr.txt";
    const int errorOut = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    {
        CallerLine line;
        line.StartReading();
        const pid_t door = StartDoor(disk, line.DoorIn(), line.DoorOut(), errorOut);
        bool reached = line.WaitFor("Any Key ");
        line.Type(" ");
        reached = reached && line.WaitFor("press S to skip");
        line.Type(" ");
        reached = reached && line.WaitFor("Play The Skarnvolden");
        line.Type("1");
        reached = reached && line.WaitFor("Next Card");
        if (!reached) facts["failure"] = "the caller did not reach the card table: " + line.Seen();
        if (fault == Fault::Full) {
            if (!Fill(disk)) facts["failure"] = "the file system is not the test's own";
        } else if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            facts["failure"] = "remount read-only failed";
        line.HangUp();
        if (!EndsWithin(door, 20)) facts["failure"] = "the door did not end";
    }
    close(errorOut);
    facts["stderr"] = Slurp(errors);
    for (const auto& entry : fs::directory_iterator(disk)) {
        const std::string name = entry.path().filename();
        if (name != ".filler") facts["file " + name] = Slurp(entry.path());
    }
    return facts;
}

std::map<std::string, std::string> InChild(const std::string& disk, Fault fault) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {{"failure", "no pipe"}};
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string out;
        for (const auto& [name, text] : Session(disk, fault)) out += name + '\0' + std::to_string(text.size()) + '\0' + text;
        for (size_t at = 0; at < out.size();) {
            const ssize_t n = write(pipeFds[1], out.data() + at, out.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::string in;
    char buffer[65536];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) in.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    waitpid(pid, nullptr, 0);
    std::map<std::string, std::string> facts;
    for (size_t at = 0; at < in.size();) {
        const size_t nameEnd = in.find('\0', at), sizeEnd = in.find('\0', nameEnd + 1);
        if (sizeEnd == std::string::npos) break;
        const size_t size = std::stoul(in.substr(nameEnd + 1, sizeEnd - nameEnd - 1));
        facts[in.substr(at, nameEnd - at)] = in.substr(sizeEnd + 1, size);
        at = sizeEnd + 1 + size;
    }
    return facts;
}

TEST(FullDisk, TheSessionsEndIsToldWithTheFileAndNothingIsTorn) {
    struct Case {
        const char* what;
        Fault fault;
        const char* reason;  // the host's, after the file's name
        const char* number;  // the report's run-time error
        const char* file;    // the first the session's end could not write
    } cases[] = {
        // The caller's record fits in place; the log's lines, which come
        // next when the caller has hung up, do not.
        {"a full tmpfs", Fault::Full, "No space left on device", "ERROR 61 on ", "SKARNVLD.LOG"},
        // The champion file is opened for writing before anything is saved.
        {"a file system turned read-only", Fault::ReadOnly, "Read-only file system", "ERROR 75 on ", "SKARNVLD.CHP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirectory scratch;
        const std::string disk = scratch.Path() + "/disk";
        fs::create_directory(disk);
        auto facts = InChild(disk, c.fault);
        if (!facts["no world"].empty())
            GTEST_SKIP() << "this host gives the test no file system of its own: " << facts["no world"];
        ASSERT_EQ(facts["failure"], "") << facts["stderr"];
        const std::string& said = facts["stderr"];
        // The board's log hears the report, the file that could not be
        // written with the reason, and that the error log could not be either.
        EXPECT_NE(said.find(c.number), std::string::npos) << said;
        EXPECT_NE(said.find(std::string(c.file) + ": " + c.reason), std::string::npos) << said;
        EXPECT_NE(said.find(std::string("SKARNVLD.ERR: ") + c.reason), std::string::npos) << said;
        // Nothing torn, nothing left behind half made.
        EXPECT_EQ(facts["file BULL.ANS"], "last session's bulletin\r\n");
        EXPECT_EQ(facts["file BULL.ASC"], "last session's bulletin\r\n");
        EXPECT_EQ(facts["file SKARNVLD.CHP"].size(), 90u);
        EXPECT_EQ(facts["file SKARNVLD.DAT"].size() % 83, 0u);
        EXPECT_NE(facts["file SKARNVLD.DAT"].find("GUNNHILD"), std::string::npos);
        EXPECT_EQ(facts.count("file SKARNVLD.ERR"), 0u) << "an empty error log was left";
        for (const auto& [name, text] : facts)
            EXPECT_FALSE(name.rfind("file .", 0) == 0) << "left behind: " << name.substr(5);
    }
}

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kAuditArch = 0;
#endif

// From here on unshare() fails with EINVAL, as it does under qemu-user.
bool RefuseNamespaces() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unshare, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Where the host gives no namespaces, the test above cannot build its file
// system: it skips, saying why, and does not fail.
TEST(FullDisk, AHostThatRefusesNamespacesIsASkipWithItsReason) {
    if (kAuditArch == 0) GTEST_SKIP() << "no system call filter written for this architecture";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (!RefuseNamespaces()) {
            std::fprintf(stderr, "prctl: %s", std::strerror(errno));
            _exit(125);
        }
        execl("/proc/self/exe", "skarnvld_tests", "--gtest_filter=FullDisk.TheSessionsEndIsToldWithTheFileAndNothingIsTorn",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    // qemu-user sets no filter of its own (and refuses namespaces itself,
    // which the test above then meets as it is).
    if (WEXITSTATUS(status) == 125) GTEST_SKIP() << "this host sets no system call filter: " << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("[  SKIPPED ] FullDisk.TheSessionsEndIsToldWithTheFileAndNothingIsTorn"), std::string::npos)
        << said;
    EXPECT_NE(said.find("failed: Invalid argument"), std::string::npos) << said;
}

}  // namespace
