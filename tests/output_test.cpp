// What the caller's terminal and the console get from the output operations.
#include <gtest/gtest.h>

#include "door/output.h"
#include "door/session.h"
#include "tests/harness.h"

namespace {

class OutputTest : public DoorTest {
protected:
    OutputTest() { StartedRemote(); }
    void Print(int16_t row, int16_t col, int16_t fg, int16_t bg, PrintMode mode, const std::string& text) {
        PrintText(row, col, fg, bg, text, mode);
    }
};

TEST_F(OutputTest, ColourSequencesSwapRedAndBlueAndUseIntensity) {
    struct Case {
        int fg;
        const char* bytes;
    } cases[] = {{0, "\x1b[0;30m"}, {1, "\x1b[0;34m"}, {4, "\x1b[0;31m"}, {6, "\x1b[0;33m"},
                 {7, "\x1b[0;37m"}, {9, "\x1b[1;34m"}, {12, "\x1b[1;31m"}, {15, "\x1b[1;37m"}};
    for (const auto& c : cases) {
        SetColor(c.fg, -1);
        EXPECT_EQ(Sent(), c.bytes) << "foreground " << c.fg;
        EXPECT_EQ(Session.CurrentForeground, c.fg);
    }
    SetColor(-1, 3);
    EXPECT_EQ(Sent(), "\x1b[46m");
}

TEST_F(OutputTest, NormalIntensityForegroundResendsTheBackground) {
    SetColor(7, 1);
    Sent();
    SetColor(14, -1);
    EXPECT_EQ(Sent(), "\x1b[1;33m");
    SetColor(7, -1);
    EXPECT_EQ(Sent(), "\x1b[0;37m\x1b[44m");
}

TEST_F(OutputTest, ClearSendsBackgroundFirstAndKeepsTheStatusRows) {
    // A monochrome console clears as well, in its reduced colours.
    struct Case {
        bool monoConsole;
        uint8_t clearedAttr;
    } cases[] = {{false, 0x1B}, {true, 0x00}};
    auto& console = platform::Host().console;
    for (const auto& c : cases) {
        Session.ConsoleType = c.monoConsole ? Display::Mono : Display::Colour;
        console.Put(24, 5, {'S', 0x70});
        console.Put(10, 5, {'X', 7});
        SetColor(11, 1);
        Sent();
        SetColor(ClearWindow, -1);
        EXPECT_EQ(Sent(), "\x1b[44m\x1b[2J") << c.monoConsole;
        EXPECT_EQ(Session.CurrentForeground, 11);
        EXPECT_EQ(console.Read(10, 5).ch, ' ') << c.monoConsole;
        EXPECT_EQ(console.Read(10, 5).attr, c.clearedAttr) << c.monoConsole;
        EXPECT_EQ(console.Read(24, 5).ch, 'S');
    }
}

TEST_F(OutputTest, MonoReducesColoursForTheCaller) {
    Session.DisplayMode = Display::Mono;
    struct Case {
        int fg, bg;
        int wantFg, wantBg;
    } cases[] = {{0, 0, 7, 0}, {0, 7, 0, 7}, {4, 5, 7, 0}, {8, -1, 8, 0}, {12, 6, 15, 0}, {14, 7, 15, 7}};
    for (const auto& c : cases) {
        SetColor(c.fg, c.bg);
        EXPECT_EQ(Session.CurrentForeground, c.wantFg) << c.fg << "/" << c.bg;
        EXPECT_EQ(Session.CurrentBackground, c.wantBg) << c.fg << "/" << c.bg;
    }
}

TEST_F(OutputTest, MonochromeConsoleKeepsOnlyGreysAndTheGreyBar) {
    Session.ConsoleType = Display::Mono;
    SetColor(14, 1);
    EXPECT_EQ(platform::Host().console.Attr(), 0x0F);
    EXPECT_EQ(Sent(), "\x1b[1;33m\x1b[44m");  // the caller still gets the colours
    SetColor(0, 7);
    EXPECT_EQ(platform::Host().console.Attr(), 0x70);
    SetColor(3, 0);
    EXPECT_EQ(platform::Host().console.Attr(), 0x07);
}

TEST_F(OutputTest, PositionedTextTravelsAfterItsColours) {
    Print(5, 10, 14, 0, PrintMode::Text, "Hi");
    EXPECT_EQ(Sent(), "\x1b[1;33m\x1b[40m\x1b[5;10HHi");
    EXPECT_EQ(Row(5), std::string(9, ' ') + "Hi");
    EXPECT_FALSE(platform::Host().console.CursorVisible());
    Print(0, 0, -1, -1, PrintMode::Line, "line");
    EXPECT_EQ(Sent(), "line\r\n");
}

TEST_F(OutputTest, BlankRunsAreSentAsCursorForward) {
    auto& console = platform::Host().console;
    console.Put(3, 1, {'x', 7});
    Print(3, 1, -1, -1, PrintMode::Text, "\x1bJ12");
    EXPECT_EQ(Sent(), "\x1b[3;1H\x1b[12C");
    EXPECT_EQ(console.Read(3, 1).ch, ' ');
    EXPECT_EQ(console.CursorCol(), 13);
    Print(-1, -1, -1, -1, PrintMode::Text, "\x1bJ0");
    EXPECT_EQ(Sent(), "\x1b[0C");
    EXPECT_EQ(console.CursorCol(), 13);
}

TEST_F(OutputTest, BellRingsOnlyOnTheLocalConsole) {
    Print(-1, -1, -1, -1, PrintMode::Text, "\x07");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(platform::Host().console.BellCount(), 0);
    Session.LocalMode = true;
    Print(-1, -1, -1, -1, PrintMode::Text, "\x07");
    EXPECT_EQ(platform::Host().console.BellCount(), 1);
}

TEST_F(OutputTest, ModeThreeLeavesTheConsoleAlone) {
    auto& console = platform::Host().console;
    console.Locate(7, 7);
    console.ShowCursor(true);
    auto before = console.Version();
    Print(12, 40, -1, -1, PrintMode::CallerLine, "caller only");
    EXPECT_EQ(console.Version(), before);
    EXPECT_EQ(console.CursorRow(), 7);
    EXPECT_TRUE(console.CursorVisible());
    EXPECT_EQ(Sent(), "\x1b[12;40Hcaller only\r\n");
}

TEST_F(OutputTest, ClearLinesBlanksToTheEndOfEachRow) {
    auto& console = platform::Host().console;
    for (int col = 1; col <= 80; ++col) console.Put(18, col, {'#', 7});
    ClearLines(18, 46, 18);
    EXPECT_EQ(Sent(), "\x1b[18;46H\x1b[K");
    EXPECT_EQ(Row(18), std::string(45, '#'));
    EXPECT_EQ(console.Read(18, 80).ch, ' ');
    EXPECT_EQ(console.Read(19, 1).ch, ' ');  // no wrap into the next row
    ClearLines(5, 1, 4);
    EXPECT_EQ(Sent(), "");
}

TEST_F(OutputTest, CallerBytesAreGatheredUntilAWait) {
    for (int i = 0; i < 50; ++i) Print(static_cast<int16_t>(1 + i % 20), 1, 7, 0, PrintMode::Text, "text");
    EXPECT_EQ(line.transmissions, 0);
    PresentScreens();
    EXPECT_EQ(line.transmissions, 1);
}

TEST(FormatThousands, GroupsOfThree) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{" 2147483647", "2,147,483,647"}, {"1234567", "1,234,567"}, {"123456", "123,456"},
                 {"1000", "1,000"},              {" 999", "999"},             {"0", "0"},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(FormatThousands(c.in), c.out) << c.in;
}

}  // namespace
