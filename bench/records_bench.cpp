// The records with 100,000 players.
//   Change of month (sort, rewrite, champion, delete): target under 0.5 s.
//   LoadPlayer finding the last player: target under 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "door/session.h"
#include "game/records.h"
#include "platform/host.h"
#include "tests/harness.h"

namespace {

constexpr int Players = 100000;

std::string Name(int i) { return "Player " + std::to_string(i); }

// A month's player file, scores drawn so that many tie.
std::string PlayerFile() {
    // The fixed seed gives the same scores on each run, so timings from different runs compare the
    // same sorting work.
    std::mt19937 random(41);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(Players) * 83);
    for (int i = 0; i < Players; ++i) {
        PlayerRecord p;
        p.Name = Name(i);
        // 5,000 possible scores shared by 100,000 players leave about 20 on each, so the sort
        // meets long runs of ties.
        p.MonthlyScore = static_cast<Money>(random() % 5000) * 100 * MoneyPerPoint;
        p.DaysPlayed = 1;
        p.LastPlayed = "12-23-2026";
        // 22 + 1 + 8 characters make 31, one per day of December, with the X in 23rd place to
        // match LastPlayed.
        p.DayMap = std::string(22, 'O') + "X" + std::string(8, 'O');
        bytes += EncodePlayerRecord(p);
    }
    return bytes;
}

ChampionRecord Champion(const std::string& stamp, int16_t checkDay) {
    ChampionRecord c;
    c.LastMonthName = "No Champ";
    c.MonthStamp = stamp;
    c.AllTimeName = "Nobody";
    c.CheckDay = checkDay;
    return c;
}

struct Setup {
    Setup() {
        ResetSession();
        ResetGame();
        Session.BaseName = "SKARNVLD";
        Session.GameTitle = "The Skarnvolden Card Game";
        platform::Host().clock = &clock;
    }
    // The host outlives this object, so its pointer to the clock member is cleared before that
    // member is destroyed.
    ~Setup() { platform::Host().clock = nullptr; }
    GameDirectory dir;
    fake::Script script;
    fake::Clock clock{script, 16 * 3600, "12-23-2026"};
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_ChangeOfMonth(benchmark::State& state) {
    Setup setup;
    const std::string players = PlayerFile();
    const std::string november = EncodeChampionRecord(Champion("11-01-2026", 30));
    double total = 0;
    for (auto _ : state) {
        // DailyCheck() uses up the player file, so both files are put back before each pass, with
        // the timer stopped.
        state.PauseTiming();
        setup.dir.WriteFile("SKARNVLD.DAT", players);
        setup.dir.WriteFile("SKARNVLD.CHP", november);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        DailyCheck();
        total += Milliseconds(std::chrono::steady_clock::now() - start);
    }
    // The finished month's player file is gone after a real change; if it is still here, the
    // timing measured the wrong path.
    if (setup.dir.Exists("SKARNVLD.DAT")) state.SkipWithError("the month did not change");
    // kAvgIterations divides the sum by the passes: 1,500 ms over 5 passes is reported as 300.
    state.counters["ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["target_ms"] = 500;
}
BENCHMARK(BM_ChangeOfMonth)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadLastPlayer(benchmark::State& state) {
    Setup setup;
    setup.dir.WriteFile("SKARNVLD.DAT", PlayerFile());
    // A December stamp and check day 23 agree with the fake clock's date, unlike the November
    // record that sets off the change of month.
    setup.dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(Champion("12-01-2026", 23)));
    Session.CallerName = Name(Players - 1);
    Game.Today = 23;
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        LoadPlayer();
        total += Milliseconds(std::chrono::steady_clock::now() - start);
    }
    // Names count from 0 but record numbers from 1, so "Player 99999" must be found as record
    // 100,000.
    if (Game.RecordNumber != Players) state.SkipWithError("the last player was not found");
    state.counters["ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_LoadLastPlayer)->Unit(benchmark::kMillisecond);

}  // namespace
