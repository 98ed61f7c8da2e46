// game/: the card game on the door framework: the entry and menu, the
// records, the card table, the deck, the rounds, the play calendar, the score
// board, the bulletins and the closing.  Siblings: door/ and platform/
// below it; sysop/ above it uses its records.
//
// The card game's state: all that the game keeps from one screen to the next
// for the session, in one place beside the framework's Session.  Each group
// is named for the module that sets it up; play reads and changes it where
// it must (the rounds move cards in the deck and stake the MonthlyScore, for
// one).  ResetGame puts everything back to a new program's values (the tests
// run many sessions in one process).  The names are the game's own words: a
// round, a slot, the play account, the wager; days are days of the month
// (1-31), and money is Money (ten-thousandths of a point).
#pragma once

#include <array>
#include <cstdint>

#include "game/champion_record.h"
#include "game/player_record.h"

struct Card {
    int Suit = 0;        // the code page's suit symbol: Glyph::Heart, Diamond, Club or Spade
    int Value = 0;       // 2 to 14, ace high
    int CardColour = 0;  // foreground of the face
    bool FaceUp = false;
};

// Positions 1 to 52 (0 is unused).
using CardDeck = std::array<Card, 53>;

// The two steps of a super-round guess.
constexpr int WagerDue = 1;
constexpr int GuessDue = 2;

struct GameState {
    // The configuration the game reads (entry.cpp).
    int ExtraDaysPerDay = 0;
    int PlayAheadStartDay = 31;
    // The value as configured; the play calendar may change the working value.
    int PlayAheadStartDayConfigured = 31;

    // The records (records.cpp).
    // The caller's record as play changes it.
    PlayerRecord Player;
    // The caller's record number in the player file; 0 while none is loaded.
    int32_t RecordNumber = 0;
    int Today = 0, PlayDay = 0, MissedDays = 0, AheadDays = 0;
    bool FreshDay = false;
    // The champion record as last read or written here.
    ChampionRecord Champion;

    // The cards (deck.cpp).
    // Positions 1 to 52 (0 is unused); table slot k shows Deck position k.
    CardDeck Deck{};
    // Top-left corner of each slot's card, slots 1 to 15.
    std::array<int, 16> SlotRow{}, SlotColumn{};
    int CurrentSlot = 0;   // the next card to guess; it is compared with CurrentSlot - 1
    int CorrectCount = 0;  // correct or tied guesses in this normal round
    bool ChangeAvailable = false;

    // The game in progress (rounds.cpp).
    Money PlayAccount = 0;   // points of the game in progress
    Money Wager = 0;         // the accepted wager of the pending super-round guess
    Money MinimumWager = 0;  // least wager accepted for the current guess
    int RoundNumber = 0;     // 1 to 7; 0 before the first
    bool SuperRound = false;
    int SuperPhase = WagerDue;
    bool RedrawPending = false;  // the table is being drawn again; nothing is reset

    // The play calendar (playcalendar.cpp).
    // The caller came in having played today already.
    bool CameInPlayed = false;
    // Extra days chosen in this session.
    int ExtraDaysThisSession = 0;
    // Column base of the day-entry line: 20 when the dialogue is entered from
    // the menu, 0 after a game.
    int DialogueColumn = 0;
};

extern GameState Game;

// Back to the values of a new program.
void ResetGame();
