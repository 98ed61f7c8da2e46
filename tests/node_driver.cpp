// One node of the stress test: a caller's sessions, in multi-node operation,
// on the game directory that is the current directory, through the game's
// own records code.  Each session runs the daily check, loads the caller's
// record and saves a rising score a few times, with short breaks like a
// caller's between games.  A file another node holds is waited for for
// real, exactly as on a board.
//
//   skarnvld_node NAME DATE SESSIONS SAVES FIRST-SCORE START
//
// Save k (from 0, across all sessions) stores FIRST-SCORE + k points.  The
// node starts at START (milliseconds of the real-time clock), so that all
// nodes begin together, and its first session adds its caller at START plus
// 1.5 seconds, after every node's daily check, so that all the first
// appends meet.  Exit code 0 when every session ended normally; 2
// when the program was ended (a fatal report, or giving up on a change of
// month); 3 when a session did not find the caller's record as the session
// before had saved it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "door/errortrap.h"
#include "door/session.h"
#include "game/records.h"
#include "platform/host.h"

namespace {

// Real time and real waits on a date of the test's choosing.
class NodeClock : public platform::Clock {
public:
    explicit NodeClock(std::string date) : date_(std::move(date)) {}
    double Now() override { return platform::SystemClock().Now(); }
    std::string Date() override { return date_; }
    double Monotonic() override { return platform::SystemClock().Monotonic(); }
    std::string BootName() override { return platform::SystemClock().BootName(); }
    void Wait(double seconds, const std::vector<int>& fds) override { platform::SystemClock().Wait(seconds, fds); }

private:
    std::string date_;
};

void StartSession(const std::string& name) {
    ResetSession();
    ResetGame();
    Session.GameTitle = "The Skarnvolden Card Game";
    Session.BaseName = "SKARNVLD";
    Session.MultiNode = true;
    UseShareWaits();
    Session.LocalMode = true;
    Session.CallerName = name;
    Session.SessionPhase = Phase::Game;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s NAME DATE SESSIONS SAVES FIRST-SCORE START\n", argv[0]);
        return 64;
    }
    const std::string name = argv[1];
    NodeClock clock(argv[2]);
    const int sessions = std::atoi(argv[3]);
    const int saves = std::atoi(argv[4]);
    const Money first = std::atoll(argv[5]);
    const auto start = std::chrono::system_clock::time_point(std::chrono::milliseconds(std::atoll(argv[6])));

    platform::Host().clock = &clock;
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(name) ^ static_cast<unsigned>(::getpid())));
    auto pause = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<>(5, 40)(random))); };

    std::this_thread::sleep_until(start);
    Money score = first;
    try {
        for (int s = 0; s < sessions; ++s) {
            StartSession(name);
            DailyCheck();
            if (s == 0) std::this_thread::sleep_until(start + std::chrono::milliseconds(1500));
            LoadPlayer();
            // Every session after the first finds what the last one saved.
            if (s > 0 && (Game.Player.MonthlyScore != (score - 1) * MoneyPerPoint || Game.FreshDay)) {
                std::fprintf(stderr, "%s: session %d found record %d holding %lld\n", name.c_str(), s + 1,
                             Game.RecordNumber, static_cast<long long>(Game.Player.MonthlyScore / MoneyPerPoint));
                return 3;
            }
            for (int k = 0; k < saves; ++k) {
                Game.Player.MonthlyScore = score++ * MoneyPerPoint;
                SavePlayer();
                pause();
            }
        }
    } catch (const ProgramEnd&) {
        std::fprintf(stderr, "%s: ended with exit reason %d\n", name.c_str(), Session.ExitReason);
        return 2;
    }
    return 0;
}
