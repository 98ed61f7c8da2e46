// Links planted where the door writes or reads, by a user who may write the
// folder: the door changes no file but the game's own, and reads nothing
// through a link another user made.  Strongest as root (a board's own set-up
// often runs the door so), where the links are the attacker's (nobody's);
// run as an ordinary user the links can only be the door's own user's, and
// the write cases hold all the same.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>

#include "door/errortrap.h"
#include "door/session.h"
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
            if (entry.is_symlink() || entry.path().string().rfind(victims, 0) == 0 || !entry.is_regular_file()) continue;
            all += Slurp(entry.path());
        }
        for (int row = 1; row <= 25; ++row) all += Row(row) + "\n";
        return all;
    }

    std::string open, victims;
};

TEST_F(PlantedLinkTest, NoFileButTheGamesOwnIsWritten) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // where, to which victim
        std::function<void()> act;
        bool sessionGoesOn;
        bool lastMonth = false;
    };
    const std::string pid = std::to_string(getpid());
    std::vector<std::pair<std::string, std::string>> temporaries;
    // The names the next replaces of the player file would try first.
    for (int n = 0; n < 3000; ++n) temporaries.push_back({".SKARNVLD.DAT.~" + pid + "-" + std::to_string(n), "rootonly"});
    const Case cases[] = {
        {"bulletins", {{"open/BULL.ANS", "rootonly"}, {"open/BULL.ASC", "theirs"}}, [] { WriteBulletins(); }, true},
        {"activity log", {{"SKARNVLD.LOG", "rootonly"}}, [] { WriteLog(Exit::QuitBeforePlaying); }, true},
        {"error log", {{"SKARNVLD.ERR", "theirs"}}, [] { FatalReport(61); }, false},
        {"champion file", {{"SKARNVLD.CHP", "rootonly"}}, [] { DailyCheck(); }, false},
        {"player file", {{"SKARNVLD.DAT", "theirs"}}, [] { LoadPlayer(); }, false},
        {"change of month's temporaries", temporaries, [] { DailyCheck(); }, true, true},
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
        for (const auto& [at, victim] : c.links) {
            fs::remove(at);
            Plant(at, victim);
        }
        const auto before = Victims();

        bool ended = true;
        const std::string said = WithStandardError([&] {
            c.act();
            ended = false;
        });

        EXPECT_EQ(Victims(), before) << "a file outside the game's own was changed";
        for (const auto& [at, victim] : c.links) EXPECT_TRUE(fs::is_symlink(at)) << at;
        EXPECT_EQ(!ended, c.sessionGoesOn);
        // The sysop hears which link was left alone: in the error log, or on
        // standard error when the error log is the link.
        const std::string told = said + (fs::is_symlink("SKARNVLD.ERR") ? "" : dir.ReadFile("SKARNVLD.ERR"));
        const std::string first = c.links.front().first;
        if (first[0] != '.') {
            EXPECT_NE(told.find(first + ": is a symbolic link"), std::string::npos) << told;
        }
        for (const auto& [at, victim] : c.links) fs::remove(at);
        ResetErrorTrap();
        Session.ErrorReported = false;
    }
}

TEST_F(PlantedLinkTest, NothingIsReadThroughAnotherUsersLink) {
    struct Case {
        const char* what;
        const char* victim;
        const char* secret;
    } cases[] = {
        {"drop file linked to a root-only file", "rootonly", "ROOTSECRET"},
        {"drop file linked to another user's private file", "theirs", "THEIRSECRET"},
    };
    dir.WriteConfig({{5, "DOOR.SYS"}, {6, open + "/"}, {7, "LOG"}, {8, "open/BULL.ASC"}, {9, "open/BULL.ANS"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plant(open + "/DOOR.SYS", c.victim);
        const auto before = Victims();
        const std::string said = WithStandardError([&] { Run(""); });
        EXPECT_EQ(Victims(), before);
        if (AsRoot) {
            // Refused: the unreadable drop file's message, the link named,
            // and no trace of what the file holds.
            EXPECT_NE(Everything().find("the drop file could not be read"), std::string::npos) << Everything();
            EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find(open + "/DOOR.SYS: is a symbolic link made by user 65534"),
                      std::string::npos)
                << dir.ReadFile("SKARNVLD.ERR");
            EXPECT_EQ((Everything() + said).find(c.secret), std::string::npos);
            // Root is told it runs as root, and which folders others can write.
            EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("running as root"), std::string::npos);
            EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find(" " + open + "."), std::string::npos)
                << dir.ReadFile("SKARNVLD.ERR");
        } else {
            // The door's own user's link is followed: the session starts.
            EXPECT_EQ(Session.CallerName, c.secret);
        }
        fs::remove(open + "/DOOR.SYS");
        fs::remove("SKARNVLD.ERR");
    }
}

}  // namespace
