#include "league/month.h"

#include <time.h>

#include <cstdio>

namespace {

bool Digits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

int Number(std::string_view text) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

Month MakeMonth(int year, int number) { return Month{year * 12 + number - 1}; }

std::string MonthText(Month month) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", month.Year() % 10000, month.Number());
    return text;
}

std::optional<Month> ParseMonthText(std::string_view text) {
    if (text.size() != 7 || text[4] != '-' || !Digits(text.substr(0, 4)) || !Digits(text.substr(5, 2)))
        return std::nullopt;
    int year = Number(text.substr(0, 4)), number = Number(text.substr(5, 2));
    if (year < 1980 || number < 1 || number > 12) return std::nullopt;
    return MakeMonth(year, number);
}

std::optional<Month> MonthOfStamp(std::string_view stamp) {
    if (stamp.size() < 10 || !Digits(stamp.substr(0, 2)) || !Digits(stamp.substr(6, 4))) return std::nullopt;
    int number = Number(stamp.substr(0, 2)), year = Number(stamp.substr(6, 4));
    if (number < 1 || number > 12 || year < 1980) return std::nullopt;
    return MakeMonth(year, number);
}

Month MonthAt(int64_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    return MakeMonth(local.tm_year + 1900, local.tm_mon + 1);
}

int64_t EndOfMonth(Month month) {
    Month next{month.index + 1};
    struct tm local {};
    local.tm_year = next.Year() - 1900;
    local.tm_mon = next.Number() - 1;
    local.tm_mday = 1;
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}
