// Links planted where the door writes or reads, by a user who may write the
// folder: the door changes no file but the game's own, and reads nothing
// through a link another user made.  Strongest as root (a board's own set-up
// often runs the door so), where the links are the attacker's (nobody's);
// run as an ordinary user the links can only be the door's own user's, and
// the write cases hold all the same.  Hard links (which a user may make to
// any file where fs.protected_hardlinks is 0) and FIFOs are planted as
// links are; run as root, the door takes no game directory, configuration
// or bulletin folder that another user can write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pwd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "door/config.h"
#include "door/errortrap.h"
#include "door/folders.h"
#include "door/session.h"
#include "door/sysopnote.h"
#include "game/bulletins.h"
#include "game/champion_record.h"
#include "game/player_record.h"
#include "game/records.h"
#include "platform/files.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t Attacker = 65534;  // nobody: plants the links
constexpr uid_t Victim = 65533;    // owns a private file the attacker wants
const bool AsRoot = geteuid() == 0;

// What a file outside the game's own is like: it must stay so.
struct Snapshot {
    std::string bytes;
    mode_t mode;
    uid_t uid;
    bool operator==(const Snapshot&) const = default;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PlantedLinkTest : public DoorTest {
protected:
    PlantedLinkTest() {
        open = dir.Path() + "/open";
        victims = dir.Path() + "/victims";
        fs::create_directory(open);
        chmod(open.c_str(), 0777);  // others may plant files here (no sticky bit to help)
        fs::create_directory(victims);
        // Each victim is a DOOR.SYS a caller named by its secret would start from.
        Private("rootonly", CallerDoorSys("ROOTSECRET", 30), AsRoot ? 0 : geteuid());
        Private("theirs", CallerDoorSys("THEIRSECRET", 30), AsRoot ? Victim : geteuid());
    }

    void Private(const std::string& name, const std::string& bytes, uid_t owner) {
        const std::string path = victims + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        chmod(path.c_str(), 0600);
        if (owner != geteuid()) {
            EXPECT_EQ(chown(path.c_str(), owner, owner), 0);
        }
    }

    // A link at `at` to a victim, made by the attacker when the suite runs
    // as root (by this user otherwise).
    void Plant(const std::string& at, const std::string& victim) {
        ASSERT_EQ(symlink((victims + "/" + victim).c_str(), at.c_str()), 0) << at;
        if (AsRoot) {
            ASSERT_EQ(lchown(at.c_str(), Attacker, Attacker), 0);
        }
    }
    // A second name of a victim at `at`, as the attacker could make one
    // where hard links are not protected.
    void PlantHardLink(const std::string& at, const std::string& victim) {
        ASSERT_EQ(link((victims + "/" + victim).c_str(), at.c_str()), 0) << at;
    }

    std::map<std::string, Snapshot> Victims() const {
        std::map<std::string, Snapshot> all;
        for (const auto& entry : fs::directory_iterator(victims)) {
            struct stat st;
            lstat(entry.path().c_str(), &st);
            all[entry.path().filename()] = {Slurp(entry.path()), st.st_mode, st.st_uid};
        }
        return all;
    }

    // Runs `act` with standard error caught in a file; returns what it said.
    std::string WithStandardError(const std::function<void()>& act) {
        const std::string caught = dir.Path() + "/stderr.txt";
        fflush(stderr);
        const int saved = dup(2);
        const int fd = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
        try {
            act();
        } catch (const ProgramEnd&) {
        } catch (const fake::ScriptExhausted&) {  // a session that started waits for keys
        }
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        const std::string said = Slurp(caught);
        fs::remove(caught);
        return said;
    }

    // Every byte the door could have put anything of a drop file into.
    std::string Everything() const {
        std::string all;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            // The victims, and a second name of one, hold what must not be read.
            if (entry.is_symlink() || entry.path().string().rfind(victims, 0) == 0 || !entry.is_regular_file() ||
                entry.hard_link_count() > 1)
                continue;
            all += Slurp(entry.path());
        }
        for (int row = 1; row <= 25; ++row) all += Row(row) + "\n";
        return all;
    }

