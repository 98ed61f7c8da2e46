// The numbered text library, the instructions file and the title screens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/session.h"

// The messages of the text library (data/messages.txt), by number.
namespace Message {
enum Number : int {
    OpeningScreen = 1,
    MidnightTimeCut = 3,
    ColourQuestion = 9,
    CommandLineHelp = 10,
    DropFileKind = 11,
    ConfigurationUnreadable = 13,
    DropFileMissing = 15,
    DropFileUnreadable = 16,
    TimeAllowance = 17,
    InstructionsHeader = 18,
    InstructionsPagePrompt = 19,
    InstructionsEndPrompt = 20,
    CarrierLost = 21,
    SysopChatFrame = 22,
    TimeLimit = 23,
    EditorListScreen = 25,
    EditorRecordForm = 26,
    EditorLeaveQuestion = 27,
    SetupForm = 32,
};
}  // namespace Message

// Draws message n of the text library on both screens (clear: the window is
// cleared first).  It ends the program in three cases: the library is missing
// (error 53) or does not hold message n (error 62), both through the fatal
// report; the carrier drops while it is drawn (as every PrintText); and
// Session.EndAfterMessage is set, as the error trap sets it to show a
// start-up stage's message as its last word, after which the door shuts
// down in grey on black.
void ShowMessage(int n, bool clear);
void ShowHelp(int colour);
void TitleScreen();
void BlindsWipe();

// Message n's bytes out of a whole library file; throws LibraryFault when the
// index has no such entry or points outside the file.
struct LibraryFault {
    std::string what;
};
std::string LibraryMessage(std::string_view library, int n);

// Message n read from the game's text library; a missing library or a
// message it does not hold ends the program (LibraryFailure).
std::string LibraryMessageFile(int n);

// The value a "@" field shows, already placed in its blank field.
std::string FieldText(std::string_view field);
