// Whole games on the fake platform with known decks: rounds, the super round
// and its wagers, redraws, the play calendar and the ends of a session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "door/output.h"
#include "door/session.h"
#include "game/closing.h"
#include "game/deck.h"
#include "game/entry.h"
#include "game/playcalendar.h"
#include "game/random.h"
#include "game/records.h"
#include "game/rounds.h"
#include "tests/harness.h"

namespace {

// ---- Known decks: the Shuffle runs as always, on draws that lay the cards wanted.

std::deque<uint32_t> draws;

uint32_t Scripted(uint32_t n) {
    if (draws.empty()) {
        ADD_FAILURE() << "a Shuffle that the test did not deal";
        return RandomBelow(n);
    }
    uint32_t d = draws.front();
    draws.pop_front();
    return d;
}

// The draws that make one Shuffle put these values at Deck positions 1, 2, ...
// (suits taken in turn).  The rest of the Deck is chosen so that exactly 104
// exchanges of two distinct positions reach it.
std::vector<uint32_t> DrawsFor(const std::vector<int>& values) {
    std::vector<int> target;
    std::vector<bool> taken(52, false);
    for (int v : values) {
        const int rank = v == 14 ? 0 : v - 1;
        int id = rank;
        while (taken[static_cast<size_t>(id)]) id += 13;  // past four of a kind would be a test fault
        taken[static_cast<size_t>(id)] = true;
        target.push_back(id);
    }
    for (int id = 0; id < 52; ++id)
        if (!taken[static_cast<size_t>(id)]) target.push_back(id);
    auto exchanges = [](const std::vector<int>& wanted) {
        std::vector<int> at(52);
        for (int i = 0; i < 52; ++i) at[static_cast<size_t>(i)] = i;
        std::vector<std::pair<uint32_t, uint32_t>> list;
        for (size_t p = 0; p < 52; ++p) {
            if (at[p] == wanted[p]) continue;
            size_t j = static_cast<size_t>(std::find(at.begin(), at.end(), wanted[p]) - at.begin());
            std::swap(at[p], at[j]);
            list.emplace_back(static_cast<uint32_t>(p), static_cast<uint32_t>(j));
        }
        return list;
    };
    auto list = exchanges(target);
    if ((104 - list.size()) % 2 != 0) {
        // An odd permutation is out of reach of 104 exchanges: change the tail.
        std::swap(target[50], target[51]);
        list = exchanges(target);
    }
    std::vector<uint32_t> out;
    for (size_t k = list.size(); k < 104; k += 2) out.insert(out.end(), {0, 1, 0, 1});
    for (auto [a, b] : list) out.insert(out.end(), {a, b});
    return out;
}

// Normal rounds: slots 1 to 5 and the spare.  Won with HHHH, lost with H.
const std::vector<int> WinDeck = {2, 5, 9, 12, 14, 7};
const std::vector<int> LoseDeck = {8, 3, 5, 6, 7, 9};
// The super round: the right guesses are H L H L on each of the two lower
// rows (slot 7 is compared with the 3 that slot 5 carries up) and H on the
// final card (10 against the 6 carried up); spares 2, 14 and 12.
const std::vector<int> SuperDeck = {7, 9, 4, 10, 3, 8, 11, 5, 12, 6, 13, 10, 2, 14, 12};

class GameTest : public DoorTest {
protected:
    GameTest() {
        ResetGame();
        draws.clear();
        SetShuffleSource(&Scripted);
        dir.WriteConfig({{12, "0"}, {13, "20"}});
    }
    ~GameTest() override {
        SetShuffleSource(nullptr);
        ResetGame();
    }

    // Another date for the session (the default is 12-23-2026).
    void UseDate(const std::string& date) {
        ownClock = std::make_unique<fake::Clock>(script, 16 * 3600 + 42 * 60, date);
        platform::Host().clock = ownClock.get();
    }
    fake::Clock& Clock() { return ownClock ? *ownClock : clock; }

