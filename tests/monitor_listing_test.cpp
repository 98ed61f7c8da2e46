// What a node tells the sysop's monitor list about its caller, read the way
// the monitor reads it: at the node's screen updates, over a whole session.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/node_listing.h"
#include "door/session.h"
#include "platform/host.h"
#include "tests/harness.h"

namespace {

// Stands where the node's monitor offer stands: every screen update is a
// moment a monitor may ask for the list.
class ListingAtEachDraw : public platform::Renderer {
public:
    void Draw(const platform::Console&) override {
        if (auto listing = ListingOfThisNode()) seen.push_back(listing->activity);
    }
    std::vector<std::string> seen;
};

class MonitorListingTest : public DoorTest {
protected:
    MonitorListingTest() {
        dir.WriteConfig({{3, "The Frozen Fjord"}, {4, "Erik the Red"}, {5, "DOOR.SYS"}, {6, ""}, {7, "LOG"},
                         {10, "Synchronet"}});
        dir.WriteFile("DOOR.SYS", CallerDoorSys("Eric Bloodaxe", 45));
        platform::Host().renderer = &renderer;
    }
    ~MonitorListingTest() override { platform::Host().renderer = nullptr; }
    ListingAtEachDraw renderer;
};

// A node starts in the evening (20:27, long after midnight) and the caller
// takes two and a half minutes over the opening screen: before the first
// key the node is idle since it started, not since midnight.
TEST_F(MonitorListingTest, ANodeWithNoKeyYetIsIdleSinceItStarted) {
    clock.Set(20 * 3600 + 27 * 60);
    AttachLine();
    script.Caller("x", 150);  // "Press Any Key"
    script.Caller(" ");       // ends the title screen's pause
    script.Caller("4");
    script.Caller("y");
    Run("FOSSIL");
    ASSERT_FALSE(renderer.seen.empty());
    // The first update is the FOSSIL line's one-second notice, before any
    // question has been asked.
    EXPECT_EQ(renderer.seen.front(), "Starting");
    const std::vector<std::string> whileStarting{"Starting", "Starting, idle 1 min", "Starting, idle 2 min"};
    bool idleShown = false;
    for (const std::string& activity : renderer.seen) {
        if (activity.rfind("Starting", 0) != 0) continue;
        EXPECT_NE(std::find(whileStarting.begin(), whileStarting.end(), activity), whileStarting.end()) << activity;
        idleShown = idleShown || activity != "Starting";
    }
    EXPECT_TRUE(idleShown);  // the wait for the first key counts
}

}  // namespace
