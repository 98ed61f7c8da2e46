// A caller who hangs up at every prompt of a whole session in turn: each
// time the session closes as a dropped carrier at once, with the caller's
// record saved as it stood.
#include <gtest/gtest.h>

#include <string>

#include "door/session.h"
#include "game/records.h"
#include "tests/harness.h"

namespace {

// A line whose carrier drops once the caller has sent a number of keys.
class DroppingLine : public fake::Line {
public:
    DroppingLine(fake::Script& script) : fake::Line(script), script_(script) {}
    void Arm(size_t keys) {
        total_ = script_.Left();
        dropAfter_ = keys;
        droppedAt_ = -1;
    }
    bool CarrierLost() override {
        bool lost = total_ - script_.Left() >= dropAfter_;
        if (lost && droppedAt_ < 0) droppedAt_ = platform::Host().clock->Now();
        return lost;
    }
    double DroppedAt() const { return droppedAt_; }

private:
    fake::Script& script_;
    size_t total_ = 0, dropAfter_ = 0;
    double droppedAt_ = -1;
};

class HangUpTest : public DoorTest {
protected:
    HangUpTest() {
        dir.WriteConfig({{5, "DOOR.SYS"}, {6, ""}, {7, "LOG"}, {12, "2"}, {13, "1"}});
        dir.WriteFile("DOOR.SYS", CallerDoorSys("Sigrid Storm", 60));
        platform::Host().line = &dropping;
    }
    // Past the start-up and title, the menu's "1", then keys that answer
    // every prompt of a game: a guess, an empty entry, a one-point wager,
    // and "n" to every question after it.
    void Script() {
        script.Caller("  1");
        for (int i = 0; i < 150; ++i) script.Caller("h\r1\rn");
    }

    DroppingLine dropping{script};
};

TEST_F(HangUpTest, AtEveryPromptTheRecordIsSavedAndTheSessionEndsAtOnce) {
    // The time of day seeds the deck.  First find a start whose deck takes the
    // caller into the super round's wagers, and count the keys that whole
    // session reads.
    double start = clock.Now();
    for (int tries = 0;; ++tries) {
        ASSERT_LT(tries, 500) << "no deck reached the super round";
        start = 16 * 3600 + 42 * 60 + tries * 0.37;
        while (!script.Empty()) script.Take();
        dropping.received.clear();
        ResetSession();
        ResetGame();
        std::remove("SKARNVLD.DAT");
        clock.Set(start);
        Script();
        dropping.Arm(1 << 30);
        Run("FOSSIL");
        ASSERT_EQ(Session.ExitReason, 4) << "the scripted session did not end normally";
        if (dropping.received.find("Enter Wager") != std::string::npos) break;
    }
    const size_t used = 3 + 150 * 5 - script.Left();
    for (size_t k = 0; k <= used; ++k) {
        std::remove("SKARNVLD.DAT");
        std::remove("SKARNVLD.CHP");
        std::remove("SKARNVLD.LOG");
        while (!script.Empty()) script.Take();
        ResetSession();
        ResetGame();
        platform::Host().console = platform::Console();
        clock.Set(start);
        Script();
        dropping.Arm(k);
        Run("FOSSIL");
        std::string when = "hung up after " + std::to_string(k) + " keys";
        ASSERT_EQ(Session.ExitReason, 8) << when;
        EXPECT_LT(clock.Now() - dropping.DroppedAt(), 1.0) << when;
        std::string log = dir.ReadFile("SKARNVLD.LOG");
        EXPECT_EQ(log.substr(log.size() - 17), "Carrier Dropped\r\n") << when;
        if (Game.RecordNumber > 0) {
            std::string file = dir.ReadFile("SKARNVLD.DAT");
            ASSERT_GE(file.size(), static_cast<size_t>(Game.RecordNumber) * 83) << when;
            PlayerRecord stored = DecodePlayerRecord(file.substr(static_cast<size_t>(Game.RecordNumber - 1) * 83, 83));
            EXPECT_EQ(stored.MonthlyScore, Game.Player.MonthlyScore) << when;
            EXPECT_EQ(stored.DayMap, Game.Player.DayMap) << when;
            EXPECT_EQ(stored.DaysPlayed, Game.Player.DaysPlayed) << when;
        }
    }
}

}  // namespace