    void Deal(const std::vector<int>& values) {
        auto d = DrawsFor(values);
        draws.insert(draws.end(), d.begin(), d.end());
    }
    // Seven normal rounds, W won and L lost, in order.
    void Rounds(const std::string& plan) {
        for (char r : plan) {
            Deal(r == 'W' ? WinDeck : LoseDeck);
            Keys(r == 'W' ? "HHHH" : "H");
        }
    }
    // Each key waits longer than any announcement's pause, which it would end.
    void Keys(const std::string& keys) {
        for (char k : keys) script.Console(std::string(1, k), 15);
    }
    // A line typed into a field, then Enter.
    void Entry(const std::string& text) {
        bool first = true;
        for (char k : text + "\r") {
            script.Console(std::string(1, k), first ? 15 : 0);
            first = false;
        }
    }
    void Bet(const std::string& wager, const std::string& guess) {
        Entry(wager);
        Keys(guess);
    }
    // Up to the menu and "Play".
    void Play() {
        script.Console("x");
        script.Console(" ");
        script.Console("1");
    }
    // The caller's record as stored before the session: played yesterday.
    void StoreRecord(Money score, const std::string& lastPlayed = "12-22-2026", const std::string& dayMap = "") {
        PlayerRecord p;
        p.Name = "SYSOP";
        p.MonthlyScore = score;
        p.DaysPlayed = 1;
        p.ExtraDaysToday = 0;
        p.LastPlayed = lastPlayed;
        p.DayMap = dayMap.empty() ? std::string(21, 'O') + "X" + std::string(9, 'O') : dayMap;
        dir.WriteFile("SKARNVLD.DAT", EncodePlayerRecord(p));
        ChampionRecord c;
        c.LastMonthName = "No Champ";
        c.MonthStamp = lastPlayed.substr(0, 2) + "-01-" + lastPlayed.substr(6, 4);
        c.AllTimeName = "Nobody";
        c.CheckDay = 1;
        dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(c));
    }
    PlayerRecord Stored() const { return DecodePlayerRecord(dir.ReadFile("SKARNVLD.DAT")); }
    // Runs until the script is over and the door waits on.
    void RunToStop() { EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted); }
    std::string Text(int row, int col, int length) const {
        std::string text;
        for (int c = col; c < col + length; ++c) text += static_cast<char>(Cell(row, c).ch);
        return text;
    }

    std::unique_ptr<fake::Clock> ownClock;
};

constexpr Money Points = MoneyPerPoint;

TEST_F(GameTest, LosingAllSevenRoundsEndsWithoutWager) {
    StoreRecord(2500 * Points);
    Play();
    Rounds("LLLLLLL");
    Keys("N");  // the score board question
    Run("LOCAL");
    EXPECT_TRUE(draws.empty());  // seven Shuffles and no super round
    EXPECT_TRUE(script.Empty());
    EXPECT_EQ(Session.ExitReason, 4);
    EXPECT_EQ(Game.PlayAccount, 0);
    EXPECT_EQ(Stored().MonthlyScore, 2500 * Points);
    EXPECT_EQ(Stored().DaysPlayed, 2);
}

TEST_F(GameTest, NothingWonIsSorry) {
    Play();
    Rounds("LLLLLLL");
    Clock().idleLimit = 2;  // stops inside the message's pause
    RunToStop();
    EXPECT_EQ(Row(18).substr(45), "  Sorry, No Score For Super Round");
    const std::pair<int, uint8_t> colours[] = {{48, 0x0F}, {53, 0x0C}, {55, 0x0F}, {68, 0x0C}, {78, 0x0C}};
    for (auto [col, attr] : colours) EXPECT_EQ(Cell(18, col).attr, attr) << col;
    EXPECT_EQ(Text(14, 21, 2), "7 ");  // the round field
}

TEST_F(GameTest, RoundsTwoFiveAndSevenWonBringThreeHundred) {
    Play();
    Rounds("LWLLWLW");
    Deal(SuperDeck);
    RunToStop();  // at the first wager
    EXPECT_EQ(Game.PlayAccount, 300 * Points);
    EXPECT_EQ(Text(18, 18, 16), std::string(13, ' ') + "300");
    EXPECT_EQ(Text(14, 21, 11), "Super Round");
    // Three digits: the prompt at 54, a three-column entry at 68.
    EXPECT_EQ(Text(18, 54, 13), "Enter Wager :");
    EXPECT_EQ(Cell(18, 53).ch, ' ');
    for (int col = 68; col <= 70; ++col) EXPECT_EQ(Cell(18, col).attr, 0x70) << col;
    EXPECT_NE(Cell(18, 71).attr, 0x70);
    // The three rows: slot 1 face up bottom left, the rest face down.
    EXPECT_EQ(Text(14, 49, 2), "7\x03");
    const int backs[][2] = {{14, 55}, {14, 73}, {10, 49}, {10, 73}, {6, 58}, {6, 64}, {14, 38}, {10, 38}, {6, 38}};
    for (const auto& b : backs) EXPECT_EQ(Cell(b[0], b[1]).ch, 177) << b[0] << "," << b[1];
    EXPECT_EQ(Cell(6, 52).ch, ' ');
}

