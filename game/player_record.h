// The player file's record: one definition of its 83-byte layout, used by
// every reader and writer of SKARNVLD.DAT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/champion_record.h"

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

namespace playerlayout {
constexpr size_t Size = 83;
constexpr size_t Name = 0, NameWidth = 30;
constexpr size_t MonthlyScore = 30;
constexpr size_t DaysPlayed = 38;
constexpr size_t ExtraDaysToday = 40;
constexpr size_t LastPlayed = 42, DateWidth = 10;
constexpr size_t DayMap = 52, DayMapWidth = 31;
}  // namespace playerlayout

inline std::string EncodePlayerRecord(const PlayerRecord& player) {
    namespace at = playerlayout;
    std::string record(at::Size, '\0');
    layout::PutText(record, at::Name, at::NameWidth, player.Name);
    layout::PutInt64(record, at::MonthlyScore, player.MonthlyScore);
    layout::PutInt16(record, at::DaysPlayed, player.DaysPlayed);
    layout::PutInt16(record, at::ExtraDaysToday, player.ExtraDaysToday);
    layout::PutText(record, at::LastPlayed, at::DateWidth, player.LastPlayed);
    layout::PutText(record, at::DayMap, at::DayMapWidth, player.DayMap);
    return record;
}

inline PlayerRecord DecodePlayerRecord(std::string_view bytes) {
    namespace at = playerlayout;
    std::string record = layout::Whole(bytes, at::Size);
    PlayerRecord player;
    player.Name = layout::GetText(record, at::Name, at::NameWidth);
    player.MonthlyScore = layout::GetInt64(record, at::MonthlyScore);
    player.DaysPlayed = layout::GetInt16(record, at::DaysPlayed);
    player.ExtraDaysToday = layout::GetInt16(record, at::ExtraDaysToday);
    player.LastPlayed = layout::GetText(record, at::LastPlayed, at::DateWidth);
    player.DayMap = layout::GetText(record, at::DayMap, at::DayMapWidth);
    return player;
}
