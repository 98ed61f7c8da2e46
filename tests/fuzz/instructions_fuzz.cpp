// Any bytes as the instructions file, paged through by a caller.
#include <string>

#include "door/session.h"
#include "door/textlib.h"
#include "tests/fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSession session;
    session.MakeRemote();
    FuzzDirectory().WriteFile("SKARNVLD.HPS", std::string(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i < 64; ++i) session.script.Caller("x");
    Contained([] { ShowHelp(15); });
    return 0;
}
