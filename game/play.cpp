// What "Play" on the menu leads to once the caller's record is loaded: the
// regular game of the day, an offer of extra days, or the once-a-day notice.
#include "door/output.h"
#include "door/session.h"
#include "game/entry.h"
#include "game/playcalendar.h"
#include "game/records.h"
#include "game/rounds.h"

void StartPlay() {
    LoadPlayer();
    if (Game.FreshDay) PlayGame();
    Game.CameInPlayed = true;
    Game.DialogueColumn = 20;
    if (Game.ExtraDaysPerDay > Game.Player.ExtraDaysToday) {
        if (Game.MissedDays > 0) {
            PrintText(21, 15, Colour::White, Colour::Black, "You've Played Today, But Have Missed Days Available");
            GameEnd();
        }
        if (Game.AheadDays > 0 && Game.Today >= Game.PlayAheadStartDay) {
            PrintText(21, 18, Colour::Magenta, Colour::Black, "You've Played Today, But Can Play Days Ahead");
            GameEnd();
        }
    }
    OncePerDayScreen();
}
