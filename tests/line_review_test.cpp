// The carrier check: which sessions a dead line ends, and how.
#include <gtest/gtest.h>

#include "door/line.h"
#include "door/session.h"
#include "tests/harness.h"

namespace {

class CarrierTest : public DoorTest {
protected:
    CarrierTest() { StartedRemote(); }
};

TEST_F(CarrierTest, LeftAloneUnlessAnOpenRemoteLineHasLostIt) {
    struct Case {
        const char* note;
        bool local;
        bool portOpen;
        bool carrierLost;
    } cases[] = {
        {"a local session with a port opened earlier", true, true, true},
        {"a port that was never opened", false, false, true},
        {"the caller still there", false, true, false},
    };
    for (const auto& c : cases) {
        Session.LocalMode = c.local;
        Session.PortOpen = c.portOpen;
        line.carrierLost = c.carrierLost;
        EXPECT_NO_THROW(CheckCarrier()) << c.note;
        EXPECT_EQ(Session.ExitReason, 0) << c.note;
        EXPECT_EQ(Session.LocalMode, c.local) << c.note;
    }
}

TEST_F(CarrierTest, ALostCarrierMakesTheSessionLocalAndClosesTheGame) {
    Sent();
    line.carrierLost = true;
    EXPECT_THROW(CheckCarrier(), ProgramEnd);
    EXPECT_EQ(Session.ExitReason, 8);
    EXPECT_EQ(Session.LocalMode, true);
    EXPECT_EQ(platform::Host().console.WindowBottom(), 25);  // the status line's rows are free again
    EXPECT_EQ(Sent(), "");                                  // nothing more goes down a dead line
}

}  // namespace
