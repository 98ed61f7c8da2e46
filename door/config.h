// The configuration file's reading rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A text's numeric value: leading blanks skipped, decimal digits (with an
// optional sign) or hexadecimal digits after "&H"; reading stops at the first
// character that is not part of the number; no number gives 0.  Values beyond
// 32 bits are held at the nearest limit.
int32_t NumericValue(std::string_view text);
// The same reading with a decimal fraction rounded, halves to the even
// number (a board may write "3599.60").
int32_t RoundedValue(std::string_view text);
// The rounded value held to the 16-bit range.
int16_t NumericValue16(std::string_view text);

std::string TrimBlanks(std::string_view text);
std::string UpperCase(std::string_view text);

// The lines of the configuration the door reads at start-up.
constexpr size_t ConfigurationLines = 11;

// Lines 1 to 11 into the session (stage ReadingConfiguration), then, in
// multi-node operation, the environment references of line 1 and the
// drop-file path.
void ReadConfiguration();
void ExpandEnvironment();

// Line 1 as read (and expanded); split into PortText and IrqText for a caller.
extern std::string PortLine;
void SplitPortLine();