TEST_F(GameTest, WagerRefusalsAndFourDigitPrompt) {
    Play();
    Rounds("WWWWWWW");
    Deal(SuperDeck);
    Entry("0");
    Entry("abc");
    Entry("701");
    Bet("300", "H");  // 9 after 7: won
    RunToStop();      // at the second wager
    EXPECT_EQ(Game.PlayAccount, 1000 * Points);
    EXPECT_EQ(Text(18, 18, 16), std::string(11, ' ') + "1,000");
    EXPECT_EQ(Text(18, 53, 13), "Enter Wager :");
    for (int col = 67; col <= 70; ++col) EXPECT_EQ(Cell(18, col).attr, 0x70) << col;
    EXPECT_NE(Cell(18, 71).attr, 0x70);
}

// The final card of the example: 600 won in the rounds, 2,500 in the bank.
class FinalCardTest : public GameTest {
protected:
    void ToFinalCard() {
        StoreRecord(2500 * Points);
        Play();
        Rounds("WWWWWWL");
        Deal(SuperDeck);
        // One point on each guess, right and wrong in turn: still 600.
        for (const char* guess : {"H", "H", "H", "H", "H", "H", "H", "H"}) Bet("1", guess);
    }
};

TEST_F(FinalCardTest, ScoreIsStakedWithHalfAsMinimum) {
    ToFinalCard();
    RunToStop();
    EXPECT_EQ(Game.PlayAccount, 3100 * Points);
    EXPECT_EQ(Game.Player.MonthlyScore, 3100 * Points);
    EXPECT_EQ(Text(18, 18, 16), std::string(11, ' ') + "3,100");
    EXPECT_EQ(Text(20, 18, 16), std::string(11, ' ') + "3,100");
    EXPECT_EQ(Text(18, 53, 18), "Enter Wager : 1550");
    EXPECT_EQ(Game.MinimumWager, 1550 * Points);
    EXPECT_EQ(Game.CurrentSlot, 12);
    // Slot 11 carries the middle row's last card up.
    EXPECT_EQ(Text(6, 58, 2), "6\x03");
}

TEST_F(FinalCardTest, HalfOfScoreMessage) {
    ToFinalCard();
    Clock().idleLimit = 2;  // stops inside the message's pause
    RunToStop();
    EXPECT_EQ(Text(18, 47, 33), "Must Wager At Least Half Of Score");
    EXPECT_EQ(Cell(18, 47).attr, 0x0F);
    EXPECT_EQ(Cell(18, 67).attr, 0x0C);
    EXPECT_EQ(Cell(18, 72).attr, 0x0F);
}

TEST_F(FinalCardTest, Outcomes) {
    struct Case {
        const char* name;
        std::vector<std::string> wagers;  // entries before the guess
        const char* guess;
        Money score;
    } cases[] = {
        {"minimum won", {""}, "H", 4650},
        {"minimum lost", {""}, "L", 1550},
        {"one below the minimum refused", {"1549", ""}, "H", 4650},
        {"whole score lost", {"3100"}, "L", 0},
        {"redraw at the wager", {"R", ""}, "H", 4650},
        {"redraw at the guess", {""}, "RH", 4650},
        {"colour/mono at the guess", {""}, "AH", 4650},
        {"quit at the final wager", {"Q"}, "Y", 3100},  // the poured-in total is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSession();
        ResetGame();
        draws.clear();
        ToFinalCard();
        for (const auto& w : c.wagers) Entry(w);
        Keys(c.guess);
        Keys("N");
        Run("LOCAL");
        EXPECT_TRUE(script.Empty());
        EXPECT_EQ(Session.ExitReason, 4);
        EXPECT_EQ(Game.Player.MonthlyScore, c.score * Points);
        EXPECT_EQ(Stored().MonthlyScore, c.score * Points);
    }
}

