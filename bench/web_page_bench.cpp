// The close of a session with 1,000 players in the month, the web page's
// share of it beside the bulletins' own write:
//   both score bulletins (the yardstick): what a close already costs
//   the web page and its JSON twin, standings changed: target under 10 ms
//   the same with the standings unchanged (the twin read and compared)
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "bench/timed.h"
#include "door/session.h"
#include "game/bulletins.h"
#include "game/entry.h"
#include "game/records.h"
#include "tests/fakes.h"

namespace {

constexpr int Players = 1000;

// A game directory of a month of 1,000 players on the fake platform, with
// the web page asked for or not.
class Month {
public:
    Month(bool bulletins, bool page) {
        for (int i = 1; i <= Players; ++i) {
            PlayerRecord p;
            p.Name = layout::FieldText("Player <" + std::to_string(i) + "> & Co", playerlayout::NameWidth);
            p.MonthlyScore = static_cast<Money>((i * 7919) % 5000) * MoneyPerPoint;
            p.DaysPlayed = static_cast<int16_t>(1 + i % 23);
            p.LastPlayed = "12-" + std::to_string(10 + i % 13) + "-2026";
            p.DayMap = std::string(playerlayout::DayMapWidth, 'O');
            file += EncodePlayerRecord(p);
        }
        dir.WriteFile("SKARNVLD.DAT", file);
        ChampionRecord c;
        c.LastMonthName = layout::FieldText("No Champ", championlayout::NameWidth);
        c.MonthStamp = "12-01-2026";
        c.AllTimeName = layout::FieldText("Nobody", championlayout::NameWidth);
        c.CheckDay = 23;
        dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(c));
        ::mkdir("www", 0755);

        ResetSession();
        ResetGame();
        Game.Champion = c;
        auto& host = platform::Host();
        host.clock = &clock;
        host.keyboard = &keyboard;
        host.line = nullptr;
        host.renderer = nullptr;
        SetGameIdentity();
        Session.LocalMode = true;
        Session.SessionPhase = Phase::Game;
        Session.BbsName = "The Benchmark BBS";
        if (bulletins) {
            Session.AnsiBulletinPath = "SKSCORES.ANS";
            Session.AsciiBulletinPath = "SKSCORES.ASC";
        }
        if (page) Session.WebPagePath = "www/index.html";
    }
    ~Month() {
        auto& host = platform::Host();
        host.clock = nullptr;
        host.keyboard = nullptr;
        ResetGame();
    }
    // The best player gains a point: the standings have changed.
    void ChangeStandings() {
        ++best;
        PlayerRecord p = DecodePlayerRecord(std::string_view(file).substr(0, playerlayout::Size));
        p.MonthlyScore = best * MoneyPerPoint;
        file.replace(0, playerlayout::Size, EncodePlayerRecord(p));
        dir.WriteFile("SKARNVLD.DAT", file);
    }

    GameDirectory dir;
    fake::Script script;
    fake::Clock clock{script, 16 * 3600, "12-23-2026"};
    fake::Keyboard keyboard{script};
    std::string file;
    Money best = 10000;
};

// Times WriteBulletins alone, `before` each run untimed.
template <class F>
void Timed(benchmark::State& state, Month& month, F&& before) {
    TimedEach(state, "players", Players, [&] { before(month); }, [] { WriteBulletins(); });
}

void BM_BulletinsOf1000(benchmark::State& state) {
    Month month(true, false);
    Timed(state, month, [](Month& m) { m.ChangeStandings(); });
    if (month.dir.ReadFile("SKSCORES.ASC").find(" 10. ") == std::string::npos)
        state.SkipWithError("the bulletins do not list ten players");
}
BENCHMARK(BM_BulletinsOf1000)->Unit(benchmark::kMillisecond);

void BM_WebPageOf1000(benchmark::State& state) {
    Month month(false, true);
    Timed(state, month, [](Month& m) { m.ChangeStandings(); });
    if (month.dir.ReadFile("www/index.json").find("\"rank\": 10") == std::string::npos)
        state.SkipWithError("the page's twin does not list ten players");
}
BENCHMARK(BM_WebPageOf1000)->Unit(benchmark::kMillisecond);

void BM_WebPageUnchangedOf1000(benchmark::State& state) {
    Month month(false, true);
    WriteBulletins();
    Timed(state, month, [](Month&) {});
}
BENCHMARK(BM_WebPageUnchangedOf1000)->Unit(benchmark::kMillisecond);

}  // namespace
