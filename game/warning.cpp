#include "game/warning.h"

#include <string>

#include "door/output.h"
#include "door/session.h"

void ShowTimeWarning() {
    Session.WarningDue = false;
    if (!Session.TableShown) return;
    PrintPlacements({
        {17, 4, Colour::LightRed, Colour::Black, "Warning ! "},
        {AtCursor, AtCursor, Colour::Keep, Colour::Keep, "\x07"},
        {AtCursor, AtCursor, Colour::White, Colour::Keep, std::to_string(Session.MinutesLeft)},
        {AtCursor, AtCursor, Colour::Keep, Colour::Keep, "\x07"},
        {AtCursor, AtCursor, Colour::Yellow, Colour::Keep, " Minutes Remaining"},
        {AtCursor, AtCursor, Colour::Keep, Colour::Keep, "\x07"},
    });
    Pause(3, true);
    PrintText(17, 4, Colour::Keep, Colour::Black, std::string(29, ' '));
}
