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

std::array<Card, 53> Deck;
std::array<int16_t, 16> SlotRow{}, SlotColumn{};
int16_t CurrentSlot = 0;
int16_t CorrectCount = 0;
bool ChangeAvailable = false;

namespace {

ShuffleSource source = nullptr;

uint32_t Draw(uint32_t n) { return source ? source(n) : RandomBelow(n); }

void Mix(bool showProgress) {
    for (int k = 1; k <= 104; ++k) {
        uint32_t a, b;
        do {
            a = Draw(52) + 1;
            b = Draw(52) + 1;
        } while (a == b);
        if (showProgress && (k == 1 || k == 50 || k == 100)) PrintText(-1, -1, 12, 0, ".");
        std::swap(Deck[a], Deck[b]);
    }
}

}  // namespace

void SetShuffleSource(ShuffleSource s) { source = s; }

void BuildDeck() {
    int16_t suit = 2;
    int16_t colour = Session.DisplayMode == 2 ? 0 : 4;
    size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        ++suit;
        if (suit > 4) colour = 0;
        for (int16_t r = 1; r <= 13; ++r) Deck[++n] = Card{suit, r == 1 ? int16_t{14} : r, colour, false};
    }
}

void MixDeck() { Mix(false); }

void Shuffle() {
    PrintText(18, 54, 15, 0, "Shuffling");
    BuildDeck();
    PrintText(-1, -1, 12, 0, ".");
    Mix(true);
    PrintText(-1, -1, 15, -1, "Done");
    PrintText(-1, -1, 12, -1, "!");
    Pause(3, true);
    PrintText(-1, -1, -1, 0, "");
    ClearLines(18, 54, 18);
}

void LayNormalRound() {
    SlotRow[SpareSlot] = 10;
    SlotColumn[SpareSlot] = 38;
    DrawCardBack(SpareSlot);
    for (int16_t slot = 1; slot <= 5; ++slot) {
        SlotRow[static_cast<size_t>(slot)] = 10;
        SlotColumn[static_cast<size_t>(slot)] = static_cast<int16_t>(49 + 6 * (slot - 1));
        if (slot == 1) {
            Deck[1].FaceUp = true;
            DrawCardFace(slot);
        } else {
            DrawCardBack(slot);
        }
    }
    CurrentSlot = 2;
    CorrectCount = 0;
    ChangeAvailable = true;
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
        if (CorrectCount == 4) return GuessOutcome::Won;
        WriteGuessPrompt();
        InputKey(InputKind::AlphaNumeric);
        const std::string key = UpperCase(Session.LastKey);
        if (key == "END_CHAT" || key == "R") {
            RedrawPending = true;
            return GuessOutcome::Redraw;
        }
        if (key == "L" || key == "H") {
            ClearMessageRow();
            const int16_t next = Deck[static_cast<size_t>(CurrentSlot)].Value;
            const int16_t shown = Deck[static_cast<size_t>(CurrentSlot - 1)].Value;
            if (next == shown) {
                AnnounceTie();
            } else if ((key == "L") == (next < shown)) {
                AnnounceCorrect();
            } else {
                AnnounceWrong();
                return GuessOutcome::Lost;
            }
        } else if (key == "C") {
            if (ChangeAvailable) {
                ChangeCard(SpareSlot, static_cast<int16_t>(CurrentSlot - 1));
                ChangeAvailable = false;
            }
        } else if (key == "I") {
            ShowHelp(15);
            RedrawPending = true;
            return GuessOutcome::Redraw;
        } else if (key == "Q") {
            QuitPrompt();
        } else if (key == "A") {
            ToggleColourMono();
            RedrawPending = true;
            return GuessOutcome::Redraw;
        }
    }
}

void TurnUpCard() {
    Deck[static_cast<size_t>(CurrentSlot)].FaceUp = true;
    DrawCardFace(CurrentSlot);
    ++CurrentSlot;
}

void ChangeCard(int16_t spare, int16_t last) {
    Deck[static_cast<size_t>(spare)].FaceUp = true;
    std::swap(Deck[static_cast<size_t>(spare)], Deck[static_cast<size_t>(last)]);
    DrawCardFace(spare);
    DrawCardFace(last);
}

void AnnounceCorrect() {
    ++CorrectCount;
    TurnUpCard();
    PrintText(18, 56, 15, 0, "You're Correct");
    PrintText(-1, -1, 12, -1, "!");
    Pause(2, true);
    ClearMessageRow();
}

void AnnounceTie() {
    ++CorrectCount;
    TurnUpCard();
    PrintText(18, 50, 15, 0, "Cards Tie");
    PrintText(-1, -1, 12, -1, " / ");
    PrintText(-1, -1, 15, -1, "You May Continue");
    Pause(2, true);
    ClearMessageRow();
}

void AnnounceWrong() {
    CorrectCount = 0;
    TurnUpCard();
    PrintText(18, 57, 15, 0, "You're Wrong");
    PrintText(-1, -1, 12, -1, "!");
    Pause(2, true);
    ClearLines(18, 46, 18);
    if (SuperRound) return;
    // The round is lost: the spare and the row go.
    for (int16_t r = 10; r <= 12; ++r) PrintText(r, 38, r == 10 ? 4 : -1, r == 10 ? 0 : -1, std::string(5, ' '));
    ClearLines(10, 46, 12);
}
