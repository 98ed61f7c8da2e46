#include "game/rounds.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "door/calendar.h"
#include "door/config.h"
#include "door/errortrap.h"
#include "door/guard.h"
#include "door/input.h"
#include "door/output.h"
#include "door/textlib.h"
#include "game/closing.h"
#include "game/deck.h"
#include "game/playcalendar.h"
#include "game/table.h"
#include "platform/visible_text.h"

namespace {

// How a stretch of play ends: the game is over, or the table is to be drawn
// again (RedrawPending is set) and play resumes where it was.
enum class Outcome { Over, Redraw };

void DrawSlot(int slot) {
    if (Game.Deck[static_cast<size_t>(slot)].FaceUp) DrawCardFace(slot);
    else DrawCardBack(slot);
}

// The spare and the row of a normal round leave the table.
void RemoveNormalRound() {
    for (int r = 10; r <= 12; ++r) PrintText(r, 38, r == 10 ? 4 : -1, r == 10 ? 0 : -1, std::string(5, ' '));
    ClearLines(10, 46, 12);
}

void SetSuperLayout() {
    for (int slot = 1; slot <= 10; ++slot) {
        Game.SlotRow[static_cast<size_t>(slot)] = slot <= 5 ? 14 : 10;
        Game.SlotColumn[static_cast<size_t>(slot)] = 49 + 6 * ((slot - 1) % 5);
    }
    Game.SlotRow[11] = Game.SlotRow[12] = 6;
    Game.SlotColumn[11] = 58;
    Game.SlotColumn[12] = 64;
    Game.SlotRow[13] = 14;
    Game.SlotRow[14] = 10;
    Game.SlotRow[15] = 6;
    Game.SlotColumn[13] = Game.SlotColumn[14] = Game.SlotColumn[15] = 38;
}

// The spare of the row being played, 0 where there is none.
int SuperSpare() {
    if (Game.CurrentSlot >= 2 && Game.CurrentSlot <= 5) return 13;
    if (Game.CurrentSlot >= 7 && Game.CurrentSlot <= 10) return 14;
    if (Game.CurrentSlot == 12) return 15;
    return 0;
}

// Keys that leave for the redraw path, at any prompt of the game.
bool RedrawKey(const Answer& answer, const std::string& key) {
    if (answer.ended == Ended::Chat || key == "R") return true;
    if (key == "I") {
        ShowHelp(Colour::White);
        return true;
    }
    if (key == "A") {
        Session.DisplayMode = ToggleColourMono(Session.DisplayMode, Game.Deck);
        return true;
    }
    return false;
}

void WonRound() {
    PrintText(18, 55, Colour::White, Colour::Black, "You Win ");
    PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, "Round ");
    PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, std::to_string(Game.RoundNumber));
    Game.PlayAccount = AddMoney(Game.PlayAccount, RoundValue);
    ShowPlayAccount(Game.PlayAccount);
    Pause(2, true);
    RemoveNormalRound();
    ClearLines(18, 46, 18);
}

Outcome EndCheck() {
    if (Game.PlayAccount > 0) return Outcome::Over;
    // Bankrupt: on the final card the poured-in score is gone as well.
    if (Game.CurrentSlot == 13) Game.Player.MonthlyScore = 0;
    Game.PlayAccount = 0;
    ShowBankAccount(Game.Player.MonthlyScore);
    ShowPlayAccount(Game.PlayAccount);
    PrintText(18, 56, Colour::White, Colour::Black, "You ");
    PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, "Bankrupted");
    PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "!");
    Pause(3, true);
    return Outcome::Over;
}

// The guess of the super round, with Wager accepted.
Outcome SuperGuess() {
    Game.SuperPhase = GuessDue;
    for (;;) {
        WriteGuessPrompt();
        const Answer answer = InputKey(InputKind::AlphaNumeric);
        const std::string key = UpperCase(answer.text);
        if (key == "L" || key == "H") {
            ClearMessageRow();
            const int next = Game.Deck[static_cast<size_t>(Game.CurrentSlot)].Value;
            const int shown = Game.Deck[static_cast<size_t>(Game.CurrentSlot - 1)].Value;
            // No ties here: equal cards lose the wager.
            if (key == "L" ? next < shown : next > shown) {
                Game.PlayAccount = AddMoney(Game.PlayAccount, Game.Wager);
                ShowPlayAccount(Game.PlayAccount);
                AnnounceCorrect();
            } else {
                Game.PlayAccount = SubtractMoney(Game.PlayAccount, Game.Wager);
                ShowPlayAccount(Game.PlayAccount);
                AnnounceWrong();
            }
            return Outcome::Over;
        }
        if (RedrawKey(answer, key)) {
            Game.RedrawPending = true;
            return Outcome::Redraw;
        }
        if (key == "Q") QuitPrompt();
    }
}

