// The host devices and the idle waits: what is drawn when, what is waited
// on, and the real clock's answers.
#include "platform/host.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <limits>
#include <ctime>

using namespace platform;

namespace {

struct FakeRenderer : Renderer {
    int draws = 0;
    int colors = 16;
    void Draw(const Console&) override { ++draws; }
    int Colors() const override { return colors; }
};

struct FakeClock : Clock {
    struct Call {
        double seconds;
        std::vector<int> fds;
        int drawsBefore;
    };
    std::vector<Call> calls;
    const FakeRenderer* renderer = nullptr;
    double Now() override { return 0; }
    std::string Date() override { return "01-01-1994"; }
    double Monotonic() override { return 0; }
    std::string BootName() override { return "boot"; }
    void Wait(double seconds, const std::vector<int>& fds) override {
        calls.push_back({seconds, fds, renderer ? renderer->draws : 0});
    }
};

struct FakeKeyboard : Keyboard {
    bool buffered = false;
    int fd = -1;
    std::string ReadKey() override { return ""; }
    bool HasBuffered() const override { return buffered; }
    int PollFd() const override { return fd; }
};

struct FakeLine : Line {
    int fd = -1;
    std::vector<short> polled;  // what each wait told the line
    double nextLook = std::numeric_limits<double>::infinity();
    void Polled(short revents) override { polled.push_back(revents); }
    double SecondsToNextLook() override { return nextLook; }
    void Transmit(std::string_view) override {}
    bool CharsWaiting() override { return false; }
    int ReadChar() override { return 0; }
    bool CarrierLost() override { return false; }
    void Close() override {}
    int PollFd() const override { return fd; }
};

// Host() is program-wide: every test leaves it as it found it.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Host();
        clock_.renderer = &renderer_;
        Host().clock = &clock_;
        Host().renderer = &renderer_;
        Host().keyboard = &keyboard_;
        Host().line = &line_;
    }
    void TearDown() override { Host() = saved_; }

    HostDevices saved_;
    FakeRenderer renderer_;
    FakeClock clock_;
    FakeKeyboard keyboard_;
    FakeLine line_;
};

TEST_F(HostTest, PresentDrawsOnlyChangedConsole) {
    Host().console.Write("a");
    Present();
    Present();
    EXPECT_EQ(renderer_.draws, 1);
    Host().console.Write("b");
    Present();
    EXPECT_EQ(renderer_.draws, 2);

    FakeRenderer other;  // a new renderer has drawn nothing yet
    Host().renderer = &other;
    Present();
    EXPECT_EQ(other.draws, 1);
}

TEST_F(HostTest, WaitForInputPresentsThenWaitsOnOpenDevices) {
    const struct {
        bool buffered;
        int keyFd, lineFd;
        bool waits;
        std::vector<int> fds;
    } cases[] = {
        {true, 5, 7, false, {}},
        {false, 5, 7, true, {5, 7}},
        {false, -1, 7, true, {7}},
        {false, 5, -1, true, {5}},
        {false, -1, -1, true, {}},
    };
    for (const auto& c : cases) {
        clock_.calls.clear();
        keyboard_.buffered = c.buffered;
        keyboard_.fd = c.keyFd;
        line_.fd = c.lineFd;
        Host().console.Write("x");
        int draws = renderer_.draws;
        WaitForInput(2.5);
        EXPECT_EQ(renderer_.draws, draws + 1);
        ASSERT_EQ(clock_.calls.size(), c.waits ? 1u : 0u) << c.keyFd << " " << c.lineFd;
        if (!c.waits) continue;
        EXPECT_EQ(clock_.calls[0].seconds, 2.5);
        EXPECT_EQ(clock_.calls[0].fds, c.fds);
        EXPECT_EQ(clock_.calls[0].drawsBefore, draws + 1);
    }

    // No devices at all: still one plain wait.
    Host().keyboard = nullptr;
    Host().line = nullptr;
    clock_.calls.clear();
    WaitForInput(1);
    ASSERT_EQ(clock_.calls.size(), 1u);
    EXPECT_TRUE(clock_.calls[0].fds.empty());
}

