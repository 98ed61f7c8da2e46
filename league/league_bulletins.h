// The league's two bulletins, ANSI and plain, in the look of the game's
// score bulletins: last month's league champion on top, then the league's
// best callers by rank, with the caller's board and score, then this
// board's own callers further down, and how many there are in all.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "league/packet.h"

struct LeagueBulletins {
    std::string ansi, plain;
};

// Which of a table's callers a board shows: the first `top` of the league,
// then the first `top` of the board's own callers ranked below them (top 0:
// every caller).  Any page of the table may show the same rows.
struct LeagueRows {
    std::vector<size_t> shown;  // indices into table.entries, by rank (a rank is its index + 1)
    size_t ownBelow = 0;        // shown[ownBelow...] are the board's callers below the league's best
    size_t callers = 0, boards = 0;  // in the whole table
};
LeagueRows ChooseLeagueRows(const Packet& table, const FtnAddress& board, size_t top);

// A name from a board of the league as the bulletins show it: the door's
// rule for outside text, and the code page's blank for byte 255 (telnet's
// IAC, which a board sending the file as it is would not double).
std::string LeagueShownName(const std::string& name);

// The league's name and month come from the table; the rows from `rows`
// (every caller when not given).
LeagueBulletins MakeLeagueBulletins(const Packet& table);
LeagueBulletins MakeLeagueBulletins(const Packet& table, const LeagueRows& rows);
// Writes both for this board, with the rows the league file asks for; each
// is replaced whole or not at all.
void WriteLeagueBulletins(const LeagueFile& league, const Packet& table);