// The wager entry, then the guess.  Over here means the guess was made.
Outcome WagerAndGuess() {
    const int digits = static_cast<int>(MoneyText(Game.PlayAccount).size());
    const int length = std::min(digits, 9);
    const int column = WagerColumn(digits);
    const int entryColumn = column + 14;
    PrintText(18, column, Colour::White, Colour::Black, "Enter Wager :");
    for (;;) {
        Game.SuperPhase = WagerDue;
        std::string shown;
        if (Game.CurrentSlot != 12) {
            Game.MinimumWager = 0;
        } else {
            // At least half of the score goes on the final card; Enter alone takes it.
            Game.MinimumWager = Game.PlayAccount / 2 / MoneyPerPoint * MoneyPerPoint;
            shown = MoneyText(Game.MinimumWager);
        }
        const Answer answer = InputField(18, entryColumn, Colour::Black, Colour::Grey, length, InputKind::AlphaNumeric,
                                         KeyEcho::Positioned, shown);
        const std::string key = UpperCase(answer.text);
        if (RedrawKey(answer, key)) {
            Game.RedrawPending = true;
            return Outcome::Redraw;
        }
        if (key == "C") {
            if (Game.ChangeAvailable && SuperSpare() != 0) {
                ChangeCard(SuperSpare(), Game.CurrentSlot - 1);
                Game.ChangeAvailable = false;
            }
            continue;
        }
        if (key == "Q") {
            QuitPrompt();
            // The question took the prompt's row: put the prompt back.
            PrintText(18, column, Colour::White, Colour::Black, "Enter Wager :");
            continue;
        }
        Game.Wager = EntryAmount(answer.text);
        if (Game.Wager > 0 && Game.Wager <= Game.PlayAccount && Game.Wager >= Game.MinimumWager) break;
        PrintText(18, entryColumn, Colour::Black, Colour::Grey, std::string(static_cast<size_t>(length), ' '));
    }
    return SuperGuess();
}

// From the row change before a wager to the end of the game.  With
// guessFirst the table was drawn again while a guess was awaited.
Outcome SuperSteps(bool guessFirst) {
    if (guessFirst) {
        if (SuperGuess() == Outcome::Redraw) return Outcome::Redraw;
        if (Game.PlayAccount <= 0) return EndCheck();
    }
    for (;;) {
        if (Game.CurrentSlot == 6 || Game.CurrentSlot == 11) {
            // The row below is complete: its last card opens the next row.
            Game.ChangeAvailable = true;
            Game.Deck[static_cast<size_t>(Game.CurrentSlot)] = Game.Deck[static_cast<size_t>(Game.CurrentSlot - 1)];
            DrawCardFace(Game.CurrentSlot);
            ++Game.CurrentSlot;
        }
        if (Game.CurrentSlot == 12 && !Game.RedrawPending) {
            // The final card: the month's score is staked with the game's.
            Game.PlayAccount = AddMoney(Game.PlayAccount, Game.Player.MonthlyScore);
            Game.Player.MonthlyScore = Game.PlayAccount;
            ShowPlayAccount(Game.PlayAccount);
            ShowBankAccount(Game.Player.MonthlyScore);
            PrintText(18, 47, Colour::White, Colour::Black, "Must Wager At Least ");
            PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, "Half ");
            PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "Of Score");
            Pause(3, true);
        }
        Game.RedrawPending = false;
        if (Game.CurrentSlot >= 13) {
            Game.Player.MonthlyScore = Game.PlayAccount;
            ShowPlayAccount(Game.PlayAccount);
            ShowBankAccount(Game.Player.MonthlyScore);
            return EndCheck();
        }
        ClearMessageRow();
        if (WagerAndGuess() == Outcome::Redraw) return Outcome::Redraw;
        if (Game.PlayAccount <= 0) return EndCheck();
    }
}

