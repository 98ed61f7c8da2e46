#include "door/errortrap.h"

#include <cctype>

#include "door/config.h"
#include "door/output.h"
#include "door/session.h"
#include "door/startfailure.h"
#include "door/sysopnote.h"
#include "door/textlib.h"
#include "platform/host.h"
#include "platform/serial.h"
#include "platform/trace.h"
#include "platform/visible_text.h"

namespace {

// Set while the trap shows a start-up stage message, so that a failure of
// the message itself (a missing or damaged library) ends in the report
// instead of going round again.
bool showingStageMessage = false;

// A line that says more than the error number can, shown under the report.
std::string faultDetail;

// The failed file and why, for the sysop only.
std::string fileCause;

// The text library's message for a failure in a start-up stage; 0 for none.
int StageMessage(Stage::Value stage) {
    switch (stage) {
        case Stage::NoConfiguration: return Message::CommandLineHelp;
        case Stage::ReadingConfiguration: return Message::ConfigurationUnreadable;
        case Stage::FindingDropFile: return Message::DropFileMissing;
        case Stage::ReadingDropFile: return Message::DropFileUnreadable;
        case Stage::SettingTimeLimit: return Message::TimeAllowance;
        case Stage::CheckingDropFileKind: return Message::DropFileKind;
        default: return 0;
    }
}

// What a start-up stage's message stands for, in the words of a log.
std::string StageFailure(Stage::Value stage, int number) {
    std::string error = "error " + std::to_string(number);
    const std::string_view headline = RunError::Headline(number);
    if (!headline.empty()) error += ", " + std::string(headline);
    switch (stage) {
        case Stage::NoConfiguration: return "no configuration file " + Session.BaseName + ".CFG";
        case Stage::ReadingConfiguration: {
            // Only a file cut short is input past its end; any other failure
            // says for itself what went wrong.
            const std::string need = number == RunError::InputPastEnd
                                         ? "; it needs at least " + std::to_string(ConfigurationLines) + " lines"
                                         : "";
            return "the configuration file " + Session.ConfigPath + " could not be read (" + error + need + ")";
        }
        case Stage::FindingDropFile: return "the drop file " + Session.DropFilePath + " was not found";
        case Stage::ReadingDropFile:
            return "the drop file " + Session.DropFilePath + " could not be read as " + Session.DropFileName + " (" +
                   error + ")";
        case Stage::SettingTimeLimit:
            return "the time allowance of the drop file " + Session.DropFilePath + " could not be taken (" + error +
                   ")";
        case Stage::CheckingDropFileKind:
            return "the drop file kind \"" + Session.DropFileName + "\" is none the door reads";
        default: return error;
    }
}

// The command line's help ("?") is a request, not a failure.
bool HelpAsked() {
    return Session.ErrorStage == Stage::NoConfiguration && Session.CommandTail.find('?') != std::string::npos;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string ErrorText(int number) {
    return RunError::ReportedByName(number) ? std::string(RunError::Headline(number)) : "Unexplainable Error";
}

std::string ExitReasonText(Exit::Reason reason) {
    switch (reason) {
        case Exit::AlreadyPlayed: return "Already Played Today";
        case Exit::QuitBeforePlaying: return "Quit Before Playing";
        case Exit::Normal: return "Normal Exit";
        case Exit::NotAnsi: return "None ANSI - Aborted Game";
        case Exit::DeclinedTimeAdjustment: return "Selected No, To Time Adjustment";
        case Exit::InactivityTimeOut: return "No-Input Time-Out";
        case Exit::CarrierDropped: return "Carrier Dropped";
        case Exit::TimeLimit: return "Time Limit Exceeded";
        case Exit::ForcedOff: return "Forced Off By Sysop";
        case Exit::MaintenanceTimeOut: return "Multi-Node Maintenance Time-Out";
        default: return "";
    }
}

void ShareRetryPause() {
    const double rest = ShareRetrySeconds - platform::LastLockWait();
    if (rest > 0.001) Pause(rest, false);
}

void UseShareWaits() { platform::SetLockWait(Session.MultiNode ? ShareRetrySeconds : 0); }

void ErrorTrap(int number, const std::string& cause) {
    fileCause = cause;
    if (number == RunError::PermissionDenied && Session.MultiNode) {
        ShareRetryPause();
        ++Session.ShareRetries;
        if (Session.ShareRetries <= 25) {
            fileCause.clear();
            return;
        }
        FatalReport(number);
    }
    // A failure while the report itself runs (the error log cannot be written
    // either) must not wipe the report off the screen.
    if (Session.ErrorReported) DoorShutdown();
    if (showingStageMessage) FatalReport(number);
    // No file is ever held open between operations, so there is nothing to close.
    auto& console = platform::Host().console;
    console.SetAttr(Colour::Attribute(Colour::Grey, Colour::Black));
    console.ClearWindow();
    Session.EndAfterMessage = true;
    int message = StageMessage(Session.ErrorStage);
    if (message == 0) FatalReport(number);
    if (!HelpAsked()) NoteStartFailure(StageFailure(Session.ErrorStage, number), fileCause);
    showingStageMessage = true;
    ShowMessage(message, false);
    // ShowMessage ends the program once EndAfterMessage is set.
    DoorShutdown();
}

void RaiseError(int number, const std::string& cause) {
    ErrorTrap(number, cause);
    FatalReport(number);
}

void LibraryFailure(const std::string& what, int number) {
    faultDetail = what;
    FatalReport(number);
}

void FatalReport(int number) {
    if (Session.ErrorReported) DoorShutdown();
    Session.ErrorReported = true;
    if (platform::Tracing())
        platform::Trace("fatal error " + std::to_string(number) + (faultDetail.empty() ? "" : ": " + faultDetail));
    if (Session.SessionPhase == Phase::StartUp)
        NoteStartFailure(ErrorText(number) + " (error " + std::to_string(number) + ")" +
                             (faultDetail.empty() ? "" : ": " + faultDetail),
                         fileCause);
    for (int i = 0; i < 23; ++i) {
        PrintText(0, 0, Colour::Black, Colour::Black, "", PrintMode::Line);
    }
    PrintText(0, 0, Colour::White, Colour::Black, ErrorText(number), PrintMode::Line);
    PrintText(0, 0, Colour::White, Colour::Black, "Please notify SYSOP of program failure in " + Session.GameTitle,
              PrintMode::Line);
    // A headline the report's own text does not give is told plainly on the
    // line under it, so that the sysop knows what to mend.
    if (faultDetail.empty() && !RunError::ReportedByName(number) && !RunError::Headline(number).empty())
        faultDetail = "Run-time error " + std::to_string(number) + ": " + std::string(RunError::Headline(number));
    if (!faultDetail.empty()) {
        PrintText(0, 0, Colour::Grey, Colour::Black, faultDetail, PrintMode::Line);
    }
    std::string line = Session.GameTitle + " ERROR " + std::to_string(number) + " on " + DateText() + " at " +
                       ClockText(true);
    std::vector<std::string> lines = {line};
    if (!fileCause.empty()) lines.push_back(fileCause);
    // The board's log hears of it too: when the disk is full or the error log
    // is refused, it is the only one that can.
    if (Session.SessionPhase != Phase::StartUp)
        for (const std::string& text : lines) platform::TellBoard(text);
    // A game directory refused as another user's takes no file, this neither
    // (start-up has said it on standard error).
    if (Session.GameDirectoryRefused) DoorShutdown();
    auto share = Session.MultiNode ? platform::Share::Shared : platform::Share::None;
    Trapped([&] {
        try {
            platform::AppendTextLines(Session.BaseName + ".ERR", lines, share);
        } catch (const platform::DosError& error) {
            if (error.number == RunError::PermissionDenied) throw;  // another node's moment: the trap waits it out
            platform::TellBoard(error.cause);
        }
    });
    DoorShutdown();
}

void ForceBack() {
    PrintText(12, 24, Colour::Yellow, Colour::Black, "* ");
    PrintText(AtCursor, AtCursor, Colour::White, Colour::Keep, "Sysop Forcing You Back To BBS");
    PrintText(AtCursor, AtCursor, Colour::Yellow, Colour::Keep, " *");
    platform::Host().console.SetAttr(Colour::Attribute(Colour::Grey, Colour::Black));
    // The caller's terminal goes back to the board in its own colours, not
    // in the bright yellow of the last words.
    SendToCaller(AnsiReset);
    WriteLog(Exit::ForcedOff);
    DoorShutdown();
}

void WriteLog(Exit::Reason reason) {
    if (platform::Tracing()) platform::Trace("the session ends: " + ExitReasonText(reason));
    if (Upper(Session.LogSetting) != "LOG") return;
    // The sign-on line holds the caller's name and the board's speed text as
    // the drop file gave them: a CR there would forge a line of the log.
    std::vector<std::string> lines = {std::string(58, '='), platform::VisibleText(Session.SignOnLine),
                                      "OUT: " + ClockText(false) + " " + ExitReasonText(reason)};
    // Other nodes must not write while this one appends (for the moment of
    // its one write: the file is opened for appending).
    auto share = Session.MultiNode ? platform::Share::Exclusive : platform::Share::None;
    TrappedUse([&] { UnlessRefused([&] { platform::AppendTextLines(Session.BaseName + ".LOG", lines, share); }); });
}

void NoteRefusedFile(const std::string& cause) { NoteForSysop("FILE LEFT ALONE", cause); }

void ResetErrorTrap() {
    platform::SetLockWait(0);
    showingStageMessage = false;
    faultDetail.clear();
    fileCause.clear();
}
