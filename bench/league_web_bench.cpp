// The league's web page of a table of 200 boards of 1,000 callers each,
// beside the league bulletins' own write of the same table:
//   both league bulletins (the yardstick)
//   the web page and its JSON twin: target under 1 s, as the hub's whole merge
#include <benchmark/benchmark.h>

#include <string>

#include "bench/timed.h"
#include "league/league_bulletins.h"
#include "league/league_state.h"
#include "league/league_web.h"
#include "tests/fakes.h"

namespace {

constexpr int Boards = 200;
constexpr int CallersEach = 1000;

Packet BigTable() {
    Packet table;
    table.kind = PacketKind::Table;
    table.leagueId = "BENCH";
    table.leagueName = "The Bench League";
    table.from = *ParseFtnAddress("1:1/1");
    table.month = MakeMonth(2026, 12);
    table.serial = 1;
    table.made = 1797768000;
    for (int b = 0; b < Boards; ++b)
        table.boards.push_back({*ParseFtnAddress("1:2/" + std::to_string(b + 1)), "Board <" + std::to_string(b) + "> & Co"});
    for (int i = 0; i < Boards * CallersEach; ++i)
        table.entries.push_back({static_cast<uint32_t>(i % Boards), static_cast<Money>(Boards * CallersEach - i) * MoneyPerPoint,
                                 5, 20, "Caller \"number\" " + std::to_string(i)});
    return table;
}

struct League {
    League() {
        dir.WriteFile(LeagueFileName,
                      "league id = BENCH\nleague name = The Bench League\nboard name = Hub\naddress = 1:1/1\nhub = 1:1/1\n"
                      "inbound = in\noutbound = out\nansi bulletin = LEAGUE.ANS\nascii bulletin = LEAGUE.ASC\n"
                      "web page = LEAGUE.HTM\nbulletin callers = all\n");  // the largest page a sysop can ask for
        file = ReadLeagueFile(dir.Path());
        state = OpenState(dir.Path());
    }
    GameDirectory dir;
    LeagueFile file;
    LeagueState state;
    Packet table = BigTable();
};

template <class F>
void Timed(benchmark::State& state, F&& run) {
    TimedEach(state, "callers", Boards * CallersEach, run);
}

void BM_LeagueBulletinsOf200000(benchmark::State& state) {
    League league;
    Timed(state, [&] { WriteLeagueBulletins(league.file, league.table); });
}
BENCHMARK(BM_LeagueBulletinsOf200000)->Unit(benchmark::kMillisecond);

void BM_LeagueWebPageOf200000(benchmark::State& state) {
    League league;
    Timed(state, [&] {
        ++league.table.serial;  // a new table each time, so both are written
        WriteLeagueWebPage(league.file, league.state, league.table, league.table.made);
    });
    if (league.dir.ReadFile("LEAGUE.json").find("\"rank\":200000") == std::string::npos)
        state.SkipWithError("the twin does not hold every caller");
}
BENCHMARK(BM_LeagueWebPageOf200000)->Unit(benchmark::kMillisecond);

}  // namespace
