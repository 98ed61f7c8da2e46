// The configuration file as the door reads it at every start.
#include <cstdlib>
#include <string>

#include "door/config.h"
#include "door/session.h"
#include "tests/fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSession session;
    setenv("TRVNODEID", "7", 1);
    FuzzDirectory().WriteFile("SKARNVLD.CFG", std::string(reinterpret_cast<const char*>(data), size));
    Contained([] {
        ReadConfiguration();
        if (Session.MultiNode) ExpandEnvironment();
        SplitPortLine();
        NumericValue(Session.PortText);
        NumericValue(Session.IrqText);
    });
    return 0;
}
