// Local-console output for the sysop tools: nothing here reaches a caller.
#pragma once

#include <cstdint>
#include <string_view>

// Writes text cell by cell at row, col in attribute (fg + 16 * bg); control
// codes are drawn as their glyphs, and nothing wraps past column 80.
void ConsoleText(int row, int col, int attribute, std::string_view text);

// Clears all 25 rows in attribute, cursor to the top left.
void ConsoleClear(int attribute);

// Shows message n of the text library on the local console: its characters,
// its colour, move-right (drawn as blanks) and position commands; "@" fields
// are shown as they are written.
void ConsoleMessage(int n);
