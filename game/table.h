// The card table screen: the frame, single cards, the two money fields and
// the switch between colour and monochrome cards.
#pragma once

#include <cstdint>
#include <string>

#include "door/session.h"
#include "game/records.h"
#include "game/state.h"

// Clears the screen and draws the empty table.
void DrawCardTable();
// Slot 1 to 15: the Card at that Deck position, at the slot's place.
void DrawCardFace(int slot);
void DrawCardBack(int slot);
// Removes every card: the spare column and the card panel, rows 6 to 16.
void ClearCards();
// Row 18 of the card panel emptied, on a black background.
void ClearMessageRow();
// The play account into row 18 and the bank account (the MonthlyScore)
// into row 20.
void ShowPlayAccount(Money playAccount);
void ShowBankAccount(Money monthlyScore);
// The other display mode of the two, with the red suits of deck recoloured
// for it; the caller redraws.
Display::Mode ToggleColourMono(Display::Mode mode, CardDeck& deck);

// An amount as a plain number: whole points without a point, fractions of
// a point after one ("12.5").
std::string MoneyText(Money amount);
// What a 16-column money field shows, blank padded on the left.
std::string MoneyField(Money amount);
