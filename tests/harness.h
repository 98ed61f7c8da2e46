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

    GameDirectory dir;
    fake::Script script;
    fake::Clock clock{script, 16 * 3600 + 42 * 60, "12-23-2026"};
    fake::Keyboard keyboard{script};
    fake::Line line{script};
};
