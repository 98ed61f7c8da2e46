// The Deck, the Shuffle and the guess loop of a normal round.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <vector>

#include "door/session.h"
#include "game/deck.h"
#include "game/random.h"
#include "game/rounds.h"
#include "game/table.h"
#include "tests/harness.h"

namespace {

int CardIndex(const Card& card) { return (card.Suit - 3) * 13 + (card.Value == 14 ? 0 : card.Value - 1); }

TEST(DeckTest, BuiltInSuitAndRankOrder) {
    for (Display::Mode mode : {Display::Colour, Display::Mono}) {
        Session.DisplayMode = mode;
        Game.Deck = BuildDeck(Session.DisplayMode == Display::Mono);
        for (size_t n = 1; n <= 52; ++n) {
            const Card& card = Game.Deck[n];
            const int suit = 3 + static_cast<int>((n - 1) / 13), rank = static_cast<int>((n - 1) % 13) + 1;
            EXPECT_EQ(card.Suit, suit) << n;
            EXPECT_EQ(card.Value, rank == 1 ? 14 : rank) << n;
            EXPECT_EQ(card.CardColour, suit <= 4 && mode == Display::Colour ? 4 : 0) << n;
            EXPECT_EQ(card.FaceUp, false);
        }
    }
    Session.DisplayMode = Display::None;
}

std::deque<uint32_t> draws;
int drawsTaken = 0;
uint32_t Scripted(uint32_t n) {
    EXPECT_EQ(n, 52u);
    ++drawsTaken;
    if (draws.empty()) {
        ADD_FAILURE() << "the mix took more draws than scripted";
        return 0;
    }
    uint32_t d = draws.front();
    draws.pop_front();
    return d;
}

TEST(DeckTest, MixExchangesTheDrawnPositionsAndRedrawsEqualOnes) {
    // An equal pair is drawn again; then 1<->2 once and 3<->4 an odd number of times.
    draws = {0, 0, 0, 1};
    for (int k = 0; k < 103; ++k) draws.insert(draws.end(), {2, 3});
    drawsTaken = 0;
    SetShuffleSource(&Scripted);
    Game.Deck = BuildDeck(Session.DisplayMode == Display::Mono);
    Game.Deck[5].FaceUp = true;
    Game.Deck = BuildDeck(Session.DisplayMode == Display::Mono);
    MixDeck(Game.Deck);
    SetShuffleSource(nullptr);
    EXPECT_EQ(drawsTaken, 210);
    EXPECT_TRUE(draws.empty());
    const int expected[6] = {0, 1, 0, 3, 2, 4};  // card indexes at positions 1 to 5
    for (size_t n = 1; n <= 5; ++n) EXPECT_EQ(CardIndex(Game.Deck[n]), expected[n]) << n;
    for (size_t n = 1; n <= 52; ++n) EXPECT_EQ(Game.Deck[n].FaceUp, false);
}

TEST(DeckTest, MixKeepsEveryCardOnceWithEvenParityAndSlotOneAsExchangesSpreadIt) {
    SeedRandom(60123.25);
    constexpr int shuffles = 52 * 200;
    std::array<int, 52> atSlotOne{};
    for (int s = 0; s < shuffles; ++s) {
        Game.Deck = BuildDeck(Session.DisplayMode == Display::Mono);
        MixDeck(Game.Deck);
        std::array<int, 52> order{};
        std::array<bool, 52> seen{};
        for (size_t n = 1; n <= 52; ++n) {
            int index = CardIndex(Game.Deck[n]);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, 52);
            ASSERT_FALSE(seen[static_cast<size_t>(index)]) << "card " << index << " twice";
            seen[static_cast<size_t>(index)] = true;
            order[n - 1] = index;
        }
        // 104 exchanges make an even permutation of the built order.
        int transpositions = 0;
        for (size_t i = 0; i < 52; ++i) {
            while (order[i] != static_cast<int>(i)) {
                std::swap(order[i], order[static_cast<size_t>(order[i])]);
                ++transpositions;
            }
        }
        ASSERT_EQ(transpositions % 2, 0) << "shuffle " << s;
        ++atSlotOne[static_cast<size_t>(CardIndex(Game.Deck[1]))];
    }
    // 104 uniform exchanges are not a uniform permutation: the card built at
    // slot 1 stays there more often than the others.  Each exchange involves
    // slot 1 with chance 1/26 and then brings any one other card with chance
    // 1/51, which gives the chance q that the ace of hearts is at slot 1.
    double q = 1;
    for (int k = 0; k < 104; ++k) q = q * 25 / 26 + (1 - q) / 26 / 51;
    EXPECT_NEAR(q, 0.0345, 0.0005);
    // Chi-square over the 52 cards at slot 1; 51 degrees of freedom, 0.1% level.
    double chi = 0;
    for (size_t i = 0; i < 52; ++i) {
        const double expected = shuffles * (i == 0 ? q : (1 - q) / 51);
        chi += (atSlotOne[i] - expected) * (atSlotOne[i] - expected) / expected;
    }
    EXPECT_LT(chi, 86.7);
}

