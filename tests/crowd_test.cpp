// Crowds of real doors on one game directory, released at one instant:
// a hundred callers closing their games together (record saves, champion
// checks, bulletins and log lines all meeting), and nodes that find the log
// held by a stuck node, for a moment or for good.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "door/config.h"
#include "door/session.h"
#include "game/bulletins.h"
#include "game/records.h"
#include "tests/crowd.h"

namespace {

#ifdef SKARNVLD_SANITIZED
// A sanitized door takes about 18 MB, several times a plain one: half the
// crowd keeps the run under a gigabyte; the plain run holds the hundred.
constexpr int CrowdSize = 50;
#else
constexpr int CrowdSize = 100;
#endif

std::string Today() {
    const time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    char text[16];
    strftime(text, sizeof text, "%m-%d-%Y", &local);
    return text;
}

int DayOfToday() { return std::stoi(Today().substr(3, 2)); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::string Trimmed(const std::string& field) {
    size_t end = field.find_last_not_of(' ');
    return end == std::string::npos ? "" : field.substr(0, end + 1);
}

Money Points(int n) { return static_cast<Money>(n) * MoneyPerPoint; }

// An earlier caller of this month, not yet played today.
PlayerRecord Earlier(const std::string& name, int points) {
    PlayerRecord p;
    p.Name = layout::FieldText(name, 30);
    p.MonthlyScore = Points(points);
    p.DaysPlayed = 3;
    p.ExtraDaysToday = 0;
    p.LastPlayed = "01-01-2000";
    p.DayMap = std::string(31, 'O');
    return p;
}

int SeededScore(int node) { return 1000 + node; }

class CrowdTest : public ::testing::Test {
protected:
    GameDirectory dir;
};

// Odd-numbered callers have played earlier this month, with scores that
// rise with their number; the all-time champion's score lies halfway, so
// the upper half of them each beat it.  Even-numbered callers are new:
// their records are appended when all choose "Play" at one instant.
TEST_F(CrowdTest, AHundredNodesCloseTheirGamesAtOneInstant) {
    const int n = CrowdSize;
    const std::string today = Today();
    ChampionRecord champion;
    champion.LastMonthName = layout::FieldText("Nov Champ", 30);
    champion.LastMonthScore = Points(700);
    champion.MonthStamp = today.substr(0, 2) + "-01-" + today.substr(6, 4);
    champion.Reserved = 0x4242;
    champion.AllTimeName = layout::FieldText("Old Hero", 30);
    champion.AllTimeScore = Points(SeededScore(n / 2));
    champion.CheckDay = static_cast<int16_t>(DayOfToday() == 1 ? 2 : 1);  // the day's upkeep is due
    dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(champion));
    std::string players = EncodePlayerRecord(Earlier("Early Bird", 5));
    for (int node = 1; node <= n; node += 2) players += EncodePlayerRecord(Earlier(Crowd::CallerName(node), SeededScore(node)));
    dir.WriteFile("SKARNVLD.DAT", players);
    // The web page beside the bulletins, written by every node at the instant too.
    std::filesystem::create_directory(dir.Path() + "/www");
    dir.WriteFile("SKARNVLD.WEB", dir.Path() + "/www/index.html\r\n");

    Crowd crowd(dir, n);
    ASSERT_TRUE(crowd.BringTo(Crowd::Stop::ScoreBoardAsked)) << crowd.Failure();
    crowd.ReleaseAndWait(120);
    ASSERT_EQ(crowd.Running(), 0) << "doors still running two minutes after the instant";
    for (int node = 1; node <= n; ++node) {
        EXPECT_TRUE(WIFEXITED(crowd.Status(node)) && WEXITSTATUS(crowd.Status(node)) == 0) << node;
        EXPECT_NE(crowd.Sent(node).find("Closing the"), std::string::npos) << node;
        EXPECT_EQ(crowd.Sent(node).find("Permission denied"), std::string::npos) << node;
    }
    EXPECT_FALSE(dir.Exists("SKARNVLD.ERR"));
    EXPECT_FALSE(dir.Exists("SKARNVLD.TMP"));
    for (const std::string& folder : {dir.Path(), dir.Path() + "/www"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file left: " << entry.path();

    // Every caller stored exactly once, as the session left the record.
    const std::string file = dir.ReadFile("SKARNVLD.DAT");
    ASSERT_EQ(file.size(), static_cast<size_t>(n + 1) * 83);
    EXPECT_EQ(file.substr(0, 83), EncodePlayerRecord(Earlier("Early Bird", 5)));
    std::map<std::string, int> seen;
    for (size_t at = 83; at < file.size(); at += 83) {
        const PlayerRecord p = DecodePlayerRecord(file.substr(at, 83));
        const std::string name = UpperCase(Trimmed(p.Name));
        ASSERT_EQ(name.rfind("CALLER ", 0), 0u) << "record " << at / 83 + 1 << ": '" << p.Name << "'";
        const int node = std::stoi(name.substr(7));
        EXPECT_EQ(++seen[name], 1) << name << " stored twice";
        const bool earlier = node % 2 == 1;
        EXPECT_EQ(p.MonthlyScore, earlier ? Points(SeededScore(node)) : 0) << name;
        EXPECT_EQ(p.DaysPlayed, earlier ? 4 : 1) << name;
        EXPECT_EQ(p.LastPlayed, today) << name;
        EXPECT_EQ(p.DayMap[static_cast<size_t>(DayOfToday() - 1)], 'X') << name;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(n));

    // The champion file whole: the best of the month's scores holds the
    // all-time title, nothing else has moved but the day.
    const std::string chp = dir.ReadFile("SKARNVLD.CHP");
    ASSERT_EQ(chp.size(), 90u);
    const ChampionRecord now = DecodeChampionRecord(chp);
    const int best = n % 2 == 1 ? n : n - 1;
    EXPECT_EQ(now.AllTimeName, layout::FieldText(Crowd::CallerName(best), 30));
    EXPECT_EQ(now.AllTimeScore, Points(SeededScore(best)));
    EXPECT_EQ(now.LastMonthName, champion.LastMonthName);
    EXPECT_EQ(now.LastMonthScore, champion.LastMonthScore);
    EXPECT_EQ(now.MonthStamp, champion.MonthStamp);
    EXPECT_EQ(now.Reserved, 0x4242);
    EXPECT_EQ(now.CheckDay, DayOfToday());

    // One log entry per session, each whole.
    const std::vector<std::string> log = Lines(dir.ReadFile("SKARNVLD.LOG"));
    ASSERT_EQ(log.size(), static_cast<size_t>(3 * n));
    std::map<std::string, int> logged;
    for (size_t i = 0; i < log.size(); i += 3) {
        EXPECT_EQ(log[i], std::string(58, '=')) << "line " << i + 1;
        ASSERT_EQ(log[i + 1].rfind("IN: CALLER ", 0), 0u) << log[i + 1];
        EXPECT_EQ(++logged[log[i + 1].substr(4, 10)], 1) << log[i + 1];
        EXPECT_EQ(log[i + 2].rfind("OUT: ", 0), 0u) << log[i + 2];
        EXPECT_EQ(log[i + 2].substr(10), " Normal Exit") << log[i + 2];
    }
    EXPECT_EQ(logged.size(), static_cast<size_t>(n));

    // Both bulletins whole, and the ones made from the last reading of the
    // records: the same as bulletins made now from the files as they are.
    const std::string ascii = dir.ReadFile("SKSCORES.ASC"), ansi = dir.ReadFile("SKSCORES.ANS");
    const std::vector<std::string> plainLines = Lines(ascii), ansiLines = Lines(ansi);
    ASSERT_EQ(plainLines.size(), 21u);
    EXPECT_EQ(plainLines[0], "\f");
    EXPECT_NE(plainLines[1].find("- The Skarnvolden Card Game Score Card -"), std::string::npos);
    ASSERT_EQ(ansiLines.size(), 22u);
    EXPECT_EQ(ansiLines.front(), "\x1b[2J");
    EXPECT_EQ(ansiLines.back(), "\x1b[0m");
    ResetSession();
    ResetGame();
    Session.BaseName = "SKARNVLD";
    Session.GameTitle = "The Skarnvolden Card Game";
    Session.AsciiBulletinPath = "EXPECTED.ASC";
    Session.AnsiBulletinPath = "EXPECTED.ANS";
    Session.WebPagePath = "EXPECTED.HTM";
    WriteBulletins();
    EXPECT_EQ(ascii, dir.ReadFile("EXPECTED.ASC"));
    EXPECT_EQ(ansi, dir.ReadFile("EXPECTED.ANS"));
    // So is the web page's twin, of the same last reading.
    const auto page = nlohmann::json::parse(dir.ReadFile("www/index.json"));
    const auto expected = nlohmann::json::parse(dir.ReadFile("EXPECTED.json"));
    EXPECT_EQ(page["players"], expected["players"]);
    EXPECT_EQ(page["all_time_champion"], expected["all_time_champion"]);
    EXPECT_NE(dir.ReadFile("www/index.html").find("</html>"), std::string::npos);
    ResetSession();
    ResetGame();
}

// Another node holding the log: the crowd queues behind it.
class HeldLogTest : public CrowdTest {
protected:
    void Hold() {
        holder_ = open((dir.Path() + "/SKARNVLD.LOG").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(holder_, 0);
        ASSERT_EQ(flock(holder_, LOCK_EX | LOCK_NB), 0);
    }
    void LetGo() {
        if (holder_ >= 0) close(holder_);
        holder_ = -1;
    }
    ~HeldLogTest() override { LetGo(); }
    int holder_ = -1;
};

// Held for a few seconds: every node waits, none gives up, and all go on
// as soon as the holder lets go.
TEST_F(HeldLogTest, LogHeldForAMomentIsWaitedFor) {
    const int n = 8;
    Crowd crowd(dir, n);
    ASSERT_TRUE(crowd.BringTo(Crowd::Stop::QuitQuestion)) << crowd.Failure();
    Hold();
    crowd.Release();
    EXPECT_EQ(crowd.Watch(3), n) << "a node went on while the log was held";
    LetGo();
    EXPECT_EQ(crowd.Watch(30), 0);
    for (int node = 1; node <= n; ++node) {
        EXPECT_EQ(crowd.Sent(node).find("Permission denied"), std::string::npos) << node;
        EXPECT_GE(crowd.ExitAfter(node), 3) << node;
    }
    const std::vector<std::string> log = Lines(dir.ReadFile("SKARNVLD.LOG"));
    ASSERT_EQ(log.size(), static_cast<size_t>(3 * n));
    for (size_t i = 2; i < log.size(); i += 3) EXPECT_EQ(log[i].substr(10), " Quit Before Playing") << log[i];
    EXPECT_FALSE(dir.Exists("SKARNVLD.ERR"));
}

// Held for good: after the 25 retries' worth of time, and not before, each
// node ends in the fatal report with error 70.
TEST_F(HeldLogTest, LogHeldPastTheDeadlineEndsInErrorSeventy) {
    const int n = 4;
    Crowd crowd(dir, n);
    ASSERT_TRUE(crowd.BringTo(Crowd::Stop::QuitQuestion)) << crowd.Failure();
    Hold();
    crowd.Release();
    EXPECT_EQ(crowd.Watch(24), n) << "a node gave up before the deadline";
    EXPECT_EQ(crowd.Watch(60), 0) << "a node waited past the deadline";
    for (int node = 1; node <= n; ++node) {
        EXPECT_TRUE(WIFEXITED(crowd.Status(node))) << node;
        EXPECT_NE(crowd.Sent(node).find("Permission denied"), std::string::npos) << node;
        EXPECT_NE(crowd.Sent(node).find("Please notify SYSOP of program failure"), std::string::npos) << node;
        EXPECT_GE(crowd.ExitAfter(node), 25) << node;
    }
    // Each report's line, then the file it failed on and why.
    const std::vector<std::string> errors = Lines(dir.ReadFile("SKARNVLD.ERR"));
    ASSERT_EQ(errors.size(), static_cast<size_t>(2 * n));
    for (size_t i = 0; i < errors.size(); i += 2) {
        EXPECT_EQ(errors[i].rfind("The Skarnvolden Card Game ERROR 70 on ", 0), 0u) << errors[i];
        EXPECT_EQ(errors[i + 1], "SKARNVLD.LOG: held by another node");
    }
    LetGo();
    EXPECT_EQ(dir.ReadFile("SKARNVLD.LOG"), "");
}

}  // namespace
