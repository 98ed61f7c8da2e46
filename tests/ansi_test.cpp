// The ANSI.SYS-level interpreter that title screens are written through.
#include "platform/ansi.h"

#include <gtest/gtest.h>

#include <string>

using platform::AnsiInterpreter;
using platform::Cell;
using platform::Console;

namespace {

// The door's console as it stands while a title screen is shown: window rows
// 1-23, the status line on rows 24 and 25.
class AnsiTest : public ::testing::Test {
protected:
    AnsiTest() {
        con.SetWindow(1, 25);
        con.SetAttr(0x70);
        con.Locate(24, 1);
        con.Write(std::string(80, 's'));
        con.Locate(25, 1);
        con.Write(std::string(80, 't'));
        con.SetWindow(1, 23);
        con.SetAttr(7);
        con.Locate(1, 1);
    }

    void Feed(std::string_view bytes) { ansi().Feed(bytes); }
    AnsiInterpreter& ansi() {
        if (!interp) interp = std::make_unique<AnsiInterpreter>(con);
        return *interp;
    }
    void ExpectCursor(int row, int col, const std::string& what = "") {
        EXPECT_EQ(con.CursorRow(), row) << what;
        EXPECT_EQ(con.CursorCol(), col) << what;
    }
    void ExpectStatusRowsKept() {
        EXPECT_EQ(con.RowText(24), std::string(80, 's'));
        EXPECT_EQ(con.RowText(25), std::string(80, 't'));
        EXPECT_EQ(con.Read(25, 80).attr, 0x70);
    }

