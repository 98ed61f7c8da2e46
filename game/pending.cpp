// Placeholders for the parts of the game that later work fills in; each one
// keeps a session whole and writes nothing.  Every file that builds one of
// these parts removes its lines here.
#include "game/bulletins.h"
#include "game/entry.h"
#include "game/records.h"
#include "game/scoreboard.h"
#include "game/table.h"

// Records.
PlayerRecord Player;
int32_t RecordNumber = 0;
int16_t Today = 0, PlayDay = 0, MissedDays = 0, AheadDays = 0;
Flag FreshDay = False;
void DailyCheck() {}
void LoadPlayer() {}
// No record is ever loaded yet, so there is nothing to save.
void SavePlayer() {}

// Score board and bulletins.
void ShowScoreBoard(Flag) {}
void WriteBulletins() {}

// The card game: after "Play" the caller is back at the menu for now.
void ClearCards() {}
void StartPlay() {}
