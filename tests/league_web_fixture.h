// A member's league file and a table of the league with hostile names in
// it, for the league's web page.
#pragma once

#include <string>

#include "league/league_file.h"
#include "league/packet.h"

inline std::string LeagueFileText() {
    return "league id = NORTH\nleague name = The Northern League\nboard name = North Point\naddress = 1:1/2\n"
           "hub = 1:1/1\nhub key = " + std::string(64, 'a') +
           "\ninbound = mail/in\noutbound = mail/out\nansi bulletin = LEAGUE.ANS\nascii bulletin = LEAGUE.ASC\n";
}

// June 2026 of two boards, one named to break out of an attribute; ten
// callers, best first, the first named to run a script.
inline Packet HostileTable() {
    Packet table;
    table.kind = PacketKind::Table;
    table.leagueId = "NORTH";
    table.leagueName = "The <Northern> League";
    table.from = *ParseFtnAddress("1:1/1");
    table.month = MakeMonth(2026, 6);
    table.serial = 7;
    table.made = 1781517600;  // 15 June 2026, 10:00 UTC
    table.hasChampion = true;
    table.championName = "Astrid";
    table.championBoard = "North Point";
    table.championScore = 1500 * MoneyPerPoint + 5000;
    table.boards = {{*ParseFtnAddress("1:1/1"), "North Point"}, {*ParseFtnAddress("1:1/2"), "\"><b>Bad Board"}};
    const char* names[] = {"<svg onload=document.title=1>", "Bj\x94rn & Sons", "O'Malley \"Ace\"", "Sigrid", "Ulf",
                           "Freya", "Gunnar", "Hel", "Ingrid", "Jarl"};
    for (int i = 0; i < 10; ++i) {
        LeagueEntry e;
        e.board = static_cast<uint32_t>(i % 2 == 0 ? 1 : 0);
        e.score = (9000 - 800 * i) * MoneyPerPoint;
        e.days = static_cast<int16_t>(3 + i);
        e.lastDay = static_cast<int16_t>(14 - i);
        e.name = names[i];
        table.entries.push_back(e);
    }
    return table;
}
