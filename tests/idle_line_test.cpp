// What an idle wait found on the caller's line stands for the checks straight
// after it, and never hides a byte or a hang-up past the next wait.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host.h"
#include "platform/serial.h"

namespace {

enum class After { Byte, MasterClosed, HangupSignal };

// In a child with an alarm: a wait that misses what came hangs and fails.
int AfterAQuietWait(After what) {
    alarm(10);
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 2;
    int16_t result = 0;
    auto line = platform::OpenStdioLine(result, slave, slave);
    if (!line) return 2;
    platform::WatchHangupSignals();
    auto& host = platform::Host();
    host.line = line.get();
    host.clock = &platform::SystemClock();
    host.keyboard = nullptr;
    host.renderer = nullptr;
    platform::WaitForInput(0.01);  // nothing there
    switch (what) {
        case After::Byte:
            if (write(master, "k", 1) != 1) return 2;
            platform::WaitForInput(60);
            if (!line->CharsWaiting() || line->ReadChar() != 'k') return 1;
            break;
        case After::MasterClosed:
            close(master);
            platform::WaitForInput(60);
            if (!line->CarrierLost()) return 1;
            break;
        case After::HangupSignal:
            raise(SIGHUP);
            if (!line->CarrierLost()) return 1;  // at once, without a wait
            break;
    }
    return 0;
}

TEST(IdleLine, NothingIsMissedAfterAQuietWait) {
    const struct {
        const char* name;
        After what;
    } cases[] = {{"a byte", After::Byte}, {"the pty closed", After::MasterClosed}, {"SIGHUP", After::HangupSignal}};
    for (const auto& c : cases) {
        pid_t pid = fork();
        if (pid == 0) _exit(AfterAQuietWait(c.what));
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " " << status;
    }
}

}  // namespace
