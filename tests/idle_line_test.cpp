// What an idle wait found on the caller's line stands for the checks straight
// after it, and never hides a byte or a hang-up past the next wait.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/host.h"
#include "platform/serial.h"

namespace {

enum class After { Byte, MasterClosed, HangupSignal, OutputStalled };

// In a child with an alarm: a wait that misses what came hangs and fails.
int AfterAQuietWait(After what) {
    alarm(10);
    // The caller who stops reading is given up on after a second.
    setenv("SKARNVLD_STALL_SECONDS", "1", 1);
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
        case After::OutputStalled:
            // Nobody reads the pty: output backs up, and the wait for keys
            // ends at the stall bound, not at its own end a minute later.
            // Far more than a pty holds, and well under the bound of what
            // may be held back.
            for (int i = 0; i < 1000 && line->PendingOutput() < 256 * 1024; ++i) line->Transmit(std::string(4096, 'x'));
            if (line->PendingOutput() < 256 * 1024 || !(line->SecondsToNextLook() <= 1)) return 3;
            while (!line->CarrierLost()) platform::WaitForInput(60);
            break;
    }
    return 0;
}

TEST(IdleLine, NothingIsMissedAfterAQuietWait) {
    const struct {
        const char* name;
        After what;
    } cases[] = {{"a byte", After::Byte},
                 {"the pty closed", After::MasterClosed},
                 {"SIGHUP", After::HangupSignal},
                 {"output stalled", After::OutputStalled}};
    for (const auto& c : cases) {
        pid_t pid = fork();
        if (pid == 0) _exit(AfterAQuietWait(c.what));
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " " << status;
    }
}

}  // namespace
