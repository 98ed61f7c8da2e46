// The sysop's local screen of a session.  Two programs are built from the
// door: skarnvld-console draws the screen with the terminal library, and
// skarnvld, which a board starts for every node, has no terminal library in
// it at all (loading one would cost each of hundreds of idle nodes its
// pages), so where a session has a local screen it hands the process over
// to skarnvld-console.
#pragma once

#include <memory>

#include "platform/terminal.h"

constexpr const char* kConsoleProgram = "skarnvld-console";

// The local terminal on the two descriptors, or nullptr (headless).  argv:
// the program's words, for skarnvld-console.  `required`: the session cannot
// go on without it (a start-up failure when it cannot be had).
std::unique_ptr<platform::NcursesTerminal> OpenLocalConsole(int inFd, int outFd, char** argv, bool required);
