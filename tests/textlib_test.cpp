// The text library's commands and fields, the instructions' paging and the
// title screen.
#include <gtest/gtest.h>

#include "door/output.h"
#include "door/session.h"
#include "door/textlib.h"
#include "tests/harness.h"

namespace {

class TextLibraryTest : public DoorTest {
protected:
    TextLibraryTest() {
        StartedRemote();
        Session.SysopName = "Olaf";
        Session.BbsName = "Fjord";
        Session.BbsType = "Synchronet";
    }
};

TEST_F(TextLibraryTest, FieldsAreFilledLeftOrCentred) {
    Session.MidnightMinutes = 30;
    struct Case {
        const char* field;
        const char* shown;
    } cases[] = {
        {"@~SYSOP~@", "  Olaf   "},
        {"@GAMENAME@", "The Skarnv"},
        {"@ADJ      @", "30"},
        {"@BBSTYPE@", "Synchrone"},
        {"@BBS     @", "Fjord     "},
        {"@~VERSION~   @", "Version v4.1  "},
        {"@~GAMENAME~@", "The Skarnvol"},  // centred but wider than the field
        {"@NOTHING@", "         "},
    };
    for (const auto& c : cases) EXPECT_EQ(FieldText(c.field), c.shown) << c.field;
}

TEST_F(TextLibraryTest, CommandsBecomeColoursPositionsAndBlankRuns) {
    std::string message = "\x1b" "F0A\x1b" "F\x0e" "B\x1bP\x05\x0a" "C\x1bJ\x03" "D\x1bXE@~SYSOP~@";
    dir.WriteFile("SKARNVLD.SLB", BuildLibrary({{4, message}}));
    ShowMessage(4, false);
    EXPECT_EQ(Sent(), "\x1b[0;30mA\x1b[1;33mB\x1b[5;10HC\x1b[3CDXE  Olaf   ");
    EXPECT_EQ(Cell(1, 1).attr, 0x00);
    EXPECT_EQ(Cell(1, 2).attr, 0x0E);
    EXPECT_EQ(Row(5), std::string(9, ' ') + "C   DXE  Olaf");
    // Only colours read "0" as 0: a move right by the byte "0" is 48 columns.
    dir.WriteFile("SKARNVLD.SLB", BuildLibrary({{4, "\x1bJ0|"}}));
    platform::Host().console.Locate(6, 1);
    ShowMessage(4, false);
    EXPECT_EQ(Sent(), "\x1b[48C|");
    EXPECT_EQ(Cell(6, 49).ch, '|');
}

TEST_F(TextLibraryTest, EveryInstalledMessageExists) {
    for (int n : {1, 3, 9, 10, 11, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 32}) {
        std::string library = dir.ReadFile("SKARNVLD.SLB");
        EXPECT_NO_THROW(LibraryMessage(library, n)) << n;
    }
    EXPECT_THROW(LibraryMessage(dir.ReadFile("SKARNVLD.SLB"), 999), LibraryFault);
    // An index entry pointing past the end of the file.
    std::string damaged = BuildLibrary({{1, "hello"}});
    damaged.resize(damaged.size() - 2);
    EXPECT_THROW(LibraryMessage(damaged, 1), LibraryFault);
}

TEST_F(TextLibraryTest, InstructionsPageEveryEighteenLines) {
    dir.WriteFile("SKARNVLD.SLB", BuildLibrary({{18, "<HEAD>"}, {19, "<MORE>"}, {20, "<END>"}}));
    auto lines = [](int count) {
        std::string text = "~Centred\r\n";
        for (int i = 2; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
        return text;
    };
    struct Case {
        int lines;
        std::string keys;
        const char* prompts;
    } cases[] = {{18, "xx", "<MORE><END>"}, {20, "xx", "<MORE><END>"}, {30, "a", "<MORE>"}, {5, "x", "<END>"}};
    for (const auto& c : cases) {
        dir.WriteFile("SKARNVLD.HPS", lines(c.lines));
        for (char k : c.keys) script.Caller(std::string(1, k));
        ShowHelp(15);
        std::string sent = Sent();
        std::string prompts;
        for (const char* p : {"<MORE>", "<END>"})
            for (size_t at = sent.find(p); at != std::string::npos; at = sent.find(p, at + 1)) prompts += p;
        EXPECT_EQ(prompts, c.prompts) << c.lines;
        EXPECT_TRUE(script.Empty()) << c.lines;
    }
    // A "~" line is centred and its column holds for the lines after it.
    dir.WriteFile("SKARNVLD.HPS", "~Centred\r\nnext\r\n");
    script.Caller("x");
    ShowHelp(15);
    std::string sent = Sent();
    EXPECT_NE(sent.find("\x1b[4;36H Centred"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\x1b[5;36Hnext"), std::string::npos);
}

TEST_F(TextLibraryTest, TitleScreenSendsAllButTheLastByteOnce) {
    std::string body;
    for (int i = 0; i < 96; ++i) body += static_cast<char>('A' + i % 26);
    dir.WriteFile("SKARNVLD.ANS", "\x1b[2J" + body + "#");  // 101 bytes: 100 shown, less the clear
    script.Caller("x");  // ends the pause
    TitleScreen();
    std::string sent = Sent();
    EXPECT_EQ(sent.find(body), sent.size() - body.size());  // all of it, in order, last
    EXPECT_EQ(sent.find("#"), std::string::npos);
    // One clear, the door's own: the file's is taken out.
    ASSERT_NE(sent.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(sent.find("\x1b[2J", sent.find("\x1b[2J") + 1), std::string::npos);
    // Mono shows the plain screen; an unknown mode or a missing file shows nothing.
    Session.DisplayMode = Display::None;
    TitleScreen();
    EXPECT_EQ(Sent(), "");
    Session.DisplayMode = Display::Mono;
    std::remove("SKARNVLD.ASC");
    TitleScreen();
    EXPECT_EQ(Sent(), "");
}

TEST_F(TextLibraryTest, TitleScreenSkippedWithSAfterItsFirstPiece) {
    std::string body;
    for (int i = 0; i < 100; ++i) body += static_cast<char>('A' + i % 26);
    dir.WriteFile("SKARNVLD.ANS", body);  // 99 shown: 23 pieces of 4, then 7
    script.Caller("s");
    clock.Wait(0, {1000});  // waiting before the screen starts
    double before = clock.Now();
    TitleScreen();
    EXPECT_EQ(Sent(), "\x1b[2JABCD");
    EXPECT_EQ(Row(1), "ABCD");  // no wipe
    EXPECT_EQ(clock.Now(), before);  // no pause
}

TEST_F(TextLibraryTest, SharedReadsLeaveTheRetryCountAtZero) {
    Session.MultiNode = true;
    struct Case {
        const char* what;
        void (*show)();
        const char* key;
    } cases[] = {
        {"message", [] { ShowMessage(1, false); }, ""},
        {"instructions left with A", [] { ShowHelp(15); }, "a"},
        {"title skipped with S", [] { TitleScreen(); }, "s"},
    };
    for (const auto& c : cases) {
        Session.ShareRetries = 7;  // what an earlier operation's waits left
        if (*c.key) {
            script.Caller(c.key);
            clock.Wait(0, {1000});  // already waiting: the title screen reads without a wait
        }
        c.show();
        EXPECT_EQ(Session.ShareRetries, 0) << c.what;
        EXPECT_TRUE(script.Empty()) << c.what;
    }
}

TEST_F(TextLibraryTest, BlindsWipeScrollsTheBandsApart) {
    auto& console = platform::Host().console;
    for (int row = 1; row <= 23; ++row)
        for (int col = 1; col <= 80; ++col) console.Put(row, col, {static_cast<uint8_t>('A' + row), 0x1E});
    BlindsWipe();
    EXPECT_EQ(Sent(), "");
    for (int row = 1; row <= 23; ++row)
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(console.Read(row, col).ch, ' ') << row << "," << col;
    EXPECT_EQ(console.Read(1, 1).attr, 7);
}

}  // namespace

namespace {

TEST(ScreenEffects, SplitOpensRowsThreeToSixteenFromTheMiddle) {
    auto& console = platform::Host().console;
    console = platform::Console();
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) console.Put(row, col, {static_cast<uint8_t>('0' + col % 10), 0x1F});
    SplitOpen();
    for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(console.Read(2, col).ch, '0' + col % 10);
        EXPECT_EQ(console.Read(17, col).ch, '0' + col % 10);
        for (int row = 3; row <= 16; ++row) {
            ASSERT_EQ(console.Read(row, col).ch, ' ') << row << "," << col;
            ASSERT_EQ(console.Read(row, col).attr, 7);
        }
    }
}

}  // namespace
