// The sysop's local terminal through ncursesw: draws the console model and
// reads the local keyboard in the PC's key form.  The terminal keeps its
// normal screen (no alternate screen), so whatever was drawn last stays
// visible after the program ends.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/host.h"

struct screen;  // ncurses' SCREEN

namespace platform {

class NcursesTerminal : public Renderer, public Keyboard {
public:
    ~NcursesTerminal() override;
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    // Draws the 80 x 25 model at the terminal's top left (what fits of it),
    // moves the cursor to the model's cursor and sounds any new bell.
    void Draw(const Console& console) override;
    // A line of the program's own under the 25 rows (the monitor's hint),
    // CP437, drawn by the next Draw on a terminal taller than 25 rows.
    void SetLineBelow(std::string_view cp437, uint8_t attr);
    // The terminal's rows as the last Draw found them (0 before any).
    int Height() const { return shownLines_; }
    // The terminal's colour count (0 without colour).
    int Colors() const override { return colors_; }
    // Restores the terminal modes; the picture stays and the cursor goes to
    // the line below the last one drawn (after the text of the last row
    // when the picture reaches the terminal's end), so nothing scrolls.  Later draws and
    // reads do nothing.
    void End() override;

    std::string ReadKey() override;
    bool HasBuffered() const override { return !pending_.empty(); }
    int PollFd() const override { return inFd_; }

private:
    friend std::unique_ptr<NcursesTerminal> OpenLocalTerminal(int inFd, int outFd);
    NcursesTerminal() = default;

    struct RawKey {
        bool ok = false;
        bool code = false;  // a keypad code (KEY_...) rather than a character
        unsigned value = 0;
    };
    RawKey NextRaw();
    bool ReadOne(bool mayWait);
    std::string Translate(const RawKey& key);
    void DrawCell(int row, int col, Cell cell);
    void LastDrawn(int& row, int& endCol) const;

    ::screen* screen_ = nullptr;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    int inFd_ = -1, outFd_ = -1;
    int colors_ = 0;
    bool sixteen_ = false;  // colours 8-15 drawn as such (else bright = bold)
    bool ended_ = false;

    Cell shadow_[Console::Rows][Console::Cols];
    bool shadowValid_ = false;
    int shownLines_ = 0, shownCols_ = 0;
    int bells_ = 0;
    int cursorState_ = -1;
    std::string below_;
    uint8_t belowAttr_ = 7;
    bool belowShown_ = true;

    std::deque<std::string> pending_;
};

// Opens the local terminal on the two descriptors (they stay the caller's;
// the terminal works on duplicates).  nullptr when they are not a terminal
// or the terminal type is unknown: the door then runs headless.
std::unique_ptr<NcursesTerminal> OpenLocalTerminal(int inFd, int outFd);

}  // namespace platform