    std::string open, victims;
};

enum class Kind { Link, HardLink, Fifo };

// What was planted at a name, to which victim.
struct Planted {
    std::string at;
    std::string victim;
    Kind kind = Kind::Link;
};

TEST_F(PlantedLinkTest, NoFileButTheGamesOwnIsWritten) {
    struct Case {
        const char* what;
        std::vector<Planted> planted;
        std::function<void()> act;
        bool sessionGoesOn;
        bool lastMonth = false;
        std::string told = "";  // what the sysop hears of the first; "" for a link's note
    };
    const std::string pid = std::to_string(getpid());
    std::vector<Planted> temporaries;
    // The names the next replaces of the player file would try first.
    for (int n = 0; n < 3000; ++n) temporaries.push_back({".SKARNVLD.DAT.~" + pid + "-" + std::to_string(n), "rootonly"});
    const auto log = [] { WriteLog(Exit::QuitBeforePlaying); };
    const Case cases[] = {
        // Run as root, the bulletins' folder is refused before any link in it
        // is looked at: another user can write it.
        {"bulletins",
         {{"open/BULL.ANS", "rootonly"}, {"open/BULL.ASC", "theirs"}},
         [] { WriteBulletins(); },
         true,
         false,
         AsRoot ? "open/BULL.ANS: another user can write where it goes, " + open + " (owner root (0)" : ""},
        {"activity log", {{"SKARNVLD.LOG", "rootonly"}}, log, true},
        {"error log", {{"SKARNVLD.ERR", "theirs"}}, [] { FatalReport(61); }, false},
        {"champion file", {{"SKARNVLD.CHP", "rootonly"}}, [] { DailyCheck(); }, false},
        {"player file", {{"SKARNVLD.DAT", "theirs"}}, [] { LoadPlayer(); }, false},
        {"change of month's temporaries", temporaries, [] { DailyCheck(); }, true, true},
        // A new game directory's first check makes the files: a link at the
        // player file is left for the sysop, not taken away unseen.
        {"player file of a new game directory",
         {{"SKARNVLD.DAT", "theirs"}},
         [] {
             fs::remove("SKARNVLD.CHP");
             DailyCheck();
         },
         true},
        {"activity log, a second name",
         {{"SKARNVLD.LOG", "rootonly", Kind::HardLink}},
         log,
         true,
         false,
         "SKARNVLD.LOG: has 2 names (hard links)"},
        {"error log, a second name",
         {{"SKARNVLD.ERR", "theirs", Kind::HardLink}},
         [] { FatalReport(61); },
         false,
         false,
         "SKARNVLD.ERR: has 2 names (hard links)"},
        {"champion file, a second name",
         {{"SKARNVLD.CHP", "rootonly", Kind::HardLink}},
         [] { DailyCheck(); },
         false,
         false,
         "SKARNVLD.CHP: has 2 names (hard links)"},
        {"player file, a second name",
         {{"SKARNVLD.DAT", "theirs", Kind::HardLink}},
         [] { LoadPlayer(); },
         false,
         false,
         "SKARNVLD.DAT: has 2 names (hard links)"},
        // Someone reads these FIFOs, so even an open that would wait for a
        // reader goes on: what must not happen is the lines going into them.
        {"activity log as a FIFO",
         {{"SKARNVLD.LOG", "", Kind::Fifo}},
         log,
         true,
         false,
         "SKARNVLD.LOG: is a FIFO, not a regular file"},
        {"error log as a FIFO",
         {{"SKARNVLD.ERR", "", Kind::Fifo}},
         [] { FatalReport(61); },
         false,
         false,
         "SKARNVLD.ERR: is a FIFO, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started();
        Session.LogSetting = "LOG";
        Session.AnsiBulletinPath = "open/BULL.ANS";
        Session.AsciiBulletinPath = "open/BULL.ASC";
        Session.CallerName = "ERIK";
        Session.SignOnLine = "IN: ERIK 16:42 12-23-2026 Local Color";
        for (const char* name : {"SKARNVLD.LOG", "SKARNVLD.ERR", "SKARNVLD.CHP", "SKARNVLD.DAT"}) fs::remove(name);
        DailyCheck();
        LoadPlayer();
        if (c.lastMonth) {
            // The champion file of last month: the daily check changes the month.
            ChampionRecord old = Game.Champion;
            old.MonthStamp = "11-01-2026";
            dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(old));
        }
        fs::remove("SKARNVLD.ERR");
        std::vector<int> readers;  // the FIFOs' other ends
        for (const Planted& p : c.planted) {
            fs::remove(p.at);
            if (p.kind == Kind::Link) Plant(p.at, p.victim);
            if (p.kind == Kind::HardLink) PlantHardLink(p.at, p.victim);
            if (p.kind == Kind::Fifo) {
                ASSERT_EQ(mkfifo(p.at.c_str(), 0666), 0);
                readers.push_back(::open(p.at.c_str(), O_RDONLY | O_NONBLOCK));
            }
        }
        const auto before = Victims();

        bool ended = true;
        const std::string said = WithStandardError([&] {
            c.act();
            ended = false;
        });

        EXPECT_EQ(Victims(), before) << "a file outside the game's own was changed";
        for (const Planted& p : c.planted) {
            struct stat st {};
            if (lstat(p.at.c_str(), &st) != 0) {
                ADD_FAILURE() << p.at << " was taken away";
                continue;
            }
            const bool asPlanted = p.kind == Kind::Link       ? S_ISLNK(st.st_mode)
                                   : p.kind == Kind::HardLink ? st.st_nlink == 2
                                                              : S_ISFIFO(st.st_mode);
            EXPECT_TRUE(asPlanted) << p.at << " is no longer as planted";
        }
        for (int reader : readers) {
            char got[256];
            EXPECT_LE(read(reader, got, sizeof got), 0) << "lines went into a FIFO";
            close(reader);
        }
        EXPECT_EQ(!ended, c.sessionGoesOn);
        // The sysop hears which file was left alone: in the error log, or on
        // standard error when the error log is the planted file.
        const bool errorLogPlanted = !fs::is_regular_file(fs::symlink_status("SKARNVLD.ERR")) ||
                                     fs::hard_link_count("SKARNVLD.ERR") > 1;
        const std::string told = said + (errorLogPlanted ? "" : dir.ReadFile("SKARNVLD.ERR"));
        const std::string first = c.planted.front().at;
        if (first[0] != '.') {
            EXPECT_NE(told.find(c.told.empty() ? first + ": is a symbolic link" : c.told), std::string::npos) << told;
        }
        for (const Planted& p : c.planted) fs::remove(p.at);
        ResetErrorTrap();
        Session.ErrorReported = false;
    }
}

