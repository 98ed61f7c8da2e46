// A UTF-8 caller: the door's CP437 bytes as Unicode characters out, the
// caller's UTF-8 keys as CP437 codes in.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/serial.h"
#include "platform/utf8_line.h"

namespace {

TEST(Utf8Caller, ScreenBytesBecomeTheirCharacters) {
    struct Case {
        std::string cp437, utf8;
    } cases[] = {
        {"\xc4\xb3\xda\xbf\xc0\xd9", "\u2500\u2502\u250c\u2510\u2514\u2518"},
        {"\xcd\xba\xc9\xbb", "\u2550\u2551\u2554\u2557"},
        {"\xb0\xb1\xb2\xdb\xdc\xdf", "\u2591\u2592\u2593\u2588\u2584\u2580"},
        {"\x03\x04\x05\x06", "\u2665\u2666\u2663\u2660"},
        {"\x82\x94\x8e\xe1\xff", "\u00e9\u00f6\u00c4\u00df\u00a0"},
        {"\x1b[1;31mHi\r\n\x08 \x08\x07\t", "\x1b[1;31mHi\r\n\x08 \x08\x07\t"},
        {std::string("\0\x7f\x10\x1e", 4), std::string("\0", 1) + "\u2302\u25ba\u25b2"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::Cp437ToUtf8Screen(c.cp437), c.utf8);
}

TEST(Utf8Caller, KeysBecomeTheirCodes) {
    struct Case {
        const char* note;
        std::string typed, keys;
    } cases[] = {
        {"plain keys", "h\r1 ", "h\r1 "},
        {"accented letters", "\u00e9\u00f6\u00c4", "\x82\x94\x8e"},
        {"a box character", "\u2500", "\xc4"},
        {"no such character in code page 437", "a\u20acb\U0001F600c", "abc"},
        {"a lone CP437 byte passes", "\x82x", "\x82x"},
        {"a sequence cut short", "\xc3x\xe2\x94y", "\xc3x\xe2\x94y"},
    };
    for (const auto& c : cases) {
        platform::Utf8Keys decoder;
        std::string keys;
        for (char b : c.typed) decoder.Take(static_cast<uint8_t>(b), keys);
        EXPECT_EQ(keys, c.keys) << c.note;
    }
}

TEST(Utf8Caller, OnTheLineACharacterSplitBetweenReadsIsOneKey) {
    int s[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
    auto line = platform::SpeakUtf8(platform::OpenSocketLine(s[1], true));
    line->Transmit("\xc9\xcd\xbb");
    char buf[16];
    ASSERT_EQ(read(s[0], buf, sizeof buf), 9);
    EXPECT_EQ(std::string(buf, 9), "\u2554\u2550\u2557");
    auto readable = [&] {
        pollfd p{line->PollFd(), POLLIN, 0};
        poll(&p, 1, 1000);
    };
    ASSERT_EQ(write(s[0], "\xe2\x94", 2), 2);
    readable();
    EXPECT_FALSE(line->CharsWaiting());
    ASSERT_EQ(write(s[0], "\x80", 1), 1);
    readable();
    ASSERT_TRUE(line->CharsWaiting());
    EXPECT_EQ(line->ReadChar(), 0xC4);
    EXPECT_FALSE(line->CharsWaiting());
    close(s[0]);
}

}  // namespace
