// The PC's character set (code page 437) in Unicode, for drawing console
// cells on a terminal and for showing the game's CP437 files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph the PC shows for a cell code: 1-31 and 127 are the classic
// symbols (smileys, card suits, arrows), 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t code);

// The code whose glyph is ch, or -1 when code page 437 has none.  A blank
// gives 32 (not 0) and the symbols of 1-31 give their codes.
int UnicodeToCp437(char32_t ch);

// CP437 text to UTF-8 text: bytes 128-255 become their glyphs; bytes 0-127
// stay as they are, so line ends and ANSI sequences keep working.
std::string Cp437ToUtf8(std::string_view text);

// One code point as UTF-8 (appended to out).
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace platform
