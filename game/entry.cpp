#include "game/entry.h"

#include <new>
#include <stdexcept>

#include "door/config.h"
#include "door/errortrap.h"
#include "door/filebounds.h"
#include "door/hooks.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "door/textlib.h"
#include "game/closing.h"
#include "game/random.h"
#include "game/records.h"
#include "game/scoreboard.h"
#include "game/warning.h"
#include "platform/files.h"

namespace {

void ClearScreen() { PrintText(1, 1, ClearWindow, Colour::Black, ""); }

const std::string Block(1, static_cast<char>(Glyph::Block));

void DrawMenu() {
    ClearScreen();
    PrintPlacements({
        {5, 25, Colour::LightMagenta, Colour::Black, Block},
        {AtCursor, AtCursor, Colour::LightMagenta, Colour::Magenta, Repeat(Glyph::UpperHalf, 29) + Block},
        {6, 25, Colour::LightMagenta, Colour::Black, Block},
        {AtCursor, AtCursor, Colour::LightMagenta, Colour::Magenta, "  "},
        {AtCursor, AtCursor, Colour::Yellow, Colour::Magenta, "The Skarnvolden Card Game  "},
        {AtCursor, AtCursor, Colour::LightMagenta, Colour::Keep, Block},
        {7, 25, Colour::LightMagenta, Colour::Black, Block},
        {AtCursor, AtCursor, Colour::LightMagenta, Colour::Magenta, Repeat(Glyph::LowerHalf, 29) + Block},
        {8, 25, Colour::Grey, Colour::Black, std::string(31, ' ')},
        {9, 25, Colour::LightMagenta, Colour::Magenta, Block + Repeat(Glyph::UpperHalf, 29) + Block},
    });
    auto frameRow = [](int row) {
        PrintText(row, 25, Colour::LightMagenta, Colour::Magenta, Block + " ");
        PrintText(AtCursor, AtCursor, Colour::Grey, Colour::Black, std::string(27, ' '));
        PrintText(AtCursor, AtCursor, Colour::LightMagenta, Colour::Magenta, " " + Block);
    };
    frameRow(10);
    struct Option {  // letters, not pointers: nothing to relocate in every node
        char digit[2];
        char label[24];
        int padding;
    };
    static constexpr Option options[5] = {{"1", "Play The Skarnvolden  ", 0},
                                      {"2", "View Scores", 11},
                                      {"3", "View Instructions", 5},
                                      {"4", "Quit Before Playing   ", 0},
                                      {"5", "Toggle Color / Mono   ", 0}};
    for (int i = 0; i < 5; ++i) {
        int row = 11 + i;
        PrintText(row, 25, Colour::LightMagenta, Colour::Magenta, Block + " ");
        PrintText(AtCursor, AtCursor, Colour::Grey, Colour::Black, " ");
        PrintText(AtCursor, AtCursor, Colour::LightMagenta, Colour::Black, "[");
        PrintText(AtCursor, AtCursor, Colour::Yellow, Colour::Black, options[i].digit);
        PrintText(AtCursor, AtCursor, Colour::LightMagenta, Colour::Black, "] ");
        PrintText(AtCursor, AtCursor, Colour::White, Colour::Black, options[i].label);
        if (options[i].padding > 0)
            PrintText(AtCursor, AtCursor, Colour::Grey, Colour::Black,
                      std::string(static_cast<size_t>(options[i].padding), ' '));
        PrintText(AtCursor, AtCursor, Colour::LightMagenta, Colour::Magenta, " " + Block);
    }
    frameRow(16);
    PrintText(17, 25, Colour::LightMagenta, Colour::Magenta, Block + Repeat(Glyph::LowerHalf, 29) + Block);
}

void OpeningEffect() {
    for (int i = 0; i < 7; ++i) {
        ScrollWindow(5, 20, 11, 59, 1, 7);
        ScrollWindow(12, 20, 17, 59, -1, 7);
        Pause(0.01, false);
    }
}

void ReadGameSettings() {
    auto share = Session.MultiNode ? platform::Share::Shared : platform::Share::None;
    auto lines = TrappedUse([&] { return platform::ReadTextLines(Session.ConfigPath, share, ConfigLines); });
    if (lines.size() < 13) RaiseError(RunError::InputPastEnd);
    Game.ExtraDaysPerDay = NumericValue16(lines[11]);
    Game.PlayAheadStartDay = NumericValue16(lines[12]);
    if (Game.PlayAheadStartDay < 1 || Game.PlayAheadStartDay > 31) Game.PlayAheadStartDay = 31;
    Game.PlayAheadStartDayConfigured = Game.PlayAheadStartDay;
}

void MainLine() {
    SetGameIdentity();
    DoorStartup();
    Session.SessionPhase = Phase::Game;
    Session.TableShown = false;
    ReadGameSettings();
    SeedRandom(TimeOfDay());
    TitleScreen();
    DailyCheck();
    for (;;) {
        MainMenu();
        StartPlay();
    }
}

}  // namespace

