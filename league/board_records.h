// This board's standings of the month, read from the game's own records
// under the game's locking rules.
#pragma once

#include <cstdint>
#include <vector>

#include "league/month.h"
#include "league/packet.h"

struct BoardStandings {
    Month month;                       // the month the player file belongs to
    std::vector<LeagueEntry> entries;  // in file order, board 0
};

// From SKARNVLD.CHP and SKARNVLD.DAT in the current directory.  Without a
// champion file (no caller yet) the month is the calendar's at `now`.
BoardStandings ReadBoardStandings(int64_t now);
