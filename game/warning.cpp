#include "game/warning.h"

#include <string>

#include "door/output.h"
#include "door/session.h"

void ShowTimeWarning() {
    Session.WarningDue = false;
    if (!Session.TableShown) return;
    PrintText(17, 4, Colour::LightRed, Colour::Black, "Warning ! ");
    PrintText(-1, -1, Colour::Keep, Colour::Keep, "\x07");
    PrintText(-1, -1, Colour::White, Colour::Keep, std::to_string(Session.MinutesLeft));
    PrintText(-1, -1, Colour::Keep, Colour::Keep, "\x07");
    PrintText(-1, -1, Colour::Yellow, Colour::Keep, " Minutes Remaining");
    PrintText(-1, -1, Colour::Keep, Colour::Keep, "\x07");
    Pause(3, true);
    PrintText(17, 4, Colour::Keep, Colour::Black, std::string(29, ' '));
}
