// The league program at scale, run as the board's scheduler runs it.
//   A hub of 200 members of 1,000 callers each takes their packets and
//   merges its month: target under 1 s and under 64 MB.
//   An export from a board of 100,000 callers: target under 0.2 s.
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "game/champion_record.h"
#include "game/player_record.h"
#include "league/keys.h"
#include "league/month.h"
#include "league/packet.h"
#include "tests/fakes.h"

namespace fs = std::filesystem;

namespace {

constexpr int Members = 200;
constexpr int CallersEach = 1000;
constexpr int ExportCallers = 100000;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Run {
    double seconds = -1;
    double peakMB = 0;
    double cpu = 0;
    int status = -1;
};

// The league program in a process of its own: its time and peak memory.
Run League(const std::string& dir, const char* command) {
    Run run;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(SKARNVLD_LEAGUE_BINARY, "skarnvld-league", ("--dir=" + dir).c_str(), command, nullptr);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

Month ThisMonth() { return MonthAt(static_cast<int64_t>(std::time(nullptr))); }

std::string StampOf(Month m) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d-01-%04d", m.Number(), m.Year());
    return stamp;
}

std::string Address(int member) { return "1:" + std::to_string(2 + member / 1000) + "/" + std::to_string(member % 1000 + 1); }

std::string LeagueFile(const std::string& address, const std::string& extra) {
    return "league id = BENCH\nleague name = The Bench League\nboard name = Board " + address + "\naddress = " + address +
           "\nhub = 1:1/1\ninbound = mail/inbound\noutbound = mail/outbound\n"
           "ansi bulletin = LEAGUE.ANS\nascii bulletin = LEAGUE.ASC\n" +
           extra;
}

void BM_LeagueHubMerge(benchmark::State& state) {
    GameDirectory dir;
    fs::create_directories(dir.Path() + "/mail/inbound");
    MakeKeyFile(dir.Path());
    const Month month = ThisMonth();
    std::string members;
    std::vector<std::string> packets;
    for (int m = 0; m < Members; ++m) {
        KeyPair pair;
        crypto_sign_keypair(pair.publicKey.data(), pair.secret.data());
        members += "member = " + Address(m) + " " + HexText(pair.publicKey.data(), pair.publicKey.size()) + "\n";
        Packet p;
        p.leagueId = "BENCH";
        p.leagueName = "The Bench League";
        p.from = *ParseFtnAddress(Address(m));
        p.month = month;
        p.serial = 1;
        p.made = std::time(nullptr);
        p.boards = {{p.from, "Board " + Address(m)}};
        for (int c = 0; c < CallersEach; ++c)
            p.entries.push_back({0, static_cast<Money>((c * 7919 + m * 31) % 50000) * MoneyPerPoint, 5, 20,
                                 "Caller number " + std::to_string(c) + " of " + std::to_string(m)});
        packets.push_back(EncodePacket(p, pair.secret));
    }
    // Every caller in the bulletins: the whole merge, written out whole.
    Write(dir.Path() + "/SKARNVLD.LGE", LeagueFile("1:1/1", "bulletin callers = all\n" + members));
    Run run;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir.Path() + "/SKARNVLD.LGD");
        for (int m = 0; m < Members; ++m) Write(dir.Path() + "/mail/inbound/p" + std::to_string(m) + ".skl", packets[m]);
        state.ResumeTiming();
        run = League(dir.Path(), "import");
    }
    std::ifstream plain(dir.Path() + "/LEAGUE.ASC");
    size_t lines = std::count(std::istreambuf_iterator<char>(plain), std::istreambuf_iterator<char>(), '\n');
    // A row a caller, and the bulletin's frame and headings around them.
    constexpr size_t FrameLines = 12;
    if (run.status != 0 || lines != static_cast<size_t>(Members * CallersEach) + FrameLines)
        state.SkipWithError(("the hub did not merge every caller: status " + std::to_string(run.status) + ", " +
                             std::to_string(lines) + " lines")
                                .c_str());
    state.counters["seconds"] = run.seconds;
    state.counters["peak_memory_MB"] = run.peakMB;
    state.counters["cpu_seconds"] = run.cpu;
}
BENCHMARK(BM_LeagueHubMerge)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LeagueExport(benchmark::State& state) {
    GameDirectory dir;
    fs::create_directories(dir.Path() + "/mail/outbound");
    MakeKeyFile(dir.Path());
    Write(dir.Path() + "/SKARNVLD.LGE", LeagueFile("1:1/2", "hub key = " + std::string(64, '0') + "\n"));
    const std::string stamp = StampOf(ThisMonth());
    ChampionRecord champion;
    champion.LastMonthName = "No Champ";
    champion.MonthStamp = stamp;
    champion.AllTimeName = "Nobody";
    std::string players;
    players.reserve(static_cast<size_t>(ExportCallers) * playerlayout::Size);
    for (int i = 0; i < ExportCallers; ++i) {
        PlayerRecord p;
        p.Name = "Player " + std::to_string(i);
        p.MonthlyScore = static_cast<Money>(i % 5000) * 100 * MoneyPerPoint;
        p.DaysPlayed = 3;
        p.LastPlayed = stamp;
        p.DayMap = std::string(31, 'O');
        players += EncodePlayerRecord(p);
    }
    Write(dir.Path() + "/SKARNVLD.CHP", EncodeChampionRecord(champion));
    Write(dir.Path() + "/SKARNVLD.DAT", players);
    Run run;
    for (auto _ : state) run = League(dir.Path(), "export");
    if (run.status != 0) state.SkipWithError("the export failed");
    state.counters["seconds"] = run.seconds;
    state.counters["peak_memory_MB"] = run.peakMB;
    state.counters["cpu_seconds"] = run.cpu;
}
BENCHMARK(BM_LeagueExport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
