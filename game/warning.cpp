#include "game/warning.h"

#include <string>

#include "door/output.h"
#include "door/session.h"

void ShowTimeWarning() {
    Session.WarningDue = false;
    if (!Session.TableShown) return;
    PrintText(17, 4, 12, 0, "Warning ! ");
    PrintText(-1, -1, -1, -1, "\x07");
    PrintText(-1, -1, 15, -1, std::to_string(Session.MinutesLeft));
    PrintText(-1, -1, -1, -1, "\x07");
    PrintText(-1, -1, 14, -1, " Minutes Remaining");
    PrintText(-1, -1, -1, -1, "\x07");
    Pause(3, true);
    PrintText(17, 4, -1, 0, std::string(29, ' '));
}
