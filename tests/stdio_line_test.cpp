// A board's pty handed over cooked, with ISTRIP and echo: the line makes it
// raw, so the caller's eighth bit arrives and nothing is echoed or edited.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/serial.h"

namespace {

TEST(StdioLine, ACookedPtyWithIstripIsMadeRawAndPutBack) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios t{};
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    t.c_iflag |= ISTRIP | ICRNL;
    t.c_lflag |= ICANON | ECHO | ISIG;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
    int16_t result = 0;
    auto line = platform::OpenStdioLine(result, slave, slave);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(result, platform::FossilSignature);
    // 0x82 (é), CR and Ctrl-C as they are: no stripping, no CR to LF, no signal.
    ASSERT_EQ(write(master, "\x82\r\x03", 3), 3);
    pollfd p{line->PollFd(), POLLIN, 0};
    std::string keys;
    for (int tries = 0; keys.size() < 3 && tries < 50; ++tries) {
        poll(&p, 1, 100);
        while (line->CharsWaiting()) keys += static_cast<char>(line->ReadChar());
    }
    EXPECT_EQ(keys, "\x82\r\x03");
    char echoed[8];
    pollfd m{master, POLLIN, 0};
    EXPECT_EQ(poll(&m, 1, 50), 0) << "echoed " << read(master, echoed, sizeof echoed) << " bytes";
    line->Close();
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(after.c_iflag & ISTRIP) << "the board's modes are put back";
    EXPECT_TRUE(after.c_lflag & ICANON);
    close(slave);
    close(master);
}

}  // namespace

namespace {

// DOOR32.SYS comm type 1: the board's open serial device, by its number.
TEST(StdioLine, AnInheritedSerialDescriptorIsTakenOnlyWhenItIsATerminal) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    auto line = platform::OpenInheritedSerialLine(slave);
    ASSERT_NE(line, nullptr);
    termios t{};
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    EXPECT_TRUE((t.c_iflag & IXON) && (t.c_iflag & IXOFF)) << "both flow controls";
    EXPECT_FALSE(t.c_lflag & ICANON);
    line->Transmit("ok");
    char buf[4];
    EXPECT_EQ(read(master, buf, sizeof buf), 2);
    line->Close();
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_EQ(platform::OpenInheritedSerialLine(p[0]), nullptr);
    EXPECT_EQ(platform::OpenInheritedSerialLine(123), nullptr);  // not open
    for (int fd : {p[0], p[1], slave, master}) close(fd);
}

}  // namespace