TEST_F(FinalCardTest, ChangeUsesTheTopRowsSpare) {
    ToFinalCard();
    Entry("C");
    RunToStop();
    EXPECT_EQ(Text(6, 58, 2), "Q\x04");  // the spare queen takes the carried-up 6's place
    EXPECT_EQ(Text(6, 38, 2), "6\x03");
    EXPECT_EQ(Game.ChangeAvailable, false);
    EXPECT_EQ(Text(18, 53, 18), "Enter Wager : 1550");  // the minimum offered again
}

TEST_F(FinalCardTest, WholeScoreLostIsBankrupt) {
    ToFinalCard();
    Entry("3100");
    Keys("L");
    Clock().idleLimit = 2;
    RunToStop();
    EXPECT_EQ(Row(18).substr(45), std::string(10, ' ') + "You Bankrupted!");
    EXPECT_EQ(Cell(18, 60).attr, 0x0C);
    EXPECT_EQ(Text(18, 18, 16), std::string(15, ' ') + "0");
    EXPECT_EQ(Text(20, 18, 16), std::string(15, ' ') + "0");
}

TEST_F(GameTest, GameOverWithItsBanner) {
    Play();
    Rounds("LLLLLLL");
    RunToStop();
    EXPECT_EQ(Text(9, 53, 20), "* G A M E  O V E R *");
    EXPECT_EQ(Cell(9, 53).attr, 0x0C);
    EXPECT_EQ(Cell(9, 55).attr, 0x0F);
    EXPECT_EQ(Cell(9, 72).attr, 0x0C);
    EXPECT_EQ(Text(11, 55, 16), "View Score Board");
    EXPECT_EQ(Text(12, 57, 12), "[Y]es / [N]o");
    EXPECT_EQ(Session.TableShown, false);
}

TEST_F(GameTest, QuitPromptWaitsForYesOrNo) {
    Started();
    PrintText(18, 1, 7, 0, std::string(79, '#'));
    Keys("xQ1n");  // only Y or N answer, in either case
    QuitPrompt();
    EXPECT_TRUE(script.Empty());
    EXPECT_EQ(Row(18), std::string(45, '#'));
    // Yes ends the game: the banner and the score board question.
    Keys("y");
    EXPECT_THROW(QuitPrompt(), fake::ScriptExhausted);
    EXPECT_EQ(Text(9, 53, 20), "* G A M E  O V E R *");
    EXPECT_EQ(Text(11, 55, 16), "View Score Board");
    EXPECT_EQ(Row(18), std::string(45, '#'));
}

TEST_F(GameTest, BankruptOnTheMiddleRowKeepsTheScore) {
    StoreRecord(2500 * Points);
    Play();
    Rounds("WLLLLLL");
    Deal(SuperDeck);
    for (const char* guess : {"H", "H", "H", "H"}) Bet("1", guess);
    Bet("100", "L");  // slot 7: 11 after 3
    Clock().idleLimit = 2;
    RunToStop();
    EXPECT_EQ(Game.CurrentSlot, 8);
    EXPECT_EQ(Game.PlayAccount, 0);
    EXPECT_EQ(Game.Player.MonthlyScore, 2500 * Points);
    EXPECT_EQ(Text(18, 56, 15), "You Bankrupted!");
    EXPECT_EQ(Text(20, 18, 16), std::string(11, ' ') + "2,500");
}

TEST_F(GameTest, TieGoesOnAndEqualSuperCardsLose) {
    Play();
    Deal({6, 6, 9, 9, 3, 2});
    Keys("LHLL");  // tie, higher, tie, lower: won
    Rounds("LLLLLL");
    Deal({8, 8, 4, 10, 3, 8, 11, 5, 12, 6, 13, 10, 2, 14, 6});
    Bet("40", "H");  // equal cards: the wager is lost
    RunToStop();
    EXPECT_EQ(Game.PlayAccount, 60 * Points);
    EXPECT_EQ(Game.CurrentSlot, 3);
}

