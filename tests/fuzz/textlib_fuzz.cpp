// Any bytes as the text library: the index and the messages it points at,
// shown to a remote caller.
#include <string>

#include "door/session.h"
#include "door/textlib.h"
#include "tests/fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FuzzSession session;
    session.MakeRemote();
    Session.MidnightMinutes = 30;
    int message = data[0] % 40;
    FuzzDirectory().WriteFile("SKARNVLD.SLB", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    Contained([&] { ShowMessage(message, message % 2); });
    return 0;
}
