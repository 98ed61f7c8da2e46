// The PC text console as the door sees it: 80 x 25 cells of a CP437 code and
// a colour attribute, a cursor, and a text window that scrolling and new
// lines stay inside.  This model is the truth: the renderer draws it, the
// chat reads cells back from it, and the tests look at it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 7;  // foreground in bits 0-3, background in bits 4-7
};

class Console {
public:
    static constexpr int Rows = 25;
    static constexpr int Cols = 80;

    Console();

    // Colours used by Write and the clears.  Foreground 0-15, background 0-15
    // (the door only sets 0-7; the ANSI interpreter may set the blink bit).
    void SetForeground(int fg);
    void SetBackground(int bg);
    int Foreground() const { return attr_ & 0x0F; }
    int Background() const { return attr_ >> 4; }
    uint8_t Attr() const { return attr_; }
    void SetAttr(uint8_t attr) { attr_ = attr; }

    // Text window, rows inclusive, 1-based.  New lines and wrap scroll inside it.
    void SetWindow(int top, int bottom);
    int WindowTop() const { return winTop_; }
    int WindowBottom() const { return winBottom_; }

    // Cursor, 1-based.  Locate clamps into the screen.
    void Locate(int row, int col);
    int CursorRow() const { return row_; }
    int CursorCol() const { return col_; }
    void ShowCursor(bool visible);
    bool CursorVisible() const { return cursorVisible_; }

    // Writes bytes as the BASIC console PRINT does: printable codes (every
    // code but the controls below, so box drawing and CP437 glyphs 1-31 show)
    // go into cells in the current attribute; 7 rings the bell, 13 returns to
    // column 1, 10 moves to the next line (scrolling the window at its
    // bottom), 28/29/30/31 move the cursor right/left/up/down.  A character
    // written in column 80 leaves the cursor there with the wrap pending; the
    // next printable character wraps first.
    void Write(std::string_view bytes);
    // Carriage return and line feed together, scrolling the window if needed.
    void NewLine();

    // Clears the text window in the current attribute; cursor to its top left.
    void ClearWindow();
    // Clears all 25 rows in the current attribute; cursor to 1,1.
    void ClearScreen();

    // BIOS scroll of a rectangle (1-based, inclusive).  lines >= 1 scrolls up,
    // lines < 1 scrolls down by its magnitude; the count is taken modulo 256,
    // and a count of 0 or one not smaller than the height blanks the whole
    // rectangle.  Vacated rows are blanks in fillAttr.
    void ScrollRect(int top, int left, int bottom, int right, int lines, uint8_t fillAttr);

    // Horizontal shift of one row: cells left..right move one column toward
    // the outside (direction -1 left, +1 right); the vacated cell is a blank
    // in fillAttr.
    void ShiftRow(int row, int left, int right, int direction, uint8_t fillAttr);

    Cell Read(int row, int col) const;
    void Put(int row, int col, Cell cell);

    // Number of bells rung so far (the renderer sounds them).
    int BellCount() const { return bells_; }
    // Increases on every change, so the renderer can skip unchanged frames.
    uint64_t Version() const { return version_; }

    // Row text as CP437 bytes, for tests and diagnostics.
    std::string RowText(int row) const;

private:
    void PutChar(uint8_t ch);
    void LineFeed();
    void Touch() { ++version_; }

    Cell cells_[Rows][Cols];
    uint8_t attr_ = 7;
    int row_ = 1, col_ = 1;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
    int winTop_ = 1, winBottom_ = Rows;
    int bells_ = 0;
    uint64_t version_ = 1;
};

// The picture as plain UTF-8 text, for output that is no terminal: the
// glyphs the PC shows, each row without its trailing blanks and ended by a
// line feed, the blank rows at the end left out.
std::string PlainText(const Console& console);

}  // namespace platform