class GuessTest : public DoorTest {
protected:
    GuessTest() {
        Session.LocalMode = true;
        Session.DisplayMode = Display::Colour;
        Session.GameTitle = "The Skarnvolden Card Game";
        Session.BaseName = "SKARNVLD";
        platform::Host().console.SetWindow(1, 23);
        Game.SuperRound = false;
        Game.RedrawPending = false;
        Game.RoundNumber = 1;
    }
    // Slots 1 to 5 and the spare (slot 6) with these values.
    void Lay(const std::array<int16_t, 6>& values) {
        Game.Deck = BuildDeck(Session.DisplayMode == Display::Mono);
        for (size_t k = 0; k < 6; ++k) Game.Deck[k + 1] = Card{5, values[k], 0, false};
        DrawCardTable();
        LayNormalRound();
    }
    // Keys spaced beyond the announcements' pauses, which a key would end.
    void Keys(const std::string& keys) {
        for (char k : keys) script.Console(std::string(1, k), 5);
    }
};

TEST_F(GuessTest, KeysAndOutcomes) {
    struct Case {
        std::array<int16_t, 6> values;
        const char* keys;
        GuessOutcome outcome;
        int16_t correct, slot;
    } cases[] = {
        {{7, 9, 4, 4, 14, 2}, "hLhH", GuessOutcome::Won, 4, 6},   // either case; a tie counts
        {{2, 2, 2, 2, 2, 3}, "LLLL", GuessOutcome::Won, 4, 6},    // four ties win
        {{13, 14, 2, 5, 6, 3}, "HH", GuessOutcome::Lost, 0, 4},   // the ace is high
        {{14, 14, 9, 5, 6, 3}, "HLLH", GuessOutcome::Won, 4, 6},  // after an ace Higher ties
        {{2, 5, 9, 4, 4, 3}, "L", GuessOutcome::Lost, 0, 3},      // after a 2 Lower loses
        {{7, 9, 4, 4, 14, 2}, "5 \rx-H" "LHH", GuessOutcome::Won, 4, 6},  // other keys only prompt again
        {{3, 9, 10, 11, 13, 12}, "CLHHH", GuessOutcome::Won, 4, 6},  // compared with the former spare
        {{3, 9, 10, 11, 13, 12}, "cCLHHH", GuessOutcome::Won, 4, 6},  // c works; the second C does nothing
        {{3, 9, 10, 11, 13, 12}, "HCH", GuessOutcome::Lost, 0, 4},  // after a guess the spare takes slot 2
        {{7, 9, 4, 4, 14, 2}, "QnH" "LHH", GuessOutcome::Won, 4, 6},  // quit declined
        {{7, 9, 4, 4, 14, 2}, "HR", GuessOutcome::Redraw, 1, 3},
        {{7, 9, 4, 4, 14, 2}, "HLIA", GuessOutcome::Redraw, 2, 4}  // help, left with A at its first page
    };
    for (const Case& c : cases) {
        Lay(c.values);
        Keys(c.keys);
        Game.RedrawPending = false;
        EXPECT_EQ(GuessLoop(), c.outcome) << c.keys;
        EXPECT_EQ(Game.CorrectCount, c.correct) << c.keys;
        EXPECT_EQ(Game.CurrentSlot, c.slot) << c.keys;
        EXPECT_EQ(Game.RedrawPending, c.outcome == GuessOutcome::Redraw) << c.keys;
        EXPECT_TRUE(script.Empty()) << c.keys;
    }
}

TEST_F(GuessTest, LaidRoundAndPrompt) {
    Lay({7, 9, 4, 4, 14, 2});
    EXPECT_THROW(GuessLoop(), fake::ScriptExhausted);
    EXPECT_EQ(Row(10).substr(48, 5), "7\x05   ");
    EXPECT_EQ(Cell(12, 53).attr, 0x70);
    for (int col : {38, 55, 61, 67, 73}) {
        for (int row = 10; row <= 12; ++row) {
            EXPECT_EQ(Cell(row, col).ch, 177) << row << "," << col;
            EXPECT_EQ(Cell(row, col + 4).attr, 0x04) << row << "," << col;
        }
    }
    for (size_t n = 1; n <= 6; ++n) EXPECT_EQ(Game.Deck[n].FaceUp, n == 1) << n;
    EXPECT_EQ(Game.CurrentSlot, 2);
    EXPECT_EQ(Game.ChangeAvailable, true);
    // The two key letters of the prompt in yellow.
    EXPECT_EQ(Row(18).substr(45), std::string(5, ' ') + "Next Card Lower / Higher");
    const std::pair<int, uint8_t> colours[] = {{51, 0x0F}, {60, 0x0F}, {61, 0x0E}, {62, 0x0F}, {67, 0x0F}, {69, 0x0E}, {70, 0x0F}, {74, 0x0F}};
    for (auto [col, attr] : colours) EXPECT_EQ(Cell(18, col).attr, attr) << col;
}

