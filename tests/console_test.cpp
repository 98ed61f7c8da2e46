// The console model: the PRINT-style writer, the text window, the BIOS-style
// rectangle scroll and the row shift.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

using platform::Cell;
using platform::Console;

namespace {

// Row r holds the letter 'A' + r - 1 in attribute r in every column.
void FillRows(Console& con) {
    for (int r = 1; r <= Console::Rows; ++r)
        for (int c = 1; c <= Console::Cols; ++c)
            con.Put(r, c, Cell{static_cast<uint8_t>('A' + r - 1), static_cast<uint8_t>(r)});
}

char Letter(const Console& con, int row, int col) { return static_cast<char>(con.Read(row, col).ch); }

class ConsoleTest : public ::testing::Test {
protected:
    Console con;
};

TEST_F(ConsoleTest, StartsBlankGreyOnBlackWithCursorHome) {
    EXPECT_EQ(con.RowText(1), std::string(80, ' '));
    EXPECT_EQ(con.Read(25, 80).attr, 7);
    EXPECT_EQ(con.CursorRow(), 1);
    EXPECT_EQ(con.CursorCol(), 1);
    EXPECT_TRUE(con.CursorVisible());
}

TEST_F(ConsoleTest, WriteUsesCurrentColoursAndShowsGlyphCodes) {
    con.SetForeground(14);
    con.SetBackground(1);
    con.Locate(3, 10);
    con.Write(std::string("A\x01\x08\x1b\xc9", 5));  // 8 and 27 are glyphs here, not controls
    EXPECT_EQ(con.RowText(3).substr(9, 5), std::string("A\x01\x08\x1b\xc9", 5));
    EXPECT_EQ(con.Read(3, 10).attr, 0x1E);
    EXPECT_EQ(con.CursorCol(), 15);
    con.SetForeground(-1);  // "unchanged"
    EXPECT_EQ(con.Attr(), 0x1E);
}

TEST_F(ConsoleTest, ControlCodesMoveTheCursor) {
    struct Case {
        const char* name;
        std::string bytes;
        int row, col;
    };
    const Case cases[] = {
        {"CR", "abc\r", 5, 1},
        {"LF goes to the start of the next line", "abc\n", 6, 1},
        {"right", "\x1c\x1c", 5, 12},
        {"left", "\x1d", 5, 9},
        {"up", "\x1e", 4, 10},
        {"down", "\x1f", 6, 10},
    };
    for (const Case& c : cases) {
        Console fresh;
        fresh.Locate(5, 10);
        fresh.Write(c.bytes);
        EXPECT_EQ(fresh.CursorRow(), c.row) << c.name;
        EXPECT_EQ(fresh.CursorCol(), c.col) << c.name;
    }
}

TEST_F(ConsoleTest, CursorMovesStopAtTheEdges) {
    con.SetWindow(1, 23);
    con.Locate(1, 1);
    con.Write("\x1d\x1e");
    EXPECT_EQ(con.CursorRow(), 1);
    EXPECT_EQ(con.CursorCol(), 1);
    con.Locate(23, 80);
    con.Write("\x1c\x1f");  // down stays inside the window
    EXPECT_EQ(con.CursorRow(), 23);
    EXPECT_EQ(con.CursorCol(), 80);
    con.Locate(99, -4);
    EXPECT_EQ(con.CursorRow(), 25);
    EXPECT_EQ(con.CursorCol(), 1);
}

TEST_F(ConsoleTest, BellIsCountedNotWritten) {
    con.Write("\a\ax");
    EXPECT_EQ(con.BellCount(), 2);
    EXPECT_EQ(con.RowText(1).substr(0, 2), "x ");
}

TEST_F(ConsoleTest, WrapAtTheWindowBottomScrollsOnlyTheWindow) {
    FillRows(con);
    con.SetWindow(1, 23);
    con.SetAttr(0x17);
    con.Locate(23, 79);
    con.Write("12");
    // Column 80 written: the wrap waits, nothing has scrolled yet.
    EXPECT_EQ(con.CursorRow(), 23);
    EXPECT_EQ(con.CursorCol(), 80);
    EXPECT_EQ(Letter(con, 1, 1), 'A');

    con.Write("3");
    EXPECT_EQ(con.CursorRow(), 23);
    EXPECT_EQ(con.CursorCol(), 2);
    EXPECT_EQ(Letter(con, 1, 1), 'B');
    EXPECT_EQ(con.RowText(22).substr(78), "12");
    EXPECT_EQ(con.RowText(23), "3" + std::string(79, ' '));
    EXPECT_EQ(con.Read(23, 2).attr, 0x17);  // new line blank in the current colours
    EXPECT_EQ(Letter(con, 24, 1), 'X');     // the status rows stay
    EXPECT_EQ(Letter(con, 25, 80), 'Y');
}

TEST_F(ConsoleTest, LineEndAfterColumn80AdvancesOneLineOnly) {
    con.Locate(4, 1);
    con.Write(std::string(80, 'x') + "\r\ny");
    EXPECT_EQ(Letter(con, 5, 1), 'y');
    EXPECT_EQ(con.RowText(6), std::string(80, ' '));
}

TEST_F(ConsoleTest, EraseStepsAtColumn80EraseThatColumn) {
    // The line editor's erase: cursor left, blank, cursor left.
    con.Locate(7, 79);
    con.Write("ab");
    con.Write("\x1d \x1d");
    EXPECT_EQ(Letter(con, 7, 79), 'a');
    EXPECT_EQ(Letter(con, 7, 80), ' ');
    EXPECT_EQ(con.CursorCol(), 80);
    con.Write("c");  // typing again lands in column 80, no wrap
    EXPECT_EQ(Letter(con, 7, 80), 'c');
    EXPECT_EQ(Letter(con, 8, 1), ' ');
}

TEST_F(ConsoleTest, NewLineScrollsAtWindowBottomAndStopsAtRow25Outside) {
    FillRows(con);
    con.SetWindow(1, 23);
    con.Locate(23, 5);
    con.NewLine();
    EXPECT_EQ(Letter(con, 22, 1), 'W');
    EXPECT_EQ(con.RowText(23), std::string(80, ' '));
    EXPECT_EQ(con.CursorRow(), 23);
    EXPECT_EQ(con.CursorCol(), 1);

    con.Locate(25, 3);  // below the window nothing scrolls
    con.NewLine();
    EXPECT_EQ(con.CursorRow(), 25);
    EXPECT_EQ(Letter(con, 24, 1), 'X');
}

TEST_F(ConsoleTest, ClearWindowKeepsStatusRows) {
    FillRows(con);
    con.SetWindow(1, 23);
    con.SetAttr(0x20);
    con.ClearWindow();
    EXPECT_EQ(con.RowText(1), std::string(80, ' '));
    EXPECT_EQ(con.Read(23, 80).attr, 0x20);
    EXPECT_EQ(Letter(con, 24, 1), 'X');
    EXPECT_EQ(con.CursorRow(), 1);

    con.ClearScreen();
    EXPECT_EQ(con.RowText(25), std::string(80, ' '));
    EXPECT_EQ(con.Read(25, 1).attr, 0x20);
}

TEST_F(ConsoleTest, ScrollRectFollowsTheBiosServices) {
    struct Case {
        int lines;
        const char* rows2to6;  // column 3 of rows 2-6 afterwards, '.' for a blank
    };
    const Case cases[] = {
        {1, "CDEF."},      {2, "DEF.."},   {-1, ".BCDE"},  {-3, "...BC"},
        {0, "....."},      {5, "....."},   {-5, "....."},  {99, "....."},
        {257, "CDEF."},    // the count is one byte: 257 is 1
        {-256, "....."},   // and -256 is 0: blank
        {-258, "..BCD"},
    };
    for (const Case& c : cases) {
        Console con;
        FillRows(con);
        con.ScrollRect(2, 3, 6, 5, c.lines, 0x4F);
        std::string got;
        for (int r = 2; r <= 6; ++r) {
            const Cell cell = con.Read(r, 3);
            got += cell.ch == ' ' ? '.' : static_cast<char>(cell.ch);
            if (cell.ch == ' ') {
                EXPECT_EQ(cell.attr, 0x4F) << c.lines;
            }
        }
        EXPECT_EQ(got, c.rows2to6) << "lines " << c.lines;
        EXPECT_EQ(Letter(con, 2, 2), 'B') << "left of the rectangle, lines " << c.lines;
        EXPECT_EQ(Letter(con, 6, 6), 'F') << "right of the rectangle, lines " << c.lines;
        EXPECT_EQ(Letter(con, 1, 3), 'A') << "above the rectangle, lines " << c.lines;
        EXPECT_EQ(Letter(con, 7, 3), 'G') << "below the rectangle, lines " << c.lines;
    }
}

TEST_F(ConsoleTest, ScrollRectLeavesTheCursorAndIgnoresAnEmptyRectangle) {
    FillRows(con);
    con.Locate(10, 10);
    con.ScrollRect(8, 1, 4, 80, 1, 7);  // top below bottom
    EXPECT_EQ(Letter(con, 4, 1), 'D');
    con.ScrollRect(1, 1, 25, 80, 1, 7);
    EXPECT_EQ(Letter(con, 1, 1), 'B');
    EXPECT_EQ(con.CursorRow(), 10);
    EXPECT_EQ(con.CursorCol(), 10);
}

TEST_F(ConsoleTest, ShiftRowMovesOutwardAndBlanksTheVacatedCell) {
    con.Locate(3, 1);
    for (int c = 0; c < 80; ++c) con.Write(std::string(1, static_cast<char>('0' + c % 10)));
    con.ShiftRow(3, 1, 40, -1, 0x07);
    con.ShiftRow(3, 41, 80, +1, 0x70);
    const std::string row = con.RowText(3);
    EXPECT_EQ(row.substr(0, 3), "123");
    EXPECT_EQ(row[38], '9');
    EXPECT_EQ(row[39], ' ');
    EXPECT_EQ(row[40], ' ');
    EXPECT_EQ(con.Read(3, 41).attr, 0x70);
    EXPECT_EQ(row.substr(41, 3), "012");
    EXPECT_EQ(row[79], '8');
    EXPECT_EQ(con.RowText(2), std::string(80, ' '));
}

TEST_F(ConsoleTest, ReadAndPutOutsideTheScreenAreHarmless) {
    con.Put(0, 1, Cell{'x', 1});
    con.Put(26, 1, Cell{'x', 1});
    con.Put(1, 81, Cell{'x', 1});
    EXPECT_EQ(con.Read(0, 0).ch, ' ');
    EXPECT_EQ(con.RowText(26), "");
    con.Put(25, 80, Cell{'z', 0x4E});
    EXPECT_EQ(con.Read(25, 80).ch, 'z');
    EXPECT_EQ(con.Read(25, 80).attr, 0x4E);
}

TEST_F(ConsoleTest, EveryChangeBumpsTheVersion) {
    uint64_t v = con.Version();
    const auto changed = [&] {
        const bool bumped = con.Version() > v;
        v = con.Version();
        return bumped;
    };
    con.Write("a");
    EXPECT_TRUE(changed());
    con.Put(2, 2, Cell{'b', 7});
    EXPECT_TRUE(changed());
    con.Locate(4, 4);
    EXPECT_TRUE(changed());
    con.ShowCursor(false);
    EXPECT_TRUE(changed());
    con.ScrollRect(1, 1, 3, 3, 1, 7);
    EXPECT_TRUE(changed());
    con.Write("\a");
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());
}

}  // namespace
