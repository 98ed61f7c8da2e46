// The champion file's record (record 1 of SKARNVLD.CHP) and the byte-level
// rules of the game's stored records.  This is the one definition of the
// 90-byte layout; the champion-file converter uses it too and may include
// nothing else of the game, so this header needs only the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Stored records are fixed-width fields: integers little-endian, text blank
// padded on writing and read back with every byte, padding included.
namespace layout {

inline void PutInt16(std::string& record, size_t at, int16_t value) {
    auto bits = static_cast<uint16_t>(value);
    for (size_t i = 0; i < 2; ++i) record[at + i] = static_cast<char>(bits >> (8 * i));
}

inline int16_t GetInt16(std::string_view record, size_t at) {
    uint16_t bits = 0;
    for (size_t i = 0; i < 2; ++i) bits = static_cast<uint16_t>(bits | static_cast<uint8_t>(record[at + i]) << (8 * i));
    return static_cast<int16_t>(bits);
}

inline void PutInt64(std::string& record, size_t at, int64_t value) {
    auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < 8; ++i) record[at + i] = static_cast<char>(bits >> (8 * i));
}

inline int64_t GetInt64(std::string_view record, size_t at) {
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(static_cast<uint8_t>(record[at + i])) << (8 * i);
    return static_cast<int64_t>(bits);
}

// A text as a field of `width` holds it: cut, or padded with blanks.
inline std::string FieldText(std::string_view text, size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

inline void PutText(std::string& record, size_t at, size_t width, std::string_view text) {
    record.replace(at, width, FieldText(text, width));
}

inline std::string GetText(std::string_view record, size_t at, size_t width) {
    return std::string(record.substr(at, width));
}

// A stored record of `size` bytes from what was read: bytes missing at the
// end count as zeros, extra bytes are not part of it.
inline std::string Whole(std::string_view bytes, size_t size) {
    std::string record(bytes.substr(0, size));
    record.resize(size, '\0');
    return record;
}

}  // namespace layout

struct ChampionRecord {
    std::string LastMonthName;   // 30 bytes as stored; "No Champ" when there is none
    int64_t LastMonthScore = 0;  // Money: ten-thousandths of a point
    std::string MonthStamp;      // mm-dd-yyyy; its month is the player file's month
    int16_t Reserved = 0;        // never read by the game; kept as found
    std::string AllTimeName;     // 30 bytes as stored; "Nobody" when there is none
    int64_t AllTimeScore = 0;    // Money
    int16_t CheckDay = 0;        // day of the month of the last daily check
};

namespace championlayout {
constexpr size_t Size = 90;
constexpr size_t LastMonthName = 0, NameWidth = 30;
constexpr size_t LastMonthScore = 30;
constexpr size_t MonthStamp = 38, StampWidth = 10;
constexpr size_t Reserved = 48;
constexpr size_t AllTimeName = 50;
constexpr size_t AllTimeScore = 80;
constexpr size_t CheckDay = 88;
}  // namespace championlayout

// What a newly made champion file holds in the reserved field (the
// converter writes the same).
constexpr int16_t NewChampionReserved = 0;

inline std::string EncodeChampionRecord(const ChampionRecord& champion) {
    namespace at = championlayout;
    std::string record(at::Size, '\0');
    layout::PutText(record, at::LastMonthName, at::NameWidth, champion.LastMonthName);
    layout::PutInt64(record, at::LastMonthScore, champion.LastMonthScore);
    layout::PutText(record, at::MonthStamp, at::StampWidth, champion.MonthStamp);
    layout::PutInt16(record, at::Reserved, champion.Reserved);
    layout::PutText(record, at::AllTimeName, at::NameWidth, champion.AllTimeName);
    layout::PutInt64(record, at::AllTimeScore, champion.AllTimeScore);
    layout::PutInt16(record, at::CheckDay, champion.CheckDay);
    return record;
}

inline ChampionRecord DecodeChampionRecord(std::string_view bytes) {
    namespace at = championlayout;
    std::string record = layout::Whole(bytes, at::Size);
    ChampionRecord champion;
    champion.LastMonthName = layout::GetText(record, at::LastMonthName, at::NameWidth);
    champion.LastMonthScore = layout::GetInt64(record, at::LastMonthScore);
    champion.MonthStamp = layout::GetText(record, at::MonthStamp, at::StampWidth);
    champion.Reserved = layout::GetInt16(record, at::Reserved);
    champion.AllTimeName = layout::GetText(record, at::AllTimeName, at::NameWidth);
    champion.AllTimeScore = layout::GetInt64(record, at::AllTimeScore);
    champion.CheckDay = layout::GetInt16(record, at::CheckDay);
    return champion;
}
