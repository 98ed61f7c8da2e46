#include "game/deck.h"

#include <utility>

#include "door/config.h"
#include "door/input.h"
#include "door/output.h"
#include "door/textlib.h"
#include "game/closing.h"
#include "game/random.h"
#include "game/rounds.h"
#include "game/table.h"

namespace {

ShuffleSource source = nullptr;

uint32_t Draw(uint32_t n) { return source ? source(n) : RandomBelow(n); }

void Mix(CardDeck& deck, bool showProgress) {
    for (int k = 1; k <= 104; ++k) {
        uint32_t a, b;
        do {
            a = Draw(52) + 1;
            b = Draw(52) + 1;
        } while (a == b);
        if (showProgress && (k == 1 || k == 50 || k == 100)) PrintText(-1, -1, 12, 0, ".");
        std::swap(deck[a], deck[b]);
    }
}

}  // namespace

void SetShuffleSource(ShuffleSource s) { source = s; }

CardDeck BuildDeck(bool monochrome) {
    CardDeck deck{};
    int suit = 2;
    int colour = monochrome ? 0 : 4;
    size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        ++suit;
        if (suit > 4) colour = 0;
        for (int r = 1; r <= 13; ++r) deck[++n] = Card{suit, r == 1 ? int{14} : r, colour, false};
    }
    return deck;
}

void MixDeck(CardDeck& deck) { Mix(deck, false); }

void Shuffle() {
    PrintText(18, 54, 15, 0, "Shuffling");
    Game.Deck = BuildDeck(Session.DisplayMode == 2);
    PrintText(-1, -1, 12, 0, ".");
    Mix(Game.Deck, true);
    PrintText(-1, -1, 15, -1, "Done");
    PrintText(-1, -1, 12, -1, "!");
    Pause(3, true);
    PrintText(-1, -1, -1, 0, "");
    ClearLines(18, 54, 18);
}

void LayNormalRound() {
    Game.SlotRow[SpareSlot] = 10;
    Game.SlotColumn[SpareSlot] = 38;
    DrawCardBack(SpareSlot);
    for (int slot = 1; slot <= 5; ++slot) {
        Game.SlotRow[static_cast<size_t>(slot)] = 10;
        Game.SlotColumn[static_cast<size_t>(slot)] = 49 + 6 * (slot - 1);
        if (slot == 1) {
            Game.Deck[1].FaceUp = true;
            DrawCardFace(slot);
        } else {
            DrawCardBack(slot);
        }
    }
    Game.CurrentSlot = 2;
    Game.CorrectCount = 0;
    Game.ChangeAvailable = true;
}

void WriteGuessPrompt() {
    PrintText(18, 51, 15, 0, "Next Card ");
    PrintText(-1, -1, 14, -1, "L");
    PrintText(-1, -1, 15, -1, "ower ");
    PrintText(-1, -1, 15, -1, "/ ");
    PrintText(-1, -1, 14, -1, "H");
    PrintText(-1, -1, 15, -1, "igher");
}

GuessOutcome GuessLoop() {
    for (;;) {
        if (Game.CorrectCount == 4) return GuessOutcome::Won;
        WriteGuessPrompt();
        const Answer answer = InputKey(InputKind::AlphaNumeric);
        const std::string key = UpperCase(answer.text);
        if (answer.ended == Ended::Chat || key == "R") {
            Game.RedrawPending = true;
            return GuessOutcome::Redraw;
        }
        if (key == "L" || key == "H") {
            ClearMessageRow();
            const int next = Game.Deck[static_cast<size_t>(Game.CurrentSlot)].Value;
            const int shown = Game.Deck[static_cast<size_t>(Game.CurrentSlot - 1)].Value;
            if (next == shown) {
                AnnounceTie();
            } else if ((key == "L") == (next < shown)) {
                AnnounceCorrect();
            } else {
                AnnounceWrong();
                return GuessOutcome::Lost;
            }
        } else if (key == "C") {
            if (Game.ChangeAvailable) {
                ChangeCard(SpareSlot, Game.CurrentSlot - 1);
                Game.ChangeAvailable = false;
            }
        } else if (key == "I") {
            ShowHelp(15);
            Game.RedrawPending = true;
            return GuessOutcome::Redraw;
        } else if (key == "Q") {
            QuitPrompt();
        } else if (key == "A") {
            ToggleColourMono();
            Game.RedrawPending = true;
            return GuessOutcome::Redraw;
        }
    }
}

void TurnUpCard() {
    Game.Deck[static_cast<size_t>(Game.CurrentSlot)].FaceUp = true;
    DrawCardFace(Game.CurrentSlot);
    ++Game.CurrentSlot;
}

void ChangeCard(int spare, int last) {
    Game.Deck[static_cast<size_t>(spare)].FaceUp = true;
    std::swap(Game.Deck[static_cast<size_t>(spare)], Game.Deck[static_cast<size_t>(last)]);
    DrawCardFace(spare);
    DrawCardFace(last);
}

void AnnounceCorrect() {
    ++Game.CorrectCount;
    TurnUpCard();
    PrintText(18, 56, 15, 0, "You're Correct");
    PrintText(-1, -1, 12, -1, "!");
    Pause(2, true);
    ClearMessageRow();
}

void AnnounceTie() {
    ++Game.CorrectCount;
    TurnUpCard();
    PrintText(18, 50, 15, 0, "Cards Tie");
    PrintText(-1, -1, 12, -1, " / ");
    PrintText(-1, -1, 15, -1, "You May Continue");
    Pause(2, true);
    ClearMessageRow();
}

void AnnounceWrong() {
    Game.CorrectCount = 0;
    TurnUpCard();
    PrintText(18, 57, 15, 0, "You're Wrong");
    PrintText(-1, -1, 12, -1, "!");
    Pause(2, true);
    ClearLines(18, 46, 18);
    if (Game.SuperRound) return;
    // The round is lost: the spare and the row go.
    for (int r = 10; r <= 12; ++r) PrintText(r, 38, r == 10 ? 4 : -1, r == 10 ? 0 : -1, std::string(5, ' '));
    ClearLines(10, 46, 12);
}
