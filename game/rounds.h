// One game: seven normal rounds, the super round with its wagers, and the
// entry of the card table (first draw and every redraw).
#pragma once

#include <cstdint>
#include <string>

#include "door/session.h"
#include "game/records.h"
#include "game/state.h"

constexpr Money RoundValue = 100 * MoneyPerPoint;

// Plays a game from its start, then hands over to the end-of-game dialogue;
// never returns.
[[noreturn]] void PlayGame();
// One whole game, redraws included; returns when the game is over.
void PlayOneGame();

// Exact money arithmetic: an overflow goes to the error trap.
Money AddMoney(Money a, Money b);
Money SubtractMoney(Money a, Money b);
// The column of "Enter Wager :" for a play account written in `digits` characters.
int WagerColumn(int digits);
// The points an entry names, read as configuration numbers are, as Money.
Money EntryAmount(const std::string& entry);