Outcome SuperRoundPlay() {
    Game.SuperRound = true;
    if (!Game.RedrawPending) {
        if (Game.PlayAccount > 0) {
            PrintText(18, 55, Colour::White, Colour::Black, "Super Round Bound");
            PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, "!");
            Pause(3, false);
        } else {
            PrintText(18, 48, Colour::White, Colour::Black, "Sorry");
            PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, ", ");
            PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "No Score For ");
            PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, "Super Round");
            Pause(3, true);
            ClearMessageRow();
            return Outcome::Over;
        }
        ClearMessageRow();
        Shuffle();
        SetSuperLayout();
        Game.Deck[1].FaceUp = true;
        Game.CurrentSlot = 2;
        Game.ChangeAvailable = true;
    }
    PrintText(14, 21, Colour::White, Colour::Black, "Super Round");
    for (int slot = 1; slot <= 15; ++slot) DrawSlot(slot);
    if (Game.SuperPhase == GuessDue) {
        Game.RedrawPending = false;
        return SuperSteps(true);
    }
    return SuperSteps(false);
}

Outcome NormalRounds(bool resume) {
    for (;;) {
        if (!resume) {
            Shuffle();
            ++Game.RoundNumber;
            LayNormalRound();
        }
        resume = false;
        PrintText(14, 21, Colour::White, Colour::Black, std::to_string(Game.RoundNumber));
        GuessOutcome result = GuessLoop();
        if (result == GuessOutcome::Redraw) return Outcome::Redraw;
        if (result == GuessOutcome::Won) WonRound();
        if (Game.RoundNumber >= 7) return SuperRoundPlay();
    }
}

// The top of the game: the table drawn in full, then play from where it is.
Outcome EnterTable() {
    DrawCardTable();
    PrintText(5, 9, Colour::White, Colour::Black, platform::VisibleText(Session.CallerName.substr(0, 20)));
    if (!Game.RedrawPending) {
        Game.RoundNumber = 0;
        Game.PlayAccount = 0;
        Game.SuperRound = false;
        Game.SuperPhase = WagerDue;
    }
    int month = 0;
    std::string day = MonthName(month) + " ";
    day += OrdinalText(Game.PlayDay) + " ";
    PrintText(7, 16, Colour::White, Colour::Keep, day);
    Session.TableShown = true;
    CheckTime(TimeRedraw::Always, TimeWarning::WhenLow);
    PrintText(13, 21, Colour::Keep, Colour::Keep, std::to_string(Game.Player.DaysPlayed));
    ShowPlayAccount(Game.PlayAccount);
    ShowBankAccount(Game.Player.MonthlyScore);
    if (Game.SuperRound) return SuperRoundPlay();
    if (!Game.RedrawPending) return NormalRounds(false);
    for (int slot = 1; slot <= 6; ++slot) DrawSlot(slot);
    Game.RedrawPending = false;
    return NormalRounds(true);
}

}  // namespace

Money AddMoney(Money a, Money b) {
    Money sum;
    if (__builtin_add_overflow(a, b, &sum)) RaiseError(RunError::Overflow);
    return sum;
}

Money SubtractMoney(Money a, Money b) {
    Money difference;
    if (__builtin_sub_overflow(a, b, &difference)) RaiseError(RunError::Overflow);
    return difference;
}

int WagerColumn(int digits) {
    // 62 - (digits + 14) / 2, the half going to the even neighbour.
    const int twice = digits + 14;
    int half = twice / 2;
    if (twice % 2 != 0 && half % 2 != 0) ++half;
    return 62 - half;
}

Money EntryAmount(const std::string& entry) {
    size_t i = entry.find_first_not_of(' ');
    if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(entry[i])))
        return static_cast<Money>(NumericValue(entry)) * MoneyPerPoint;
    // Digits may name more points than 32 bits hold (a pre-filled minimum of
    // a large score); past what Money holds, the amount is held at its limit,
    // which no play account reaches.
    constexpr Money limit = std::numeric_limits<Money>::max() / MoneyPerPoint;
    Money points = 0;
    for (; i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i])); ++i) {
        if (points > (limit - (entry[i] - '0')) / 10) return std::numeric_limits<Money>::max();
        points = points * 10 + (entry[i] - '0');
    }
    return points * MoneyPerPoint;
}

void PlayOneGame() {
    Game.RedrawPending = false;
    while (EnterTable() == Outcome::Redraw) {
    }
}

void PlayGame() {
    PlayOneGame();
    GameEnd();
}
