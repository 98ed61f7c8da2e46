// A remote caller's byte stream through a whole session: the start-up
// questions, the menu, the instructions, the card game and its wagers, the
// calendar and the score board.
#include <cstdio>
#include <string>

#include "door/session.h"
#include "game/entry.h"
#include "tests/fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool prepared = [] {
        FuzzDirectory().WriteFile("DOOR.SYS", CallerDoorSys("Fuzzy Caller", 60));
        std::string config = FuzzDirectory().ReadFile("SKARNVLD.CFG");
        // Line 5 names the drop file, line 6 its directory: the game directory.
        size_t at = 0;
        for (int line = 1; line < 5; ++line) at = config.find("\r\n", at) + 2;
        size_t end = config.find("\r\n", config.find("\r\n", at) + 2);
        config.replace(at, end - at, "DOOR.SYS\r\n");
        FuzzDirectory().WriteFile("SKARNVLD.CFG", config);
        return true;
    }();
    (void)prepared;
    FuzzSession session;
    session.MakeRemote();
    session.script.Caller(std::string(reinterpret_cast<const char*>(data), size));
    Contained([] { RunProgram("FOSSIL"); });
    std::remove("SKARNVLD.LOG");
    return 0;
}