    Console con;
    std::unique_ptr<AnsiInterpreter> interp;
};

TEST_F(AnsiTest, CursorPositionAndMoves) {
    struct Case {
        std::string seq;
        int row, col;
    };
    // Each starts from row 10, column 20.
    const Case cases[] = {
        {"\x1b[H", 1, 1},      {"\x1b[5;7H", 5, 7},  {"\x1b[;7f", 1, 7},     {"\x1b[3H", 3, 1},
        {"\x1b[0;0H", 1, 1},   {"\x1b[A", 9, 20},    {"\x1b[4A", 6, 20},     {"\x1b[99A", 1, 20},
        {"\x1b[B", 11, 20},    {"\x1b[99B", 23, 20}, {"\x1b[C", 10, 21},     {"\x1b[99C", 10, 80},
        {"\x1b[0D", 10, 19},   {"\x1b[99D", 10, 1},  {"\x1b[25;80H", 23, 80}, // rows stay in the window
    };
    for (const Case& c : cases) {
        con.Locate(10, 20);
        Feed(c.seq);
        ExpectCursor(c.row, c.col, c.seq.substr(1));
    }
}

TEST_F(AnsiTest, SaveAndRestoreCursor) {
    Feed("\x1b[7;9H\x1b[s\x1b[1;1Hxyz\x1b[u*");
    EXPECT_EQ(con.Read(7, 9).ch, '*');
    ExpectCursor(7, 10);
}

TEST_F(AnsiTest, ClearScreenClearsTheWindowAndHomes) {
    Feed("\x1b[44m\x1b[12;12Hjunk\x1b[2J");
    ExpectCursor(1, 1);
    EXPECT_EQ(con.RowText(12), std::string(80, ' '));
    EXPECT_EQ(con.Read(23, 80).attr, 0x17);  // blanks in the current colours
    ExpectStatusRowsKept();
}

TEST_F(AnsiTest, PartialClears) {
    const std::string x(80, 'x');
    for (int r = 1; r <= 23; ++r) {
        con.Locate(r, 1);
        con.Write(x);
    }
    Feed("\x1b[5;41H\x1b[K");
    EXPECT_EQ(con.RowText(5), std::string(40, 'x') + std::string(40, ' '));
    Feed("\x1b[6;41H\x1b[1K");
    EXPECT_EQ(con.RowText(6), std::string(41, ' ') + std::string(39, 'x'));
    Feed("\x1b[7;41H\x1b[2K");
    EXPECT_EQ(con.RowText(7), std::string(80, ' '));
    Feed("\x1b[20;11H\x1b[J");
    EXPECT_EQ(con.RowText(20), std::string(10, 'x') + std::string(70, ' '));
    EXPECT_EQ(con.RowText(23), std::string(80, ' '));
    Feed("\x1b[3;10H\x1b[1J");
    EXPECT_EQ(con.RowText(2), std::string(80, ' '));
    EXPECT_EQ(con.RowText(3), std::string(10, ' ') + std::string(70, 'x'));
    EXPECT_EQ(con.RowText(4), x);
    ExpectCursor(3, 10);
    ExpectStatusRowsKept();
}

TEST_F(AnsiTest, GraphicRenditionMapsAnsiColoursToPcColours) {
    struct Case {
        std::string params;
        uint8_t attr;
    };
    const Case cases[] = {
        {"31", 0x04},       {"34", 0x01},      {"33", 0x06},       {"36", 0x03},
        {"1;31", 0x0C},     {"31;1", 0x0C},    {"1;34", 0x09},     {"0;37", 0x07},
        {"1;33;44", 0x1E},  {"41", 0x47},      {"46;30", 0x30},    {"5", 0x87},
        {"7", 0x70},        {"1;31;0", 0x07},  {"", 0x07},         {"1;22;32", 0x02},
        {"8", 0x07},        {"32;1;45;5", 0xDA},
    };
    for (const Case& c : cases) {
        Console fresh;
        AnsiInterpreter a(fresh);
        a.Feed("\x1b[" + c.params + "mZ");
        EXPECT_EQ(fresh.Read(1, 1).attr, c.attr) << "ESC[" << c.params << "m";
        EXPECT_EQ(fresh.Read(1, 1).ch, 'Z');
    }
}

TEST_F(AnsiTest, BoldStaysUntilReset) {
    Feed("\x1b[1ma\x1b[32mb\x1b[0mc");
    EXPECT_EQ(con.Read(1, 1).attr, 0x0F);
    EXPECT_EQ(con.Read(1, 2).attr, 0x0A);
    EXPECT_EQ(con.Read(1, 3).attr, 0x07);
}

TEST_F(AnsiTest, StartsInTheConsoleColours) {
    con.SetAttr(0x1E);
    Feed("q");
    EXPECT_EQ(con.Read(1, 1).attr, 0x1E);
    Feed("\x1b[31mr");  // the bold of yellow carries over, as on the caller's terminal
    EXPECT_EQ(con.Read(1, 2).attr, 0x1C);
}

TEST_F(AnsiTest, SequencesSplitAcrossFeeds) {
    Feed("\x1b");
    Feed("[");
    Feed("1;3");
    Feed("1mX\x1b[1");
    Feed("0;2");
    Feed("0H\x1b[");
    Feed("2JY");
    EXPECT_EQ(con.Read(1, 1).ch, 'Y');
    EXPECT_EQ(con.Read(1, 1).attr, 0x0C);
    ExpectCursor(1, 2);
}

TEST_F(AnsiTest, TextControls) {
    Feed("abc\rX");
    EXPECT_EQ(con.RowText(1).substr(0, 3), "Xbc");
    Feed("\n");
    ExpectCursor(2, 2);  // line feed keeps the column
    Feed("\b\b\b");
    ExpectCursor(2, 1);
    Feed("\t");
    ExpectCursor(2, 9);
    Feed("\t\t");
    ExpectCursor(2, 25);
    con.Locate(2, 78);
    Feed("\t");
    ExpectCursor(2, 80);
    Feed("\a");
    EXPECT_EQ(con.BellCount(), 1);
    Feed(std::string("\r\x01\x1a\x7f\xdb\x00", 6));  // other codes are glyphs
    EXPECT_EQ(con.RowText(2).substr(0, 5), std::string("\x01\x1a\x7f\xdb\x00", 5));
}

TEST_F(AnsiTest, WrapIsDeferredAndScrollingStaysInTheWindow) {
    Feed("\x1b[1;1Htop");
    Feed("\x1b[23;1H" + std::string(80, 'w'));
    ExpectCursor(23, 80);
    EXPECT_EQ(con.RowText(1).substr(0, 3), "top");  // nothing scrolled yet
    Feed("\r\n");
    ExpectCursor(23, 1);
    EXPECT_EQ(con.RowText(22), std::string(80, 'w'));
    EXPECT_EQ(con.RowText(1).substr(0, 3), "   ");
    Feed(std::string(81, 'v'));
    EXPECT_EQ(con.RowText(22), std::string(80, 'v'));
    EXPECT_EQ(con.RowText(23), "v" + std::string(79, ' '));
    ExpectStatusRowsKept();
}

TEST_F(AnsiTest, UnknownSequencesAreDropped) {
    Feed("\x1b[?7ha\x1b[=3hb\x1b[6nc\x1b(Bd\x1b[1;2;3zf\x1b[2 qg");
    EXPECT_EQ(con.RowText(1).substr(0, 6), "abcdfg");
    // A control byte inside a sequence ends it and still acts.
    Feed("\x1b[12\rh");
    EXPECT_EQ(con.Read(1, 1).ch, 'h');
}

TEST_F(AnsiTest, HostileInputLeavesASaneCursor) {
    Feed("\x1b[99999999999999999999999;99999999999999999999H");
    ExpectCursor(23, 80);
    Feed("\x1b[" + std::string(100000, '9') + "D");
    ExpectCursor(23, 1);
    std::string manyParams = "\x1b[";
    for (int i = 0; i < 5000; ++i) manyParams += "5;";
    Feed(manyParams + "H");
    ExpectCursor(23, 1);
    Feed(std::string(100000, '\x1b') + "[5;5H");  // endless ESC, then a real sequence
    ExpectCursor(5, 5);
    Feed(std::string(100000, '\x1b'));
    Feed("Az");  // ESC A is not ours: dropped
    EXPECT_EQ(con.Read(5, 5).ch, 'z');

    // Pseudo-random bytes, biased towards sequence bytes.
    uint32_t seed = 12345;
    std::string noise;
    const char alphabet[] = "\x1b[;0123456789HfABCDsuJKm\r\n\b\t\a?=xy\xdb";
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
    }
    Feed(noise);
    EXPECT_GE(con.CursorRow(), 1);
    EXPECT_LE(con.CursorRow(), 23);
    EXPECT_GE(con.CursorCol(), 1);
    EXPECT_LE(con.CursorCol(), 80);
    ExpectStatusRowsKept();
}

TEST_F(AnsiTest, CursorLeftOnTheStatusRowsComesBackIntoTheWindow) {
    con.Locate(25, 10);
    Feed("q");
    EXPECT_EQ(con.Read(23, 10).ch, 'q');
    ExpectStatusRowsKept();
}

}  // namespace
