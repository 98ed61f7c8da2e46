// The keys as the door reads them, by name: a key is one byte, or for the
// keys a PC keyboard has no character for (function, cursor and editing
// keys) a NUL followed by the key's scan code, as the PC's BIOS gave them.
// The local terminal's keys are put into this form (platform/terminal.cpp);
// the door, the sysop's tools and their tests read it.
#pragma once

#include <string_view>

// The control characters among the keys and in what is written.
namespace Key {
enum Code : char {
    Bell = 7,  // Ctrl-G, which a line entry takes as Backspace
    Backspace = 8,
    LineFeed = 10,
    Enter = 13,
    Escape = 27,
    Delete = 127,
};
}  // namespace Key

// Whether a key read is the one control key code.
constexpr bool IsKey(std::string_view key, char code) { return key.size() == 1 && key[0] == code; }

// The second byte of an extended key.
namespace Scan {
enum Code : char {
    F1 = ';',
    F2 = '<',
    F7 = 'A',
    F10 = 'D',
    AltK = '%',
    Home = 'G',
    Up = 'H',
    PageUp = 'I',
    Left = 'K',
    Right = 'M',
    End = 'O',
    Down = 'P',
    PageDown = 'Q',
    Insert = 'R',
    Delete = 'S',
};
}  // namespace Scan
