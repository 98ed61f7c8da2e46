// The standings' pages in a real browser: a game directory of ten players,
// one of them named to run a script, rendered by headless Chromium; no
// script runs, the name is text, and the table holds every player in order
// as an HTML5 parser reads it.  The league's page of such a table likewise.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "game/bulletins.h"
#include "league/league_web.h"
#include "tests/league_web_fixture.h"
#include "tests/standings_fixture.h"
#include "tests/web_browser.h"

namespace {

// Each would set the title if it ran: in an element, breaking out of an
// attribute, and in the board's name, which the title itself holds.
const std::string ScriptName = "<svg onload=document.title=1>";
const std::string AttributeName = "\"><img src=x onerror=title=2>";
const std::string HostileBoard = "<script>document.title='pwned'</script>\"><b onmouseover=alert(1)>&amp;";

class WebBrowserTest : public StandingsTest {
protected:
    WebBrowserTest() {
        ::mkdir("www", 0755);
        Session.WebPagePath = "www/index.html";
        Session.BbsName = HostileBoard;
    }
    std::string Scratch() const { return dir.Path() + "/scratch"; }
    std::string Here(const std::string& name) const { return dir.Path() + "/" + name; }
};

TEST_F(WebBrowserTest, TenPlayersAndAHostileNameInChromium) {
    ::mkdir(Scratch().c_str(), 0700);
    const WebBrowser browser = FindWebBrowser(Scratch());
    if (!browser.skip.empty()) GTEST_SKIP() << browser.skip;

    ChampionRecord champion = NewChampion();
    champion.AllTimeName = layout::FieldText(AttributeName, 30);
    champion.AllTimeScore = 98765 * MoneyPerPoint;
    WriteChampion(champion);
    const std::vector<std::string> names = {"Astrid Ironhand", ScriptName, "Bj\x94rn & Sons", "O'Malley \"Ace\"",
                                            AttributeName, "Sigrid", "Ulf the Unlucky", "Freya", "Gunnar", "Hel"};
    std::vector<PlayerRecord> players;
    for (size_t i = 0; i < names.size(); ++i)
        players.push_back(Record(names[i], static_cast<int64_t>(10000 - 900 * i), "12-" + std::to_string(10 + i) + "-2026",
                                 static_cast<int16_t>(i + 1)));
    std::swap(players[2], players[7]);  // the file's order is not the ranking's
    WritePlayers(players);
    WriteBulletins();

    ExpectedPage expected{"Score Card of " + HostileBoard + ", December 2026", names, 5};
    expected.names[2] = "Bj\xc3\xb6rn & Sons";  // CP437 0x94 is ö
    const std::string page = Here("www/index.html");
    EXPECT_EQ(CheckPage(browser, page, expected, true), "") << "the page as written";

    // The page forbids scripts itself; a copy without that rule shows the
    // names are text, not just that the browser was told not to run them.
    std::ifstream in(page);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string bare = whole.str();
    const size_t policy = bare.find("<meta http-equiv=\"Content-Security-Policy\"");
    ASSERT_NE(policy, std::string::npos);
    bare.erase(policy, bare.find('\n', policy) + 1 - policy);
    std::ofstream(Here("www/bare.html")) << bare;

    for (const char* file : {"www/index.html", "www/bare.html"}) {
        const std::string dom = DumpDom(Here(file), Scratch());
        ASSERT_NE(dom.find("</html>"), std::string::npos) << file << ": Chromium gave no DOM";
        std::ofstream(Here(std::string(file) + ".dom.html")) << dom;
        EXPECT_EQ(CheckPage(browser, Here(std::string(file) + ".dom.html"), expected, false), "") << file << " in Chromium";
        EXPECT_NE(dom.find("&lt;svg onload=document.title=1&gt;"), std::string::npos) << file;
    }

    KeepForEyes(page, "door.html");
    for (int width : {1280, 360}) {
        const std::string png = Here("www/index-" + std::to_string(width) + ".png");
        EXPECT_TRUE(Screenshot(page, png, width, width == 360 ? 2000 : 1400, Scratch())) << width;
        KeepForEyes(png, "door-" + std::to_string(width) + ".png");
    }
}

TEST_F(WebBrowserTest, TheLeaguesTableInChromium) {
    ::mkdir(Scratch().c_str(), 0700);
    const WebBrowser browser = FindWebBrowser(Scratch());
    if (!browser.skip.empty()) GTEST_SKIP() << browser.skip;
    dir.WriteFile(LeagueFileName, LeagueFileText() + "web page = www/league.html\n");
    const Packet table = HostileTable();
    WriteLeagueWebPage(ReadLeagueFile(dir.Path()), OpenState(dir.Path()), table, table.made + 60);

    ExpectedPage expected{"Score Card of The <Northern> League, June 2026", {}, 4};
    const std::string boards[] = {"North Point", "\"><b>Bad Board"};
    for (const LeagueEntry& e : table.entries) {
        expected.names.push_back(e.name == "Bj\x94rn & Sons" ? "Bj\xc3\xb6rn & Sons" : e.name);
        expected.labels.push_back(std::to_string(expected.names.size()) + ". " + expected.names.back() + ", " +
                                  boards[e.board]);
    }
    const std::string page = Here("www/league.html");
    EXPECT_EQ(CheckPage(browser, page, expected, true), "") << "the page as written";
    const std::string dom = DumpDom(page, Scratch());
    ASSERT_NE(dom.find("</html>"), std::string::npos) << "Chromium gave no DOM";
    std::ofstream(page + ".dom.html") << dom;
    EXPECT_EQ(CheckPage(browser, page + ".dom.html", expected, false), "") << "in Chromium";
    KeepForEyes(page, "league.html");
    for (int width : {1280, 360}) {
        const std::string png = Here("www/league-" + std::to_string(width) + ".png");
        EXPECT_TRUE(Screenshot(page, png, width, width == 360 ? 1800 : 1200, Scratch())) << width;
        KeepForEyes(png, "league-" + std::to_string(width) + ".png");
    }
}

}  // namespace
