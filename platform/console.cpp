#include "platform/console.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

namespace {

bool RowOnScreen(int row) { return row >= 1 && row <= Console::Rows; }
bool ColOnScreen(int col) { return col >= 1 && col <= Console::Cols; }

}  // namespace

Console::Console() = default;

void Console::SetForeground(int fg) {
    // Out-of-range codes (the door's -1 "unchanged") leave the colour alone.
    if (fg < 0 || fg > 15) return;
    attr_ = static_cast<uint8_t>((attr_ & 0xF0) | fg);
    Touch();
}

void Console::SetBackground(int bg) {
    if (bg < 0 || bg > 15) return;
    attr_ = static_cast<uint8_t>((attr_ & 0x0F) | (bg << 4));
    Touch();
}

void Console::SetWindow(int top, int bottom) {
    top = std::clamp(top, 1, Rows);
    bottom = std::clamp(bottom, 1, Rows);
    if (top > bottom) return;
    winTop_ = top;
    winBottom_ = bottom;
    Touch();
}

void Console::Locate(int row, int col) {
    row_ = std::clamp(row, 1, Rows);
    col_ = std::clamp(col, 1, Cols);
    wrapPending_ = false;
    Touch();
}

void Console::ShowCursor(bool visible) {
    cursorVisible_ = visible;
    Touch();
}

void Console::PutChar(uint8_t ch) {
    if (wrapPending_) {
        col_ = 1;
        wrapPending_ = false;
        LineFeed();
    }
    cells_[row_ - 1][col_ - 1] = Cell{ch, attr_};
    if (col_ < Cols)
        ++col_;
    else
        wrapPending_ = true;  // column 80: the wrap waits for the next character
}

// Down one row; at the window's bottom the window scrolls instead.  Below the
// window (the status rows) the cursor moves down to row 25 and stops there.
void Console::LineFeed() {
    if (row_ == winBottom_)
        ScrollRect(winTop_, 1, winBottom_, Cols, 1, attr_);
    else if (row_ < Rows)
        ++row_;
}

void Console::Write(std::string_view bytes) {
    for (char c : bytes) {
        const auto ch = static_cast<uint8_t>(c);
        switch (ch) {
        case 7:
            ++bells_;
            break;
        case 13:
            col_ = 1;
            wrapPending_ = false;
            break;
        case 10:
            col_ = 1;
            wrapPending_ = false;
            LineFeed();
            break;
        case 28:  // right
            if (!wrapPending_ && col_ < Cols) ++col_;
            break;
        case 29:  // left; with a wrap pending the cursor is logically past
                  // column 80, so one step left lands on column 80 itself
            if (wrapPending_)
                wrapPending_ = false;
            else if (col_ > 1)
                --col_;
            break;
        case 30: {  // up, inside the window when the cursor is in it
            const int top = row_ >= winTop_ && row_ <= winBottom_ ? winTop_ : 1;
            if (row_ > top) --row_;
            wrapPending_ = false;
            break;
        }
        case 31: {  // down
            const int bottom = row_ >= winTop_ && row_ <= winBottom_ ? winBottom_ : Rows;
            if (row_ < bottom) ++row_;
            wrapPending_ = false;
            break;
        }
        default:
            PutChar(ch);
            break;
        }
    }
    Touch();
}

void Console::NewLine() {
    col_ = 1;
    wrapPending_ = false;
    LineFeed();
    Touch();
}

void Console::ClearWindow() {
    ScrollRect(winTop_, 1, winBottom_, Cols, 0, attr_);
    Locate(winTop_, 1);
}

void Console::ClearScreen() {
    ScrollRect(1, 1, Rows, Cols, 0, attr_);
    Locate(1, 1);
}

void Console::ScrollRect(int top, int left, int bottom, int right, int lines, uint8_t fillAttr) {
    top = std::clamp(top, 1, Rows);
    bottom = std::clamp(bottom, 1, Rows);
    left = std::clamp(left, 1, Cols);
    right = std::clamp(right, 1, Cols);
    if (top > bottom || left > right) return;

    // The BIOS takes the count in one byte: service 6 scrolls up, 7 down.
    const bool up = lines >= 1;
    const int count = (up ? lines : -lines) % 256;
    const int height = bottom - top + 1;
    const Cell blank{' ', fillAttr};
    const auto blankRow = [&](int r) {
        std::fill(&cells_[r - 1][left - 1], &cells_[r - 1][right], blank);
    };
    const auto copyRow = [&](int from, int to) {
        std::copy(&cells_[from - 1][left - 1], &cells_[from - 1][right], &cells_[to - 1][left - 1]);
    };

    if (count == 0 || count >= height) {
        for (int r = top; r <= bottom; ++r) blankRow(r);
    } else if (up) {
        for (int r = top; r <= bottom - count; ++r) copyRow(r + count, r);
        for (int r = bottom - count + 1; r <= bottom; ++r) blankRow(r);
    } else {
        for (int r = bottom; r >= top + count; --r) copyRow(r - count, r);
        for (int r = top; r < top + count; ++r) blankRow(r);
    }
    Touch();
}

void Console::ShiftRow(int row, int left, int right, int direction, uint8_t fillAttr) {
    if (!RowOnScreen(row)) return;
    left = std::clamp(left, 1, Cols);
    right = std::clamp(right, 1, Cols);
    if (left > right || direction == 0) return;
    Cell* first = &cells_[row - 1][left - 1];
    Cell* last = &cells_[row - 1][right - 1];
    if (direction < 0) {
        std::copy(first + 1, last + 1, first);
        *last = Cell{' ', fillAttr};
    } else {
        std::copy_backward(first, last, last + 1);
        *first = Cell{' ', fillAttr};
    }
    Touch();
}

Cell Console::Read(int row, int col) const {
    if (!RowOnScreen(row) || !ColOnScreen(col)) return Cell{};
    return cells_[row - 1][col - 1];
}

void Console::Put(int row, int col, Cell cell) {
    if (!RowOnScreen(row) || !ColOnScreen(col)) return;
    cells_[row - 1][col - 1] = cell;
    Touch();
}

std::string Console::RowText(int row) const {
    if (!RowOnScreen(row)) return {};
    std::string text(Cols, ' ');
    for (int c = 0; c < Cols; ++c) text[c] = static_cast<char>(cells_[row - 1][c].ch);
    return text;
}

std::string PlainText(const Console& console) {
    std::string text, blankRows;
    for (int row = 1; row <= Console::Rows; ++row) {
        std::string line;
        int end = Console::Cols;
        while (end > 0 && (console.Read(row, end).ch == ' ' || console.Read(row, end).ch == 0)) --end;
        for (int col = 1; col <= end; ++col) AppendUtf8(line, Cp437ToUnicode(console.Read(row, col).ch));
        if (line.empty()) {
            blankRows += '\n';
        } else {
            text += blankRows + line + '\n';
            blankRows.clear();
        }
    }
    return text;
}

}  // namespace platform
