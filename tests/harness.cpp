#include "tests/harness.h"

#include "door/output.h"
#include "door/session.h"
#include "game/entry.h"
#include "game/records.h"
#include "game/rounds.h"
#include "sysop/tools.h"

DoorTest::DoorTest() {
    InstallGameHooks();
    InstallSysopTools();
    ResetSession();
    ResetGame();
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

void DoorTest::Started() {
    SetGameIdentity();
    Session.SessionPhase = Phase::Game;
    Session.DisplayMode = Display::Colour;
    Session.LocalMode = true;
    Session.LocalErase = "\x1d \x1d";
    Session.RemoteErase = "\x08 \x08";
    Session.StartTime = static_cast<int32_t>(clock.Now());
    Session.EndTime = Session.StartTime + 3600;
    Session.SecondsAllowed = 3600;
    platform::Host().console.SetWindow(1, 23);
}

void DoorTest::StartedRemote() {
    Started();
    AttachLine();
    Session.LocalMode = false;
    Session.PortOpen = true;
}

std::string DoorTest::Sent() {
    FlushOutput();
    std::string bytes;
    bytes.swap(line.received);
    return bytes;
}
