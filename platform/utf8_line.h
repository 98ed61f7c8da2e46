// A caller whose terminal shows UTF-8 instead of code page 437: the door's
// CP437 bytes go out as their Unicode characters, and the caller's UTF-8
// keys come in as their CP437 codes.  One byte is one character either way,
// so every screen position and width stays as it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace platform {

// The line with the translation on top.
std::unique_ptr<Line> SpeakUtf8(std::unique_ptr<Line> line);

// The translation of one stretch of output: control codes a terminal acts on
// (NUL, BEL, BS, TAB, LF, CR, ESC) stay as they are, the rest of 1-31 and
// 127 become the PC's symbols, 128-255 their glyphs.
std::string Cp437ToUtf8Screen(std::string_view bytes);

// The caller's keys in UTF-8, decoded a byte at a time.
class Utf8Keys {
public:
    // Takes one byte; appends to keys the CP437 codes of what it completes.
    // A character code page 437 lacks is dropped; a byte that is no UTF-8
    // passes as it is (a terminal that sends CP437 after all).
    void Take(uint8_t byte, std::string& keys);

private:
    char32_t code_ = 0;
    int missing_ = 0;
    std::string pending_;
};

}  // namespace platform
