#include "door/calendar.h"

#include "door/config.h"
#include "door/session.h"

namespace {

int DatePart(size_t at, size_t length) { return NumericValue(DateText().substr(at, length)); }

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonthOf(int month, int year) {
    switch (month) {
        case 4: case 6: case 9: case 11: return 30;
        case 2: return IsLeapYear(year) ? 29 : 28;
        default: return 31;
    }
}

int DaysInMonth() {
    std::string date = DateText();
    return DaysInMonthOf(NumericValue(date.substr(0, 2)), NumericValue(date.substr(6, 4)));
}

std::string OrdinalText(int& day) {
    if (day == 0) day = DatePart(3, 2);
    if (day < 1 || day > 31) return "";
    const char* suffix = "th";
    if (day == 1 || day == 21 || day == 31) suffix = "st";
    else if (day == 2 || day == 22) suffix = "nd";
    else if (day == 3 || day == 23) suffix = "rd";
    return std::to_string(day) + suffix;
}

std::string MonthName(int& month) {
    static const char* names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
    if (month == 0) month = DatePart(0, 2);
    if (month < 1 || month > 12) return "";
    return names[month - 1];
}