TEST_F(GameTest, ChangeInBothKindsOfRound) {
    Play();
    // Won only because the spare 12 takes slot 1 and 9 is then lower.
    Deal({3, 9, 10, 11, 13, 12});
    Keys("CLHHH");
    Rounds("LLLLLL");
    Deal(SuperDeck);
    // C at the guess does nothing; at the wager the spare 2 takes slot 1, so
    // 9 is higher.  A second C on the row does nothing.
    Entry("C");
    Bet("10", "CH");
    Entry("C");
    Bet("10", "L");                        // 4 after 9
    Bet("10", "H");                        // 10 after 4
    Bet("10", "L");                        // 3 after 10
    Entry("C");                            // the middle row's spare (14) takes slot 6
    Bet("10", "L");                        // 11 after 14
    RunToStop();
    EXPECT_EQ(Game.PlayAccount, 150 * Points);
    EXPECT_EQ(Game.Deck[13].Value, 7);
    EXPECT_EQ(Game.Deck[14].Value, 3);
    EXPECT_EQ(Game.Deck[6].Value, 14);
    EXPECT_EQ(Game.ChangeAvailable, false);
}

TEST_F(GameTest, RedrawMidRoundKeepsTheCards) {
    Play();
    Deal(WinDeck);
    Keys("HHR");
    RunToStop();
    EXPECT_EQ(Text(10, 49, 2), "2\x03");
    EXPECT_EQ(Text(10, 61, 2), "9\x03");
    EXPECT_EQ(Cell(10, 67).ch, 177);
    EXPECT_EQ(Cell(10, 38).ch, 177);
    EXPECT_EQ(Text(14, 21, 1), "1");
    EXPECT_EQ(Text(18, 51, 24), "Next Card Lower / Higher");
    // The fields of the table entry, drawn again.
    const struct {
        int row, col;
        std::string text;
    } fields[] = {{5, 9, "SYSOP "}, {7, 16, "December 23rd "}, {13, 21, "1 "}};
    for (const auto& f : fields) {
        EXPECT_EQ(Text(f.row, f.col, static_cast<int>(f.text.size())), f.text);
        EXPECT_EQ(Cell(f.row, f.col).attr, 0x0F) << f.text;
    }
    EXPECT_EQ(Game.CurrentSlot, 4);
    EXPECT_EQ(Game.CorrectCount, 2);
}

TEST_F(GameTest, RedrawMidRoundThenWin) {
    Play();
    Deal(WinDeck);
    Keys("HHRHH");
    Rounds("LLLLLL");
    Deal(SuperDeck);
    RunToStop();
    EXPECT_EQ(Game.PlayAccount, 100 * Points);
    EXPECT_TRUE(draws.empty());
}

// The play calendar: a caller new this month on the 10th, two extra days a day.
class CalendarTest : public GameTest {
protected:
    CalendarTest() {
        UseDate("12-10-2026");
        dir.WriteConfig({{12, "2"}, {13, "20"}});
    }
    // A quick game: every round lost.
    void LoseGame() { Rounds("LLLLLLL"); }
};

TEST_F(CalendarTest, TwoMissedDaysThenNoMore) {
    Play();
    LoseGame();
    Keys("Y");  // check for missed days
    Keys("Y");  // make up
    Entry("15");  // past today: refused
    Entry("10");  // played: refused
    Entry("3");
    LoseGame();
    Keys("YY");
    Entry("5");
    LoseGame();
    Keys("N");  // the score board question: no third day is offered
    Run("LOCAL");
    EXPECT_TRUE(script.Empty());
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(Session.ExitReason, 4);
    PlayerRecord p = Stored();
    EXPECT_EQ(p.DayMap, "OOXOXOOOOX" + std::string(21, 'O'));
    EXPECT_EQ(p.DaysPlayed, 3);
    EXPECT_EQ(p.ExtraDaysToday, 2);
    EXPECT_EQ(p.LastPlayed, "12-10-2026");

    // Back later the same day: turned away before any calendar.
    ResetSession();
    ResetGame();
    Play();
    Clock().idleLimit = 5;  // stops inside the notice's pause
    RunToStop();
    EXPECT_EQ(Text(16, 18, 43), "You've Played Today And Used All Extra Days");
}