TEST_F(PlantedLinkTest, NothingIsReadThroughAnotherUsersLink) {
    struct Case {
        const char* what;
        const char* victim;
        const char* secret;
        Kind kind;
    } cases[] = {
        {"drop file linked to a root-only file", "rootonly", "ROOTSECRET", Kind::Link},
        {"drop file linked to another user's private file", "theirs", "THEIRSECRET", Kind::Link},
        // Nobody can tell who made a second name: in a folder others can
        // write it is refused whoever runs the door.
        {"drop file, a second name of a root-only file", "rootonly", "ROOTSECRET", Kind::HardLink},
        {"drop file, a second name of another user's file", "theirs", "THEIRSECRET", Kind::HardLink},
    };
    dir.WriteConfig({{5, "DOOR.SYS"}, {6, open + "/"}, {7, "LOG"}, {8, "open/BULL.ASC"}, {9, "open/BULL.ANS"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSession();  // each case a program of its own
        if (c.kind == Kind::Link) Plant(open + "/DOOR.SYS", c.victim);
        if (c.kind == Kind::HardLink) PlantHardLink(open + "/DOOR.SYS", c.victim);
        const auto before = Victims();
        const std::string said = WithStandardError([&] { Run(""); });
        EXPECT_EQ(Victims(), before);
        if (AsRoot || c.kind == Kind::HardLink) {
            // Refused: the unreadable drop file's message, the file named,
            // and no trace of what the file holds.
            EXPECT_NE(Everything().find("the drop file could not be read"), std::string::npos) << Everything();
            const std::string why = c.kind == Kind::Link ? "/DOOR.SYS: is a symbolic link made by user 65534"
                                                         : "/DOOR.SYS: has 2 names (hard links) in " + open;
            EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find(open + why), std::string::npos)
                << dir.ReadFile("SKARNVLD.ERR") << said;
            EXPECT_EQ((Everything() + said).find(c.secret), std::string::npos);
        }
        if (AsRoot) {
            // Root is told it runs as root, and which folders others can write.
            EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("running as root"), std::string::npos);
            EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find(" " + open + "."), std::string::npos)
                << dir.ReadFile("SKARNVLD.ERR");
        } else if (c.kind == Kind::Link) {
            // The door's own user's link is followed: the session starts.
            EXPECT_EQ(Session.CallerName, c.secret);
        }
        fs::remove(open + "/DOOR.SYS");
        fs::remove("SKARNVLD.ERR");
    }
}

