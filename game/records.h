// The game's records: the player file SKARNVLD.DAT, the champion file
// SKARNVLD.CHP and the marker SKARNVLD.TMP, and the session values kept
// with them.
#pragma once

#include <cstdint>
#include <string>

#include "door/session.h"

// Every score, play account and wager: ten-thousandths of a point.
using Money = int64_t;
constexpr Money MoneyPerPoint = 10000;

struct PlayerRecord {
    std::string Name;  // as stored: 30 bytes, blank padded
    Money MonthlyScore = 0;
    int16_t DaysPlayed = 0;
    int16_t ExtraDaysToday = 0;
    std::string LastPlayed;  // mm-dd-yyyy
    std::string DayMap;      // 31 characters, "X" played, "O" not
};

// The caller's record as play changes it.
extern PlayerRecord Player;
// The caller's record number in the player file; 0 while none is loaded.
extern int32_t RecordNumber;
extern int16_t Today, PlayDay, MissedDays, AheadDays;
extern Flag FreshDay;

void DailyCheck();
void LoadPlayer();
void SavePlayer();
