// The league's months: a year and a month, counted so that neighbours
// differ by one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Month {
    int index = 0;  // year * 12 + month - 1
    int Year() const { return index / 12; }
    int Number() const { return index % 12 + 1; }
    auto operator<=>(const Month&) const = default;
};

Month MakeMonth(int year, int number);
// "2026-12".
std::string MonthText(Month month);
std::optional<Month> ParseMonthText(std::string_view text);
// The month a record file belongs to, from the champion record's stamp
// mm-dd-yyyy.
std::optional<Month> MonthOfStamp(std::string_view stamp);
// The month of the local calendar at a moment (seconds of the real-time
// clock), and the moment that month ends.
Month MonthAt(int64_t seconds);
int64_t EndOfMonth(Month month);
