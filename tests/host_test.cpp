// The host devices and the idle waits: what is drawn when, what is waited
// on, and the real clock's answers.
#include "platform/host.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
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

TEST_F(HostTest, MonochromeAdapterByteFollowsTerminalColours) {
    const struct {
        bool renderer;
        int colors, byte;
    } cases[] = {
        {false, 0, 0xD4}, {true, 2, 0xB4}, {true, 7, 0xB4}, {true, 8, 0xD4}, {true, 256, 0xD4},
    };
    for (const auto& c : cases) {
        renderer_.colors = c.colors;
        Host().renderer = c.renderer ? &renderer_ : nullptr;
        EXPECT_EQ(CrtControllerPortLow(), c.byte) << c.colors;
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

}  // namespace
