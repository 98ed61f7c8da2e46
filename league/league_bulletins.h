// The league's two bulletins, ANSI and plain, in the look of the game's
// score bulletins: last month's league champion on top, then every caller
// of every board by rank, with the caller's board and score.
#pragma once

#include <string>

#include "league/packet.h"

struct LeagueBulletins {
    std::string ansi, plain;
};

// The league's name and month come from the table, so every board's
// bulletins are the same bytes.
LeagueBulletins MakeLeagueBulletins(const Packet& table);
// Writes both; each is replaced whole or not at all.
void WriteLeagueBulletins(const LeagueFile& league, const Packet& table);
