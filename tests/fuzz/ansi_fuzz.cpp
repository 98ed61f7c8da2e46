// Any bytes as a title screen: through the console's ANSI interpreter, and
// through the door to a caller.
#include <cstdlib>
#include <string>

#include "door/session.h"
#include "door/textlib.h"
#include "platform/ansi.h"
#include "tests/fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        platform::Console console;
        console.SetWindow(1, 23);
        platform::AnsiInterpreter ansi(console);
        // Fed in two pieces, so a sequence may be cut anywhere.
        size_t cut = size ? data[0] % (size + 1) : 0;
        ansi.Feed(std::string_view(bytes).substr(0, cut));
        ansi.Feed(std::string_view(bytes).substr(cut));
        if (console.CursorRow() < 1 || console.CursorRow() > 25 || console.CursorCol() < 1 || console.CursorCol() > 80)
            abort();
    }
    FuzzSession session;
    session.MakeRemote();
    FuzzDirectory().WriteFile("SKARNVLD.ANS", bytes);
    session.script.Caller("x");
    Contained([] { TitleScreen(); });
    return 0;
}
