// The score board: its header and champion lines, the ranked rows, paging
// and the rules its pieces share with the bulletins.
#include <gtest/gtest.h>

#include "door/output.h"
#include "game/scoreboard.h"
#include "game/standings.h"
#include "platform/visible_text.h"
#include "tests/standings_fixture.h"

namespace {

// Draws the score board on a fake console and checks its text, colours and paging. A board test
// writes the player file first, then runs the board through ShowUntilWait, which ends at a wait
// for a key that nobody scripted and leaves the screen as it stood there. Keys queued beforehand
// answer the prompts of the next showing, which begins again at page one. The three plain tests at
// the top call the shared text and number helpers directly, with no screen. N builds the long
// rules of one repeated character that the rows are compared with.
std::string N(int code, int n) { return std::string(static_cast<size_t>(n), static_cast<char>(code)); }

TEST(VisibleText, EveryControlIsReplacedTheCodePagesLettersStay) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string shown = platform::VisibleText(all);
    // One byte in must give one byte out. The loop below indexes the result by byte value, so a
    // shorter result has to stop the test here.
    ASSERT_EQ(shown.size(), all.size());
    for (int b = 0; b < 256; ++b) {
        char expected = static_cast<char>(b);
        if (b == 0) expected = ' ';
        // NUL becomes a blank, the other control codes and 127 become "?", and codes from 128 up
        // pass through unchanged because they are letters and line drawing in the code page.
        if ((b >= 1 && b < 32) || b == 127) expected = '?';
        EXPECT_EQ(shown[static_cast<size_t>(b)], expected) << b;
    }
}

TEST(Standings, ChampionLinesCentreOnColumnFortyHalvesToEven) {
    struct Case {
        int total, column;
    } cases[] = {{34, 23}, {39, 20}, {41, 20}, {37, 22}, {40, 20}, {35, 22}, {85, 1}};
    // The column is 40 less half the length, with halves going to the even number: 39 gives 20.5
    // and so 20, while 37 gives 21.5 and so 22. A text of 85 would start at -2 and is held at
    // column 1.
    for (const auto& c : cases) EXPECT_EQ(CentredColumn(c.total), c.column) << c.total;
}

