// The telnet layer of a socket line: what the caller's side sends arrives as
// keys, the door's bytes arrive doubled where they must be, and the door
// answers negotiation without starting any.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/serial.h"
#include "platform/telnet.h"
#include "tests/loopback.h"

namespace {

class TelnetLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        int s[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s), 0);
        peer_ = s[0];
        line_ = platform::SpeakTelnet(platform::OpenSocketLine(s[1], true));
    }
    void TearDown() override {
        line_.reset();
        if (peer_ >= 0) close(peer_);
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The keys the door reads once the bytes have come.
    std::string Keys() {
        pollfd p{line_->PollFd(), POLLIN, 0};
        poll(&p, 1, 1000);
        std::string keys;
        while (line_->CharsWaiting()) keys += static_cast<char>(line_->ReadChar());
        return keys;
    }
    // What reached the caller's side so far.
    std::string Received() {
        std::string bytes;
        char buf[256];
        for (ssize_t n; (n = recv(peer_, buf, sizeof buf, MSG_DONTWAIT)) > 0;) bytes.append(buf, static_cast<size_t>(n));
        return bytes;
    }

    int peer_ = -1;
    std::unique_ptr<platform::Line> line_;
};

const std::string IAC = "\xff", WILL = "\xfb", WONT = "\xfc", DO = "\xfd", DONT = "\xfe", SB = "\xfa", SE = "\xf0";
const std::string ECHO = "\x01", SGA = "\x03", BINARY = std::string(1, '\0'), TTYPE = "\x18", NAWS = "\x1f";
const std::string COMPRESS2 = "\x56";

TEST_F(TelnetLineTest, CallersBytesBecomeKeys) {
    struct Case {
        const char* note;
        std::string sent, keys;
    } cases[] = {
        {"CR LF is one Enter", "a\r\nb", "a\rb"},
        {"CR NUL is one Enter", std::string("a\r\0b", 4), "a\rb"},
        {"a lone CR", "x\ry", "x\ry"},
        {"LF alone is kept", "x\ny", "x\ny"},
        {"a doubled 0xFF is one key", "\xff\xff\x82", "\xff\x82"},
        {"a window-size subnegotiation is no key", "1" + IAC + SB + NAWS + std::string("\0\x50\0\x19", 4) + IAC + SE + "2",
         "12"},
        {"a command is no key", "q" + IAC + "\xf1" + IAC + "\xf9" + "w", "qw"},
        {"negotiation is no key", IAC + WILL + NAWS + "k" + IAC + DO + ECHO, "k"},
        // libtelnet would start inflating here, offered or not: the keys
        // after it would be read as a zlib stream.
        {"a compression start is no key and no compression", "a" + IAC + SB + COMPRESS2 + IAC + SE + "bc", "abc"},
    };
    for (const auto& c : cases) {
        Send(c.sent);
        EXPECT_EQ(Keys(), c.keys) << c.note;
        Received();
    }
    // The pair split between two reads.
    Send("a\r");
    EXPECT_EQ(Keys(), "a\r");
    Send(std::string("\0b", 2));
    EXPECT_EQ(Keys(), "b");
}

TEST_F(TelnetLineTest, EveryFFSentIsDoubledAndNothingElseAdded) {
    line_->Transmit(std::string("A\xff\xff" "B\r\n\0\x1b[0m", 11));
    EXPECT_EQ(Received(), std::string("A\xff\xff\xff\xff" "B\r\n\0\x1b[0m", 13));
}

TEST_F(TelnetLineTest, AnswersNegotiationAndStartsNone) {
    EXPECT_EQ(Received(), "") << "the board has negotiated already";
    struct Case {
        std::string asked, answer;
    } cases[] = {
        {IAC + DO + ECHO, IAC + WILL + ECHO},       {IAC + DO + SGA, IAC + WILL + SGA},
        {IAC + WILL + SGA, IAC + DO + SGA},         {IAC + DO + BINARY, IAC + WILL + BINARY},
        {IAC + WILL + BINARY, IAC + DO + BINARY},   {IAC + DO + TTYPE, IAC + WONT + TTYPE},
        {IAC + WILL + NAWS, IAC + DONT + NAWS},     {IAC + WILL + ECHO, IAC + DONT + ECHO},
        {IAC + DO + ECHO, ""},  // already agreed: no answer, no loop
    };
    for (const auto& c : cases) {
        Send(c.asked);
        Keys();
        EXPECT_EQ(Received(), c.answer);
    }
}

TEST_F(TelnetLineTest, ClosedSocketIsAHangUp) {
    EXPECT_FALSE(line_->CarrierLost());
    close(peer_);
    peer_ = -1;
    Keys();
    EXPECT_TRUE(line_->CarrierLost());
}

}  // namespace

namespace {

// A TCP call the caller ends by closing, or by resetting the connection:
// either way a hang-up, whether the door is reading or writing.
TEST(TelnetLineHangUp, ClosedOrResetConnectionIsAHangUp) {
    for (bool reset : {false, true}) {
        for (bool writing : {false, true}) {
            int port = 0;
            const int listener = LoopbackListener(port);
            ASSERT_GE(listener, 0);
            const int caller = LoopbackConnect(port);
            ASSERT_GE(caller, 0);
            const int door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            close(listener);
            auto line = platform::SpeakTelnet(platform::OpenSocketLine(door, true));
            if (reset) {
                linger l{1, 0};
                setsockopt(caller, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            }
            close(caller);
            bool lost = false;
            for (int tries = 0; !lost && tries < 100; ++tries) {
                if (writing) line->Transmit(std::string(4096, 'x'));
                pollfd p{line->PollFd(), POLLIN, 0};
                poll(&p, 1, 10);
                line->CharsWaiting();
                lost = line->CarrierLost();
            }
            EXPECT_TRUE(lost) << (reset ? "reset" : "closed") << (writing ? " while writing" : " while reading");
        }
    }
}

}  // namespace