// Runs act in a child process; whether it ended within the time (a FIFO
// nobody reads would hold an open that waits for ever).
bool EndsWithin(double seconds, const std::function<void()>& act) {
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        try {
            act();
        } catch (...) {
        }
        _exit(0);
    }
    for (int waited = 0; waited < seconds * 100; ++waited) {
        if (waitpid(child, nullptr, WNOHANG) == child) return true;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
}

TEST_F(PlantedLinkTest, AFifoNobodyReadsHoldsNoNode) {
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"SKARNVLD.LOG", [] { WriteLog(Exit::QuitBeforePlaying); }},
        {"SKARNVLD.ERR", [] { NoteForSysop("NOTE", "a note"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Started();
        Session.LogSetting = "LOG";
        fs::remove(c.name);
        ASSERT_EQ(mkfifo(c.name, 0666), 0);
        EXPECT_TRUE(EndsWithin(10, [&] { WithStandardError(c.act); })) << "the door waits in the open of a FIFO";
        EXPECT_TRUE(fs::is_fifo(c.name));
        fs::remove(c.name);
    }
}

// The files of a game directory as they are: names, owners and modes.
std::map<std::string, Snapshot> Listing(const std::string& folder) {
    std::map<std::string, Snapshot> all;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() == "stderr.txt") continue;
        struct stat st;
        lstat(entry.path().c_str(), &st);
        all[entry.path().filename()] = {entry.is_regular_file() ? Slurp(entry.path()) : "", st.st_mode, st.st_uid};
    }
    return all;
}

