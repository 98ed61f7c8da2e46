#include "platform/ansi.h"

#include <algorithm>

namespace platform {

AnsiInterpreter::AnsiInterpreter(Console& console) : con_(console) {
    const uint8_t a = console.Attr();
    fg_ = a & 7;
    bold_ = (a & 0x08) != 0;
    bg_ = (a >> 4) & 7;
    blink_ = (a & 0x80) != 0;
}

void AnsiInterpreter::Feed(std::string_view bytes) {
    for (char c : bytes) Byte(static_cast<uint8_t>(c));
}

void AnsiInterpreter::Byte(uint8_t ch) {
    switch (state_) {
    case State::Text:
        TextByte(ch);
        return;
    case State::Escape:
    case State::EscapeIntermediate:
        if (ch == 27) {
            state_ = State::Escape;
        } else if (ch == '[' && state_ == State::Escape) {
            StartSequence();
        } else if (ch >= 0x20 && ch <= 0x2F) {
            state_ = State::EscapeIntermediate;  // e.g. a character set choice
        } else {
            // The final byte of a sequence we do not keep: dropped.  A control
            // byte ends the sequence and still acts.
            state_ = State::Text;
            if (ch < 0x20) TextByte(ch);
        }
        return;
    case State::Csi:
        break;
    }

    if (ch >= '0' && ch <= '9') {
        int& p = params_[paramCount_ - 1];
        p = std::min(p * 10 + (ch - '0'), MaxValue);
    } else if (ch == ';') {
        if (paramCount_ < MaxParams)
            ++paramCount_;
        else
            odd_ = true;  // more parameters than any sequence here takes
    } else if ((ch >= 0x3A && ch <= 0x3F) || (ch >= 0x20 && ch <= 0x2F)) {
        odd_ = true;  // private modes, sub-parameters, intermediates
    } else if (ch >= 0x40 && ch <= 0x7E) {
        state_ = State::Text;
        if (!odd_) Dispatch(ch);
    } else if (ch == 27) {
        state_ = State::Escape;  // a new sequence abandons the broken one
    } else {
        state_ = State::Text;  // garbled: drop the sequence, keep the byte
        TextByte(ch);
    }
}

void AnsiInterpreter::StartSequence() {
    state_ = State::Csi;
    params_.fill(0);
    paramCount_ = 1;
    odd_ = false;
}

void AnsiInterpreter::TextByte(uint8_t ch) {
    const int row = Row(), col = con_.CursorCol();
    switch (ch) {
    case 27:
        state_ = State::Escape;
        return;
    case 13:
        MoveTo(row, 1);
        return;
    case 10:
        MoveTo(NextRow(row), col);
        return;
    case 8:
        MoveTo(row, std::max(1, col - 1));
        return;
    case 9:
        MoveTo(row, std::min(Console::Cols, ((col - 1) / 8 + 1) * 8 + 1));
        return;
    case 7:
        con_.Write("\a");
        return;
    default:
        Glyph(ch);
        return;
    }
}

void AnsiInterpreter::Glyph(uint8_t ch) {
    int row = Row(), col = con_.CursorCol();
    if (WrapPending()) {
        row = NextRow(row);
        col = 1;
    }
    con_.Put(row, col, Cell{ch, Attr()});
    if (col < Console::Cols) {
        MoveTo(row, col + 1);
    } else {
        MoveTo(row, col);
        wrapPending_ = true;
        wrapRow_ = row;
    }
}

bool AnsiInterpreter::WrapPending() const {
    // Anyone else moving the console cursor meanwhile cancels the wrap.
    return wrapPending_ && con_.CursorRow() == wrapRow_ && con_.CursorCol() == Console::Cols;
}

// The row below row, scrolling the window when row is its last (or below it).
int AnsiInterpreter::NextRow(int row) {
    const int top = con_.WindowTop(), bottom = con_.WindowBottom();
    if (row >= bottom) {
        con_.ScrollRect(top, 1, bottom, Console::Cols, 1, Attr());
        return bottom;
    }
    return std::max(row + 1, top);
}

void AnsiInterpreter::MoveTo(int row, int col) {
    con_.Locate(std::clamp(row, con_.WindowTop(), con_.WindowBottom()),
                std::clamp(col, 1, Console::Cols));
    wrapPending_ = false;
}

// The cursor row, taken as inside the window when something else left it
// below (on the status rows).
int AnsiInterpreter::Row() const {
    return std::clamp(con_.CursorRow(), con_.WindowTop(), con_.WindowBottom());
}

int AnsiInterpreter::Param(int index, int fallback) const {
    if (index >= paramCount_ || params_[index] == 0) return fallback;
    return params_[index];
}

void AnsiInterpreter::Dispatch(uint8_t final) {
    const int row = Row(), col = con_.CursorCol();
    switch (final) {
    case 'H':
    case 'f':
        MoveTo(Param(0, 1), Param(1, 1));
        break;
    case 'A':
        MoveTo(row - Param(0, 1), col);
        break;
    case 'B':
        MoveTo(row + Param(0, 1), col);
        break;
    case 'C':
        MoveTo(row, col + Param(0, 1));
        break;
    case 'D':
        MoveTo(row, col - Param(0, 1));
        break;
    case 's':
        savedRow_ = row;
        savedCol_ = col;
        break;
    case 'u':
        MoveTo(savedRow_, savedCol_);
        break;
    case 'J':
        EraseDisplay(Param(0, 0));
        break;
    case 'K':
        EraseLine(Param(0, 0));
        break;
    case 'm':
        SelectGraphicRendition();
        break;
    default:
        break;  // device reports, key redefinition and the like: not for a title screen
    }
}

void AnsiInterpreter::EraseDisplay(int mode) {
    const int top = con_.WindowTop(), bottom = con_.WindowBottom();
    const int row = Row(), col = con_.CursorCol();
    const Cell blank{' ', Attr()};
    switch (mode) {
    case 2:
        con_.ScrollRect(top, 1, bottom, Console::Cols, 0, blank.attr);
        MoveTo(top, 1);
        return;
    case 0:
        for (int c = col; c <= Console::Cols; ++c) con_.Put(row, c, blank);
        if (row < bottom) con_.ScrollRect(row + 1, 1, bottom, Console::Cols, 0, blank.attr);
        break;
    case 1:
        if (row > top) con_.ScrollRect(top, 1, row - 1, Console::Cols, 0, blank.attr);
        for (int c = 1; c <= col; ++c) con_.Put(row, c, blank);
        break;
    default:
        return;
    }
    wrapPending_ = false;
}

void AnsiInterpreter::EraseLine(int mode) {
    const int row = Row(), col = con_.CursorCol();
    int from = col, to = Console::Cols;
    if (mode == 1) {
        from = 1;
        to = col;
    } else if (mode == 2) {
        from = 1;
    } else if (mode != 0) {
        return;
    }
    for (int c = from; c <= to; ++c) con_.Put(row, c, Cell{' ', Attr()});
    wrapPending_ = false;
}

void AnsiInterpreter::SelectGraphicRendition() {
    for (int i = 0; i < paramCount_; ++i) {
        const int p = params_[i];
        if (p == 0) {
            fg_ = 7;
            bg_ = 0;
            bold_ = blink_ = reverse_ = false;
        } else if (p == 1) {
            bold_ = true;
        } else if (p == 5) {
            blink_ = true;
        } else if (p == 7) {
            reverse_ = true;
        } else if (p == 22) {
            bold_ = false;
        } else if (p == 25) {
            blink_ = false;
        } else if (p == 27) {
            reverse_ = false;
        } else if (p >= 30 && p <= 37) {
            fg_ = kSwapRedBlue[p - 30];
        } else if (p == 39) {
            fg_ = 7;
        } else if (p >= 40 && p <= 47) {
            bg_ = kSwapRedBlue[p - 40];
        } else if (p == 49) {
            bg_ = 0;
        }
        // 8 (concealed), underline and the rest have no PC attribute.
    }
}

uint8_t AnsiInterpreter::Attr() const {
    const int fore = reverse_ ? bg_ : fg_;
    const int back = reverse_ ? fg_ : bg_;
    return static_cast<uint8_t>((fore | (bold_ ? 8 : 0)) | (back << 4) | (blink_ ? 0x80 : 0));
}

}  // namespace platform