TEST(Standings, ScoresGroupTheirWholeDigits) {
    // Money counts in fractions of a point: 12345000 reads as 1,234.5, so one point is 10,000
    // units. The LL keeps the product for 2147483647 points in 64 bits, and the decimal part
    // appears only when it is not zero.
    struct Case {
        Money amount;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999 * MoneyPerPoint, "999"},
        {1234567 * MoneyPerPoint, "1,234,567"},
        {2147483647LL * MoneyPerPoint, "2,147,483,647"},
        {-123456 * MoneyPerPoint, "-123,456"},
        {12345000, "1,234.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreText(c.amount), c.text) << c.amount;
}

class ScoreBoardTest : public StandingsTest {
protected:
    // Shows the board up to its first wait for a key left unscripted.
    void ShowUntilWait(bool saveFirst = false) { EXPECT_THROW(ShowScoreBoard(saveFirst), fake::ScriptExhausted); }
    // The ranks shown on rows 10 to 19 (columns 2 to 5).
    std::vector<std::string> Ranks() const {
        std::vector<std::string> ranks;
        // Ten list rows lie between the header and the lower rule. Empty ones are skipped, so the
        // size of the result is the number of players on the page.
        for (int row = 10; row <= 19; ++row)
            if (!Row(row).empty()) ranks.push_back(Row(row).substr(1, 4));
        return ranks;
    }
    static std::vector<PlayerRecord> Players(int count) {
        std::vector<PlayerRecord> players;
        // Scores fall by one from 999, so file order and rank order agree and "Player 11" must
        // hold rank 11.
        for (int i = 1; i <= count; ++i) players.push_back(Record("Player " + std::to_string(i), 1000 - i));
        return players;
    }
    const std::string pressAnyKey = Placed({{26, "Press any key to continue..."}});
};

TEST_F(ScoreBoardTest, HeaderAndDefaultChampionsOverAnEmptyMonth) {
    ShowUntilWait();
    EXPECT_TRUE(dir.Exists("SKARNVLD.DAT"));
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), "");
    // Rows 1 to 21 as the caller sees them: each row's text and the colour of
    // each cell under it (a hex digit, on black; a blank is not looked at).
    const std::string upper = N(Glyph::UpperHalf, 78), single = N(Glyph::Horizontal1, 70),
                      twin = N(Glyph::Horizontal2, 78), none;
    const std::string five78 = " " + std::string(78, '5');
    // Entry n of the table is screen row n + 1, and the position in the colour string is the
    // column less one. The empty rows 10 to 19 have no colour string, so only their text is
    // compared.
    const std::pair<std::string, std::string> screen[] = {
        {"                   - The Skarnvolden Card Game Score Card -",
         "                   DDFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFDD"},
        {" " + upper, five78},
        {"                      All Time Champion is Nobody with 0",
         "                      EEEEEEEEEEEEEEEEEECCCBBBBBBCCCCCCB"},
        {"    " + single, "    " + std::string(70, '5')},
        {"                   Last Months Champion is No Champ with 0",
         "                   EEEEEEEEEEEEEEEEEEEEECCCBBBBBBBBCCCCCCB"},
        {" " + twin, five78},
        {" Rank       Players                  Monthly            Last             Days",
         " 3333333333333333333333333333333333333333333333333333333333333333333333333333"},
        {"  ##         Name                     Score            Played           Played",
         " 33333333333333333333333333333333333333333333333333333333333333333333333333333"},
        {" " + twin, five78},
        {none, none},
        {none, none},
        {none, none},
        {none, none},
        {none, none},
        {none, none},
        {none, none},
        {none, none},
        {none, none},
        {none, none},
        {" " + upper, five78},
        {"                         Press any key to continue...",
         "                         FFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    };
    for (int row = 1; row <= 21; ++row) {
        const auto& [text, colours] = screen[row - 1];
        EXPECT_EQ(Row(row), text) << "row " << row;
        for (size_t i = 0; i < colours.size(); ++i) {
            if (colours[i] == ' ') continue;
            // The whole attribute is compared, so a digit also demands a black background: the "D"
            // at index 19 of the first row expects 13 in column 20.
            EXPECT_EQ(Cell(row, static_cast<int>(i) + 1).attr, std::stoi(std::string(1, colours[i]), nullptr, 16))
                << row << "," << i + 1;
        }
    }
}

TEST_F(ScoreBoardTest, RowFieldsColumnsAndColours) {
    // The first name has 22 characters and the name field 21, columns 6 to 26, so its "X" must be
    // cut. The dates cover a normal day, a two-digit day, NULs, a day past 31 and letters.
    WritePlayers({Record("Sigrun Haraldsdottir X", 1234567, "12-03-2026", 12), Record("  Ulf", 5, "12-12-2026", 1),
                  Record("Zero Day", 4, std::string(10, '\0'), 2), Record("Bad Day", 3, "12-45-2026", 3),
                  Record("Junk Day", 2, "12-xx-2026", 4)});
    ShowUntilWait();
    // Numbers and days are set flush right: "1,234,567" ends in column 44 like the "5" of the next
    // row, and "3rd" ends in column 60 like "12th".
    EXPECT_EQ(Row(10), Placed({{2, " 1. Sigrun Haraldsdottir"}, {36, "1,234,567"}, {58, "3rd"}, {74, "12"}}));
    EXPECT_EQ(Row(11), Placed({{2, " 2.   Ulf"}, {44, "5"}, {57, "12th"}, {75, "1"}}));
    // No day, or one that is not a number, is today (the 23rd); one past 31 is nothing.
    EXPECT_EQ(Row(12), Placed({{2, " 3. Zero Day"}, {44, "4"}, {57, "23rd"}, {75, "2"}}));
    // With no day text the field is four characters short, so the days played move left from
    // column 75 to 71.
    EXPECT_EQ(Row(13), Placed({{2, " 4. Bad Day"}, {44, "3"}, {71, "3"}}));  // the 12 blanks alone
    EXPECT_EQ(Row(14), Placed({{2, " 5. Junk Day"}, {44, "2"}, {57, "23rd"}, {75, "4"}}));
    struct Span {
        int from, to, attr;
    } spans[] = {{2, 5, 15}, {6, 26, 11}, {27, 44, 15}, {45, 60, 12}, {61, 75, 14}};
    // The five spans join up from column 2 to 75, so the blanks that pad a field are checked for
    // its colour too.
    for (const auto& s : spans)
        for (int col = s.from; col <= s.to; ++col) EXPECT_EQ(Cell(10, col).attr, s.attr) << col;
    EXPECT_EQ(Row(21), pressAnyKey);
}

TEST_F(ScoreBoardTest, EqualScoresRankInFileOrder) {
    WritePlayers({Record("Anna", 500), Record("Bjorn", 700), Record("Carl", 500)});
    ShowUntilWait();
    // Anna and Carl both have 500 and keep the order of the file, which a sort that is not stable
    // could swap.
    EXPECT_EQ(Row(10).substr(1, 9), " 1. Bjorn");
    EXPECT_EQ(Row(11).substr(1, 8), " 2. Anna");
    EXPECT_EQ(Row(12).substr(1, 8), " 3. Carl");
    EXPECT_EQ(Row(13), "");
}

TEST_F(ScoreBoardTest, TenPlayersFillOnePageWithoutAPrompt) {
    WritePlayers(Players(10));
    ShowUntilWait();
    // Exactly ten players fill the page with nobody left over, so the closing prompt must come and
    // not the one that offers another page.
    EXPECT_EQ(Ranks().size(), 10u);
    EXPECT_EQ(Row(19).substr(1, 15), "10. Player 10  ");
    EXPECT_EQ(Row(21), pressAnyKey);
}

TEST_F(ScoreBoardTest, TheEleventhPlayerStandsAloneOnTheNextPage) {
    WritePlayers(Players(11));
    ShowUntilWait();
    EXPECT_EQ(Row(21), Placed({{26, "*** [C]ontinue   [A]bort ***"}}));
    struct Piece {
        int col, attr;
    } prompt[] = {{26, 12}, {30, 5}, {31, 15}, {32, 5}, {44, 15}, {45, 5}, {51, 12}};
    for (const auto& p : prompt) EXPECT_EQ(Cell(21, p.col).attr, p.attr) << p.col;
    EXPECT_EQ(Ranks().size(), 10u);

    // The earlier showing ended in an exception, so this one starts over and the "c" answers its
    // first page prompt.
    script.Console("c");
    ShowUntilWait();
    EXPECT_EQ(Row(10).substr(1, 14), "11. Player 11 ");
    // One rank left means the other nine rows of page one were wiped, while the rules on rows 9
    // and 20 are still in place.
    EXPECT_EQ(Ranks().size(), 1u);
    EXPECT_EQ(Row(9), " " + N(205, 78));
    EXPECT_EQ(Row(20), " " + N(223, 78));
    EXPECT_EQ(Row(21), pressAnyKey);

    // Here "c" turns the page and "x" ends the closing wait, so the call returns by itself and row
    // 21 is blank afterwards.
    script.Console("c");
    script.Console("x");
    ShowScoreBoard(false);
    EXPECT_EQ(Row(21), "");
}

TEST_F(ScoreBoardTest, ANewPageIsClearedOnABlackBackground) {
    SetColor(7, 1);  // a blue background left by an earlier screen
    WritePlayers(Players(11));
    ShowUntilWait();
    // Dividing the attribute by 16 leaves the background colour, here the blue (1) set above.
    EXPECT_EQ(Cell(15, 40).attr / 16, 1);  // the board was drawn over it
    script.Console("c");
    ShowUntilWait();
    // Row 10 holds Player 11, so the rows below it are the ones that show how the page was
    // cleared.
    for (int row = 11; row <= 19; ++row) EXPECT_EQ(Cell(row, 40).attr / 16, 0) << row;
    EXPECT_EQ(Cell(9, 2).attr / 16, 1);  // the header is not redrawn
}

TEST_F(ScoreBoardTest, AbortEndsTheListingAtAPagePrompt) {
    struct Case {
        const char* key;
        bool aborts;
    } cases[] = {{"a", true}, {"A", true}, {"x", false}, {"1", false}};
    // With 25 players page two is full and has a prompt of its own, so one key that does not abort
    // stops the board at ranks 11 to 20.
    WritePlayers(Players(25));
    for (const auto& c : cases) {
        script.Console(c.key);
        if (c.aborts) {
            ShowScoreBoard(false);  // returns with the prompt still shown
            EXPECT_EQ(Row(21), Placed({{26, "*** [C]ontinue   [A]bort ***"}})) << c.key;
            EXPECT_EQ(Ranks().front(), " 1. ") << c.key;
        } else {
            ShowUntilWait();
            EXPECT_EQ(Ranks().front(), "11. ") << c.key;
            EXPECT_EQ(Ranks().size(), 10u) << c.key;
        }
    }
}

TEST_F(ScoreBoardTest, SaveFirstPutsTheCallersLatestScoreOnTheBoard) {
    for (bool saveFirst : {true, false}) {
        // Both files are written again for each pass, because the pass that saves changes Erik's
        // stored score.
        WritePlayers({Record("Anna", 300), Record("ERIK", 100)});
        Game.Player = Record("ERIK", 900);
        // Record numbers start at 1, so 2 is ERIK, whose record begins at byte 83 of the file,
        // after Anna's 83 bytes.
        Game.RecordNumber = 2;
        ShowUntilWait(saveFirst);
        const std::string top = saveFirst ? " 1. ERIK" : " 1. Anna";
        EXPECT_EQ(Row(10).substr(1, 8), top) << saveFirst;
        EXPECT_EQ(DecodePlayerRecord(dir.ReadFile("SKARNVLD.DAT").substr(83)).MonthlyScore,
                  (saveFirst ? 900 : 100) * MoneyPerPoint);
    }
}

TEST_F(ScoreBoardTest, APartRecordOfHalfARecordOrMoreCounts) {
    // Half of an 83-byte record is 41.5 bytes, so 41 bytes are ignored and 42 count as a player.
    for (size_t tail : {41u, 42u}) {
        WritePlayers({Record("Anna", 300)}, EncodePlayerRecord(Record("Tail", 500)).substr(0, tail));
        ShowUntilWait();
        if (tail == 42) {
            // Its missing last played is today's.
            EXPECT_EQ(Row(10), Placed({{2, " 1. Tail"}, {42, "500"}, {57, "23rd"}, {75, "1"}}));
            EXPECT_EQ(Row(11).substr(1, 8), " 2. Anna");
        } else {
            EXPECT_EQ(Row(10).substr(1, 8), " 1. Anna");
            EXPECT_EQ(Row(11), "");
        }
    }
}

TEST_F(ScoreBoardTest, NamesCannotSendControlsToTheCaller) {
    AttachLine();
    Session.LocalMode = false;
    Session.PortOpen = true;
    // The NUL is added as a single character because it would end the literal it stood in, and the
    // text after it would be lost.
    const std::string hostile = std::string("Loki\x1b[2J\x07\x08\t\n\x0c\r\x7f") + '\0' + "\x01\x03!";
    const std::string shown = "Loki?[2J??????? ?" "?!";
    Game.Champion.AllTimeName = layout::FieldText(hostile, championlayout::NameWidth);
    WritePlayers({Record(hostile, 10)});
    ShowUntilWait();
    // Output may still be waiting in a buffer, so it is flushed before the received bytes are
    // searched.
    FlushOutput();
    // The search is for an escape directly after the name, so escape codes sent elsewhere do not
    // matter.
    EXPECT_EQ(line.received.find("Loki\x1b"), std::string::npos);
    size_t first = line.received.find(shown);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(line.received.find(shown, first + 1), std::string::npos);  // the champion and the row
    EXPECT_EQ(Row(10).substr(5, 21), shown + std::string(21 - shown.size(), ' '));
    // What is stored stays as it was.
    EXPECT_EQ(DecodePlayerRecord(dir.ReadFile("SKARNVLD.DAT")).Name.substr(0, hostile.size()), hostile);
}

}  // namespace
