// The console device as ANSI.SYS drives it: title screens are written raw to
// it, and their escape sequences move the cursor, erase and set colours on
// the console model.  Everything stays inside the console's text window, so
// the sysop's status rows below it are never touched.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/console.h"

namespace platform {

// PC colour numbers 0-7 have red and blue swapped against ANSI's; the swap is
// its own inverse, so the one table turns either into the other.
inline constexpr std::array<int, 8> kSwapRedBlue = {0, 4, 2, 6, 1, 5, 3, 7};

class AnsiInterpreter {
public:
    // Starts in the console's current colours, which is what the caller's
    // terminal also has when the same bytes reach it.
    explicit AnsiInterpreter(Console& console);

    // Bytes may end anywhere, even inside an escape sequence; the next Feed
    // carries on from there.
    void Feed(std::string_view bytes);

    // The colours the next glyph is drawn in, as a PC attribute: what the
    // terminal is left in when the bytes end.
    uint8_t Attr() const;

private:
    enum class State { Text, Escape, EscapeIntermediate, Csi };
    static constexpr int MaxParams = 16;
    static constexpr int MaxValue = 9999;

    void Byte(uint8_t ch);
    void TextByte(uint8_t ch);
    void Glyph(uint8_t ch);
    void StartSequence();
    void Dispatch(uint8_t final);
    void SelectGraphicRendition();
    void EraseDisplay(int mode);
    void EraseLine(int mode);
    int Param(int index, int fallback) const;
    int Row() const;
    int NextRow(int row);
    void MoveTo(int row, int col);
    bool WrapPending() const;

    Console& con_;
    State state_ = State::Text;

    std::array<int, MaxParams> params_{};
    int paramCount_ = 0;
    bool odd_ = false;  // private marker or intermediate byte: not ours

    int fg_ = 7, bg_ = 0;  // PC colours 0-7
    bool bold_ = false, blink_ = false, reverse_ = false;

    int savedRow_ = 1, savedCol_ = 1;
    // A glyph written in column 80 leaves the wrap for the next glyph, as the
    // caller's terminal does, so a full-width line followed by CR LF does not
    // skip a row.
    bool wrapPending_ = false;
    int wrapRow_ = 0;
};

}  // namespace platform
