// A node killed with SIGKILL at every file write of its sessions in turn:
// no player or champion file is ever torn, and another node that comes
// after it carries on.  Killed in the middle of a write (as a power cut
// might leave it), the player file may end in part of a record, which
// the game reads past and the next node's write makes whole again.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "game/records.h"
#include "tests/harness.h"

namespace {

#ifdef KILL_AT_PRELOAD

std::string Stored(const std::string& name, Money points) {
    PlayerRecord p;
    p.Name = name;
    p.MonthlyScore = points * MoneyPerPoint;
    p.DaysPlayed = 4;
    p.LastPlayed = "11-29-2026";
    p.DayMap = std::string(31, 'X');
    return EncodePlayerRecord(p);
}

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs one node's sessions; killAt 0 runs it without the preload.  Returns
// the exit code, or -signal.
int RunNode(const std::string& name, Money firstScore, long killAt, bool half) {
    // Beside the clock's preload (tests/moment.h): the node runs at the test's moment.
    const std::string preload = std::string(getenv("LD_PRELOAD") ? getenv("LD_PRELOAD") : "") + ":" + KILL_AT_PRELOAD;
    pid_t pid = fork();
    if (pid == 0) {
        if (killAt > 0) {
            setenv("LD_PRELOAD", preload.c_str(), 1);
            setenv("SK_KILL_AT", std::to_string(killAt).c_str(), 1);
            if (half) setenv("SK_KILL_HALF", "1", 1);
        }
        // Started in the past, so the driver does not wait for other nodes.
        std::string start = std::to_string(NowMs() - 5000);
        execl(NODE_DRIVER_BINARY, NODE_DRIVER_BINARY, name.c_str(), "12-01-2026", "2", "2",
              std::to_string(firstScore).c_str(), start.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// The files are whole: whole records only, every name one that was written.
void ExpectWhole(const GameDirectory& dir, const std::set<std::string>& names, const std::string& when,
                 bool partTailAllowed = false) {
    std::string players = dir.ReadFile("SKARNVLD.DAT");
    if (!partTailAllowed) {
        EXPECT_EQ(players.size() % 83, 0u) << when;
    }
    std::set<std::string> seen;
    for (size_t at = 0; at + 83 <= players.size(); at += 83) {
        PlayerRecord p = DecodePlayerRecord(players.substr(at, 83));
        std::string name = p.Name.substr(0, p.Name.find_last_not_of(' ') + 1);
        EXPECT_TRUE(names.count(name)) << when << ": record " << at / 83 + 1 << " is '" << p.Name << "'";
        EXPECT_TRUE(seen.insert(name).second) << when << ": " << name << " twice";
        EXPECT_EQ(p.LastPlayed.size(), 10u) << when;
    }
    std::string champion = dir.ReadFile("SKARNVLD.CHP");
    ASSERT_EQ(champion.size(), 90u) << when;
    ChampionRecord c = DecodeChampionRecord(champion);
    EXPECT_TRUE(c.MonthStamp == "11-01-2026" || c.MonthStamp.substr(0, 2) == "12") << when << ": " << c.MonthStamp;
    EXPECT_TRUE(c.CheckDay >= 1 && c.CheckDay <= 31) << when;
}

class KillTest : public ::testing::TestWithParam<bool> {};

TEST_P(KillTest, NodeDiesAtEveryFileWriteAndTheNextCarriesOn) {
    const bool half = GetParam();
    GameDirectory dir;
    const std::set<std::string> names = {"ASA", "BJORN", "VICTIM", "SURVIVOR"};
    long killAt = 1;
    for (; killAt < 200; ++killAt) {
        // Last month's files: the victim's first session changes the month.
        ChampionRecord c;
        c.LastMonthName = layout::FieldText("No Champ", 30);
        c.MonthStamp = "11-01-2026";
        c.AllTimeName = layout::FieldText("Nobody", 30);
        c.CheckDay = 29;
        dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(c));
        dir.WriteFile("SKARNVLD.DAT", Stored("ASA", 500) + Stored("BJORN", 800));
        std::remove("SKARNVLD.TMP");

        int victim = RunNode("VICTIM", 100, killAt, half);
        std::string when = "killed at write " + std::to_string(killAt);
        if (victim == 0) break;  // every write has had its turn
        ASSERT_EQ(victim, -SIGKILL) << when;
        ExpectWhole(dir, names, when, half);

        EXPECT_EQ(RunNode("SURVIVOR", 5000, 0, false), 0) << when;
        ExpectWhole(dir, names, when + ", then the survivor");
        std::vector<PlayerRecord> players;
        std::string file = dir.ReadFile("SKARNVLD.DAT");
        bool survivorSaved = false;
        for (size_t at = 0; at + 83 <= file.size(); at += 83) {
            PlayerRecord p = DecodePlayerRecord(file.substr(at, 83));
            if (p.Name.rfind("SURVIVOR", 0) == 0) survivorSaved = p.MonthlyScore == 5003 * MoneyPerPoint;
        }
        EXPECT_TRUE(survivorSaved) << when;
        EXPECT_FALSE(dir.Exists("SKARNVLD.ERR")) << when;
    }
    EXPECT_GT(killAt, 5) << "the sessions wrote too little to be a test";
    EXPECT_LT(killAt, 200) << "the node never finished";
}

INSTANTIATE_TEST_SUITE_P(BeforeAndInTheMiddleOfAWrite, KillTest, ::testing::Bool());

#endif

}  // namespace
