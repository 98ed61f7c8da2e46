#include "tests/fuzz/fuzz_session.h"

#include "door/output.h"
#include "door/session.h"
#include "game/entry.h"
#include "game/records.h"
#include "game/rounds.h"
#include "sysop/tools.h"

GameDirectory& FuzzDirectory() {
    static GameDirectory directory;
    return directory;
}

FuzzSession::FuzzSession() {
    InstallGameHooks();
    InstallSysopTools();
    FuzzDirectory();
    ResetSession();
    ResetGame();
    Session.GameTitle = "The Skarnvolden Card Game";
    Session.BaseName = "SKARNVLD";
    Session.VersionText = "v4.1";
    Session.ConfigPath = "SKARNVLD.CFG";
    auto& host = platform::Host();
    host.console = platform::Console();
    host.console.SetWindow(1, 23);
    host.keyboard = &keyboard;
    host.line = nullptr;
    host.clock = &clock;
    host.renderer = nullptr;
    clock.idleLimit = 5;
    Session.LocalMode = true;
    Session.DisplayMode = Display::Colour;
    Session.StartTime = static_cast<int32_t>(clock.Now());
    Session.EndTime = Session.StartTime + 5000;
}

FuzzSession::~FuzzSession() {
    auto& host = platform::Host();
    host.keyboard = nullptr;
    host.line = nullptr;
    host.clock = nullptr;
    ResetOutput();
}

void FuzzSession::MakeRemote() {
    platform::Host().line = &line;
    Session.LocalMode = false;
    Session.PortOpen = true;
    Session.LocalErase = "\x1d \x1d";
    Session.RemoteErase = "\x08 \x08";
}
