// What the framework asks of the program built on it.  The door framework
// runs a session, but how a session closes, what the time warning looks
// like and which sysop tools the command words start belong to the program
// above it; the program fills in these hooks before it runs a session.
#pragma once

#include <string>

struct DoorHooks {
    // Closes the session the program's way (closing lines, the log line,
    // DoorShutdown).  Must not return.
    void (*closeSession)() = nullptr;
    // Draws the warning that the caller's time is nearly up.
    void (*showTimeWarning)() = nullptr;
    // The setup program (SETUP, or no configuration file) and the player
    // data editor (EDIT).  Both end the program.
    void (*runSetup)(const std::string& commandTail) = nullptr;
    void (*runEditor)() = nullptr;
};

extern DoorHooks Hooks;

// The framework's calls through the hooks (the warning's is DrawTimeWarning,
// door/time_warning.h).  Without a hook a session simply shuts down, and a
// missing warning draws nothing.
[[noreturn]] void CloseSession();
[[noreturn]] void StartSetup(const std::string& commandTail);
[[noreturn]] void StartEditor();
