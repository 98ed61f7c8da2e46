#include "game/warning.h"

#include <string>

#include "door/output.h"
#include "door/session.h"

void ShowTimeWarning() {
    Session.WarningDue = false;
    if (!Session.TableShown) return;
    Session.OutputText = "Warning ! ";
    DoorPrint(17, 4, 12, 0, PrintMode::Text);
    Session.OutputText = "\x07";
    DoorPrintHere(-1, -1);
    Session.OutputText = std::to_string(Session.MinutesLeft);
    DoorPrintHere(15, -1);
    Session.OutputText = "\x07";
    DoorPrintHere(-1, -1);
    Session.OutputText = " Minutes Remaining";
    DoorPrintHere(14, -1);
    Session.OutputText = "\x07";
    DoorPrintHere(-1, -1);
    Pause(3, true);
    Session.OutputText = std::string(29, ' ');
    DoorPrint(17, 4, -1, 0, PrintMode::Text);
}
