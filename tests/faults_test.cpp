// Writing the records, the log and the bulletins on a full disk and in a
// read-only game directory: a clear fatal report, never a crash, and never a
// file left half written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "door/errortrap.h"
#include "door/session.h"
#include "game/bulletins.h"
#include "game/records.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

std::string PlayerBytes(const std::string& name, Money points) {
    PlayerRecord p;
    p.Name = name;
    p.MonthlyScore = points * MoneyPerPoint;
    p.DaysPlayed = 3;
    p.LastPlayed = "12-22-2026";
    p.DayMap = std::string(31, 'O');
    return EncodePlayerRecord(p);
}

std::string ChampionBytes(const std::string& stamp) {
    ChampionRecord c;
    c.LastMonthName = layout::FieldText("No Champ", 30);
    c.MonthStamp = stamp;
    c.AllTimeName = layout::FieldText("Nobody", 30);
    c.CheckDay = 22;
    return EncodeChampionRecord(c);
}

enum class Fault { FullDisk, ReadOnly };

struct Case {
    const char* what;
    std::function<void()> write;
    rlim_t room;                     // the largest file size the full disk allows
    std::vector<std::string> files;  // must be exactly as before afterwards
};

class FaultTest : public DoorTest {
protected:
    FaultTest() {
        Started();
        Session.LogSetting = "LOG";
        Session.SignOnLine = "IN: ERIK 16:42 12-23-2026 Local Color";
        Session.CallerName = "NEWCOMER";
        Session.AnsiBulletinPath = "SKSCORES.ANS";
        Session.AsciiBulletinPath = "SKSCORES.ASC";
        dir.WriteFile("SKARNVLD.LOG", std::string(58, '=') + "\r\nIN: OLD\r\nOUT: 10:00 Normal Exit\r\n");
        dir.WriteFile("SKARNVLD.DAT", PlayerBytes("ERIK", 500) + PlayerBytes("GUNNHILD", 700) + PlayerBytes("OLAF", 300));
        dir.WriteFile("SKARNVLD.CHP", ChampionBytes("12-01-2026"));
        dir.WriteFile("SKSCORES.ANS", "old ansi bulletin\r\n");
        dir.WriteFile("SKSCORES.ASC", "old plain bulletin\r\n");
    }

    // Runs the write in a child process under the fault; returns what the
    // console's last rows showed, or why the child failed.
    std::string InChild(Fault fault, const std::function<void()>& write, rlim_t room) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return "no pipe";
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            if (fault == Fault::FullDisk) {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{room, room};
                setrlimit(RLIMIT_FSIZE, &limit);
            } else if (!DropRoot()) {
                _exit(3);
            }
            std::string outcome = "returned";
            try {
                write();
            } catch (const ProgramEnd&) {
                outcome = "ended";
            }
            for (int row = 18; row <= 23; ++row) outcome += "\n" + Row(row);
            (void)!::write(pipeFds[1], outcome.data(), outcome.size());
            _exit(0);
        }
        close(pipeFds[1]);
        std::string result;
        char buffer[512];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
        close(pipeFds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child died: " + std::to_string(status);
        return result;
    }

    std::vector<Case> Cases() {
        return {
            // The log is 96 bytes: the three new lines fit only in part.
            {"activity log", [] { WriteLog(Exit::QuitBeforePlaying); }, 100, {"SKARNVLD.LOG"}},
            // Three players are 249 bytes; a fourth does not fit whole.
            {"new player", [] { LoadPlayer(); }, 260, {"SKARNVLD.DAT"}},
            {"bulletins", [] { WriteBulletins(); }, 100, {"SKSCORES.ANS", "SKSCORES.ASC"}},
            // The sorted copy of the player file does not fit.
            {"change of month", [] { DailyCheck(); }, 200, {"SKARNVLD.DAT"}},
        };
    }

    void SetModes(unsigned folder, unsigned files) {
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.is_regular_file()) fs::permissions(entry.path(), fs::perms(files));
        fs::permissions(dir.Path(), fs::perms(folder));
    }

    void Check(Fault fault) {
        for (const Case& c : Cases()) {
            std::map<std::string, std::string> before;
            for (const auto& name : c.files) before[name] = dir.ReadFile(name);
            if (std::string(c.what) == "change of month") dir.WriteFile("SKARNVLD.CHP", ChampionBytes("11-01-2026"));
            // Read-only as a read-only disk is: the folder and its files, so
            // that a file's owner cannot write it in place either.
            if (fault == Fault::ReadOnly) SetModes(0555, 0444);
            std::string outcome = InChild(fault, c.write, c.room);
            SetModes(0755, 0644);
            EXPECT_EQ(outcome.substr(0, 5), "ended") << c.what << ": " << outcome;
            EXPECT_NE(outcome.find("Please notify SYSOP of program failure in The Skarnvolden Card Game"),
                      std::string::npos)
                << c.what << ": " << outcome;
            for (const auto& [name, bytes] : before) EXPECT_EQ(dir.ReadFile(name), bytes) << c.what << ": " << name;
            EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP").size(), 90u) << c.what;
            for (const auto& entry : fs::directory_iterator(dir.Path())) {
                std::string name = entry.path().filename();
                EXPECT_TRUE(name.rfind("SK", 0) == 0 && name.find('.') == 8) << c.what << ": left behind " << name;
            }
            dir.WriteFile("SKARNVLD.CHP", ChampionBytes("12-01-2026"));
            std::remove("SKARNVLD.ERR");
        }
    }
};

TEST_F(FaultTest, FullDisk) { Check(Fault::FullDisk); }

TEST_F(FaultTest, ReadOnlyGameDirectory) { Check(Fault::ReadOnly); }

}  // namespace