TEST_F(CalendarTest, ReturningCallerIsOfferedMissedDays) {
    StoreRecord(0, "12-10-2026", std::string(9, 'O') + "X" + std::string(21, 'O'));
    Play();
    RunToStop();
    EXPECT_EQ(Text(21, 15, 51), "You've Played Today, But Have Missed Days Available");
    EXPECT_EQ(Text(17, 24, 33), "Make-Up Missed Days? [Y]es / [N]o");
    // Days after today are unplayable while days are missed.
    EXPECT_EQ(Text(7, 38, 4), " 9 O");
    EXPECT_EQ(Text(7, 44, 4), "10 X");
    EXPECT_EQ(Text(7, 50, 4), "11 U");
    EXPECT_EQ(Cell(7, 44).attr, 0x07);
}

TEST_F(GameTest, ReturningCallerWithoutMissedDays) {
    struct Case {
        const char* startDay;  // configuration line 13
        int row, col;
        std::string text;
    } cases[] = {
        {"20", 21, 18, "You've Played Today, But Can Play Days Ahead"},
        {"23", 21, 18, "You've Played Today, But Can Play Days Ahead"},
        {"24", 16, 16, "And You Have No Missed Days Or Can't Play Ahead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startDay);
        ResetSession();
        ResetGame();
        dir.WriteConfig({{12, "2"}, {13, c.startDay}});
        StoreRecord(0, "12-23-2026", std::string(23, 'X') + std::string(8, 'O'));
        Play();
        Clock().idleLimit = 5;  // stops at the calendar or inside the notice's pause
        RunToStop();
        EXPECT_EQ(Text(c.row, c.col, static_cast<int>(c.text.size())), c.text);
        if (c.row == 21) {
            EXPECT_EQ(Cell(21, 18).attr, 0x05);
            EXPECT_EQ(Text(17, 26, 29), "Play Days Ahead? [Y]es / [N]o");
            EXPECT_EQ(Text(11, 38, 4), "23 X");
            EXPECT_EQ(Text(11, 44, 4), "24 O");
        }
    }
}

TEST_F(CalendarTest, DecliningAfterAGameAsksOnlyAboutTheBoard) {
    Play();
    LoseGame();
    Keys("YN");
    RunToStop();
    EXPECT_EQ(Text(19, 32, 16), "View Score Board");
    EXPECT_EQ(Text(20, 34, 12), "[Y]es / [N]o");
    EXPECT_EQ(Cell(19, 32).attr, 0x0D);
    EXPECT_EQ(Cell(20, 35).attr, 0x0E);
}

TEST_F(CalendarTest, AfterAGameTheOfferIsAskedFirst) {
    for (const char* answer : {"x", "n"}) {
        SCOPED_TRACE(answer);
        ResetSession();
        ResetGame();
        std::remove("SKARNVLD.DAT");  // new this month again
        Play();
        LoseGame();
        Keys(answer);
        RunToStop();
        if (*answer == 'n') {
            EXPECT_EQ(Text(9, 53, 20), "* G A M E  O V E R *");
            continue;
        }
        // Not an answer: the question stays.
        EXPECT_EQ(Text(9, 58, 9), "Check For");
        EXPECT_EQ(Text(10, 50, 27), "Missed Or Play Ahead Days ?");
        EXPECT_EQ(Text(12, 57, 12), "[Y]es / [N]o");
        const struct {
            int row, col;
            uint8_t attr;
        } spots[] = {{9, 58, 0x0F}, {10, 50, 0x0C}, {10, 57, 0x0F}, {10, 60, 0x0C}, {10, 71, 0x0F},
                     {12, 57, 0x05}, {12, 58, 0x0F}, {12, 59, 0x05}, {12, 60, 0x0F}, {12, 63, 0x05},
                     {12, 66, 0x0F}, {12, 67, 0x05}, {12, 68, 0x0F}};
        for (const auto& p : spots) EXPECT_EQ(Cell(p.row, p.col).attr, p.attr) << p.row << "," << p.col;
    }
}

TEST_F(CalendarTest, DecliningOnEntryIsAlreadyPlayedToday) {
    StoreRecord(0, "12-10-2026", std::string(9, 'O') + "X" + std::string(21, 'O'));
    Play();
    Keys("N");
    Run("LOCAL");
    EXPECT_TRUE(script.Empty());
    EXPECT_EQ(Session.ExitReason, 2);
}

// On the 23rd with play-ahead open from the 20th, a missed 5th comes first.
TEST_F(GameTest, MissedDaysComeBeforeDaysAhead) {
    dir.WriteConfig({{12, "2"}, {13, "20"}});
    std::string map = std::string(23, 'X') + std::string(8, 'O');
    map[4] = 'O';
    StoreRecord(0, "12-23-2026", map);
    Play();
    Keys("Y");
    Entry("24");  // ahead: refused while a day is missed
    Entry("5");
    Rounds("LLLLLLL");
    Keys("YY");   // then the days ahead are offered
    Entry("24");
    Rounds("LLLLLLL");
    Keys("N");  // both extra days of today used: the score board question
    Run("LOCAL");
    EXPECT_TRUE(script.Empty());
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(Session.ExitReason, 4);
    PlayerRecord p = Stored();
    EXPECT_EQ(p.DayMap, std::string(24, 'X') + std::string(7, 'O'));
    EXPECT_EQ(p.ExtraDaysToday, 2);
}

TEST_F(GameTest, WhileDaysAreMissedTheDaysAheadAreUnplayable) {
    dir.WriteConfig({{12, "2"}, {13, "20"}});
    std::string map = std::string(23, 'X') + std::string(8, 'O');
    map[4] = 'O';
    StoreRecord(0, "12-23-2026", map);
    Play();
    RunToStop();
    EXPECT_EQ(Text(17, 24, 33), "Make-Up Missed Days? [Y]es / [N]o");
    EXPECT_EQ(Text(5, 56, 4), " 5 O");
    EXPECT_EQ(Text(11, 44, 4), "24 U");
}

TEST_F(CalendarTest, DayZeroEndsTheSession) {
    Play();
    LoseGame();
    Keys("YY");
    Entry("0");
    Run("LOCAL");
    EXPECT_EQ(Session.ExitReason, 0);
    EXPECT_EQ(Stored().DaysPlayed, 1);
}

TEST_F(CalendarTest, AChatOrAnArrowAtTheDayEntryIsNoAnswer) {
    Play();
    LoseGame();
    Keys("YY");
    script.Console(std::string("\0A", 2), 15);  // the sysop opens a chat
    script.Console("\x1b");                     // and closes it
    script.Console(std::string("\0H", 2));      // an arrow key
    Entry("0");
    Run("LOCAL");
    EXPECT_EQ(Session.ExitReason, 0);
    EXPECT_TRUE(script.Empty());  // the day was asked for until the empty answer
}

TEST_F(GameTest, CalendarOfAThirtyOneDayMonthFromSaturday) {
    UseDate("08-20-2026");
    StartedRemote();
    Game.Today = 20;
    Game.ExtraDaysPerDay = 2;
    Game.Player.DayMap = std::string(4, 'O') + "X" + std::string(15, 'O') + "X" + std::string(10, 'O');
    Game.Player.DayMap[29] = 'X';
    ShowCalendar(true);
    auto G = [](std::string s) {
        for (char& c : s) {
            switch (c) {
                case '&': c = static_cast<char>(205); break;
                case '~': c = static_cast<char>(196); break;
                case '|': c = static_cast<char>(186); break;
                case '!': c = static_cast<char>(179); break;
                default: break;
            }
        }
        return s;
    };
    EXPECT_EQ(Row(3), std::string(20, ' ') + "Sun   Mon   Tue   Wed   Thu   Fri   Sat");
    EXPECT_EQ(Text(4, 19, 7), G("\xC9&&&&&\xD1"));
    EXPECT_EQ(Text(4, 61, 1), "\xBB");
    // The 1st on Saturday; the 31st on the sixth row under Monday, over the legend.
    EXPECT_EQ(Text(5, 15, 51), G("\xD6~~~\xB6     !     !     !     !     !     ! 1 O \xC7~~~\xB7"));
    EXPECT_EQ(Text(7, 15, 51), G("|   | 2 O ! 3 O ! 4 O ! 5 X ! 6 O ! 7 O ! 8 O |   |"));
    EXPECT_EQ(Text(13, 15, 51), G("| T |23 O !24 O !25 O !26 O !27 O !28 O !29 O | S |"));
    EXPECT_EQ(Text(15, 15, 51), G("|   |30 X !31 Olayable X=Played U=Unplayable  |   |"));
    EXPECT_EQ(Text(16, 15, 51), G("|   \xC7~~~~~\xD9  02 Make-Up Days Allowed Per Day  |   |"));
    EXPECT_EQ(Text(18, 15, 4), G("\xC8&&&"));
    // AUGUST: six letters from row 8.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Cell(8 + i, 17).ch, static_cast<uint8_t>("AUGUST"[i]));
    EXPECT_EQ(Cell(7, 17).ch, ' ');
    struct Spot {
        int row, col;
        uint8_t attr;
    } spots[] = {
        {3, 21, 0x0F}, {4, 19, 0x05}, {5, 15, 0x05}, {5, 56, 0x0F}, {5, 58, 0x0A},  // the 1st: white, O green
        {7, 38, 0x0F}, {7, 40, 0x0C},                                                 // the 5th: X red
        {11, 44, 0x07}, {11, 46, 0x0A},                                               // today in grey
        {8, 63, 0x0F}, {8, 65, 0x05}, {16, 28, 0x0F}, {16, 31, 0x03}, {15, 47, 0x0C}, {15, 48, 0x0F},
        {15, 49, 0x0B}, {15, 26, 0x0F}, {15, 29, 0x0A},
    };
    for (const Spot& s : spots) EXPECT_EQ(Cell(s.row, s.col).attr, s.attr) << s.row << "," << s.col;
    EXPECT_EQ(Text(11, 44, 10), G("20 O !21 X"));
    // Rows 5 to 18 start in the frame colour already in force: no colour is sent.
    const std::string sent = Sent();
    for (int row = 5; row <= 18; ++row) {
        const size_t at = sent.find(CursorSequence(row, 15));
        ASSERT_NE(at, std::string::npos) << row;
        EXPECT_NE(sent[at - 1], 'm') << row;  // the end of a colour sequence
        EXPECT_NE(sent[at + CursorSequence(row, 15).size()], '\x1b') << row;
    }
    // Without play-ahead the days after today are unplayable.
    ShowCalendar(false);
    EXPECT_EQ(Text(11, 44, 10), G("20 O !21 U"));
    EXPECT_EQ(Cell(11, 53).attr, 0x03);
}

TEST(WagerColumnTest, ByDigits) {
    const int16_t columns[10] = {54, 54, 54, 53, 52, 52, 52, 51, 50, 50};
    for (int d = 1; d <= 10; ++d) EXPECT_EQ(WagerColumn(d), columns[d - 1]) << d;
}

TEST_F(GameTest, MoneyOverflowGoesToTheTrap) {
    EXPECT_EQ(AddMoney(600 * Points, 2500 * Points), 3100 * Points);
    EXPECT_EQ(SubtractMoney(3100 * Points, 3100 * Points), 0);
    struct Case {
        Money a, b;
        bool add;
    } cases[] = {
        {std::numeric_limits<Money>::max(), 1, true},
        {std::numeric_limits<Money>::max() - 5, 6 * Points, true},
        {std::numeric_limits<Money>::min(), 1, false},
    };
    for (const Case& c : cases) {
        ResetSession();
        Session.GameTitle = "The Skarnvolden Card Game";
        Session.BaseName = "SKARNVLD";
        EXPECT_THROW(c.add ? AddMoney(c.a, c.b) : SubtractMoney(c.a, c.b), ProgramEnd);
    }
}

TEST(EntryAmountTest, ReadsPoints) {
    struct Case {
        const char* entry;
        Money points;
    } cases[] = {
        {"1550", 1550}, {"", 0}, {"ABC", 0}, {"  12 5", 12}, {"7X", 7},
        {"9999999999", 9999999999},  // beyond 32 bits: a large pre-filled minimum
    };
    for (const Case& c : cases) EXPECT_EQ(EntryAmount(c.entry), c.points * Points) << c.entry;
    EXPECT_EQ(EntryAmount("99999999999999999999"), std::numeric_limits<Money>::max());
}

}  // namespace