// Run as root, a game directory or configuration another user can write is
// refused at start-up with the file, its owner and its mode, as sshd's
// StrictModes refuses a key file; an ordinary user's door takes its own.
TEST_F(PlantedLinkTest, RootTakesNoGameDirectoryOrConfigurationAnotherUserCanWrite) {
    struct Case {
        const char* what;
        const char* file;  // "." for the game directory
        uid_t owner;       // Attacker, or 0 for the door's own user
        gid_t group;
        mode_t mode;
        bool refusedAsRoot;
        const char* told;  // the owner and mode as the failure names them
    } cases[] = {
        {"the game directory, another user's", ".", Attacker, 0, 0755, true,
         "(owner nobody (65534), group root (0), mode 0755)"},
        {"the game directory, everyone may write it", ".", 0, 0, 0777, true, ", mode 0777)"},
        {"the game directory, another group may write it", ".", 0, Attacker, 0775, true, "(65534), mode 0775)"},
        {"the game directory, root's alone", ".", 0, 0, 0755, false, ""},
        {"the configuration, another user's", "SKARNVLD.CFG", Attacker, 0, 0644, true,
         "(owner nobody (65534), group root (0), mode 0644)"},
        {"the configuration, everyone may write it", "SKARNVLD.CFG", 0, 0, 0666, true, ", mode 0666)"},
        {"the configuration, root's group may write it", "SKARNVLD.CFG", 0, 0, 0664, false, ""},
    };
    const bool named = getpwuid(Attacker) != nullptr && std::string(getpwuid(Attacker)->pw_name) == "nobody";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool chowned = c.owner != 0 || c.group != 0;
        if (chowned && !AsRoot) continue;  // only root can give a file away; the case is root's
        ResetSession();
        ResetErrorTrap();
        fs::remove("SKARNVLD.ERR");
        const std::string path = c.file == std::string(".") ? dir.Path() : dir.Path() + "/" + c.file;
        if (AsRoot) {
            ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
        }
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const auto before = Listing(dir.Path());
        const std::string said = WithStandardError([&] { Run("LOCAL"); });
        ASSERT_EQ(chown(path.c_str(), geteuid(), getegid()), 0);
        ASSERT_EQ(chmod(path.c_str(), c.file == std::string(".") ? 0700 : 0644), 0);

        const bool refused = AsRoot && c.refusedAsRoot;
        EXPECT_EQ(said.find("run as root, the door refuses") != std::string::npos, refused) << said;
        if (!refused) {
            EXPECT_EQ(Session.CallerName, UpperCase(Session.SysopName)) << "the session did not start";
            continue;
        }
        EXPECT_NE(said.find("START-UP FAILURE"), std::string::npos) << said;
        EXPECT_NE(said.find(path + " ("), std::string::npos) << said;
        if (named || c.owner == 0) {
            EXPECT_NE(said.find(c.told), std::string::npos) << said;
        }
        if (c.file == std::string(".")) {
            // Not a file made, not even the error log: root's would be one
            // the board's own user could no longer write.
            EXPECT_EQ(Listing(dir.Path()), before) << said;
        } else {
            EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find(path + " ("), std::string::npos);
        }
    }
}

// The guide's "chown -R games:games", then a try as root: root is refused
// and leaves nothing behind, so the board's user goes on writing its error
// log.
TEST_F(PlantedLinkTest, RootsTryLeavesTheBoardsUserItsErrorLog) {
    if (!AsRoot) GTEST_SKIP() << "the case is root's run in another user's game directory";
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
        ASSERT_EQ(lchown(entry.path().c_str(), Attacker, Attacker), 0);
    ASSERT_EQ(chown(dir.Path().c_str(), Attacker, Attacker), 0);
    chmod(dir.Path().c_str(), 0755);
    WithStandardError([&] { Run("LOCAL"); });
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        struct stat st;
        lstat(entry.path().c_str(), &st);
        EXPECT_EQ(st.st_uid, Attacker) << entry.path() << " is root's";
    }
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        ResetSession();
        if (!DropRoot()) _exit(2);
        Started();
        const std::vector<std::string> lines = WriteErrorLogNote("NOTE", "the board's own note");
        _exit(lines.size() == 1 ? 0 : 1);  // a second line says why the error log failed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the board's user could not write its error log";
    EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("the board's own note"), std::string::npos);
}