TEST_F(HostTest, SleepPresentsAndReadsNoInput) {
    keyboard_.fd = 5;
    line_.fd = 7;
    Host().console.Write("x");
    Sleep(1.5);
    EXPECT_EQ(renderer_.draws, 1);
    ASSERT_EQ(clock_.calls.size(), 1u);
    EXPECT_EQ(clock_.calls[0].seconds, 1.5);
    EXPECT_TRUE(clock_.calls[0].fds.empty());
}

TEST_F(HostTest, ConsoleColoursAreTheTerminals) {
    const struct {
        bool renderer;
        int colors, shown;
    } cases[] = {
        {false, 0, 16}, {true, 2, 2}, {true, 7, 7}, {true, 8, 8}, {true, 256, 256},
    };
    for (const auto& c : cases) {
        renderer_.colors = c.colors;
        Host().renderer = c.renderer ? &renderer_ : nullptr;
        EXPECT_EQ(ConsoleColours(), c.shown) << c.colors;
    }
}

TEST(Environment, UnsetIsEmpty) {
    setenv("SKARNVLD_TEST_NODE", "3", 1);
    EXPECT_EQ(GetEnvironment("SKARNVLD_TEST_NODE"), "3");
    unsetenv("SKARNVLD_TEST_NODE");
    EXPECT_EQ(GetEnvironment("SKARNVLD_TEST_NODE"), "");
}

TEST(SystemClock, DateAndTimeOfDay) {
    char before[16], after[16];
    time_t t = time(nullptr);
    strftime(before, sizeof before, "%m-%d-%Y", localtime(&t));
    std::string date = SystemClock().Date();
    double now = SystemClock().Now();
    t = time(nullptr);
    strftime(after, sizeof after, "%m-%d-%Y", localtime(&t));

    ASSERT_EQ(date.size(), 10u);
    EXPECT_EQ(date[2], '-');
    EXPECT_EQ(date[5], '-');
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) EXPECT_TRUE(isdigit(static_cast<unsigned char>(date[i]))) << date;
    EXPECT_TRUE(date == before || date == after) << date;
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 86400.0);
}

// The wait must end when a descriptor is ready (or hung up).  It runs in a
// child with an alarm, so a wait that never ends fails instead of hanging.
TEST(SystemClock, WaitEndsWhenDescriptorIsReady) {
    const struct {
        const char* what;
        bool writeByte;
    } cases[] = {{"readable", true}, {"hung up", false}};
    for (const auto& c : cases) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        if (c.writeByte) ASSERT_EQ(write(p[1], "k", 1), 1);
        else close(p[1]);
        pid_t pid = fork();
        if (pid == 0) {
            alarm(20);
            SystemClock().Wait(120, {p[0]});
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
        close(p[0]);
        if (c.writeByte) close(p[1]);
    }
}

// A clock whose waits find what the test says on each descriptor.
struct FindingClock : Clock {
    std::vector<short> found;  // revents per descriptor, in the order waited on
    std::vector<int> fds;
    double Now() override { return 0; }
    std::string Date() override { return "01-01-1994"; }
    double Monotonic() override { return 0; }
    std::string BootName() override { return "boot"; }
    void Wait(double, const std::vector<int>&) override {}
    void Poll(double, std::vector<pollfd>& polls) override {
        fds.clear();
        for (size_t i = 0; i < polls.size(); ++i) {
            fds.push_back(polls[i].fd);
            polls[i].revents = found[i];
        }
    }
};

