#include "game/closing.h"

#include "door/config.h"
#include "door/errortrap.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"

#include <cctype>
#include "game/bulletins.h"
#include "game/records.h"
#include "game/scoreboard.h"
#include "game/table.h"

void CloseGame() {
    const Exit::Reason reason = Session.ExitReason;
    // A board kills the door a moment after the caller hangs up (WWIV: within
    // 0.04 s): the record and the log line go to the disk first, before the
    // bulletins' flushes, which may take longer than that.
    const bool hungUp = reason == Exit::CarrierDropped;
    // The caller has not played in these sessions: nothing to save or publish.
    // Nor after giving up on another node's change of month: that node holds
    // the champion file, so the bulletins could not be read for it anyway.
    bool updating = !(reason == Exit::AlreadyPlayed || reason == Exit::QuitBeforePlaying || reason == Exit::NotAnsi ||
                      reason == Exit::DeclinedTimeAdjustment || reason == Exit::MaintenanceTimeOut);
    if (updating) {
        if (reason != Exit::CarrierDropped) PrintText(1, 1, ClearWindow, Colour::Keep, "");
        PrintText(1, 1, Colour::Yellow, Colour::Black, "Updating ");
        PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "Records");
        PrintText(AtCursor, AtCursor, Colour::Yellow, Colour::Keep, " & ");
        PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "Bulletins");
        PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, ".....");
        SavePlayer();
        if (hungUp) WriteLog(reason);
        WriteBulletins();
    } else {
        PrintText(1, 1, ClearWindow, Colour::Keep, "");
    }
    PrintPlacements({
        {3, 1, Colour::Yellow, Colour::Black, "Closing the "},
        {AtCursor, AtCursor, Colour::LightRed, Colour::Keep, Session.BbsType},
        {AtCursor, AtCursor, Colour::Yellow, Colour::Keep, " Door and Returning to "},
        {AtCursor, AtCursor, Colour::White, Colour::Keep, Session.BbsName},
        {AtCursor, AtCursor, Colour::Yellow, Colour::Keep, "..."},
        {5, 1, Colour::Grey, Colour::Keep, "Please Wait..."},
    });
    if (!(hungUp && updating)) WriteLog(reason);
    DoorShutdown();
}

void GameOver(bool noBanner) {
    Session.TableShown = false;
    int row = 19, col = 32;
    if (!noBanner) {
        ClearCards();
        PrintText(9, 53, Colour::LightRed, Colour::Black, "*");
        PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, " G A M E  O V E R ");
        PrintText(AtCursor, AtCursor, Colour::LightRed, Colour::Keep, "*");
        row = 11;
        col = 55;
    }
    PrintPlacements({
        {row, col, Colour::LightMagenta, Colour::Keep, "View Score Board"},
        {row + 1, col + 2, Colour::Magenta, Colour::Keep, "["},
        {AtCursor, AtCursor, Colour::Yellow, Colour::Keep, "Y"},
        {AtCursor, AtCursor, Colour::Magenta, Colour::Keep, "]es / ["},
        {AtCursor, AtCursor, Colour::Yellow, Colour::Keep, "N"},
        {AtCursor, AtCursor, Colour::Magenta, Colour::Keep, "]o"},
    });
    for (;;) {
        const std::string key = UpperCase(InputKey(InputKind::AlphaNumeric).text);
        if (key == "Y") {
            ShowScoreBoard(true);
            break;
        }
        if (key == "N") break;
    }
    PrintText(1, 1, ClearWindow, Colour::Keep, "");
    Session.ExitReason = Exit::Normal;
    CloseGame();
}

void QuitPrompt() {
    PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Black, "");
    ClearLines(18, 46, 18);
    PrintText(18, 52, Colour::White, Colour::Black, "Quit Game [ ]es / [ ]o");
    PrintText(18, 63, Colour::Yellow, Colour::Keep, "Y");
    PrintText(18, 71, Colour::Keep, Colour::Keep, "N");
    bool yes;
    for (;;) {
        const std::string key = UpperCase(InputKey(InputKind::AlphaNumeric).text);
        yes = key == "Y";
        if (yes || key == "N") break;
    }
    ClearLines(18, 46, 18);
    if (yes) {
        GameOver(false);
    }
}
