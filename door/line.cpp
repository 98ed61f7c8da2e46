#include "door/line.h"

#include "door/output.h"
#include "door/session.h"
#include "door/textlib.h"
#include "game/closing.h"
#include "platform/host.h"

void CheckCarrier() {
    if (Session.PortOpen == False || Session.LocalMode != False) return;
    auto* line = platform::Host().line;
    if (line && !line->CarrierLost()) return;
    // From here on nobody is on the line: output goes to the console only.
    Session.LocalMode = True;
    platform::Host().console.SetWindow(1, 25);
    ShowMessage(21, True);
    Session.ExitReason = 8;
    CloseGame();
}

void CloseLine() {
    if (auto* line = platform::Host().line) line->Close();
    Session.PortOpen = False;
}
