// The board's options beside the command words, and the loopback-only port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/options.h"
#include "platform/connect.h"

namespace {

TEST(LaunchOptions, TakenOutOfTheTailBeforeTheWords) {
    struct Case {
        std::vector<std::string> arguments;
        const char* tail;
        int port;
        const char* dropFile;
        bool utf8;
        bool fails;
    } cases[] = {
        {{"FOSSIL", "--port=2323"}, "FOSSIL", 2323, "", false, false},
        {{"--dropfile=/bbs/SETUP/EDIT/door32.sys", "ALIAS"}, "ALIAS", 0, "/bbs/SETUP/EDIT/door32.sys", false, false},
        {{"--utf8", "FOSSIL", "SPLIT"}, "FOSSIL SPLIT", 0, "", true, false},
        {{"?", ""}, "? ", 0, "", false, false},  // a blank after "?" stays in the tail
        {{"--port=LOCAL"}, "", 0, "", false, true},
        {{"--verbose", "FOSSIL"}, "FOSSIL", 0, "", false, true},
        {{"--dropfile="}, "", 0, "", false, true},
        // A word with one "-" is a mistyped option, not a word of the tail.
        {{"-h"}, "", 0, "", false, true},
        {{"FOSSIL", "-utf8"}, "FOSSIL", 0, "", false, true},
        {{"-"}, "", 0, "", false, true},
        {{"--trace="}, "", 0, "", false, true},
    };
    for (const auto& c : cases) {
        std::string failure;
        EXPECT_EQ(TakeOptions(c.arguments, failure), c.tail);
        EXPECT_EQ(Launch.port, c.port);
        EXPECT_EQ(Launch.dropFile, c.dropFile);
        EXPECT_EQ(Launch.utf8, c.utf8);
        EXPECT_EQ(!failure.empty(), c.fails) << failure;
    }
}

TEST(LaunchOptions, HelpVersionAndTraceAreTaken) {
    struct Case {
        std::vector<std::string> arguments;
        bool help, version;
        const char* trace;
    } cases[] = {
        {{"--help"}, true, false, ""},
        {{"LOCAL", "--version"}, false, true, ""},
        {{"--trace=/tmp/x y", "FOSSIL"}, false, false, "/tmp/x y"},
        {{"FOSSIL"}, false, false, ""},
    };
    for (const auto& c : cases) {
        std::string failure;
        TakeOptions(c.arguments, failure);
        EXPECT_TRUE(failure.empty()) << failure;
        EXPECT_EQ(Launch.help, c.help);
        EXPECT_EQ(Launch.version, c.version);
        EXPECT_EQ(Launch.traceFile, c.trace);
    }
    // Every option the parser takes is in the help.
    const std::string usage = UsageText("skarnvld");
    for (const char* option : {"--dropfile=", "--port=", "--utf8", "--trace=", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(LaunchOptions, OnlyALoopbackPortIsAccepted) {
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        int port;
    } cases[] = {
        {"2323", true, "127.0.0.1", 2323},         {"127.0.0.1:5000", true, "127.0.0.1", 5000},
        {"127.8.9.10:1", true, "127.8.9.10", 1},    {"[::1]:65535", true, "::1", 65535},
        {"10.0.0.1:2323", false, "", 0},           {"localhost:2323", false, "", 0},
        {"0.0.0.0:2323", false, "", 0},            {"[::]:2323", false, "", 0},
        {"[::ffff:10.0.0.1]:23", false, "", 0},    {"65536", false, "", 0},
        {"0", false, "", 0},                       {"23x", false, "", 0},
        {"", false, "", 0},                        {"-1", false, "", 0},
        {"::1:23", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string address, why;
        int port = 0;
        EXPECT_EQ(platform::ParseLoopbackPort(c.text, address, port, why), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
}

TEST(LaunchOptions, ARefusedConnectionSaysSo) {
    std::string failure;
    // Port 1 on loopback: nobody listens there on a test machine.
    EXPECT_EQ(platform::ConnectLine("127.0.0.1", 1, failure), nullptr);
    EXPECT_EQ(failure, "cannot connect to 127.0.0.1:1: Connection refused");
}

}  // namespace
