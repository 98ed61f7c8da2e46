// The one input loop: kinds, echo, erase, initial values, time-outs and the
// sysop's keys.
#include <gtest/gtest.h>

#include "door/errortrap.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "tests/harness.h"

namespace {

class InputTest : public DoorTest {
protected:
    InputTest() { StartedRemote(); }
};

TEST_F(InputTest, RemoteCursorKeyArrivesAsSeparateBytes) {
    script.Caller("\x1b[A");
    EXPECT_EQ(InputKey(InputKind::Alpha).text, "A");
}

TEST_F(InputTest, SingleKeysComeBackAsTyped) {
    for (std::string key : {"\x1b", "\x07", "\r", "q"}) {
        script.Caller(key);
        EXPECT_EQ(InputKey(InputKind::Any).text, key);
    }
}

TEST_F(InputTest, LineFields) {
    // A caller's flood into the widest field comes back as the field holds it.
    static const std::string flood = std::string(300, 'x') + "\r", eighty(80, 'x');
    struct Case {
        const char* initial;
        int16_t maxLength;
        InputKind kind;
        const char* keys;
        const char* result;
    } cases[] = {
        {"", 4, InputKind::Digits, "a 12345\r", "1234"},  // letters and blank dropped, fifth digit ignored
        {"250", 3, InputKind::Digits, "\r", "250"},       // untouched initial value
        {"250", 3, InputKind::Digits, "1\r", "1"},        // typing replaces it
        {"250", 3, InputKind::Digits, "\b\r", "25"},      // erasing edits it
        {"", 5, InputKind::Any, "ab\x07\r", "a"},      // code 7 erases like backspace
        {"", 5, InputKind::Any, "\r", ""},             // nothing typed
        {"", 3, InputKind::Alpha, "\b\bab\r", "AB"},     // erasing an empty field is harmless
        {"", 80, InputKind::Any, flood.c_str(), eighty.c_str()},
    };
    for (const auto& c : cases) {
        script.Caller(c.keys);
        std::string got = InputField(5, 10, 15, 0, c.maxLength, c.kind, KeyEcho::Positioned, c.initial).text;
        if (c.kind == InputKind::Alpha) {
            for (char& ch : got) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        EXPECT_EQ(got, c.result) << c.keys;
        EXPECT_TRUE(script.Empty());
    }
}

TEST_F(InputTest, EchoIsPositionedOnBothScreens) {
    script.Caller("12\b\r");
    InputField(5, 10, 15, 1, 4, InputKind::Digits, KeyEcho::Positioned);
    std::string sent = Sent();
    EXPECT_NE(sent.find("\x1b[5;10H1\x1b[5;11H2\x08 \x08"), std::string::npos) << sent;
    EXPECT_EQ(Cell(5, 10).ch, '1');
    EXPECT_EQ(Cell(5, 10).attr, 0x1F);
    EXPECT_EQ(Cell(5, 11).ch, ' ');
}

TEST_F(InputTest, InactivityEndsARemoteSessionAfterFiveMinutes) {
    struct Case {
        double start, delay;
        bool timedOut;
    } cases[] = {{60000, 299, false}, {60000, 301, true}, {86400 - 100, 301, true}};
    for (const auto& c : cases) {
        clock.Set(c.start);
        script.Caller("x", c.delay);
        Session.StartTime = static_cast<int32_t>(c.start);
        Session.EndTime = Session.StartTime + 5000;
        if (c.timedOut) {
            EXPECT_THROW(InputKey(InputKind::Any), ProgramEnd);
            EXPECT_EQ(Session.ExitReason, 7);
            std::string sent = Sent();
            EXPECT_NE(sent.find("\x1b[1;37m\x1b[1;1HNo input in \x1b[0;31m5\x1b[1;37m minutes! "), std::string::npos);
            EXPECT_EQ(Row(1), "Updating Records & Bulletins.....");
        } else {
            EXPECT_EQ(InputKey(InputKind::Any).text, "x");
        }
        while (!script.Empty()) script.Take();
    }
}

TEST_F(InputTest, EveryKeyRestartsTheFiveMinutes) {
    for (char k : std::string("12\r")) script.Caller(std::string(1, k), 200);
    EXPECT_EQ(InputField(5, 10, 15, 0, 4, InputKind::Digits, KeyEcho::AtCursor).text, "12");
    EXPECT_EQ(Session.ExitReason, 0);
}

TEST_F(InputTest, ConsoleTypeAheadIsDroppedButItsSysopKeysCount) {
    struct Case {
        std::string early;  // a console key waiting before the question
        int32_t allowedChange;
    } cases[] = {
        {"q", 0},
        {std::string("\0<", 2), -60},  // F2 still takes a minute
        {std::string("\0%", 2), 0},    // Alt-K is not among them
    };
    for (const auto& c : cases) {
        script.Console(c.early);
        clock.Wait(0, {1000});  // the key is now pending
        script.Caller("y");
        int32_t allowed = Session.SecondsAllowed;
        bool marker = Session.KeyboardMarker;
        EXPECT_EQ(InputKey(InputKind::Any).text, "y") << c.early;
        EXPECT_EQ(Session.SecondsAllowed - allowed, c.allowedChange) << c.early;
        EXPECT_EQ(Session.KeyboardMarker, marker) << c.early;
    }
    // Bytes a caller sent before the question are answers to it.
    script.Caller("n");
    clock.Wait(0, {1000});
    EXPECT_EQ(InputKey(InputKind::Any).text, "n");
    // The scan character is taken upper-cased here too.
    script.Console(std::string("\0d", 2));
    clock.Wait(0, {1000});
    EXPECT_THROW(InputKey(InputKind::Any), ProgramEnd);
    EXPECT_EQ(Session.ExitReason, 10);
}

TEST_F(InputTest, LocalSessionsNeverTimeOut) {
    Session.LocalMode = true;
    Session.EndTime = Session.StartTime + 20000;
    script.Console("k", 3 * 3600);
    EXPECT_EQ(InputKey(InputKind::Any).text, "k");
}

TEST_F(InputTest, SysopKeysCountButNavigationKeysDoNotInARemoteSession) {
    script.Console(std::string("\0H", 2));
    script.Console("z");
    EXPECT_EQ(InputKey(InputKind::Any).text, "z");
    Session.LocalMode = true;
    script.Console(std::string("\0P", 2));
    EXPECT_EQ(InputKey(InputKind::Any).text, "ARROW_DN");
}

TEST_F(InputTest, ChatStartedAtAPromptEndsIt) {
    script.Console(std::string("\0A", 2));
    script.Console("h");
    script.Caller("i");
    script.Console("\x1b");
    auto before = Cell(7, 20);
    EXPECT_EQ(InputKey(InputKind::AlphaNumeric).ended, Ended::Chat);
    EXPECT_EQ(Cell(7, 20).ch, before.ch);
    EXPECT_EQ(Cell(7, 20).attr, before.attr);
}

TEST_F(InputTest, ForcedReturnLogsAndEnds) {
    Session.LogSetting = "LOG";
    Session.SignOnLine = "IN: TEST";
    script.Console(std::string("\0D", 2));
    EXPECT_THROW(InputKey(InputKind::Any), ProgramEnd);
    EXPECT_EQ(Session.ExitReason, 10);
    EXPECT_EQ(Row(12), std::string(23, ' ') + "* Sysop Forcing You Back To BBS *");
    for (auto [col, attr] : {std::pair{24, 0x0E}, {26, 0x0F}, {54, 0x0F}, {56, 0x0E}})
        EXPECT_EQ(Cell(12, col).attr, attr) << col;
    EXPECT_NE(dir.ReadFile("SKARNVLD.LOG").find("OUT: 16:42 Forced Off By Sysop\r\n"), std::string::npos);
}

// The caller's last bytes: the last words in their colours, then the
// terminal's own colours back, so the board does not go on in yellow.
TEST_F(InputTest, ForcedReturnLeavesTheCallersColoursAsTheyWere) {
    Sent();
    script.Console(std::string("\0D", 2));
    EXPECT_THROW(InputKey(InputKind::Any), ProgramEnd);
    const std::string sent = Sent();
    const std::string last = "Sysop Forcing You Back To BBS\x1b[1;33m *";
    ASSERT_NE(sent.find(last), std::string::npos) << sent;
    EXPECT_EQ(sent.substr(sent.find(last) + last.size()), "\x1b[0m");
}

TEST_F(InputTest, FlushKeysEmptiesBothSources) {
    script.Caller("abc");
    clock.Wait(0, {1000});  // the first byte is now waiting
    FlushKeys();
    EXPECT_EQ(script.Left(), 2u);  // only what had arrived
}

}  // namespace
