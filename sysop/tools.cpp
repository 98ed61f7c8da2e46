#include "sysop/tools.h"

#include "door/session.h"
#include "platform/host.h"

namespace {

void Say(const char* text) {
    auto& console = platform::Host().console;
    console.SetAttr(7);
    console.Write(text);
    console.NewLine();
}

}  // namespace

// Neither tool is in this build yet; the sysop is told so plainly.
void RunSetup(const std::string&) {
    Say("The setup program is not available in this build yet.");
    Say("Write SKARNVLD.CFG by hand (13 lines) or copy the default one.");
}

void RunEditor() {
    Say("The player data editor is not available in this build yet.");
    // Ends here so that the line stays on the screen.
    DoorShutdown();
}