TEST_F(HostTest, WaitForInputTellsWhatTheWaitFound) {
    const struct {
        short key, line;
        bool keyboardQuiet;
    } cases[] = {
        {0, 0, true}, {POLLIN, 0, false}, {0, POLLIN, true}, {0, POLLHUP, true}, {POLLNVAL, POLLIN, false},
    };
    FindingClock finding;
    Host().clock = &finding;
    keyboard_.fd = 5;
    line_.fd = 7;
    for (const auto& c : cases) {
        finding.found = {c.key, c.line};
        line_.polled.clear();
        const WaitResult result = WaitForInput(30);
        EXPECT_EQ(finding.fds, (std::vector<int>{5, 7}));
        EXPECT_EQ(result.keyboardQuiet, c.keyboardQuiet) << c.key << " " << c.line;
        EXPECT_EQ(line_.polled, std::vector<short>{c.line}) << c.key << " " << c.line;
    }
    // A clock that only knows Wait tells nothing: every device needs a look.
    Host().clock = &clock_;
    line_.polled.clear();
    EXPECT_FALSE(WaitForInput(1).keyboardQuiet);
    EXPECT_EQ(line_.polled, std::vector<short>{POLLIN});
    // A line that needs a look sooner shortens the wait.
    for (double look : {0.25, 0.0, 7.0}) {
        clock_.calls.clear();
        line_.nextLook = look;
        WaitForInput(2.5);
        ASSERT_EQ(clock_.calls.size(), 1u);
        EXPECT_EQ(clock_.calls[0].seconds, std::min(look, 2.5));
    }
    line_.nextLook = std::numeric_limits<double>::infinity();
    // Keys already held by the keyboard: no wait, nothing told.
    keyboard_.buffered = true;
    line_.polled.clear();
    EXPECT_FALSE(WaitForInput(1).keyboardQuiet);
    EXPECT_TRUE(line_.polled.empty());
}

// What the real clock's wait found on each descriptor.  Run in a child with
// an alarm, so a wait that never ends fails instead of hanging.
TEST(SystemClock, PollSaysWhatItFound) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(20);
        int ready[2], empty[2], gone[2];
        if (pipe(ready) != 0 || pipe(empty) != 0 || pipe(gone) != 0) _exit(2);
        if (write(ready[1], "k", 1) != 1) _exit(2);
        close(gone[0]);
        close(gone[1]);
        const struct {
            double seconds;
            std::vector<int> fds;
            std::vector<short> found;
        } cases[] = {
            {60, {ready[0], empty[0]}, {POLLIN, 0}},   // ends at once for the byte
            {0.01, {empty[0]}, {0}},                   // the time passed: nothing there
            {0.01, {gone[0], empty[0]}, {POLLNVAL, 0}},  // a closed descriptor is left out, and said so
            {60, {gone[0], ready[0]}, {POLLNVAL, POLLIN}},
            {0, {empty[0]}, {POLLIN}},                 // no wait: nothing known, look
        };
        int failures = 0;
        for (const auto& c : cases) {
            std::vector<pollfd> polls;
            for (int fd : c.fds) polls.push_back({fd, POLLIN, 0});
            SystemClock().Poll(c.seconds, polls);
            for (size_t i = 0; i < polls.size(); ++i)
                if (polls[i].revents != c.found[i]) ++failures;
        }
        _exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Where summer time begins or ends the time of day jumps: a wait for a
// moment of the day ends there, to be worked out again.
TEST(SystemClock, WaitsEndWhereTheLocalOffsetChanges) {
    const char* saved = getenv("TZ");
    const std::string old = saved ? saved : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    const time_t spring = 1774746000;  // 2026-03-29 01:00 UTC: 02:00 becomes 03:00
    const time_t autumn = 1792890000;  // 2026-10-25 01:00 UTC: 03:00 becomes 02:00
    const struct {
        time_t from;
        double seconds, expected;
    } cases[] = {
        {spring - 10, 60, 10}, {spring - 10, 9.5, 9.5}, {spring - 1, 0.5, 0.5}, {spring, 60, 60},
        {autumn - 59, 60, 59}, {autumn + 1, 60, 60},    {spring - 86400, 59.9, 59.9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecondsBeforeOffsetChange(c.from, c.seconds), c.expected) << c.from - spring << " " << c.seconds;
    if (saved) setenv("TZ", old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace
