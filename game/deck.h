// The cards and the guessing: the Deck, the Shuffle, the layout of a normal
// round, its guess loop and the three announcements.
#pragma once

#include <array>
#include <cstdint>

#include "door/session.h"
#include "game/state.h"


constexpr int SpareSlot = 6;

// The draws the Shuffle takes: a uniform number from 0 to n - 1.  The
// game's random source unless another is installed (nullptr restores it).
using ShuffleSource = uint32_t (*)(uint32_t n);
void SetShuffleSource(ShuffleSource source);

// Builds the Deck in order and mixes it with 104 exchanges, showing
// "Shuffling...." and "Done!" on row 18.  Every card comes out face down.
void Shuffle();
// The two halves of the Shuffle, without the screen: the deck in order
// (its red suits black when the cards are monochrome), and the exchanges.
CardDeck BuildDeck(bool monochrome);
void MixDeck(CardDeck& deck);

void LayNormalRound();

enum class GuessOutcome { Won, Lost, Redraw };
// The prompt-and-key loop of a normal round.
GuessOutcome GuessLoop();
// "Next Card Lower / Higher" at row 18.
void WriteGuessPrompt();

void TurnUpCard();
void ChangeCard(int spare, int last);
void AnnounceCorrect();
void AnnounceWrong();
void AnnounceTie();
