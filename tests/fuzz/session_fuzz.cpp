// A whole local session driven by any keys: start-up, title, menu,
// instructions, chat, the sysop's keys, quitting.
#include <cstdio>
#include <string>

#include "door/session.h"
#include "game/entry.h"
#include "tests/fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSession session;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && i + 1 < size) {
            session.script.Console(std::string{'\0', static_cast<char>(data[i + 1])});
            ++i;
        } else {
            session.script.Console(std::string(1, static_cast<char>(data[i])));
        }
    }
    Contained([] { RunProgram("LOCAL"); });
    std::remove("SKARNVLD.LOG");  // the log would otherwise grow for the whole run
    return 0;
}
