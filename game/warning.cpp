#include "game/warning.h"

#include <string>

#include "door/output.h"
#include "door/session.h"

void ShowTimeWarning() {
    Session.WarningDue = false;
    if (!Session.TableShown) return;
    PrintText(17, 4, Colour::LightRed, Colour::Black, "Warning ! ");
    PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Keep, "\x07");
    PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, std::to_string(Session.MinutesLeft));
    PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Keep, "\x07");
    PrintText(AtCursor, AtCursor, Colour::Yellow, Colour::Keep, " Minutes Remaining");
    PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Keep, "\x07");
    Pause(3, true);
    PrintText(17, 4, Colour::Keep, Colour::Black, std::string(29, ' '));
}
