// The two score bulletins: their exact bytes, the ten best players, the
// paths that suppress them and a path that cannot be written.
#include <gtest/gtest.h>

#include "game/bulletins.h"
#include "game/scoreboard.h"
#include "tests/standings_fixture.h"

namespace {

std::string S(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string N(int code, int n) { return std::string(static_cast<size_t>(n), static_cast<char>(code)); }
const std::string E = "\x1b[";

// The lines of a file whose every line ends in CR LF.
std::vector<std::string> LinesOf(const std::string& file) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(file.substr(at, end - at));
    EXPECT_EQ(at, file.size()) << "a last line without CR LF";
    return lines;
}

class BulletinTest : public StandingsTest {
protected:
    std::string Ansi() const { return dir.ReadFile("SKSCORES.ANS"); }
    std::string Plain() const { return dir.ReadFile("SKSCORES.ASC"); }
};

TEST_F(BulletinTest, BothFilesByteForByte) {
    ChampionRecord champion = NewChampion();
    champion.AllTimeName = layout::FieldText("Thorgrim the Bold", 30);
    champion.AllTimeScore = 12345 * MoneyPerPoint;
    champion.LastMonthName = layout::FieldText("  Astrid", 30);
    champion.LastMonthScore = 1500 * MoneyPerPoint;
    WriteChampion(champion);
    Game.Champion.AllTimeName = "Stale";  // the file's champions are the ones published
    WritePlayers({Record("Bjorn", 300, "12-02-2026", 1), Record("Astrid", 1500, "12-21-2026", 2)});
    WriteBulletins();

    const std::string title = S(20) + "- The Skarnvolden Card Game Score Card -";
    const std::string head1 = " Rank       Players                  Monthly            Last             Days";
    const std::string head2 = "  ##         Name                     Score            Played           Played";
    EXPECT_EQ(Ansi(), E + "2J\r\n" +
                          E + "1;37m" + title + "\r\n" +
                          E + "0;35m" + N(223, 79) + "\r\n" +
                          S(15) + E + "1;33mAll Time Champion " + E + "1;31mis " + E + "1;36mThorgrim the Bold" +
                          E + "1;31m with " + E + "1;36m12,345\r\n" +
                          E + "0;35m" + S(5) + N(196, 70) + "\r\n" +
                          S(20) + E + "1;33mLast Months Champion " + E + "1;31mis " + E + "1;36mAstrid" +
                          E + "1;31m with " + E + "1;36m1,500\r\n" +
                          E + "0;35m" + N(205, 79) + "\r\n" +
                          E + "0;36m" + head1 + "\r\n" +
                          E + "0;36m" + head2 + "\r\n" +
                          E + "0;35m" + N(205, 79) + "\r\n" +
                          E + "1;37m  1. " + E + "1;36mAstrid" + S(15) + E + "1;37m" + S(13) + "1,500" +
                          E + "0;31m" + S(12) + "21st" + E + "1;33m" + S(14) + "2\r\n" +
                          E + "1;37m  2. " + E + "1;36mBjorn" + S(16) + E + "1;37m" + S(15) + "300" +
                          E + "0;31m" + S(13) + "2nd" + E + "1;33m" + S(14) + "1\r\n" +
                          E + "0;35m" + N(223, 79) + "\r\n" +
                          E + "0m\r\n");
    EXPECT_EQ(Plain(), "\f\r\n" +
                           title + "\r\n" +
                           N(223, 79) + "\r\n" +
                           S(15) + "All Time Champion is Thorgrim the Bold with 12,345\r\n" +
                           S(5) + N(196, 70) + "\r\n" +
                           S(20) + "Last Months Champion is Astrid with 1,500\r\n" +
                           N(205, 79) + "\r\n" +
                           head1 + "\r\n" +
                           head2 + "\r\n" +
                           N(205, 79) + "\r\n" +
                           "  1. Astrid" + S(15) + S(13) + "1,500" + S(12) + "21st" + S(14) + "2\r\n" +
                           "  2. Bjorn" + S(16) + S(15) + "300" + S(13) + "2nd" + S(14) + "1\r\n" +
                           N(223, 79) + "\r\n");
}

TEST_F(BulletinTest, TheTenBestOfTwelve) {
    std::vector<PlayerRecord> players;
    for (int i = 1; i <= 12; ++i) players.push_back(Record("Player " + std::to_string(i), 100 * i, "12-15-2026", 3));
    players[0] = Record("Ragnhild Sigurdardottir", 650, "12-15-2026", 3);  // 23 characters
    players[2].MonthlyScore = players[3].MonthlyScore;  // tied for tenth: the earlier record is listed
    WritePlayers(players);
    WriteBulletins();

    auto plain = LinesOf(Plain());
    auto ansi = LinesOf(Ansi());
    ASSERT_EQ(plain.size(), 11u + 10u);
    ASSERT_EQ(ansi.size(), 12u + 10u);
    EXPECT_EQ(plain.front(), "\f");
    EXPECT_EQ(ansi.front(), E + "2J");
    EXPECT_EQ(plain.back(), N(223, 79));
    EXPECT_EQ(ansi[20], E + "0;35m" + N(223, 79));
    EXPECT_EQ(ansi.back(), E + "0m");
    struct Listed {
        const char* name;
        const char* score;
    } listed[10] = {{"Player 12", "1,200"}, {"Player 11", "1,100"}, {"Player 10", "1,000"},
                    {"Player 9", "900"},    {"Player 8", "800"},    {"Player 7", "700"},
                    {"Ragnhild Sigurdardott", "650"}, {"Player 6", "600"}, {"Player 5", "500"},
                    {"Player 3", "400"}};
    for (size_t i = 0; i < 10; ++i) {
        const std::string& row = plain[10 + i];
        const std::string score = listed[i].score;
        EXPECT_EQ(row, (i < 9 ? "  " : " ") + std::to_string(i + 1) + ". " + layout::FieldText(listed[i].name, 21) +
                           S(18 - static_cast<int>(score.size())) + score + S(12) + "15th" + S(14) + "3");
        EXPECT_EQ(row.size(), 75u) << i;
        // The ANSI row is the same text in its five colours.
        EXPECT_EQ(ansi[10 + i], E + "1;37m" + row.substr(0, 5) + E + "1;36m" + row.substr(5, 21) + E + "1;37m" +
                                    row.substr(26, 18) + E + "0;31m" + row.substr(44, 16) + E + "1;33m" +
                                    row.substr(60))
            << i;
    }

    // The score board still shows all twelve: the last two on its second page.
    script.Console("c");
    EXPECT_THROW(ShowScoreBoard(false), fake::ScriptExhausted);
    EXPECT_EQ(Row(10).substr(1, 13), "11. Player 4 ");
    EXPECT_EQ(Row(11).substr(1, 13), "12. Player 2 ");
    EXPECT_EQ(Row(12), "");
}

TEST_F(BulletinTest, AnEmptyPathSuppressesBoth) {
    struct Case {
        const char* ansi;
        const char* plain;
    } cases[] = {{"", "SKSCORES.ASC"}, {"SKSCORES.ANS", ""}, {"", ""}};
    for (const auto& c : cases) {
        dir.WriteFile("SKSCORES.ANS", "old");
        dir.WriteFile("SKSCORES.ASC", "old");
        Session.AnsiBulletinPath = c.ansi;
        Session.AsciiBulletinPath = c.plain;
        WriteBulletins();
        EXPECT_EQ(Ansi(), "old") << c.ansi << "|" << c.plain;
        EXPECT_EQ(Plain(), "old") << c.ansi << "|" << c.plain;
    }
}

TEST_F(BulletinTest, WithoutPlayersOnlyTheFrame) {
    WriteBulletins();
    auto plain = LinesOf(Plain());
    auto ansi = LinesOf(Ansi());
    ASSERT_EQ(plain.size(), 11u);
    ASSERT_EQ(ansi.size(), 12u);
    EXPECT_EQ(plain[3], S(23) + "All Time Champion is Nobody with 0");
    EXPECT_EQ(plain[5], S(20) + "Last Months Champion is No Champ with 0");
    EXPECT_EQ(plain[9], N(205, 79));
    EXPECT_EQ(plain[10], N(223, 79));
    EXPECT_EQ(ansi[10], E + "0;35m" + N(223, 79));
    EXPECT_EQ(ansi[11], E + "0m");
    EXPECT_TRUE(dir.Exists("SKARNVLD.DAT"));
}

TEST_F(BulletinTest, AnUnwritablePathIsFatal) {
    Session.AnsiBulletinPath = "NO\\SUCH\\SKSCORES.ANS";
    EXPECT_THROW(WriteBulletins(), ProgramEnd);
    EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("ERROR 76"), std::string::npos);
    EXPECT_FALSE(dir.Exists("SKSCORES.ASC"));
}

TEST_F(BulletinTest, NamesCannotCarryControlSequences) {
    const std::string hostile = "Loki\x1b[5m\x07\x0c\r\n";
    ChampionRecord champion = NewChampion();
    champion.LastMonthName = layout::FieldText(hostile, 30);
    WriteChampion(champion);
    WritePlayers({Record(hostile, 10)});
    WriteBulletins();
    const std::string shown = "Loki?[5m????";
    for (const std::string& file : {Ansi(), Plain()}) {
        EXPECT_EQ(file.find("Loki\x1b"), std::string::npos);
        size_t first = file.find(shown);
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(file.find(shown, first + 1), std::string::npos);  // the champion and the row
    }
    EXPECT_EQ(Plain().find('\x1b'), std::string::npos);
    EXPECT_EQ(LinesOf(Plain()).size(), 12u);  // no line was broken
}

}  // namespace
