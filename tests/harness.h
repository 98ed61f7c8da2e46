// The scenario-test fixture: the whole door on the fake platform.
#pragma once

#include <gtest/gtest.h>

#include "tests/fakes.h"

// A whole door session on the fake platform.
class DoorTest : public ::testing::Test {
protected:
    DoorTest();
    ~DoorTest() override;
    // Runs the program for the command tail until it ends.
    void Run(const std::string& tail);
    // Row text of the console (CP437 bytes), trailing blanks trimmed.
    std::string Row(int row) const;
    platform::Cell Cell(int row, int col) const;
    // Makes the session remote: the caller's bytes go to line.received.
    void AttachLine();
    // The session as start-up leaves it for the game: the identity, phase 2,
    // colour, the text window of rows 1 to 23 and an hour allowed; local.
    void Started();
    // The same with a caller on the fake line.
    void StartedRemote();
    // The caller's bytes since the last call (flushed first).
    std::string Sent();

    GameDirectory dir;
    fake::Script script;
    fake::Clock clock{script, 16 * 3600 + 42 * 60, "12-23-2026"};
    fake::Keyboard keyboard{script};
    fake::Line line{script};
};
