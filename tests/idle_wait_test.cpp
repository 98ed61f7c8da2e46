// The idle wait sleeps until the next moment something can change, and the
// minutes, the warning, the inactivity time-out and the time limit still
// come at the moments a pass every half second would have found them.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "door/hooks.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "tests/harness.h"

namespace {

// The fake clock, noting what the caller and the sysop see each time the
// door waits for input.  Ticking, it never lets an idle wait run past the
// next half second: the door then passes through its checks as often as a
// door with a fixed tick would.
class WatchingClock : public fake::Clock {
public:
    WatchingClock(fake::Script& script, double now) : fake::Clock(script, now, "12-23-2026") {}
    void Wait(double seconds, const std::vector<int>& fds) override {
        if (!fds.empty()) {
            ++idleWaits;
            Note();
            if (ticking) seconds = std::min(seconds, std::floor(Now() + 0.5) + 0.5 - Now());
        }
        fake::Clock::Wait(seconds, fds);
    }
    // Records the view when it differs from the last one recorded.
    void Note() {
        std::string view = look();
        if (timeline.empty() || timeline.back().second != view) timeline.emplace_back(Now(), view);
    }
    bool ticking = false;
    int idleWaits = 0;
    std::function<std::string()> look;
    std::vector<std::pair<double, std::string>> timeline;
};

// Where the session ended, seen from the close hook.
double endedAt = -1;
WatchingClock* watching = nullptr;

struct Scenario {
    const char* name;
    double start;     // time of day the question is asked
    int32_t allowed;  // seconds left then
    bool local, multiNode, tableShown;
    std::vector<double> keys;  // delays of the digits typed, the last one is Enter
    double firstChange;        // when the minutes shown first drop
    double end;                // when the question is answered or the session ends
    Exit::Reason exitReason;
};

class IdleWaitTest : public DoorTest {
protected:
    IdleWaitTest() : saved_(Hooks) {
        Hooks.closeSession = [] {
            endedAt = watching->Now();
            watching->Note();
        };
    }
    ~IdleWaitTest() override {
        Hooks = saved_;
        watching = nullptr;
    }

    struct Outcome {
        std::vector<std::pair<double, std::string>> timeline;
        int idleWaits;
        double end;
        Exit::Reason exitReason;
        std::string answer;
    };

    Outcome Run(const Scenario& s, bool ticking) {
        ResetSession();
        platform::Host().console = platform::Console();
        StartedRemote();
        WatchingClock clock(script, s.start);
        clock.ticking = ticking;
        clock.idleLimit = 1e9;
        watching = &clock;
        platform::Host().clock = &clock;
        line.received.clear();
        clock.look = [this] {
            FlushOutput();
            const std::string status = platform::Host().console.RowText(24).substr(76, 4);
            return status + "|" + Row(17) + "|" + Row(10) + "|" + line.received;
        };
        Session.LocalMode = s.local;
        Session.MultiNode = s.multiNode;
        Session.TableShown = s.tableShown;
        Session.StartTime = static_cast<int32_t>(std::lrint(s.start));
        Session.EndTime = Session.StartTime + s.allowed;
        Session.SecondsAllowed = s.allowed;
        Session.ShownMinutes = -1;
        Session.ExitReason = Exit::None;
        endedAt = -1;
        for (size_t i = 0; i < s.keys.size(); ++i) {
            const std::string key = i + 1 == s.keys.size() ? "\r" : std::string(1, static_cast<char>('1' + i));
            if (s.local) script.Console(key, s.keys[i]);
            else script.Caller(key, s.keys[i]);
        }
        Outcome out{};
        try {
            out.answer = InputField(5, 10, 15, 0, 8, InputKind::Any, KeyEcho::AtCursor).text;
            out.end = clock.Now();
        } catch (const ProgramEnd&) {
            out.end = endedAt;
        }
        out.exitReason = Session.ExitReason;
        out.timeline = clock.timeline;
        out.idleWaits = clock.idleWaits;
        while (!script.Empty()) script.Take();
        platform::Host().clock = &this->clock;
        return out;
    }

    // The first moment the minutes shown differ from the first ones shown.
    static double FirstChange(const Outcome& out) {
        const std::string first = out.timeline.front().second.substr(0, 4);
        for (const auto& [at, view] : out.timeline)
            if (view.substr(0, 4) != first) return at;
        return -1;
    }

