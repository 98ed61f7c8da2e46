// The wall clock set forward or back while a caller waits at a prompt or
// sits through a pause: the session plays on, its time and its pauses as
// long as they were, and a hang-up still ends it at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "door/input.h"
#include "door/session.h"
#include "tests/harness.h"

namespace {

// The fake clock with one step of the wall clock and one hang-up, each at a
// moment of the monotonic clock.  A wait ends at the step (as a wait may
// end at any time); one that watches the line ends at the hang-up too, as
// the line's descriptor wakes it.
class SteppingClock : public fake::Clock {
public:
    SteppingClock(fake::Script& script, fake::Line& line) : fake::Clock(script, 16 * 3600 + 42 * 60, "12-23-2026"), line_(line) {}
    void Wait(double seconds, const std::vector<int>& fds) override {
        const bool watchesLine = std::find(fds.begin(), fds.end(), line_.PollFd()) != fds.end();
        double until = Monotonic() + seconds;
        if (!stepped_) until = std::min(until, stepAt);
        if (watchesLine && !hungUp_) until = std::min(until, hangUpAt);
        fake::Clock::Wait(std::max(0.0, until - Monotonic()), fds);
        if (!stepped_ && Monotonic() >= stepAt) {
            Step(step);
            stepped_ = true;
        }
        if (!hungUp_ && Monotonic() >= hangUpAt) line_.carrierLost = hungUp_ = true;
    }
    // The step `step` seconds after `stepAfter`, the hang-up (if any) after `hangUpAfter`, from now.
    void Arm(double stepAfter, double step, double hangUpAfter = 1e18) {
        stepAt = Monotonic() + stepAfter;
        this->step = step;
        hangUpAt = Monotonic() + hangUpAfter;
        stepped_ = hungUp_ = false;
    }
    double hangUpAt = 1e18;

private:
    fake::Line& line_;
    double stepAt = 1e18, step = 0;
    bool stepped_ = false, hungUp_ = false;
};

class ClockStepTest : public DoorTest {
protected:
    ClockStepTest() {
        StartedRemote();
        platform::Host().clock = &stepping;
    }
    SteppingClock stepping{script, line};
};

TEST_F(ClockStepTest, AStepOfTheWallClockEndsNoSessionAndMovesNoDuration) {
    struct Case {
        const char* what;
        double step;
    } const steps[] = {
        {"back 1 s", -1}, {"back 30 s", -30}, {"back 2 h", -7200}, {"forward 6 min", 360}, {"forward 2 h", 7200},
    };
    for (const Case& c : steps) {
        // At a prompt: the clock is set just after a key, the next comes at once.
        ResetSession();
        stepping.Step(clock.Now() - stepping.Now());  // the time of day the session starts at
        StartedRemote();
        platform::Host().clock = &stepping;
        script.Caller("a", 5);
        script.Caller("b", 0.5);
        InputKey(InputKind::Any);
        stepping.Arm(0.2, c.step);
        const int16_t minutes = Session.MinutesLeft;
        Answer answer;
        EXPECT_NO_THROW(answer = InputKey(InputKind::Any)) << c.what;
        EXPECT_EQ(answer.text, "b") << c.what;
        EXPECT_EQ(Session.ExitReason, Exit::None) << c.what;
        EXPECT_EQ(Session.MinutesLeft, minutes) << c.what;
        // What is shown follows the wall clock.
        const int wall = static_cast<int>(stepping.Now());
        char shown[16];
        std::snprintf(shown, sizeof shown, "%02d:%02d", wall / 3600, wall / 60 % 60);
        EXPECT_EQ(ClockText(false), shown) << c.what;

        // A pause that reads no keys lasts as long as it was to.
        double start = stepping.Monotonic();
        stepping.Arm(3, c.step);
        EXPECT_NO_THROW(Pause(10, false)) << c.what;
        EXPECT_NEAR(stepping.Monotonic() - start, 10, 0.01) << c.what;

        // And a hang-up during it ends the node at once.
        stepping.Arm(1, c.step, 3);
        EXPECT_THROW(Pause(10, false), ProgramEnd) << c.what;
        EXPECT_EQ(Session.ExitReason, Exit::CarrierDropped) << c.what;
        EXPECT_LT(stepping.Monotonic() - stepping.hangUpAt, 2.0) << c.what;
        line.carrierLost = false;
    }
}

}  // namespace
