// What every fuzz target shares: one game directory for the whole run and a
// fresh fake platform for each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "door/session.h"
#include "tests/fakes.h"

class FuzzSession {
public:
    FuzzSession();
    ~FuzzSession();
    // A remote session with nobody but the fake line on it.
    void MakeRemote();

    fake::Script script;
    fake::Clock clock{script, 16 * 3600, "12-23-2026"};
    fake::Keyboard keyboard{script};
    fake::Line line{script};
};

// The game directory, made once, current for the whole run.
GameDirectory& FuzzDirectory();

// Runs f and swallows the ways a session ends (the program's end, an
// exhausted script); anything else escapes and is a finding.
template <class F>
void Contained(F&& f) {
    try {
        f();
    } catch (const ProgramEnd&) {
    } catch (const fake::ScriptExhausted&) {
    }
}
