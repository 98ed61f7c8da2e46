// The card table screen: the frame, card faces and backs, the money fields,
// ClearCards and the colour/mono switch.
#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <vector>

#include "door/session.h"
#include "game/deck.h"
#include "game/records.h"
#include "game/rounds.h"
#include "game/table.h"
#include "game/warning.h"
#include "tests/harness.h"

namespace {

// Frame characters written as stand-ins, so the rows below stay readable.
std::string Glyphs(std::string text) {
    for (char& c : text) {
        switch (c) {
            case '@': c = static_cast<char>(219); break;
            case '^': c = static_cast<char>(223); break;
            case '_': c = static_cast<char>(220); break;
            case '%': c = static_cast<char>(177); break;
            case '~': c = static_cast<char>(196); break;
            case '{': c = static_cast<char>(203); break;
            case '}': c = static_cast<char>(202); break;
            default: break;
        }
    }
    return text;
}

std::string N(char c, int n) { return std::string(static_cast<size_t>(n), c); }

class TableTest : public DoorTest {
protected:
    TableTest() {
        Session.LocalMode = true;
        Session.DisplayMode = Display::Colour;
        platform::Host().console.SetWindow(1, 23);
    }
    void Place(int16_t slot, int16_t row, int16_t col, Card card) {
        Game.SlotRow[static_cast<size_t>(slot)] = row;
        Game.SlotColumn[static_cast<size_t>(slot)] = col;
        Game.Deck[static_cast<size_t>(slot)] = card;
    }
    std::string Text(int row, int col, int length) const {
        std::string text;
        for (int c = col; c < col + length; ++c) text += static_cast<char>(Cell(row, c).ch);
        return text;
    }
};

TEST_F(TableTest, FrameAsDrawn) {
    DrawCardTable();
    const std::string panels = "%" + N(' ', 9) + "%";
    const std::string rows[24] = {
        "",
        "@" + N('^', 33) + "@" + N('^', 9) + "@" + N('^', 35),
        "%    The Skarnvolden Card Game    %" + N('~', 9) + "%  @" + N('^', 29) + "@",
        "%" + N('{', 33) + "% Swap    %  @     C A R D   T A B L E     @",
        "%" + N('}', 33) + "%   Cards %  @" + N('_', 29) + "@",
        "% Name:" + N(' ', 27) + "%" + N('~', 9) + "%" + N('~', 35),
        "%" + N(' ', 33) + panels,
        "% Playing Day:" + N(' ', 20) + panels,
        "%" + N('{', 33) + panels,
        "%" + N('}', 33) + panels,
        "% Time In:       Time Out:        " + panels,
        "%" + N('{', 33) + panels,
        "%" + N('}', 33) + panels,
        "% Times Played    :" + N(' ', 15) + panels,
        "% Playing Round # :" + N(' ', 15) + panels,
        "%" + N('{', 33) + panels,
        "%" + N('}', 33) + panels,
        "%" + N(' ', 33) + "%" + N('~', 9) + "%" + N('~', 35),
        "% Play Account : " + N(' ', 17) + "% Swap    %",
        "%" + N(' ', 33) + "%   Cards % [C]hange [L]ower [H]igher [I]Help",
        "% Bank Account : " + N(' ', 17) + "%" + N('~', 9) + "% [R]edraw   [Q]uit   [A]Color/Mono",
        "@" + N('_', 33) + "@" + N('_', 9) + "@" + N('_', 35),
        N('%', 80),
        N('^', 80),
    };
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(Row(row), Glyphs(rows[row])) << "row " << row;

    struct Spot {
        int row, col;
        uint8_t attr;
    } spots[] = {
        {1, 1, 0x05},   {1, 80, 0x05},  {2, 1, 0x0D},   {2, 6, 0x0F},   {2, 10, 0x0C},  {2, 22, 0x0E},
        {2, 35, 0x0D},  {2, 36, 0x05},  {2, 45, 0x0D},  {2, 48, 0x0D},  {2, 49, 0x5D},  {2, 77, 0x5D},
        {2, 78, 0x0D},  {2, 79, 0x07},  {3, 2, 0x05},   {3, 36, 0x0D},  {3, 37, 0x0F},  {3, 49, 0x5D},
        {3, 54, 0x5E},  {3, 77, 0x5E},  {3, 78, 0x0D},  {4, 39, 0x0F},  {4, 49, 0x5D},  {5, 3, 0x0E},
        {5, 8, 0x07},   {5, 36, 0x05},  {5, 46, 0x05},  {6, 35, 0x0D},  {6, 36, 0x07},  {7, 3, 0x0E},
        {8, 2, 0x05},   {10, 3, 0x0E},  {10, 18, 0x0E}, {13, 19, 0x0E}, {14, 3, 0x0E},  {17, 36, 0x05},
        {18, 3, 0x0E},  {18, 18, 0x7E}, {18, 33, 0x7E}, {18, 34, 0x07}, {18, 37, 0x0F}, {18, 46, 0x07},
        {19, 47, 0x05}, {19, 48, 0x0E}, {19, 49, 0x05}, {19, 50, 0x0D}, {19, 76, 0x0D}, {20, 18, 0x7E},
        {20, 33, 0x7E}, {20, 47, 0x05}, {20, 48, 0x0E}, {20, 68, 0x0E}, {20, 70, 0x0D}, {20, 79, 0x0D}, {21, 1, 0x05},
        {22, 80, 0x05}, {23, 80, 0x05},
    };
    for (const Spot& s : spots) EXPECT_EQ(Cell(s.row, s.col).attr, s.attr) << s.row << "," << s.col;
}

// Each row is one positioned write and the rest at the cursor, so the caller
// gets the clear at the top left and then exactly one cursor move per row,
// top to bottom.
TEST_F(TableTest, CallerGetsOneCursorMovePerRow) {
    StartedRemote();
    Sent();
    DrawCardTable();
    const std::string bytes = Sent();
    EXPECT_EQ(bytes.substr(0, 15), "\x1b[40m\x1b[2J\x1b[1;1H");
    const std::regex cursor("\x1b\\[(\\d+);(\\d+)H");
    std::vector<std::string> moves;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), cursor); it != std::sregex_iterator(); ++it)
        moves.push_back((*it)[1].str() + "," + (*it)[2].str());
    std::vector<std::string> expected{"1,1"};  // the clear's own position
    for (int row = 1; row <= 23; ++row) expected.push_back(std::to_string(row) + ",1");
    EXPECT_EQ(moves, expected);
}

