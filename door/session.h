// door/: the door framework, what any door game stands on.  It holds the
// one session record (Session, below) and what works on it: the start-up
// (command words, options, configuration, drop files, the caller's line),
// the output to both screens (PrintText), the input loop a question waits in
// (InputField), the session guard (time, status line, sysop keys and chat),
// the text library, the error trap and the log.  Rows and columns count from
// 1; colours are the PC's (platform/screen_codes.h); times of day are seconds
// since midnight on the session's clock (TimeOfDay, below).  A session ends
// by DoorShutdown throwing ProgramEnd, from wherever it is decided (a dropped
// carrier inside any print, time up inside the input loop).  Siblings:
// platform/ below it; the game above it uses it freely, and the door calls
// up into the game only through door/hooks.h.
//
// The one program-wide session record and the small services every part of
// the door uses: the time allowance, pauses, shutdown, the session's clocks,
// and the two console utilities (window scroll and the split opening).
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

// The start-up step under way, which picks the text library's message that
// a failure in it is reported with (door/errortrap.cpp); None: a failure
// ends in the fatal-error report.
namespace Stage {
enum Value : int16_t {
    None = 0,
    NoConfiguration = 1,  // the configuration is missing or SETUP is asked for; the help request
    ReadingConfiguration = 2,
    FindingDropFile = 3,
    ReadingDropFile = 4,
    SettingTimeLimit = 8,
    CheckingDropFileKind = 10,
};
}  // namespace Stage

// How the caller's screen is drawn: in colour, or in the greys of a
// monochrome screen (the plain display mode).  None: the drop file says
// the caller has no colour, and the door asks.
namespace Display {
enum Mode : int16_t { None = 0, Colour = 1, Mono = 2 };
}  // namespace Display

// 1 while the door starts up, 2 once the game has taken over.
namespace Phase {
enum Value : int16_t { None = 0, StartUp = 1, Game = 2 };
}  // namespace Phase

// The caller's line through a FOSSIL driver: asked for by the word FOSSIL,
// then open (the board's standard streams) or failed (which ends the
// program).
enum class FossilLine { NotAsked, Asked, Open, Failed };

struct DoorSession {
    // Identity, filled in by the game before start-up.
    std::string GameTitle, BaseName, VersionText, VersionCode, NoticeText, ShortId;
    int TimeOnRow = 0, TimeOnColumn = 0, TimeLeftRow = 0, TimeLeftColumn = 0;
    int TimeForeground = 15, TimeBackground = 0;

    // Start-up.
    Phase::Value SessionPhase = Phase::None;
    std::string ConfigPath;
    std::string PortText, IrqText;
    bool MultiNode = false;
    std::string BbsName, SysopName;
    std::string DropFileName, DropFilePath;
    std::string LogSetting;
    std::string AsciiBulletinPath, AnsiBulletinPath;
    std::string WebPagePath;  // the standings' web page (door/web_path.h); empty for none
    std::string BbsType;
    std::string CommentLine;
    std::string NodeText;
    int NodeNumber = 0;  // the board's number for this node, 0 when none is known
    bool LocalMode = false;
    std::string CallerName;
    std::string ConnectText;
    Display::Mode DisplayMode = Display::None;
    bool RipMode = false;
    FossilLine Fossil = FossilLine::NotAsked;
    bool PortOpen = false;
    bool SplitEffect = false;
    bool AliasWord = false;
    // How the sysop's screen shows the console: Mono where its terminal has
    // fewer than 8 colours (the console keeps to greys, and a local session
    // plays in the plain display mode).
    Display::Mode ConsoleType = Display::Colour;
    int32_t SecondsAllowed = 0;
    int32_t StartTime = 0, EndTime = 0;
    int32_t MidnightMinutes = 0;
    std::string SignOnLine;
    std::string LocalErase, RemoteErase;
    Stage::Value ErrorStage = Stage::None;
    Exit::Reason ExitReason = Exit::None;
    int ShareRetries = 0;
    bool ErrorReported = false;
    // Run as root in a game directory another user can change: nothing is
    // written in it, not even the error log.
    bool GameDirectoryRefused = false;

    // Terminal output.
    int CurrentForeground = 7, CurrentBackground = 0;

    // Key input.
    int32_t LastKeyTime = 0;
    // From the sysop's start of a chat until the input loop has handed the
    // game its end (Ended::Chat): true while the chat runs.
    bool InChat = false;

    // Session guard.
    bool WarningDue = false;
    bool KeyboardMarker = false;
    int MinutesLeft = 0, ShownMinutes = -1;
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
void SetTimeLimit(int& minutes);
// Waits seconds; an interruptible pause ends at the first key and returns
// it ("" when none came).
std::string Pause(double seconds, bool interruptible);
[[noreturn]] void DoorShutdown();
void ScrollWindow(int top, int left, int bottom, int right, int lines, int attribute);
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