    DoorHooks saved_;
};

const Scenario Scenarios[] = {
    // The minutes drop when the seconds left, counted from the rounded time,
    // pass a whole minute: at 10:00:56, read from 10:00:55.5 on.
    {"minutes", 36000, 2695, false, false, false, {250, 250, 250, 250}, 36055.5, 37000, Exit::None},
    // From an odd moment and an odd second: 10:00:55 is never read as such
    // at a half second, 10:00:56 at 10:00:55.5 is.
    {"minutes from an odd moment", 36000.3, 2694, false, false, false, {250, 250, 250.2}, 36055.5, 36750.5, Exit::None},
    // Five idle minutes from 16:40:00.
    {"inactivity", 60000, 5000, false, false, false, {}, 60021.5, 60299.5, Exit::InactivityTimeOut},
    // Five idle minutes that run across midnight: 00:03:20.
    {"inactivity across midnight", 86300, 5000, false, false, false, {}, 86321.5, 199.5, Exit::InactivityTimeOut},
    // Two minutes and ten seconds from 13:53:20, none of them used.
    {"time limit", 50000, 130, false, false, false, {}, 50011.5, 50129.5, Exit::TimeLimit},
    // A multi-node session cut to end five seconds before midnight.
    {"time limit before midnight", 86000, 395, false, true, false, {200, 1000}, 86035.5, 86395.5, Exit::TimeLimit},
    // A single-node session goes on after midnight: the minutes still drop,
    // five minutes after the last key (23:59:50) the caller is put out.
    {"minutes across midnight", 86350, 600, false, false, false, {40, 1000}, 86351.5, 289.5, Exit::InactivityTimeOut},
    // Three minutes left with the table shown: the warning, with its pause.
    {"warning", 50000, 250, false, false, true, {100}, 50011.5, 50100, Exit::None},
    // A local session never times out.
    {"local", 40000, 3600, true, false, false, {1000, 1000}, 40001.5, 42000, Exit::None},
};

TEST_F(IdleWaitTest, EverythingHappensAtTheMomentAHalfSecondTickFindsIt) {
    for (const Scenario& s : Scenarios) {
        const Outcome ticked = Run(s, true);
        const Outcome waited = Run(s, false);
        EXPECT_EQ(FirstChange(waited), s.firstChange) << s.name;
        EXPECT_EQ(waited.end, s.end) << s.name;
        EXPECT_EQ(waited.exitReason, s.exitReason) << s.name;
        // Same screens and bytes at the same moments as with the tick.
        EXPECT_EQ(waited.timeline, ticked.timeline) << s.name;
        EXPECT_EQ(waited.end, ticked.end) << s.name;
        EXPECT_EQ(waited.exitReason, ticked.exitReason) << s.name;
        EXPECT_EQ(waited.answer, ticked.answer) << s.name;
        // ... but woken only for the changes and the keys, not every second.
        const double span = std::fmod(s.end - s.start + 86400, 86400);
        EXPECT_GT(ticked.idleWaits, span * 0.9) << s.name;
        EXPECT_LE(waited.idleWaits, 2 * (span / 60 + static_cast<double>(s.keys.size())) + 8) << s.name;
    }
}

TEST_F(IdleWaitTest, TheWarningComesWithEachMinuteUnderFour) {
    const Scenario s = Scenarios[7];
    const Outcome out = Run(s, false);
    std::vector<double> shown;
    bool was = false;
    for (const auto& [at, view] : out.timeline) {
        const bool warning = view.find("Warning ! ") != std::string::npos &&
                             view.find("Warning ! ") < view.find('|', 5);
        if (warning && !was) shown.push_back(at);
        was = warning;
    }
    // 3 minutes left at 13:53:31, 2 at 13:54:31.
    EXPECT_EQ(shown, (std::vector<double>{50011.5, 50071.5}));
}

TEST(IdleWaitSeconds, TheWaitEndsAtTheNextChange) {
    struct Case {
        const char* name;
        double now;
        int32_t start, end, lastKey;
        bool local;
        double seconds;
    } cases[] = {
        {"next minute", 1000.2, 1000, 1000 + 125, 1000, true, 5.3},       // 119 left at 1006, read from 1005.5
        {"odd second", 1004.5, 1000, 1000 + 124, 1000, true, 1},          // 1005 is not read at 1004.5
        {"a whole minute", 1005.6, 1000, 1000 + 125, 1000, true, 59.9},   // 119 left: the next drop at 59
        {"time runs out", 1100.0, 1000, 1000 + 125, 1000, true, 24.5},    // none left at 1125
        {"inactivity first", 1290.0, 1000, 1000 + 3000, 1000, false, 9.5}, // 300 idle at 1300
        {"inactivity past", 1400.0, 1000, 1000 + 3000, 1000, false, 20.5}, // already due: not waited for
        {"midnight", 86399.7, 86000, 86000 + 3000, 86000, true, 0.3},     // the date changes
        {"after midnight", 0.2, 86000, 86000 + 3000, 86000, true, 20.3},  // 2579 left at 00:00:21
    };
    for (const auto& c : cases) {
        ResetSession();
        Session.StartTime = c.start;
        Session.EndTime = c.end;
        Session.LastKeyTime = c.lastKey;
        Session.LocalMode = c.local;
        EXPECT_NEAR(SecondsToNextChange(c.now), c.seconds, 1e-9) << c.name;
    }
}

}  // namespace