TEST_F(TableTest, CardFaces) {
    const char h = 3, s = 6;
    struct Case {
        Card card;
        std::string lines[3];
        uint8_t attr;
    } cases[] = {
        {{3, 10, 4, true}, {"10" + std::string(1, h) + "  ", "  " + std::string(1, h) + "  ", "  " + std::string(1, h) + "10"}, 0x74},
        {{6, 12, 0, true}, {"Q" + std::string(1, s) + "   ", "  " + std::string(1, s) + "  ", "   " + std::string(1, s) + "Q"}, 0x70},
        {{5, 14, 0, true}, {"A\x05   ", "  \x05  ", "   \x05" "A"}, 0x70},
        {{4, 2, 4, true}, {"2\x04   ", "  \x04  ", "   \x04" "2"}, 0x74},
        {{4, 11, 4, true}, {"J\x04   ", "  \x04  ", "   \x04" "J"}, 0x74},
        {{6, 13, 0, true}, {"K\x06   ", "  \x06  ", "   \x06" "K"}, 0x70},
    };
    for (const Case& c : cases) {
        Place(1, 6, 49, c.card);
        DrawCardFace(1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Text(6 + i, 49, 5), c.lines[i]) << "value " << c.card.Value << " line " << i;
            for (int col = 49; col < 54; ++col) EXPECT_EQ(Cell(6 + i, col).attr, c.attr);
        }
    }
}

TEST_F(TableTest, CardBackIsRedOnBlack) {
    Place(7, 14, 73, Card{3, 5, 4, false});
    DrawCardBack(7);
    for (int row = 14; row <= 16; ++row) {
        EXPECT_EQ(Text(row, 73, 5), N(static_cast<char>(177), 5));
        EXPECT_EQ(Cell(row, 77).attr, 0x04);
    }
}