void SetGameIdentity() {
    Session.GameTitle = "The Skarnvolden Card Game";
    Session.BaseName = "SKARNVLD";
    Session.VersionText = "v4.1";
    Session.VersionCode = "41";
    Session.NoticeText = "Dealt by the fires of Skarnvolden";
    Session.ShortId = "SK";
    Session.TimeOnRow = 10;
    Session.TimeOnColumn = 12;
    Session.TimeLeftRow = 10;
    Session.TimeLeftColumn = 28;
    Session.TimeForeground = 15;
    Session.TimeBackground = 0;
}

void InstallGameHooks() {
    Hooks.closeSession = [] { CloseGame(); };
    Hooks.showTimeWarning = ShowTimeWarning;
}

int RunProgram(const std::string& commandTail) {
    InstallGameHooks();
    Session.CommandTail = commandTail;
    try {
        try {
            MainLine();
        } catch (const platform::DosError& error) {
            // A run-time error where nothing could be repeated.
            RaiseError(error.number, error.cause);
        } catch (const platform::UnfitFile& error) {
            // A file the door reads whole is a FIFO, a device or too large:
            // the sysop is told which.
            LibraryFailure(error.what(), RunError::PathFileAccess);
        } catch (const std::bad_alloc&) {
            FatalReport(RunError::OutOfMemory);
        } catch (const std::exception& error) {
            LibraryFailure(error.what(), RunError::InternalError);
        }
    } catch (const ProgramEnd&) {
    }
    return 0;
}

void MainMenu() {
    for (;;) {
        DrawMenu();
        for (bool redraw = false; !redraw;) {
            std::string key = UpperCase(InputKey(InputKind::AlphaNumeric).text);
            if (key == "1") {
                OpeningEffect();
                return;
            }
            redraw = true;
            if (key == "2") ShowScoreBoard(true);
            else if (key == "3") ShowHelp(Colour::White);
            else if (key == "4") ConfirmQuit();
            else if (key == "5" || key == "A")
                Session.DisplayMode = Session.DisplayMode == Display::Colour ? Display::Mono : Display::Colour;
            else redraw = false;
        }
    }
}

void ConfirmQuit() {
    for (int row = 11; row <= 15; ++row) PrintText(row, 27, Colour::Keep, Colour::Black, std::string(27, ' '));
    PrintText(11, 30, Colour::White, Colour::Keep, "Do you really want to");
    PrintText(12, 30, Colour::Keep, Colour::Keep, "quit before you play?");
    PrintText(14, 30, Colour::Keep, Colour::Keep, "Choose [Y]es or [N]o ");
    for (;;) {
        std::string key = UpperCase(InputKey(InputKind::Alpha).text);
        if (key == "Y") {
            ClearScreen();
            Session.ExitReason = Exit::QuitBeforePlaying;
            CloseGame();
        }
        if (key == "N") return;
    }
}

void OncePerDayScreen() {
    ClearScreen();
    PrintPlacements({
        {10, 22, Colour::LightMagenta, Colour::Magenta, " " + Repeat(Glyph::LowerHalf, 34) + " "},
        {11, 22, Colour::LightMagenta, Colour::Magenta, " " + Block},
        {AtCursor, AtCursor, Colour::White, Colour::Black, "   THE SKARNVOLDEN CARD GAME    "},
        {AtCursor, AtCursor, Colour::LightMagenta, Colour::Magenta, Block + " "},
        {12, 22, Colour::LightMagenta, Colour::Magenta, " " + Repeat(Glyph::UpperHalf, 34) + " "},
        {14, 20, Colour::White, Colour::Black, "This Game May Only Be Played Once A Day"},
    });
    if (Game.Player.ExtraDaysToday >= Game.ExtraDaysPerDay)
        PrintText(16, 18, Colour::Yellow, Colour::Black, "You've Played Today And Used All Extra Days");
    else PrintText(16, 16, Colour::Yellow, Colour::Black, "And You Have No Missed Days Or Can't Play Ahead");
    Pause(10, true);
    Session.ExitReason = Exit::AlreadyPlayed;
    CloseGame();
}
