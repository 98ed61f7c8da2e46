// The program's main line: from start-up to the game or the end of the session.
#pragma once

#include <cstdint>
#include <string>

// Runs a whole session for the command tail; returns when the program ends
// (its exit code is always 0).
int RunProgram(const std::string& commandTail);

// The game's identity in the session record, set before start-up.
void SetGameIdentity();

// Hands the door framework the game's closing and time warning.
void InstallGameHooks();

void MainMenu();
void ConfirmQuit();
[[noreturn]] void OncePerDayScreen();
// What "Play" leads to once the caller's record is loaded.
void StartPlay();
