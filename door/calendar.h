// Small date utilities on today's date (the system date mm-dd-yyyy).
#pragma once

#include <cstdint>
#include <string>

int DaysInMonth();
// day 0 means today, and the variable is set to it.
std::string OrdinalText(int& day);
// month 0 means the current month, and the variable is set to it.
std::string MonthName(int& month);

// The same rules for a given month and year.
int DaysInMonthOf(int month, int year);
// The Gregorian rule: divisible by 4, except centuries not divisible by 400.
bool IsLeapYear(int year);
