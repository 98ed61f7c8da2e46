#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/serial.h"

// The function-like macros of curses.h (clear(), erase(), move() ...) would
// rewrite member calls of the standard containers.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines short lower-case capability macros

namespace platform {

namespace {

// How long a lone ESC waits for the key that may follow it (Alt-K arrives as
// ESC then "k").
constexpr int kEscapeWaitMs = 50;
// Bells sounded per frame at most, so a burst of them cannot flood the terminal.
constexpr int kMaxBellsPerDraw = 8;
// Keys taken ahead of the door in one ReadKey at most.
constexpr int kMaxReadAhead = 64;

constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Key sequences of the common terminals that a terminal description may not
// list (tmux sends VT220 Home/End whatever TERM says; consoles and putty send
// other function-key forms).  Added only where the description has nothing.
struct ExtraKey {
    const char* seq;
    int code;
};
const ExtraKey kExtraKeys[] = {
    {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},     {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},     {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},    {"\033[F", KEY_END},      {"\033OH", KEY_HOME},    {"\033OF", KEY_END},
    {"\033[1~", KEY_HOME},   {"\033[4~", KEY_END},     {"\033[7~", KEY_HOME},   {"\033[8~", KEY_END},
    {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},      {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
    {"\033OP", KEY_F(1)},    {"\033OQ", KEY_F(2)},     {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},   {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
    {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},   {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},
    {"\033[20~", KEY_F(9)},  {"\033[21~", KEY_F(10)},  {"\033[[A", KEY_F(1)},   {"\033[[B", KEY_F(2)},
    {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},    {"\033[[E", KEY_F(5)},
};

short CursesColor(int pc) { return static_cast<short>(kPcToCurses[pc & 7] + (pc & 8)); }

std::string Extended(char scan) { return std::string{'\0', scan}; }

// Wide characters need a character-type locale; a program started with none
// gets C.UTF-8.  Only LC_CTYPE is taken from the environment, so number and
// date formatting elsewhere stay as the program expects them.
void EnsureCharacterLocale() {
    std::setlocale(LC_CTYPE, "");
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    if (now == nullptr || std::strcmp(now, "C") == 0 || std::strcmp(now, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The glyph to draw for a cell code: its Unicode form when the locale can show
// it, else a plain ASCII stand-in.
wchar_t DrawableGlyph(uint8_t code) {
    const char32_t u = Cp437ToUnicode(code);
    if (wcwidth(static_cast<wchar_t>(u)) == 1) return static_cast<wchar_t>(u);
    if (code == 179 || code == 186) return L'|';
    if (code == 196 || code == 205) return L'-';
    if (code >= 179 && code <= 218) return L'+';
    if ((code >= 176 && code <= 178) || (code >= 219 && code <= 223)) return L'#';
    if (code == 0 || code == 255) return L' ';
    return L'?';
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// tputs hands its bytes to a plain function; this is where they collect.
std::string* tputsSink = nullptr;
int CollectByte(int ch) {
    tputsSink->push_back(static_cast<char>(ch));
    return ch;
}

// Empties a string capability in place.  ncurses keeps its own copy of the
// terminal description behind the public capability names; tigetstr gives
// that copy, so both are emptied.
void EmptyCapability(const char* name, char*& publicCopy) {
    char* own = tigetstr(name);
    if (own != nullptr && own != reinterpret_cast<char*>(-1)) *own = '\0';
    publicCopy = nullptr;
}

// newterm has queued the switch to the alternate screen.  Send it out with a
// first refresh, switch straight back, and empty both strings: the door draws
// on the normal screen, and endwin leaves the last picture standing.  The
// next refresh clears and redraws the normal screen.
void LeaveAlternateScreen(int outFd) {
    std::string back;
    if (enter_ca_mode != nullptr && *enter_ca_mode != '\0' && exit_ca_mode != nullptr) {
        tputsSink = &back;
        tputs(exit_ca_mode, 1, CollectByte);
        tputsSink = nullptr;
    }
    EmptyCapability("smcup", enter_ca_mode);
    EmptyCapability("rmcup", exit_ca_mode);
    if (!back.empty()) {
        wrefresh(stdscr);
        WriteAll(outFd, back);
        clearok(curscr, TRUE);
    }
}

bool SameCell(Cell a, Cell b) { return a.ch == b.ch && a.attr == b.attr; }

}  // namespace

std::unique_ptr<NcursesTerminal> OpenLocalTerminal(int inFd, int outFd) {
    if (!isatty(inFd) || !isatty(outFd)) return nullptr;
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return nullptr;

    EnsureCharacterLocale();

    const int in = fcntl(inFd, F_DUPFD_CLOEXEC, 0);
    const int out = fcntl(outFd, F_DUPFD_CLOEXEC, 0);
    std::FILE* fin = in >= 0 ? fdopen(in, "r") : nullptr;
    std::FILE* fout = out >= 0 ? fdopen(out, "w") : nullptr;
    const auto fail = [&]() -> std::unique_ptr<NcursesTerminal> {
        if (fin != nullptr)
            std::fclose(fin);
        else if (in >= 0)
            close(in);
        if (fout != nullptr)
            std::fclose(fout);
        else if (out >= 0)
            close(out);
        return nullptr;
    };
    if (fin == nullptr || fout == nullptr) return fail();

    SCREEN* scr = newterm(nullptr, fout, fin);
    if (scr == nullptr) return fail();
    set_term(scr);

    std::unique_ptr<NcursesTerminal> t(new NcursesTerminal());
    t->screen_ = scr;
    t->in_ = fin;
    t->out_ = fout;
    t->inFd_ = in;
    t->outFd_ = out;

    LeaveAlternateScreen(out);

    cbreak();  // keeps ISIG: the sysop can still interrupt the door locally
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    set_escdelay(kEscapeWaitMs);
    for (const ExtraKey& k : kExtraKeys)
        if (key_defined(k.seq) == 0) define_key(k.seq, k.code);

    if (has_colors() && start_color() == OK) {
        // Also keeps endwin from blanking the terminal's last line on exit.
        use_default_colors();
        t->colors_ = COLORS;
        t->sixteen_ = COLORS >= 16 && COLOR_PAIRS > 128;
        const int fgCount = t->sixteen_ ? 16 : 8;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < fgCount; ++fg) {
                const int pair = 1 + bg * fgCount + fg;
                if (pair < COLOR_PAIRS) init_pair(static_cast<short>(pair), CursesColor(fg), CursesColor(bg));
            }
    }
    DrawingOnTerminal(out);
    return t;
}

NcursesTerminal::~NcursesTerminal() {
    End();
    if (screen_ != nullptr) delscreen(screen_);
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
}

void NcursesTerminal::End() {
    if (ended_ || screen_ == nullptr) return;
    ended_ = true;
    set_term(screen_);
    const int height = LINES;
    int lastRow = -1, endCol = 0;
    LastDrawn(lastRow, endCol);
    if (belowShown_ && !below_.empty() && height > Console::Rows) {
        lastRow = Console::Rows;
        endCol = static_cast<int>(below_.size());
    }
    endwin();
    // endwin leaves the cursor on the terminal's last line.  The sysop's
    // shell prompt belongs right below the last line drawn; where that is
    // the terminal's last row, it goes after the text there, as a new line
    // would scroll the top of the picture away.
    if (lastRow >= 0 && cursor_address != nullptr) {
        const char* move = lastRow + 1 < height ? tiparm(cursor_address, lastRow + 1, 0)
                                                : tiparm(cursor_address, lastRow, std::min(endCol, shownCols_ - 1));
        if (move != nullptr) WriteAll(outFd_, move);
    }
    // What was held back from standard error meanwhile goes below the picture.
    DrawingOnTerminal(-1);
}

void NcursesTerminal::SetLineBelow(std::string_view cp437, uint8_t attr) {
    if (below_ == cp437 && belowAttr_ == attr) return;
    below_.assign(cp437.substr(0, Console::Cols));
    belowAttr_ = attr;
    belowShown_ = false;
}

// The last row of the terminal (from 0) that shows something of the picture
// (a character, or a coloured background), and the column after the last
// such cell on it; the row is -1 when nothing was drawn.
void NcursesTerminal::LastDrawn(int& row, int& endCol) const {
    row = -1;
    if (!shadowValid_) return;
    const int rows = std::min(Console::Rows, shownLines_);
    const int cols = std::min(Console::Cols, shownCols_);
    for (int r = rows - 1; r >= 0 && row < 0; --r)
        for (int c = cols - 1; c >= 0; --c) {
            const Cell cell = shadow_[r][c];
            const bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 255;
            if (!blank || (cell.attr & 0x70) != 0) {
                row = r;
                endCol = c + 1;
                break;
            }
        }
}

void NcursesTerminal::DrawCell(int row, int col, Cell cell) {
    static const auto glyphs = [] {
        std::array<wchar_t, 256> g{};
        for (int i = 0; i < 256; ++i) g[i] = DrawableGlyph(static_cast<uint8_t>(i));
        return g;
    }();
    const int fg = cell.attr & 0x0F;
    const int bg = (cell.attr >> 4) & 0x07;
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (colors_ >= 8) {
        if (sixteen_) {
            pair = static_cast<short>(1 + bg * 16 + fg);
        } else {
            pair = static_cast<short>(1 + bg * 8 + (fg & 7));
            if (fg & 8) attrs |= A_BOLD;
        }
        if (pair >= COLOR_PAIRS) pair = 0;
    } else {
        if (fg & 8) attrs |= A_BOLD;
        if (bg != 0) attrs |= A_REVERSE;
    }
    if (cell.attr & 0x80) attrs |= A_BLINK;

    const wchar_t text[2] = {glyphs[cell.ch], L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &cc);  // the bottom-right corner reports ERR but is drawn
}

void NcursesTerminal::Draw(const Console& console) {
    if (ended_) return;
    set_term(screen_);
    if (LINES != shownLines_ || COLS != shownCols_) {
        shownLines_ = LINES;
        shownCols_ = COLS;
        shadowValid_ = false;
    }
    const int rows = std::min(Console::Rows, LINES);
    const int cols = std::min(Console::Cols, COLS);
    if (!shadowValid_) belowShown_ = false;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const Cell cell = console.Read(r + 1, c + 1);
            if (shadowValid_ && SameCell(cell, shadow_[r][c])) continue;
            DrawCell(r, c, cell);
            shadow_[r][c] = cell;
        }
    shadowValid_ = true;
    if (!belowShown_ && LINES > Console::Rows) {
        for (int c = 0; c < cols; ++c) {
            const auto ch = c < static_cast<int>(below_.size()) ? static_cast<uint8_t>(below_[c]) : uint8_t{' '};
            DrawCell(Console::Rows, c, below_.empty() ? Cell{} : Cell{ch, belowAttr_});
        }
        belowShown_ = true;
    }

    if (rows > 0 && cols > 0)
        wmove(stdscr, std::min(console.CursorRow(), rows) - 1, std::min(console.CursorCol(), cols) - 1);
    const int want = console.CursorVisible() ? 1 : 0;
    if (want != cursorState_) {
        curs_set(want);
        cursorState_ = want;
    }
    wrefresh(stdscr);

    const int rung = console.BellCount() - bells_;
    for (int i = 0; i < std::min(rung, kMaxBellsPerDraw); ++i) beep();
    bells_ = console.BellCount();
}

NcursesTerminal::RawKey NcursesTerminal::NextRaw() {
    wint_t ch = 0;
    const int rc = wget_wch(stdscr, &ch);
    if (rc == ERR) return {};
    return RawKey{true, rc == KEY_CODE_YES, static_cast<unsigned>(ch)};
}

std::string NcursesTerminal::Translate(const RawKey& key) {
    if (key.code) {
        const int code = static_cast<int>(key.value);
        if (code >= KEY_F(1) && code <= KEY_F(10)) return Extended(static_cast<char>(Scan::F1 + (code - KEY_F(1))));
        switch (code) {
            case KEY_UP: return Extended(Scan::Up);
            case KEY_DOWN: return Extended(Scan::Down);
            case KEY_LEFT: return Extended(Scan::Left);
            case KEY_RIGHT: return Extended(Scan::Right);
            case KEY_HOME:
            case KEY_FIND:
            case KEY_A1: return Extended(Scan::Home);
            case KEY_END:
            case KEY_SELECT:
            case KEY_C1: return Extended(Scan::End);
            case KEY_PPAGE:
            case KEY_A3: return Extended(Scan::PageUp);
            case KEY_NPAGE:
            case KEY_C3: return Extended(Scan::PageDown);
            case KEY_IC: return Extended(Scan::Insert);
            case KEY_DC: return Extended(Scan::Delete);
            case KEY_BACKSPACE: return "\b";
            case KEY_ENTER: return "\r";
            case KEY_RESIZE:
                // What stays on the terminal is repainted now; the next frame
                // redraws every cell.
                shadowValid_ = false;
                clearok(curscr, TRUE);
                wrefresh(stdscr);
                return {};
            default: return {};
        }
    }
    const unsigned ch = key.value;
    if (ch == Key::Backspace || ch == Key::Delete) return "\b";
    if (ch == Key::LineFeed || ch == Key::Enter) return "\r";
    if (ch == 0) return {};  // NUL would read as the start of an extended key
    if (ch < 128) return std::string(1, static_cast<char>(ch));
    // A UTF-8 terminal sends the glyph of a PC character; take its code back.
    const int code = UnicodeToCp437(static_cast<char32_t>(ch));
    if (code >= 128) return std::string(1, static_cast<char>(code));
    return {};
}

// Reads one key from ncurses into pending_ (an ESC and the key after it count
// as one read).  False when nothing was there.
bool NcursesTerminal::ReadOne(bool mayWait) {
    const RawKey key = NextRaw();
    if (!key.ok) return false;
    if (key.code || key.value != Key::Escape) {
        std::string t = Translate(key);
        if (!t.empty()) pending_.push_back(std::move(t));
        return true;
    }
    RawKey next = NextRaw();
    if (!next.ok && mayWait) {
        pollfd p{inFd_, POLLIN, 0};
        if (poll(&p, 1, kEscapeWaitMs) > 0) next = NextRaw();
    }
    if (next.ok && !next.code && (next.value == 'k' || next.value == 'K')) {
        pending_.push_back(Extended(Scan::AltK));
        return true;
    }
    pending_.push_back("\x1b");
    if (next.ok) {
        std::string t = Translate(next);
        if (!t.empty()) pending_.push_back(std::move(t));
    }
    return true;
}

std::string NcursesTerminal::ReadKey() {
    if (ended_) return {};
    set_term(screen_);
    if (pending_.empty()) {
        for (int i = 0; i < kMaxReadAhead && pending_.empty(); ++i)
            if (!ReadOne(true)) break;
        // After ESC and a key that is not "k", ncurses may hold further bytes
        // it read ahead, which poll() on the descriptor cannot see: take them
        // now so HasBuffered reports them.
        if (pending_.size() > 1)
            for (int i = 0; i < kMaxReadAhead; ++i)
                if (!ReadOne(false)) break;
    }
    if (pending_.empty()) return {};
    std::string key = std::move(pending_.front());
    pending_.pop_front();
    return key;
}

}  // namespace platform
