// What the score board and the score bulletins both show: the two champion
// lines and the fields of a ranked player's row.  Names in them are made
// safe to show (platform/visible_text.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "game/player_record.h"

// The lengths of the fixed pieces of the two champion lines
// ("All Time Champion is  with ", "Last Months Champion is  with ").
constexpr int AllTimeFixed = 27;
constexpr int LastMonthFixed = 30;

struct ChampionLine {
    std::string name;   // without leading and trailing blanks
    std::string score;  // with thousands separators
    int column = 1;     // the first column of a line centred on column 40
};
ChampionLine MakeChampionLine(std::string_view storedName, Money score, int fixedLength);

// 40 - total / 2, rounded to the nearest whole number, halves to the even one.
int CentredColumn(int total);

// An amount as shown: its decimal text with "," between groups of three
// whole digits.
std::string ScoreText(Money amount);

// One ranked player's row, field by field, each at its width.
struct StandingRow {
    std::string rank;        // " 1. " ... "10. ": right-aligned in 2, then ". "
    std::string name;        // the first 21 characters of the stored name
    std::string score;       // right-aligned in 18
    std::string lastPlayed;  // the day of the month as an ordinal, right-aligned in 16
    std::string days;        // DaysPlayed, right-aligned in 15
};
StandingRow MakeStandingRow(size_t rank, const PlayerRecord& player);
