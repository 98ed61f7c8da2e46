// Fifty nodes on one game directory at once, each a process of its own
// running the records code: the first sessions meet a change of month, then
// every node adds its caller and saves rising scores.  Nothing may be lost,
// doubled or torn, and no node may give up.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/records.h"
#include "tests/harness.h"

namespace {

constexpr int Nodes = 50;
constexpr int Sessions = 3;
constexpr int Saves = 3;
const std::string Date = "12-01-2026";

std::string NodeName(int node) {
    char name[16];
    std::snprintf(name, sizeof name, "Node %02d", node);
    return name;
}

Money FirstScore(int node) { return 1000 + node * 10; }
Money LastScore(int node) { return FirstScore(node) + Sessions * Saves - 1; }

std::string Stored(const std::string& name, Money points) {
    PlayerRecord p;
    p.Name = name;
    p.MonthlyScore = points * MoneyPerPoint;
    p.DaysPlayed = 9;
    p.LastPlayed = "11-30-2026";
    p.DayMap = std::string(31, 'X');
    return EncodePlayerRecord(p);
}

pid_t StartNode(int node, long long startMs) {
    std::vector<std::string> args = {NODE_DRIVER_BINARY,         NodeName(node),
                                     Date,                       std::to_string(Sessions),
                                     std::to_string(Saves),      std::to_string(FirstScore(node)),
                                     std::to_string(startMs)};
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

TEST(Stress, FiftyNodesShareTheRecords) {
    GameDirectory dir;
    // Last month's files: the first daily checks race to roll the month.
    ChampionRecord last;
    last.LastMonthName = layout::FieldText("Oct Champ", 30);
    last.LastMonthScore = 300 * MoneyPerPoint;
    last.MonthStamp = "11-02-2026";
    last.Reserved = 0x4242;
    last.AllTimeName = layout::FieldText("Old Hero", 30);
    last.AllTimeScore = 900 * MoneyPerPoint;
    last.CheckDay = 30;
    dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(last));
    // November's players, some with the names of this month's callers and
    // high scores that must not survive into December.
    std::string november = Stored("Nov Top", 800);
    for (int node = 0; node < Nodes; node += 5) november += Stored(NodeName(node), 700);
    dir.WriteFile("SKARNVLD.DAT", november);

    using namespace std::chrono;
    long long start = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + 500;
    std::map<pid_t, int> running;
    for (int node = 0; node < Nodes; ++node) {
        pid_t pid = StartNode(node, start);
        ASSERT_GT(pid, 0);
        running[pid] = node;
    }
    for (size_t left = running.size(); left > 0; --left) {
        int status = 0;
        pid_t pid = wait(&status);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << NodeName(running[pid]) << " status " << status;
    }

    std::string bytes = dir.ReadFile("SKARNVLD.DAT");
    ASSERT_EQ(bytes.size(), Nodes * 83u);
    std::map<std::string, int> seen;
    for (size_t i = 0; i < Nodes; ++i) {
        PlayerRecord p = DecodePlayerRecord(bytes.substr(i * 83, 83));
        std::string name = p.Name.substr(0, 7);
        ASSERT_EQ(p.Name, layout::FieldText(name, 30)) << "record " << i + 1;
        int node = std::stoi(name.substr(5));
        ASSERT_EQ(name, NodeName(node));
        EXPECT_EQ(++seen[name], 1) << name;
        EXPECT_EQ(p.MonthlyScore, LastScore(node) * MoneyPerPoint) << name;
        EXPECT_EQ(p.DaysPlayed, 1) << name;
        EXPECT_EQ(p.LastPlayed, Date) << name;
        EXPECT_EQ(p.DayMap, "X" + std::string(30, 'O')) << name;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(Nodes));

    // The month rolled exactly once: a second roll would have named one of
    // December's callers, or nobody.
    std::string champion = dir.ReadFile("SKARNVLD.CHP");
    ASSERT_EQ(champion.size(), 90u);
    ChampionRecord now = DecodeChampionRecord(champion);
    EXPECT_EQ(now.LastMonthName, layout::FieldText("Nov Top", 30));
    EXPECT_EQ(now.LastMonthScore, 800 * MoneyPerPoint);
    EXPECT_EQ(now.MonthStamp, Date);
    EXPECT_EQ(now.Reserved, 0x4242);
    EXPECT_EQ(now.AllTimeName, layout::FieldText(NodeName(Nodes - 1), 30));
    EXPECT_EQ(now.AllTimeScore, LastScore(Nodes - 1) * MoneyPerPoint);
    EXPECT_EQ(now.CheckDay, 1);
    EXPECT_FALSE(dir.Exists("SKARNVLD.TMP"));
    EXPECT_FALSE(dir.Exists("SKARNVLD.ERR"));
}

}  // namespace