// Run as root, a bulletin goes only into a folder that only root can
// change, and every folder above it too (a sticky one of root's, as /tmp,
// passes above); an ordinary user's door writes where it is told.
TEST_F(PlantedLinkTest, RootWritesBulletinsOnlyWhereNobodyElseCanWrite) {
    struct Folder {
        const char* path;
        uid_t owner;
        mode_t mode;
    };
    struct Case {
        const char* what;
        std::vector<Folder> folders;  // made in this order, in the game directory
        bool writtenAsRoot;
        const char* told;
    } cases[] = {
        {"a folder of root's", {{"out", 0, 0755}}, true, ""},
        {"a folder everyone may write", {{"out", 0, 0777}}, false, "/out (owner root (0), group root (0), mode 0777)"},
        {"another user's folder", {{"out", Attacker, 0755}}, false, "/out (owner "},
        {"a folder of root's in another user's", {{"up", Attacker, 0755}, {"up/out", 0, 0755}}, false, "/up (owner "},
        {"a folder of root's in a sticky one", {{"up", 0, 01777}, {"up/out", 0, 0755}}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!AsRoot && c.folders.back().owner != 0) continue;  // only root can give a folder away
        Started();
        Session.MultiNode = false;
        for (const Folder& f : c.folders) {
            ASSERT_TRUE(fs::create_directory(f.path));
            chmod(f.path, f.mode);
            if (f.owner != 0) {
                ASSERT_EQ(chown(f.path, f.owner, f.owner), 0);
            }
        }
        // Named in full: lines 8 and 9 may name any folder of the machine.
        const std::string out = dir.Path() + "/" + c.folders.back().path;
        Session.AsciiBulletinPath = out + "/SCORES.ASC";
        Session.AnsiBulletinPath = out + "/SCORES.ANS";
        Session.WebPagePath = out + "/index.html";  // the standings' web page beside them, by the same rule
        fs::remove("SKARNVLD.ERR");
        DailyCheck();
        WriteBulletins();
        const bool written = c.writtenAsRoot || !AsRoot;
        EXPECT_EQ(fs::exists(Session.AsciiBulletinPath), written);
        EXPECT_EQ(fs::exists(Session.AnsiBulletinPath), written);
        EXPECT_EQ(fs::exists(out + "/index.html"), written);
        EXPECT_EQ(fs::exists(out + "/index.json"), written);
        if (!written) {
            const std::string log = dir.ReadFile("SKARNVLD.ERR");
            EXPECT_NE(log.find("FILE LEFT ALONE"), std::string::npos) << log;
            EXPECT_NE(
                log.find(Session.AnsiBulletinPath + ": another user can write where it goes, " + dir.Path() + c.told),
                std::string::npos)
                << log;
        }
        fs::remove_all(c.folders.front().path);
    }
}

// Run as root, the note that says so, and names the folders others can
// write by their whole paths, reaches the error log once a day; standard
// error hears it every session.
TEST_F(PlantedLinkTest, RootsNoteGoesToTheErrorLogOnceADay) {
    Started();
    Session.DropFilePath = open + "/DOOR.SYS";
    Session.AsciiBulletinPath = "SCORES.ASC";
    Session.AnsiBulletinPath = "SCORES.ANS";
    const auto notes = [&] {
        const std::string log = dir.ReadFile("SKARNVLD.ERR");
        size_t count = 0;
        for (size_t at = 0; (at = log.find("NOTE on ", at)) != std::string::npos; ++at) ++count;
        return count;
    };
    std::string said;
    for (int session = 0; session < 3; ++session) said += WithStandardError([] { LookAtFolders(true); });
    const std::string log = dir.ReadFile("SKARNVLD.ERR");
    if (!AsRoot) {
        EXPECT_EQ(said + log, "");
        return;
    }
    EXPECT_EQ(notes(), 1u) << log;
    EXPECT_NE(log.find("NOTE on 12-23-2026 at 16:42:00: running as root;"), std::string::npos) << log;
    EXPECT_NE(log.find("Other users can write these folders, where a link they plant could turn what root reads or "
                       "writes: " +
                       open + ".\r\n"),
              std::string::npos)
        << log;
    size_t told = 0;
    for (size_t at = 0; (at = said.find("running as root", at)) != std::string::npos; ++at) ++told;
    EXPECT_EQ(told, 3u) << said;
    // Another note between does not make it noted again; the next day does.
    NoteForSysop("NOTE", "something else");
    WithStandardError([] { LookAtFolders(true); });
    EXPECT_EQ(notes(), 2u);
    clock.Step(86400);
    WithStandardError([] { LookAtFolders(true); });
    EXPECT_EQ(notes(), 3u);
    EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("NOTE on 12-24-2026"), std::string::npos);
}

}  // namespace
