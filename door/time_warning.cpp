/*
 * Raises the time warning as a flag in Session and draws it later through a hook, putting the
 * colours back afterwards.
 */
#include "door/time_warning.h"

#include "door/hooks.h"
#include "door/output.h"
#include "door/session.h"

void NoteMinutesLeft(TimeWarning warning) {
    // Strictly fewer than WarningMinutes: 3 minutes left raise it, 4 do not.
    if (Session.MinutesLeft < WarningMinutes && warning == TimeWarning::WhenLow) Session.WarningDue = true;
}

bool DrawDueTimeWarning() {
    if (!Session.WarningDue) return false;
    int fgSaved = Session.CurrentForeground, bgSaved = Session.CurrentBackground;
    DrawTimeWarning();
    Session.CurrentForeground = fgSaved;
    Session.CurrentBackground = bgSaved;
    PrintText(AtCursor, AtCursor, fgSaved, bgSaved, "");
    return true;
}

void DrawTimeWarning() {
    if (Hooks.showTimeWarning) Hooks.showTimeWarning();
}
