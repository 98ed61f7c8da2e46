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
    // The caller has not played in these sessions: nothing to save or publish.
    // Nor after giving up on another node's change of month: that node holds
    // the champion file, so the bulletins could not be read for it anyway.
    bool updating = !(reason == Exit::AlreadyPlayed || reason == Exit::QuitBeforePlaying || reason == Exit::NotAnsi ||
                      reason == Exit::DeclinedTimeAdjustment || reason == Exit::MaintenanceTimeOut);
    if (updating) {
        if (reason != Exit::CarrierDropped) PrintText(1, 1, ClearWindow, -1, "");
        PrintText(1, 1, 14, 0, "Updating ");
        PrintText(-1, -1, 15, -1, "Records");
        PrintText(-1, -1, 14, -1, " & ");
        PrintText(-1, -1, 15, -1, "Bulletins");
        PrintText(-1, -1, 12, -1, ".....");
        SavePlayer();
        WriteBulletins();
    } else {
        PrintText(1, 1, ClearWindow, -1, "");
    }
    PrintText(3, 1, 14, 0, "Closing the ");
    PrintText(-1, -1, 12, -1, Session.BbsType);
    PrintText(-1, -1, 14, -1, " Door and Returning to ");
    PrintText(-1, -1, 15, -1, Session.BbsName);
    PrintText(-1, -1, 14, -1, "...");
    PrintText(5, 1, 7, -1, "Please Wait...");
    WriteLog(reason);
    DoorShutdown();
}

void GameOver(bool noBanner) {
    Session.TableShown = false;
    int row = 19, col = 32;
    if (!noBanner) {
        ClearCards();
        PrintText(9, 53, 12, 0, "*");
        PrintText(-1, -1, 15, -1, " G A M E  O V E R ");
        PrintText(-1, -1, 12, -1, "*");
        row = 11;
        col = 55;
    }
    PrintText(row, col, 13, -1, "View Score Board");
    PrintText(row + 1, col + 2, 5, -1, "[");
    PrintText(-1, -1, 14, -1, "Y");
    PrintText(-1, -1, 5, -1, "]es / [");
    PrintText(-1, -1, 14, -1, "N");
    PrintText(-1, -1, 5, -1, "]o");
    for (;;) {
        const std::string key = UpperCase(InputKey(InputKind::AlphaNumeric).text);
        if (key == "Y") {
            ShowScoreBoard(true);
            break;
        }
        if (key == "N") break;
    }
    PrintText(1, 1, ClearWindow, -1, "");
    Session.ExitReason = Exit::Normal;
    CloseGame();
}

void QuitPrompt() {
    PrintText(-1, -1, -1, 0, "");
    ClearLines(18, 46, 18);
    PrintText(18, 52, 15, 0, "Quit Game [ ]es / [ ]o");
    PrintText(18, 63, 14, -1, "Y");
    PrintText(18, 71, -1, -1, "N");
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
