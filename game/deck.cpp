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
        if (showProgress && (k == 1 || k == 50 || k == 100))
            PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Black, ".");
        std::swap(deck[a], deck[b]);
    }
}

}  // namespace

void SetShuffleSource(ShuffleSource s) { source = s; }

CardDeck BuildDeck(bool monochrome) {
    CardDeck deck{};
    int suit = Glyph::Heart - 1;
    int colour = monochrome ? Colour::Black : Colour::Red;
    size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        ++suit;
        if (suit > Glyph::Diamond) colour = Colour::Black;
        for (int r = 1; r <= 13; ++r) deck[++n] = Card{suit, r == 1 ? int{14} : r, colour, false};
    }
    return deck;
}

void MixDeck(CardDeck& deck) { Mix(deck, false); }

void Shuffle() {
    PrintText(18, 54, Colour::White, Colour::Black, "Shuffling");
    Game.Deck = BuildDeck(Session.DisplayMode == Display::Mono);
    PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Black, ".");
    Mix(Game.Deck, true);
    PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "Done");
    PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, "!");
    Pause(3, true);
    PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Black, "");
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
    PrintPlacements({
        {18, 51, Colour::White, Colour::Black, "Next Card "},
        {AtCursor, AtCursor, Colour::Yellow, Colour::Keep, "L"},
        {AtCursor, AtCursor, Colour::White, Colour::Keep, "ower "},
        {AtCursor, AtCursor, Colour::White, Colour::Keep, "/ "},
        {AtCursor, AtCursor, Colour::Yellow, Colour::Keep, "H"},
        {AtCursor, AtCursor, Colour::White, Colour::Keep, "igher"},
    });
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
            ShowHelp(Colour::White);
            Game.RedrawPending = true;
            return GuessOutcome::Redraw;
        } else if (key == "Q") {
            QuitPrompt();
        } else if (key == "A") {
            Session.DisplayMode = ToggleColourMono(Session.DisplayMode, Game.Deck);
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
    PrintText(18, 56, Colour::White, Colour::Black, "You're Correct");
    PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, "!");
    Pause(2, true);
    ClearMessageRow();
}

void AnnounceTie() {
    ++Game.CorrectCount;
    TurnUpCard();
    PrintText(18, 50, Colour::White, Colour::Black, "Cards Tie");
    PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, " / ");
    PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "You May Continue");
    Pause(2, true);
    ClearMessageRow();
}

void AnnounceWrong() {
    Game.CorrectCount = 0;
    TurnUpCard();
    PrintText(18, 57, Colour::White, Colour::Black, "You're Wrong");
    PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, "!");
    Pause(2, true);
    ClearLines(18, 46, 18);
    if (Game.SuperRound) return;
    // The round is lost: the spare and the row go.
    for (int r = 10; r <= 12; ++r) PrintText(r, 38, r == 10 ? 4 : -1, r == 10 ? 0 : -1, std::string(5, ' '));
    ClearLines(10, 46, 12);
}
