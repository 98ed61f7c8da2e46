// The month's standings with 100,000 players in the player file.
//   score board, from the call to its first page prompt: target under 0.3 s
//   both score bulletins written: target under 0.3 s
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/timed.h"
#include "door/session.h"
#include "game/bulletins.h"
#include "game/entry.h"
#include "game/records.h"
#include "game/scoreboard.h"
#include "tests/fakes.h"

namespace {

constexpr int Players = 100000;

// A game directory holding a month of 100,000 players and the fake
// platform the door runs on.
class Month {
public:
    Month() {
        std::string file;
        file.reserve(static_cast<size_t>(Players) * playerlayout::Size);
        uint32_t seed = 12345;
        for (int i = 1; i <= Players; ++i) {
            seed = seed * 1103515245u + 12345u;
            PlayerRecord p;
            p.Name = layout::FieldText("Player number " + std::to_string(i), playerlayout::NameWidth);
            // Few distinct scores, so that many are equal, as in a real month.
            p.MonthlyScore = static_cast<Money>(seed >> 16 & 0x3ff) * 100 * MoneyPerPoint;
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

        ResetSession();
        ResetGame();
        Game.Champion = c;
        auto& host = platform::Host();
        host.console = platform::Console();
        host.console.SetWindow(1, 23);
        host.clock = &clock;
        host.keyboard = &keyboard;
        host.line = nullptr;
        host.renderer = nullptr;
        SetGameIdentity();
        Session.LocalMode = true;
        Session.DisplayMode = Display::Colour;
        Session.SessionPhase = Phase::Game;
        Session.StartTime = TimeOfDaySeconds();
        Session.EndTime = Session.StartTime + 3600;
        Session.AnsiBulletinPath = "SKSCORES.ANS";
        Session.AsciiBulletinPath = "SKSCORES.ASC";
    }
    ~Month() {
        auto& host = platform::Host();
        host.clock = nullptr;
        host.keyboard = nullptr;
        ResetGame();
    }

    // Members are built in this order: script must stay ahead of clock and keyboard, which are
    // constructed from it.
    GameDirectory dir;
    fake::Script script;
    fake::Clock clock{script, 16 * 3600, "12-23-2026"};
    fake::Keyboard keyboard{script};
};

template <class F>
void Timed(benchmark::State& state, F&& run) {
    TimedEach(state, "players", Players, run);
}

void BM_ScoreBoardFirstPage(benchmark::State& state) {
    Month month;
    // A key is queued on each pass because the board takes one to leave its prompt.
    Timed(state, [&] {
        month.script.Console("a");  // aborts at the first page prompt
        ShowScoreBoard(false);
    });
    // Looks at the screen the last pass left behind. A board that returned without reaching its
    // prompt would otherwise pass as a very fast one.
    if (platform::Host().console.RowText(21).find("ontinue") == std::string::npos)
        state.SkipWithError("the board did not stop at its page prompt");
}
BENCHMARK(BM_ScoreBoardFirstPage)->Unit(benchmark::kMillisecond);

void BM_BothBulletins(benchmark::State& state) {
    Month month;
    Timed(state, [] { WriteBulletins(); });
    // The tenth rank appears only if the list was filled, so an empty or cut-off bulletin does not
    // count as a good time.
    if (month.dir.ReadFile("SKSCORES.ASC").find(" 10. ") == std::string::npos)
        state.SkipWithError("the bulletins do not list ten players");
}
BENCHMARK(BM_BothBulletins)->Unit(benchmark::kMillisecond);

}  // namespace
