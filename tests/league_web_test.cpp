// The league's table as a web page and its JSON twin: the league file's
// option, the content, and when they are written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "league/league_web.h"
#include "tests/fakes.h"
#include "tests/league_web_fixture.h"

namespace {

TEST(LeagueWebTest, TheLeagueFileNamesThePage) {
    GameDirectory dir;
    const std::string base = LeagueFileText();
    dir.WriteFile(LeagueFileName, base);
    EXPECT_EQ(ReadLeagueFile(dir.Path()).webPage, "");
    dir.WriteFile(LeagueFileName, base + "web page = www/league.html\n");
    EXPECT_EQ(ReadLeagueFile(dir.Path()).webPage, dir.Path() + "/www/league.html");
    for (const char* wrong : {"web page = www/league.json\n", "web page = /var/www/\n", "web page = LEAGUE.ASC\n"}) {
        dir.WriteFile(LeagueFileName, base + wrong);
        EXPECT_THROW(ReadLeagueFile(dir.Path()), LeagueError) << wrong;
    }
}

class LeagueWebWriteTest : public ::testing::Test {
protected:
    LeagueWebWriteTest() {
        dir.WriteFile(LeagueFileName, LeagueFileText() + "web page = www/league.html\n");
        ::mkdir("www", 0755);
        league = ReadLeagueFile(dir.Path());
        state = OpenState(dir.Path());
    }
    std::string Page() const { return dir.ReadFile("www/league.html"); }
    nlohmann::json Data() const { return nlohmann::json::parse(dir.ReadFile("www/league.json")); }

    GameDirectory dir;
    LeagueFile league;
    LeagueState state;
};

TEST_F(LeagueWebWriteTest, TheTableInOrderWithItsBoards) {
    const Packet table = HostileTable();
    WriteLeagueWebPage(league, state, table, table.made + 60);
    const std::string page = Page();
    size_t rows = 0;
    for (size_t at = 0; (at = page.find("<tr><td class=\"rank num\">", at)) != std::string::npos; ++at) ++rows;
    EXPECT_EQ(rows, table.entries.size());
    EXPECT_NE(page.find("<td class=\"name\">&lt;svg onload=document.title=1&gt;</td><td class=\"board\">&quot;&gt;&lt;b&gt;Bad "
                        "Board</td><td class=\"score num\">9,000</td>"),
              std::string::npos);
    EXPECT_NE(page.find("Astrid</span> <span class=\"word\">of</span> <span class=\"who\">North Point"), std::string::npos);
    EXPECT_NE(page.find("The &lt;Northern&gt; League, June 2026"), std::string::npos);
    EXPECT_EQ(page.find("<svg onload"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);

    const nlohmann::json data = Data();
    EXPECT_EQ(data["league"], "NORTH");
    EXPECT_EQ(data["league_name"], "The <Northern> League");
    EXPECT_EQ(data["month"], "2026-06");
    EXPECT_EQ(data["serial"], 7);
    EXPECT_EQ(data["champion"]["name"], "Astrid");
    EXPECT_EQ(data["champion"]["board"], "North Point");
    EXPECT_EQ(data["champion"]["score"], 1500.5);
    ASSERT_EQ(data["boards"].size(), 2u);
    EXPECT_EQ(data["boards"][1]["address"], "1:1/2");
    EXPECT_EQ(data["boards"][1]["name"], "\"><b>Bad Board");
    ASSERT_EQ(data["callers"].size(), table.entries.size());
    for (size_t i = 0; i < table.entries.size(); ++i) {
        EXPECT_EQ(data["callers"][i]["rank"], i + 1);
        EXPECT_EQ(data["callers"][i]["board"], table.entries[i].board);
    }
    EXPECT_EQ(data["callers"][0]["name"], "<svg onload=document.title=1>");
    EXPECT_EQ(data["callers"][0]["score"], 9000);
    EXPECT_EQ(data["callers"][0]["days_played"], 3);
    EXPECT_EQ(data["callers"][0]["last_day"], 14);
}

TEST_F(LeagueWebWriteTest, WrittenAgainOnlyForAnotherTable) {
    Packet table = HostileTable();
    WriteLeagueWebPage(league, state, table, table.made + 60);
    const std::string first = dir.ReadFile("www/league.json");
    WriteLeagueWebPage(league, state, table, table.made + 3600);  // the same table, imported again
    EXPECT_EQ(dir.ReadFile("www/league.json"), first);

    table.serial = 8;
    table.entries[0].score += MoneyPerPoint;
    WriteLeagueWebPage(league, state, table, table.made + 7200);
    EXPECT_EQ(Data()["serial"], 8);
    EXPECT_EQ(Data()["callers"][0]["score"], 9001);

    ::unlink("www/league.json");  // a twin gone: both again
    WriteLeagueWebPage(league, state, table, table.made + 7200);
    EXPECT_EQ(Data()["serial"], 8);
}

// A league of many callers: the page and its twin show the rows the
// bulletins show, the league's best and this board's own below them.
TEST_F(LeagueWebWriteTest, TheRowsTheBulletinsShow) {
    const Packet table = HostileTable();
    league.bulletinCallers = 3;
    WriteLeagueWebPage(league, state, table, table.made + 60);
    std::vector<std::string> ranks;
    const std::string page = Page();
    const std::string row = "<tr><td class=\"rank num\">";
    for (size_t at = 0; (at = page.find(row, at)) != std::string::npos; at += row.size())
        ranks.push_back(page.substr(at + row.size(), page.find('<', at + row.size()) - at - row.size()));
    EXPECT_EQ(ranks, (std::vector<std::string>{"1", "2", "3", "5", "7", "9"}));
    EXPECT_NE(page.find("10 callers of 2 boards in all."), std::string::npos);
    const nlohmann::json data = Data();
    EXPECT_EQ(data["callers_in_all"], 10);
    std::vector<int> dataRanks;
    for (const auto& caller : data["callers"]) dataRanks.push_back(caller["rank"]);
    EXPECT_EQ(dataRanks, (std::vector<int>{1, 2, 3, 5, 7, 9}));

    league.bulletinCallers = 0;  // another bound: written again, every caller
    WriteLeagueWebPage(league, state, table, table.made + 120);
    EXPECT_EQ(Data()["callers"].size(), 10u);
}

TEST_F(LeagueWebWriteTest, NothingWithoutThePage) {
    league.webPage.clear();
    WriteLeagueWebPage(league, state, HostileTable(), 0);
    EXPECT_FALSE(dir.Exists("www/league.html"));
    EXPECT_FALSE(dir.Exists("www/league.json"));
}

TEST_F(LeagueWebWriteTest, AnEmptyTable) {
    Packet table = HostileTable();
    table.entries.clear();
    table.hasChampion = false;
    WriteLeagueWebPage(league, state, table, table.made);
    EXPECT_NE(Page().find("Nobody has played this month yet."), std::string::npos);
    EXPECT_NE(Page().find("No Champ"), std::string::npos);
    EXPECT_TRUE(Data()["callers"].empty());
    EXPECT_TRUE(Data()["champion"].is_null());
}

}  // namespace