TEST_F(GuessTest, ChangeShowsBothCardsFaceUp) {
    Lay({3, 9, 10, 11, 13, 12});
    Keys("CH");
    EXPECT_EQ(GuessLoop(), GuessOutcome::Lost);  // 9 is lower than the 12
    EXPECT_EQ(Game.Deck[6].Value, 3);
    EXPECT_EQ(Game.Deck[1].Value, 12);
    EXPECT_EQ(Game.ChangeAvailable, false);
    // A new round allows it again.
    Lay({3, 9, 10, 11, 13, 12});
    EXPECT_EQ(Game.ChangeAvailable, true);
    Keys("C");
    EXPECT_THROW(GuessLoop(), fake::ScriptExhausted);
    EXPECT_EQ(Cell(10, 38).ch, '3');
    EXPECT_EQ(Cell(10, 49).ch, 'Q');
    EXPECT_EQ(Cell(10, 38).attr, 0x70);
}

TEST_F(GuessTest, QuitPromptAsked) {
    Lay({7, 9, 4, 4, 14, 2});
    Keys("Qx");  // other keys are not an answer
    EXPECT_THROW(GuessLoop(), fake::ScriptExhausted);
    EXPECT_EQ(Row(18).substr(45), std::string(6, ' ') + "Quit Game [Y]es / [N]o");
    EXPECT_EQ(Cell(18, 62).attr, 0x0F);
    EXPECT_EQ(Cell(18, 63).attr, 0x0E);
    EXPECT_EQ(Cell(18, 71).attr, 0x0E);
}

TEST_F(GuessTest, ColourMonoLeavesForTheRedraw) {
    Lay({7, 9, 4, 4, 14, 2});
    Keys("A");
    EXPECT_EQ(GuessLoop(), GuessOutcome::Redraw);
    EXPECT_EQ(Session.DisplayMode, Display::Mono);
    EXPECT_EQ(Game.CurrentSlot, 2);
}

TEST_F(GuessTest, Announcements) {
    struct Case {
        std::array<int16_t, 6> values;
        char key;
        int column;
        std::string text;
        std::vector<std::pair<int, uint8_t>> colours;  // column, attribute
    } cases[] = {
        {{7, 9, 4, 4, 14, 2}, 'H', 56, "You're Correct!", {{56, 0x0F}, {69, 0x0F}, {70, 0x0C}}},
        {{7, 7, 4, 4, 14, 2}, 'L', 50, "Cards Tie / You May Continue", {{50, 0x0F}, {59, 0x0C}, {62, 0x0F}}},
        {{7, 9, 4, 4, 14, 2}, 'L', 57, "You're Wrong!", {{57, 0x0F}, {68, 0x0F}, {69, 0x0C}}},
    };
    clock.idleLimit = 1;  // stops inside the announcement's pause
    for (const Case& c : cases) {
        Lay(c.values);
        Keys(std::string(1, c.key));
        EXPECT_THROW(GuessLoop(), fake::ScriptExhausted);
        EXPECT_EQ(Row(18).substr(45), std::string(static_cast<size_t>(c.column - 46), ' ') + c.text) << c.text;
        for (auto [col, attr] : c.colours) EXPECT_EQ(Cell(18, col).attr, attr) << c.text << " " << col;
    }
}

TEST_F(GuessTest, LostRoundLeavesTheTable) {
    Lay({7, 9, 4, 4, 14, 2});
    Keys("L");
    EXPECT_EQ(GuessLoop(), GuessOutcome::Lost);
    for (int row = 10; row <= 12; ++row) {
        EXPECT_EQ(Cell(row, 38).ch, ' ');
        EXPECT_EQ(Row(row).size(), 45u) << row;  // nothing right of the spare column's border
    }
    EXPECT_EQ(Row(18).size(), 45u);
}

TEST_F(GuessTest, ShuffleLineShowsFourDotsAndDone) {
    clock.idleLimit = 1;  // stops inside the Shuffle's pause
    EXPECT_THROW(Shuffle(), fake::ScriptExhausted);
    EXPECT_EQ(Row(18).substr(53), "Shuffling....Done!");
    const std::pair<int, uint8_t> colours[] = {{54, 0x0F}, {62, 0x0F}, {63, 0x0C}, {66, 0x0C}, {67, 0x0F}, {70, 0x0F}, {71, 0x0C}};
    for (auto [col, attr] : colours) EXPECT_EQ(Cell(18, col).attr, attr) << col;
    clock.idleLimit = 20;
    Shuffle();
    EXPECT_EQ(Row(18), "");
}

}  // namespace
