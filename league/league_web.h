// The league's table on the board's web site: an HTML page in the look of
// the door's standings page (game/web_layout.h) and its JSON twin beside
// it, at the path of the league file's "web page".  Every board of the
// league publishes the same table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "league/league_bulletins.h"
#include "league/league_file.h"
#include "league/league_state.h"
#include "league/packet.h"

using WritePiece = std::function<void(std::string_view)>;

// The page and its twin, handed to `write` a piece at a time (a table may
// hold a million callers); `now` is the moment they say they were written.
// They show the rows the bulletins show (`rows`; every caller when not
// given) and say how many callers and boards the table has in all.
void MakeLeagueWebPage(const Packet& table, int64_t now, const WritePiece& write);
void MakeLeagueWebPage(const Packet& table, const LeagueRows& rows, int64_t now, const WritePiece& write);
void MakeLeagueWebData(const Packet& table, int64_t now, const WritePiece& write);
void MakeLeagueWebData(const Packet& table, const LeagueRows& rows, int64_t now, const WritePiece& write);

// Writes both when the league file names a page and this table is not the
// one they were last written from (another month or serial, another path,
// or a file gone).  Each is replaced whole or not at all; the page first.
void WriteLeagueWebPage(const LeagueFile& league, const LeagueState& state, const Packet& table, int64_t now);
