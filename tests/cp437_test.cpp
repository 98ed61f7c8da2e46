// The PC character set in Unicode.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;

namespace {

TEST(Cp437Test, KnownGlyphs) {
    struct Case {
        uint8_t code;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '},     {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x06, U'\u2660'}, {0x0D, U'\u266A'},
        {0x13, U'\u203C'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {'A', U'A'},      {0x7F, U'\u2302'},
        {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'},
        {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'},
        {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437Test, EveryCodeHasItsOwnGlyphAndMapsBack) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        const char32_t g = Cp437ToUnicode(static_cast<uint8_t>(code));
        EXPECT_TRUE(seen.insert(g).second) << "duplicate glyph for " << code;
        EXPECT_EQ(UnicodeToCp437(g), code);
    }
    EXPECT_EQ(UnicodeToCp437(U' '), 32);
    EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign is not on the PC
}

TEST(Cp437Test, Utf8KeepsAsciiAndControls) {
    EXPECT_EQ(Cp437ToUtf8("A\xC9\xCD\xBB\r\n\x1b[1;31m\x82"),
              "A\u2554\u2550\u2557\r\n\x1b[1;31m\u00E9");
    EXPECT_EQ(Cp437ToUtf8(std::string("\x00\xFF", 2)), std::string("\x00\xC2\xA0", 3));
    EXPECT_EQ(Cp437ToUtf8(""), "");
}

}  // namespace
