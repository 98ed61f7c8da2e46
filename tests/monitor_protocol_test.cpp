// The frames between a node and a monitor: cut right from any stream,
// screens carried whole and as changes, and a hostile peer's bytes refused.
#include "monitor/node/monitor_protocol.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace monitor;

namespace {

bool Same(const Console& a, const Console& b) {
    for (int r = 1; r <= Console::Rows; ++r)
        for (int c = 1; c <= Console::Cols; ++c)
            if (a.Read(r, c).ch != b.Read(r, c).ch || a.Read(r, c).attr != b.Read(r, c).attr) return false;
    return a.CursorRow() == b.CursorRow() && a.CursorCol() == b.CursorCol() &&
           a.CursorVisible() == b.CursorVisible();
}

TEST(MonitorFrames, CutFromAStreamFedByteByByte) {
    const std::string stream = Frame(Kind::Key, std::string("\0;", 2)) + Frame(Kind::List, "") +
                               Frame(Kind::End, std::string(5000, 'x'));
    FrameReader reader;
    std::vector<std::pair<Kind, std::string>> got;
    for (char c : stream) {
        reader.Feed(&c, 1);
        Kind kind;
        std::string payload;
        while (reader.Next(kind, payload)) got.emplace_back(kind, payload);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(Kind::Key, std::string("\0;", 2)));
    EXPECT_EQ(got[1], std::make_pair(Kind::List, std::string()));
    EXPECT_EQ(got[2].second.size(), 5000u);
    EXPECT_FALSE(reader.Broken());
}

TEST(MonitorFrames, UnknownKindOrHugePayloadBreaksTheStream) {
    for (const std::string& bad : {std::string("Z\x01\x00\x00x", 5), std::string("K\x00\x00\x01", 4)}) {
        FrameReader reader;
        reader.Feed(bad.data(), bad.size());
        Kind kind;
        std::string payload;
        EXPECT_FALSE(reader.Next(kind, payload));
        EXPECT_TRUE(reader.Broken());
    }
}

TEST(MonitorScreens, WholeScreenThenChangesRebuildTheConsole) {
    Console node, seen;
    node.SetAttr(0x1F);
    node.Write("\xC9\xCD\xBB Higher or Lower? \x03\x04\x05\x06");
    node.Locate(25, 2);
    node.SetAttr(0x70);
    node.Write("User: [ERIC BLOODAXE *****]");
    ScreenShadow shadow;
    ASSERT_TRUE(ApplyScreen(EncodeScreen(node, shadow), seen));
    EXPECT_TRUE(Same(node, seen));

    EXPECT_EQ(EncodeUpdate(node, shadow), "") << "nothing changed, nothing to send";

    node.Locate(24, 77);
    node.Write(" 43  ");
    node.Locate(12, 40);
    node.SetAttr(0x0E);
    node.Write("K");
    node.Locate(12, 45);
    node.Write("Q");  // near enough to travel in the same run
    node.ShowCursor(false);
    node.Write("\a");
    const std::string update = EncodeUpdate(node, shadow);
    EXPECT_LT(update.size(), 60u) << "only the changes travel";
    ASSERT_TRUE(ApplyScreen(update, seen));
    EXPECT_TRUE(Same(node, seen));
    EXPECT_EQ(seen.BellCount(), 1);
}

TEST(MonitorScreens, MalformedPayloadsAreRefused) {
    const std::string cursor("\x01\x01\x01\x00", 4);
    const struct {
        const char* what;
        std::string payload;
    } cases[] = {
        {"too short", std::string("\x01\x01", 2)},
        {"cursor below the screen", std::string("\x1A\x01\x01\x00", 4)},
        {"cursor in column 0", std::string("\x01\x00\x01\x00", 4)},
        {"a flood of bells", std::string("\x01\x01\x01\xFF", 4)},
        {"run header cut short", cursor + std::string("\x01\x01", 2)},
        {"run past column 80", cursor + std::string("\x01\x4F\x03", 3) + std::string(6, 'a')},
        {"run in row 26", cursor + std::string("\x1A\x01\x01", 3) + "aa"},
        {"cells missing", cursor + std::string("\x01\x01\x05", 3) + "aaaa"},
        {"empty run", cursor + std::string("\x01\x01\x00", 3)},
    };
    for (const auto& c : cases) {
        Console console;
        EXPECT_FALSE(ApplyScreen(c.payload, console)) << c.what;
    }
}

TEST(MonitorInfo, RoundTripsAndCannotBeBentByItsText) {
    NodeInfo info;
    info.node = "3";
    info.caller = "ERIC\nnode=9";  // a name cannot add a line of its own
    info.activity = "At the card table";
    info.minutesLeft = 44;
    info.watchers = 2;
    info.pid = 4321;
    NodeInfo back;
    ASSERT_TRUE(DecodeInfo(EncodeInfo(info), back));
    EXPECT_EQ(back.node, "3");
    EXPECT_EQ(back.caller, "ERIC?node=9");
    EXPECT_EQ(back.activity, "At the card table");
    EXPECT_EQ(back.minutesLeft, 44);
    EXPECT_EQ(back.watchers, 2);
    EXPECT_EQ(back.pid, 4321);
    EXPECT_FALSE(DecodeInfo("caller=X\n", back)) << "no node named";
    EXPECT_FALSE(DecodeInfo("node=3", back)) << "cut short";
}

}  // namespace
