// The cards and the guessing: the Deck, the Shuffle, the layout of a normal
// round, its guess loop and the three announcements.
#pragma once

#include <array>
#include <cstdint>

#include "door/session.h"

struct Card {
    int16_t Suit = 0;        // the code page's suit symbol: 3 heart, 4 diamond, 5 club, 6 spade
    int16_t Value = 0;       // 2 to 14, ace high
    int16_t CardColour = 0;  // foreground of the face
    bool FaceUp = false;
};

// Positions 1 to 52 (0 is unused); table slot k shows Deck position k.
extern std::array<Card, 53> Deck;
// Top-left corner of each slot's card, slots 1 to 15.
extern std::array<int16_t, 16> SlotRow, SlotColumn;

extern int16_t CurrentSlot;   // the next card to guess; it is compared with CurrentSlot - 1
extern int16_t CorrectCount;  // correct or tied guesses in this normal round
extern bool ChangeAvailable;

constexpr int16_t SpareSlot = 6;

// The draws the Shuffle takes: a uniform number from 0 to n - 1.  The
// game's random source unless another is installed (nullptr restores it).
using ShuffleSource = uint32_t (*)(uint32_t n);
void SetShuffleSource(ShuffleSource source);

// Builds the Deck in order and mixes it with 104 exchanges, showing
// "Shuffling...." and "Done!" on row 18.  Every card comes out face down.
void Shuffle();
// The two halves of the Shuffle, without the screen.
void BuildDeck();
void MixDeck();

void LayNormalRound();

enum class GuessOutcome { Won, Lost, Redraw };
// The prompt-and-key loop of a normal round.
GuessOutcome GuessLoop();
// "Next Card Lower / Higher" at row 18.
void WriteGuessPrompt();

void TurnUpCard();
void ChangeCard(int16_t spare, int16_t last);
void AnnounceCorrect();
void AnnounceWrong();
void AnnounceTie();
