// The hub's table of a month: every board's newest standings of the month
// in one ranking, and the champion of the month before.
#pragma once

#include <vector>

#include "league/packet.h"

// One board's standings, as the hub uses them.
struct BoardPacket {
    FtnAddress from;
    std::string boardName;
    std::vector<LeagueEntry> entries;
};

// The ranking: highest score first; equal scores in the order of the boards
// as given, then in each board's own order.
// (The boards' entries are moved into it.)
std::vector<LeagueEntry> RankEntries(std::vector<BoardPacket>& boards);

// The table for `month` from the boards' packets of it (in the hub's order
// of members) and those of the month before, whose first is its champion.
Packet MergeTable(std::vector<BoardPacket> month, const std::vector<BoardPacket>& monthBefore);

// Whether two tables say the same (their serials and times aside, and the
// serials of receipts that say the same).
bool SameStandings(const Packet& a, const Packet& b);
