// The one program-wide session record and the small services every part of
// the door uses: the time allowance, pauses, shutdown, and the two console
// utilities (window scroll and the split opening).
#pragma once

#include <cstdint>
#include <string>

// Why a session ended, numbered as the activity log records it.  0 is no
// reason given (an empty entry at the play calendar).
namespace Exit {
enum Reason : int16_t {
    None = 0,
    AlreadyPlayed = 2,
    QuitBeforePlaying = 3,
    Normal = 4,
    NotAnsi = 5,
    DeclinedTimeAdjustment = 6,
    InactivityTimeOut = 7,
    CarrierDropped = 8,
    TimeLimit = 9,
    ForcedOff = 10,
    MaintenanceTimeOut = 99,  // gave up waiting for another node's change of month
};
}  // namespace Exit

// 1 while the door starts up, 2 once the game has taken over.
namespace Phase {
enum Value : int16_t { None = 0, StartUp = 1, Game = 2 };
}  // namespace Phase

struct DoorSession {
    // Identity, filled in by the game before start-up.
    std::string GameTitle, BaseName, VersionText, VersionCode, NoticeText, ShortId;
    int16_t TimeOnRow = 0, TimeOnColumn = 0, TimeLeftRow = 0, TimeLeftColumn = 0;
    int16_t TimeForeground = 15, TimeBackground = 0;

    // Start-up.
    Phase::Value SessionPhase = Phase::None;
    std::string ConfigPath;
    std::string PortText, IrqText;
    bool MultiNode = false;
    std::string BbsName, SysopName;
    std::string DropFileName, DropFilePath;
    std::string LogSetting;
    std::string AsciiBulletinPath, AnsiBulletinPath;
    std::string BbsType;
    std::string CommentLine;
    std::string NodeText;
    int NodeNumber = 0;  // the board's number for this node, 0 when none is known
    bool LocalMode = false;
    std::string CallerName;
    std::string ConnectText;
    int16_t DisplayMode = 0;  // 1 Colour, 2 Mono
    bool RipMode = false;
    int16_t UseFossil = 0;
    bool PortOpen = false;
    bool SplitEffect = false;
    bool AliasWord = false;
    int16_t ConsoleType = 1;  // 1 colour, 2 monochrome
    bool MultitaskerPresent = false;
    int32_t SecondsAllowed = 0;
    int32_t StartTime = 0, EndTime = 0;
    int32_t MidnightMinutes = 0;
    std::string SignOnLine;
    std::string LocalErase, RemoteErase;
    int16_t ErrorStage = 0;
    Exit::Reason ExitReason = Exit::None;
    int16_t ShareRetries = 0;
    bool ErrorReported = false;

    // Terminal output.
    std::string OutputText;
    int16_t CurrentForeground = 7, CurrentBackground = 0;

    // Key input.
    std::string LastKey;
    int32_t LastKeyTime = 0;
    bool ChatEnded = false;

    // Session guard.
    bool WarningDue = false;
    bool KeyboardMarker = false;
    int16_t MinutesLeft = 0, ShownMinutes = -1;
    bool TableShown = false;

    // Text library.
    bool EndAfterMessage = false;

    // The command tail as the program was started.
    std::string CommandTail;
};

extern DoorSession Session;

// Thrown by DoorShutdown; main (or a test) catches it.  The exit code is always 0.
struct ProgramEnd {};

// Back to a fresh record (the tests run many sessions in one process).
void ResetSession();

void DoorStartup();
void ReadSetup();
// The command tail asks for the help screen: "?" alone after leading
// blanks (a blank after it makes it no request).
bool HelpRequested(const std::string& commandTail);
void SetTimeLimit(int16_t& minutes);
void Pause(double seconds, bool interruptible);
[[noreturn]] void DoorShutdown();
void ScrollWindow(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines, int16_t attribute);
void SplitOpen();

struct ScreenCell {
    int ch, attribute, foreground, background;
};
ScreenCell ReadScreenCell(int row, int column);

// The session's time of day in seconds with fractions, and in whole seconds
// (rounded): the wall clock's at the session's start, then running on the
// monotonic clock, so setting the clock never lengthens nor cuts a wait,
// the inactivity or the allowance.  Wrapping at midnight as a clock does.
double TimeOfDay();
int32_t TimeOfDaySeconds();
// The wall clock's time of day and date (mm-dd-yyyy): for what is shown or
// stored, and for midnight.
double WallTimeOfDay();
std::string DateText();
// Seconds on the monotonic clock, for lengths of time, and the start of the
// machine they count from (readings compare only within one).
double SteadySeconds();
std::string BootName();
// hh:mm and hh:mm:ss of the wall clock.
std::string ClockText(bool withSeconds);
