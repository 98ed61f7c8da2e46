#include "tests/harness.h"

#include "door/session.h"
#include "game/entry.h"
#include "game/records.h"
#include "game/rounds.h"

DoorTest::DoorTest() {
    ResetSession();
    ResetRecords();
    ResetPlay();
    auto& host = platform::Host();
    host.console = platform::Console();
    host.keyboard = &keyboard;
    host.line = nullptr;
    host.clock = &clock;
    host.renderer = nullptr;
}

DoorTest::~DoorTest() {
    auto& host = platform::Host();
    host.keyboard = nullptr;
    host.line = nullptr;
    host.clock = nullptr;
}

void DoorTest::Run(const std::string& tail) { RunProgram(tail); }

std::string DoorTest::Row(int row) const {
    std::string text = platform::Host().console.RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

platform::Cell DoorTest::Cell(int row, int col) const { return platform::Host().console.Read(row, col); }

void DoorTest::AttachLine() { platform::Host().line = &line; }