TEST_F(TableTest, MoneyFieldsRightAligned) {
    struct Case {
        Money amount;
        std::string shown;  // columns 18 to 33
    } cases[] = {
        {0, N(' ', 15) + "0"},
        {1234567 * MoneyPerPoint, N(' ', 7) + "1,234,567"},
        {999 * MoneyPerPoint, N(' ', 13) + "999"},
        {-1234 * MoneyPerPoint, N(' ', 10) + "-1,234"},
        {125000, N(' ', 12) + "12.5"},
        {999999999999 * MoneyPerPoint, " 999,999,999,999"},
        // Thirteen digits and more do not fit with separators.
        {1234567890123 * MoneyPerPoint, N(' ', 3) + "1234567890123"},
        {std::numeric_limits<Money>::max(), " 922337203685477"},
        {std::numeric_limits<Money>::min(), "-922337203685477"},
    };
    for (const Case& c : cases) {
        Game.PlayAccount = c.amount;
        Game.Player.MonthlyScore = c.amount;
        ShowPlayAccount(Game.PlayAccount);
        ShowBankAccount(Game.Player.MonthlyScore);
        for (int row : {18, 20}) {
            EXPECT_EQ(Text(row, 18, 16), c.shown) << c.amount;
            EXPECT_EQ(Cell(row, 18).attr, 0x70);
            EXPECT_EQ(Cell(row, 33).attr, 0x70);
        }
    }
    Game.PlayAccount = 0;
    Game.Player.MonthlyScore = 0;
}

TEST_F(TableTest, ClearCardsKeepsTheFrame) {
    DrawCardTable();
    std::string before[24];
    for (int row = 1; row <= 23; ++row) before[row] = Row(row);
    // One slot placed again and again: every card place of the table filled.
    for (int16_t row : {6, 10, 14}) {
        Place(1, row, 38, Card{3, 9, 4, true});
        DrawCardFace(1);
        for (int16_t col : {49, 55, 58, 61, 64, 67, 73}) {
            Place(1, row, col, Card{6, 2, 0, false});
            DrawCardBack(1);
        }
    }
    EXPECT_NE(Row(10), before[10]);
    ClearCards();
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(Row(row), before[row]) << "row " << row;
    EXPECT_EQ(Cell(10, 35).attr, 0x0D);
    EXPECT_EQ(Cell(10, 45).attr, 0x0D);
}

TEST_F(TableTest, ToggleColourMonoRecoloursTheRedSuits) {
    struct Case {
        Display::Mode from, to;
        int red;
    } cases[] = {
        {Display::Colour, Display::Mono, 0}, {Display::Mono, Display::Colour, 4}, {Display::None, Display::Colour, 4}};
    for (const Case& c : cases) {
        Session.DisplayMode = c.from;
        Game.Deck = BuildDeck(Session.DisplayMode == Display::Mono);
        Session.DisplayMode = ToggleColourMono(Session.DisplayMode, Game.Deck);
        EXPECT_EQ(Session.DisplayMode, c.to);
        for (size_t n = 1; n <= 52; ++n) {
            bool red = Game.Deck[n].Suit == 3 || Game.Deck[n].Suit == 4;
            EXPECT_EQ(Game.Deck[n].CardColour, red ? c.red : 0) << "from " << c.from << " card " << n;
        }
    }
    // A heart drawn in Mono is black on grey.
    Session.DisplayMode = Display::Colour;
    Game.Deck = BuildDeck(Session.DisplayMode == Display::Mono);
    Session.DisplayMode = ToggleColourMono(Session.DisplayMode, Game.Deck);
    Game.SlotRow[1] = 6;
    Game.SlotColumn[1] = 49;
    DrawCardFace(1);
    EXPECT_EQ(Cell(6, 50).ch, 3);
    EXPECT_EQ(Cell(6, 50).attr, 0x70);
}

TEST_F(TableTest, TimeWarningOnlyOnTheTable) {
    Session.MinutesLeft = 3;
    DrawCardTable();
    const std::string before = Row(17);
    Session.TableShown = false;
    Session.WarningDue = true;
    ShowTimeWarning();
    EXPECT_EQ(Session.WarningDue, false);
    EXPECT_EQ(Row(17), before);

    Session.TableShown = true;
    Session.WarningDue = true;
    const int bells = platform::Host().console.BellCount();
    clock.idleLimit = 1;  // stops inside the warning's pause
    EXPECT_THROW(ShowTimeWarning(), fake::ScriptExhausted);
    EXPECT_EQ(Text(17, 4, 29), "Warning ! 3 Minutes Remaining");
    EXPECT_EQ(platform::Host().console.BellCount() - bells, 3);
    EXPECT_EQ(Cell(17, 4).attr, 0x0C);
    EXPECT_EQ(Cell(17, 14).attr, 0x0F);
    EXPECT_EQ(Cell(17, 16).attr, 0x0E);
    clock.idleLimit = 20;
    ShowTimeWarning();
    EXPECT_EQ(Row(17), before);
}

}  // namespace
