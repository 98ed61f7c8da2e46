#include <string>

#include "door/command_words.h"
#include "door/config.h"
#include "door/dropfile.h"
#include "door/errortrap.h"
#include "door/folders.h"
#include "door/guard.h"
#include "door/hooks.h"
#include "door/input.h"
#include "door/line.h"
#include "door/node.h"
#include "door/options.h"
#include "door/output.h"
#include "door/session.h"
#include "door/sysopnote.h"
#include "door/textlib.h"
#include "door/trusted_files.h"
#include "door/web_path.h"
#include "platform/files.h"
#include "platform/host.h"

namespace {

// The three answers of a start-up question, read until one of them comes.
char AskUntil(const std::string& answers) {
    for (;;) {
        std::string key = UpperCase(InputKey(InputKind::Alpha).text);
        if (key.size() == 1 && answers.find(key[0]) != std::string::npos) return key[0];
    }
}

// The configuration holds the lines the door reads at start-up.
bool ConfigurationComplete() {
    try {
        return platform::ReadTextLines(Session.ConfigPath, platform::Share::None).size() >= ConfigurationLines;
    } catch (const platform::DosError&) {
        return false;
    }
}

}  // namespace

bool HelpRequested(const std::string& commandTail) { return FindCommandWords(commandTail).question; }

void ReadSetup() {
    Session.ConfigPath = Session.BaseName + ".CFG";
    const CommandWords words = FindCommandWords(Session.CommandTail);
    // Before anything is written here, even a report: root writes nothing
    // in a game directory another user can change.  The help only reads.
    if (!words.question || words.local) RequireTrustedGameDirectory();
    // A board's command line the door cannot follow is reported before
    // anything else is done with it.
    if (!LaunchFailure.empty()) LibraryFailure(LaunchFailure, RunError::IllegalFunctionCall);
    if (!platform::FileExists(Session.ConfigPath)) {
        Session.ErrorStage = Stage::NoConfiguration;
        StartSetup(Session.CommandTail);  // ends the program
    }
    WriteHeldNotes();
    // The door's message for a configuration it cannot read tells the sysop
    // to run SETUP: so SETUP starts on a short one, loading what is there,
    // and on one whose "%" signs do not pair (nothing is expanded for it).
    if (words.setup) {
        if (ConfigurationComplete()) ReadConfiguration();
        Session.ErrorStage = Stage::NoConfiguration;
        StartSetup(Session.CommandTail);  // ends the program
    }
    ReadConfiguration();
    if (Session.MultiNode) ExpandEnvironment();
    ReadWebPagePath();

    if (words.setup) {
        Session.ErrorStage = Stage::NoConfiguration;
        StartSetup(Session.CommandTail);  // ends the program
    }
    if (words.edit) {
        Session.LocalMode = true;
        StartEditor();  // ends the program, in 7 on 0 on a cleared screen
    }
    if (words.local) Session.LocalMode = true;
    if (!words.local && words.question) {
        Session.ErrorStage = Stage::NoConfiguration;
        RaiseError(RunError::ProgramCheck);
    }
    if (words.fossil) Session.Fossil = FossilLine::Asked;
    if (words.split) Session.SplitEffect = true;
    if (words.alias) Session.AliasWord = true;

    if (words.local) {
        Session.CallerName = Session.AliasWord ? "SYSOP" : UpperCase(Session.SysopName);
        Session.ConnectText = "Local";
        Session.StartTime = TimeOfDaySeconds();
        int minutes = 99;
        SetTimeLimit(minutes);
        LookAtFolders(false);
        ChooseNodeNumber(false);
        RequireLocalKeyboard();
        return;
    }
    SplitPortLine();
    if (!Launch.dropFile.empty()) {
        Session.DropFilePath = Launch.dropFile;
        Session.DropFileName = Launch.dropFile.substr(Launch.dropFile.find_last_of("/\\") + 1);
    }
    LookAtFolders(true);
    ReadDropFile();  // also sets CallerName, upper-cased and trimmed
    ChooseNodeNumber(true);
    SettleLocalDoor32();
    if (!Session.LocalMode) OpenLine();
    RequireLocalKeyboard();
}

void DoorStartup() {
    auto& console = platform::Host().console;
    console.SetAttr(Colour::Attribute(Colour::Grey, Colour::Black));
    console.ClearScreen();
    Session.SessionPhase = Phase::StartUp;
    // No key yet: the node is idle since it started (the monitor shows how
    // long), not since midnight.
    Session.LastKeyTime = TimeOfDaySeconds();
    Session.PortOpen = false;
    Session.LocalErase = "\x1d \x1d";
    Session.RemoteErase = "\x08 \x08";
    // A terminal of fewer than 8 colours shows the console in greys.
    Session.ConsoleType = platform::ConsoleColours() < 8 ? Display::Mono : Display::Colour;
    ReadSetup();
    if (Session.LocalMode) Session.DisplayMode = Session.ConsoleType;
    if (!Session.MultiNode) Session.MidnightMinutes = 0;
    if (Session.RipMode) {
        PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Keep, "!|w0000270N02|1K|#|#|#\r");
    }
    DrawStatusLine();
    if (Session.LocalMode) {
        Session.KeyboardMarker = false;
        ToggleKeyboard();
    }
    console.SetAttr(Colour::Attribute(Colour::Grey, Colour::Black));
    Session.CurrentForeground = 7;
    Session.CurrentBackground = 0;
    Session.SignOnLine = "IN: " + Session.CallerName + " " + ClockText(false) + " " + DateText() + " " +
                         Session.ConnectText + " " + (Session.DisplayMode == Display::Colour ? "Color" : "Mono");
    ShowMessage(Message::OpeningScreen, true);
    if (Session.MidnightMinutes > 0) {
        ShowMessage(Message::MidnightTimeCut, false);
        if (AskUntil("YN") == 'N') {
            Session.ExitReason = Exit::DeclinedTimeAdjustment;
            CloseSession();
        }
    }
    if (Session.DisplayMode != Display::Colour) {
        ShowMessage(Message::ColourQuestion, false);
        switch (AskUntil("CMA")) {
            case 'C': Session.DisplayMode = Display::Colour; break;
            case 'M': Session.DisplayMode = Display::Mono; break;
            default:
                Session.ExitReason = Exit::NotAnsi;
                CloseSession();
        }
    } else if (Session.MidnightMinutes == 0) {
        PrintText(23, 26, Colour::Yellow, Colour::Keep, "* ");
        PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "Press ");
        PrintText(AtCursor, AtCursor, Colour::Yellow, Colour::Keep, "Any Key ");
        PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "to continue");
        PrintText(AtCursor, AtCursor, Colour::Yellow, Colour::Keep, " *");
        InputKey(InputKind::Any);
    }
    Session.ErrorStage = Stage::None;
    if (Session.SplitEffect) SplitOpen();
}
