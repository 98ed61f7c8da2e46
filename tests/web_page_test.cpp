// The standings' web page and its JSON twin: names escaped whatever they
// hold, the content beside the bulletins', where the path comes from, and
// when the files are written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "door/web_path.h"
#include "game/bulletins.h"
#include "game/web_page.h"
#include "platform/html_text.h"
#include "tests/standings_fixture.h"

namespace {

// Drives the escaping functions directly, then the standings output end to end through files in a
// test folder. A page test stores records with WritePlayers or WriteChampion, calls
// WriteBulletins, and reads the HTML and JSON back through Page and Data. The path tests run the
// step before that: ReadWebPagePath turns SKARNVLD.WEB into Session.WebPagePath, the setting that
// WriteBulletins works from. Session is shared state, so a test must change it before the call it
// checks. Refusals and failed writes are looked for in SKARNVLD.ERR.
TEST(HtmlTextTest, HostileBytesStayText) {
    struct Case {
        // A std::string with an explicit length lets a case carry a NUL, where a plain C string
        // would end.
        std::string cp437;
        std::string html;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"O'Brien \"Ace\"", "O&#39;Brien &quot;Ace&quot;"},
        {"&amp;", "&amp;amp;"},
        // Controls as the door shows them: NUL a blank, the rest "?".
        {std::string("a\0b\x1b[5m\r\n\x7f", 10), "a b?[5m???"},
        // The code page's upper half as its glyphs: é, ▓, and 0xFF the no-break space.
        {"Ren\x82 \xb2\xff", "Ren\xc3\xa9 \xe2\x96\x93\xc2\xa0"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::HtmlText(c.cp437), c.html) << c.cp437;
}

// The 300 bytes grow a good deal: each group of four becomes 19 characters (4 + 5 + 6 + 4) and
// each block byte becomes 3 bytes of UTF-8, so 60 * 19 + 60 * 3 = 1320 bytes must come back with
// nothing cut.
TEST(HtmlTextTest, LongNamesAreEscapedWhole) {
    std::string name;
    for (int i = 0; i < 60; ++i) name += "<&\">";  // 240 bytes
    name += std::string(60, '\xdb');                // 300 bytes in all
    const std::string html = platform::HtmlText(name);
    std::string expected;
    for (int i = 0; i < 60; ++i) expected += "&lt;&amp;&quot;&gt;";
    for (int i = 0; i < 60; ++i) expected += "\xe2\x96\x88";
    EXPECT_EQ(html, expected);
    EXPECT_EQ(html.find('<'), std::string::npos);
}

TEST(HtmlTextTest, JsonTextIsUnicodeUnescaped) {
    // Same glyph and control mapping as HtmlText, but "<" and ">" stay as they are: HTML entities
    // in the JSON would reach its reader as part of the name.
    EXPECT_EQ(platform::ShownUnicode("<\x82\x07>"), "<\xc3\xa9?>");
}

// Gives each test a board name full of markup and a page path in an existing folder; a test that
// needs another setup overrides Session before writing.
class WebPageTest : public StandingsTest {
protected:
    WebPageTest() {
        Session.BbsName = "The <b>Hall</b> & \"Co\"";
        Session.WebPagePath = "www/scores.html";
        ::mkdir("www", 0755);
    }
    std::string Page() const { return dir.ReadFile("www/scores.html"); }
    // The parse throws on malformed JSON, so each use also checks that the twin is well formed.
    nlohmann::json Data() const { return nlohmann::json::parse(dir.ReadFile("www/scores.json")); }
    // An absent error file reads as an empty note, so a search in it simply finds nothing.
    std::string Note() const { return dir.Exists("SKARNVLD.ERR") ? dir.ReadFile("SKARNVLD.ERR") : ""; }
};

TEST_F(WebPageTest, ThePlayersOfTheBulletinInItsOrder) {
    ChampionRecord champion = NewChampion();
    champion.AllTimeName = layout::FieldText("Thorgrim<i>", 30);
    champion.AllTimeScore = 12345 * MoneyPerPoint;
    WriteChampion(champion);
    std::vector<PlayerRecord> players;
    // The day is i % 9 + 1, which stays within 1 to 9 so that the "0" before it gives two digits;
    // player 12 gets 12 % 9 + 1 = 4, hence the 12-04-2026 expected below.
    for (int i = 1; i <= 12; ++i) players.push_back(Record("Player " + std::to_string(i), i * 100, "12-0" + std::to_string(i % 9 + 1) + "-2026", static_cast<int16_t>(i)));
    // Lifts player 5 from the middle of the list to the top, so the order cannot come from the
    // record order. The extra 5000 is half a point and tests the fraction.
    players[4].MonthlyScore = 5000 * MoneyPerPoint + 5000;  // 5,000.5
    WritePlayers(players);
    WriteBulletins();

    const std::string page = Page();
    const std::string plain = dir.ReadFile("SKSCORES.ASC");
    // Player 5 leads, the others follow from 12 downwards, and players 1 and 2, with the lowest
    // scores, fall off the end.
    const char* order[] = {"Player 5", "Player 12", "Player 11", "Player 10", "Player 9",
                           "Player 8", "Player 7",  "Player 6",  "Player 4",  "Player 3"};
    // Starting at the table body keeps a name shown higher up the page from counting as a row.
    size_t inPage = page.find("<tbody>"), inPlain = 0;
    for (const char* name : order) {
        // Each search starts at the previous hit, so a name that is present but out of order is
        // not found and fails the test.
        inPage = page.find(std::string("<td class=\"name\">") + name + "</td>", inPage);
        inPlain = plain.find(name, inPlain);
        ASSERT_NE(inPage, std::string::npos) << name;
        ASSERT_NE(inPlain, std::string::npos) << name;
    }
    EXPECT_EQ(page.find("Player 2<"), std::string::npos);  // the bulletins list ten
    EXPECT_NE(page.find("<td class=\"score num\">5,000.5</td>"), std::string::npos);
    EXPECT_NE(page.find("Thorgrim&lt;i&gt;"), std::string::npos);
    EXPECT_NE(page.find("12,345"), std::string::npos);
    EXPECT_NE(page.find("No Champ"), std::string::npos);
    EXPECT_NE(page.find("The &lt;b&gt;Hall&lt;/b&gt; &amp; &quot;Co&quot;, December 2026"), std::string::npos);
    EXPECT_NE(page.find("Written 12-23-2026 at 16:42"), std::string::npos);
    EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so nothing may precede
    // the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);

    const nlohmann::json data = Data();
    // The data holds the name unescaped; whoever puts it into a page must escape it there.
    EXPECT_EQ(data["board"], "The <b>Hall</b> & \"Co\"");
    EXPECT_EQ(data["month"], "2026-12");
    EXPECT_EQ(data["month_name"], "December 2026");
    EXPECT_EQ(data["written"], "2026-12-23T16:42:00");
    EXPECT_EQ(data["all_time_champion"]["name"], "Thorgrim<i>");
    EXPECT_EQ(data["all_time_champion"]["score"], 12345);
    EXPECT_EQ(data["last_month_champion"]["name"], "No Champ");
    ASSERT_EQ(data["players"].size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(data["players"][i]["rank"], i + 1);
        EXPECT_EQ(data["players"][i]["name"], order[i]);
    }
    // The score is a JSON number for sorting and arithmetic, while score_text carries the grouped
    // form the page shows.
    EXPECT_EQ(data["players"][0]["score"], 5000.5);
    EXPECT_EQ(data["players"][0]["score_text"], "5,000.5");
    EXPECT_EQ(data["players"][1]["score"], 1200);
    EXPECT_EQ(data["players"][1]["days_played"], 12);
    EXPECT_EQ(data["players"][1]["last_played"], "12-04-2026");
}

TEST_F(WebPageTest, HostileNamesAreTextInThePageAndTheTwin) {
    const std::string hostile[] = {"<svg onload=document.title=1>", "\"><img src=x onerror=alert(1)>",
                                   std::string("Loki\x1b[5m\x07\x00\xff&", 12)};
    WritePlayers({Record(hostile[0], 30), Record(hostile[1], 20), Record(hostile[2], 10)});
    WriteBulletins();
    const std::string page = Page();
    EXPECT_NE(page.find("&lt;svg onload=document.title=1&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_NE(page.find("Loki?[5m? \xc2\xa0&amp;"), std::string::npos);
    EXPECT_EQ(page.find("<svg onload"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find('\x1b'), std::string::npos);
    const nlohmann::json data = Data();
    // Plain ASCII names survive the round trip unchanged; only the third, with its control and
    // high bytes, differs from the record.
    EXPECT_EQ(data["players"][0]["name"], hostile[0]);
    EXPECT_EQ(data["players"][1]["name"], hostile[1]);
    EXPECT_EQ(data["players"][2]["name"], "Loki?[5m? \xc2\xa0&");
}

TEST_F(WebPageTest, NothingWithoutAPath) {
    // An empty path turns off both the page and its twin, while the bulletins are still written.
    Session.WebPagePath.clear();
    WritePlayers({Record("Astrid", 10)});
    WriteBulletins();
    EXPECT_FALSE(dir.Exists("www/scores.html"));
    EXPECT_FALSE(dir.Exists("www/scores.json"));
    EXPECT_TRUE(dir.Exists("SKSCORES.ASC"));
}

TEST_F(WebPageTest, WrittenWithoutTheBulletins) {
    // Clearing this one path also stops the plain SKSCORES.ASC, yet the page must not depend on
    // either bulletin.
    Session.AnsiBulletinPath.clear();
    WritePlayers({Record("Astrid", 10)});
    WriteBulletins();
    EXPECT_NE(Page().find("Astrid"), std::string::npos);
    EXPECT_FALSE(dir.Exists("SKSCORES.ASC"));
}

TEST_F(WebPageTest, RewrittenOnlyWhenTheStandingsChange) {
    WritePlayers({Record("Astrid", 10)});
    WriteBulletins();
    const std::string first = Page();
    clock.Step(120);  // the page would say a later moment
    WriteBulletins();
    // Unchanged standings keep the old files, including their written time, so that time tells
    // when the standings last changed and not when the door last ran.
    EXPECT_EQ(Page(), first);
    EXPECT_EQ(Data()["written"], "2026-12-23T16:42:00");

    WritePlayers({Record("Astrid", 20)});
    WriteBulletins();
    // The 120 seconds stepped above move 16:42 to 16:44, which shows the page was made anew with
    // the current clock.
    EXPECT_NE(Page().find("Written 12-23-2026 at 16:44"), std::string::npos);
    EXPECT_EQ(Data()["players"][0]["score"], 20);

    // A page gone is written again though its twin is there.
    ::unlink("www/scores.html");
    WriteBulletins();
    EXPECT_TRUE(dir.Exists("www/scores.html"));
    // A twin that is not ours is no reason to keep the page.
    dir.WriteFile("www/scores.json", "not json");
    dir.WriteFile("www/scores.html", "old");
    WriteBulletins();
    EXPECT_NE(Page(), "old");
    EXPECT_EQ(Data()["players"][0]["name"], "Astrid");
}

TEST_F(WebPageTest, ALinkAtThePageIsNotWrittenThrough) {
    dir.WriteFile("target.html", "theirs");
    // A link's relative target is resolved from the link's own folder, so ../target.html leads
    // from www back to the file just written. That file exists, so a write through the link would
    // change its contents.
    ASSERT_EQ(::symlink("../target.html", "www/scores.html"), 0);
    WritePlayers({Record("Astrid", 10)});
    EXPECT_NO_THROW(WriteBulletins());
    EXPECT_EQ(dir.ReadFile("target.html"), "theirs");
    EXPECT_NE(Note().find("symbolic link"), std::string::npos);
    // Nor its twin written, which would tell the next session the page is current.
    EXPECT_FALSE(dir.Exists("www/scores.json"));
    EXPECT_TRUE(dir.Exists("SKSCORES.ASC"));
}

TEST_F(WebPageTest, AFolderThatIsNotThereIsNotedNotFatal) {
    // The missing folder is not a reason to stop: the failure is noted with the path as
    // configured, and the bulletins still come out.
    Session.WebPagePath = "gone/scores.html";
    WritePlayers({Record("Astrid", 10)});
    EXPECT_NO_THROW(WriteBulletins());
    EXPECT_NE(Note().find("the web page gone/scores.html could not be written"), std::string::npos);
    EXPECT_TRUE(dir.Exists("SKSCORES.ASC"));
}

TEST_F(WebPageTest, AStampThatIsNoDateShowsThisMonth) {
    // A month of 13, markup in the year, an empty stamp and bytes outside ASCII must each fall
    // back to the clock's month, and none may reach the page.
    for (const char* stamp : {"13-01-2026", "12-01-2<b>", "", "\xff\xff-01-2026"}) {
        ChampionRecord champion = NewChampion();
        champion.MonthStamp = stamp;
        // The stamp goes into the champion in memory here and into the stored record below, so
        // both copies agree when the page is made.
        Game.Champion = champion;
        WritePlayers({Record("Astrid", static_cast<int64_t>(std::string(stamp).size()) + 1)});
        WriteChampion(champion);
        WriteBulletins();
        EXPECT_EQ(Data()["month"], "2026-12") << stamp;
        EXPECT_NE(Page().find("Standings of December 2026"), std::string::npos) << stamp;
    }
}

TEST_F(WebPageTest, EmptyMonth) {
    // No records are stored, yet both files are still written: the page says so in words and the
    // twin has an empty player list.
    WriteBulletins();
    EXPECT_NE(Page().find("Nobody has played this month yet."), std::string::npos);
    EXPECT_EQ(Page().find("<figure>"), std::string::npos);  // no bars to draw
    EXPECT_TRUE(Data()["players"].empty());
}

class WebPathTest : public StandingsTest {};

TEST_F(WebPathTest, TheFileBesideTheConfiguration) {
    struct Case {
        // No file and an empty file differ: the first means no page is wanted and stays silent,
        // the second is noted as naming no path.
        const char* file;  // nullptr: no file
        const char* path;
        const char* note;  // a piece of the note, "" for none
    } cases[] = {
        {nullptr, "", ""},
        {"/var/www/html/skarnvld/index.html\r\n", "/var/www/html/skarnvld/index.html", ""},
        {"; where the page goes\r\n\r\n   C:\\WWW\\SCORES.HTM   \r\n# end\r\n", "C:\\WWW\\SCORES.HTM", ""},
        {"", "", "names no path"},
        {"a.html\r\nb.html\r\n", "", "more than one path"},
        {"scores.JSON\r\n", "", ".json"},
        {"/var/www/\r\n", "", "names a folder"},
        {"sc\x1bores.html\r\n", "", "control character"},
        // The game's own files are never the page's nor its twin's.
        {"skarnvld.dat\r\n", "", "names skarnvld.dat, a file the door keeps"},
        {"SKARNVLD.HTM\r\n", "", "names SKARNVLD.HTM, a file the door keeps"},
        {"SKARNVLD\r\n", "", "names SKARNVLD.json, a file the door keeps"},
        {"SKSCORES.ASC\r\n", "", "names SKSCORES.ASC"},
        {"www/SKARNVLD.HTM\r\n", "www/SKARNVLD.HTM", ""},
    };
    // Both files are removed before each case, so neither a note nor a path left by the case
    // before can decide the result.
    for (const Case& c : cases) {
        ::unlink("SKARNVLD.ERR");
        ::unlink("SKARNVLD.WEB");
        if (c.file) dir.WriteFile("SKARNVLD.WEB", c.file);
        // A value left from before must be replaced in every case, so a refused or absent path
        // ends as an empty one and never as the old setting.
        Session.WebPagePath = "stale";
        ReadWebPagePath();
        EXPECT_EQ(Session.WebPagePath, c.path) << (c.file ? c.file : "(none)");
        const std::string note = dir.Exists("SKARNVLD.ERR") ? dir.ReadFile("SKARNVLD.ERR") : "";
        if (*c.note) EXPECT_NE(note.find(c.note), std::string::npos) << note;
        else EXPECT_EQ(note, "");
    }
}

TEST_F(WebPathTest, AFolderUnderTheNameIsNoted) {
    // A folder exists under the name but cannot be read as a file, so it must give a note and not
    // pass for an absent file.
    ASSERT_EQ(::mkdir("SKARNVLD.WEB", 0755), 0);
    ReadWebPagePath();
    EXPECT_EQ(Session.WebPagePath, "");
    EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("could not be read"), std::string::npos);
}

TEST_F(WebPathTest, RootTakesNoPathAnotherUserMayChange) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give the file to another user";
    dir.WriteFile("SKARNVLD.WEB", "/var/www/html/index.html\r\n");
    ReadWebPagePath();
    // The same file is accepted first, so the refusal after the change of owner can only come from
    // that change.
    EXPECT_EQ(Session.WebPagePath, "/var/www/html/index.html");  // root's own file
    ASSERT_EQ(::chown("SKARNVLD.WEB", 65534, 65534), 0);
    ReadWebPagePath();
    // The refusal also clears the path accepted a moment ago.
    EXPECT_EQ(Session.WebPagePath, "");
    EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("SKARNVLD.WEB can be changed by another user"), std::string::npos);
}

TEST(WebDataPathTest, TheTwinBesideThePage) {
    EXPECT_EQ(WebDataPath("/var/www/scores.html"), "/var/www/scores.json");
    EXPECT_EQ(WebDataPath("C:\\WWW\\SCORES.HTM"), "C:\\WWW\\SCORES.json");
    EXPECT_EQ(WebDataPath("/var/www.d/scores"), "/var/www.d/scores.json");
    // A dot that begins the file name is not an extension either, otherwise the twin would be
    // called just .json.
    EXPECT_EQ(WebDataPath("/var/www/.page"), "/var/www/.page.json");
}

}  // namespace
