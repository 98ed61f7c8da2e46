// A hostile caller: a megabyte of random bytes, long runs of ESC sequences
// and the telnet escape byte 255 at every prompt.  The door stays within its
// screens, never crashes, and what it holds does not grow with the input.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "door/output.h"
#include "door/session.h"
#include "tests/harness.h"

namespace {

// A caller line that counts what it is sent instead of keeping it.
class CountingLine : public fake::Line {
public:
    using fake::Line::Line;
    void Transmit(std::string_view bytes) override {
        sent += bytes.size();
        largest = std::max(largest, bytes.size());
    }
    size_t sent = 0, largest = 0;
};

class HostileTest : public DoorTest {
protected:
    HostileTest() {
        dir.WriteConfig({{5, "DOOR.SYS"}, {6, ""}, {7, "LOG"}});
        dir.WriteFile("DOOR.SYS", CallerDoorSys("Loki Trickster", 60));
        platform::Host().line = &counting;
    }
    // Runs sessions until the caller has sent all of its bytes.
    void Play(const std::string& bytes) {
        size_t at = 0;
        int sessions = 0;
        while (at < bytes.size() && sessions < 20000) {
            ResetSession();
            platform::Host().console = platform::Console();
            size_t piece = std::min<size_t>(bytes.size() - at, 64 * 1024);
            script.Caller(bytes.substr(at, piece));
            try {
                Run("FOSSIL");
            } catch (const fake::ScriptExhausted&) {
            }
            at += piece - script.Left();
            while (!script.Empty()) script.Take();
            ++sessions;
            CheckScreens();
        }
        EXPECT_GE(at, bytes.size()) << "the caller's bytes were not all read";
    }
    void CheckScreens() {
        auto& console = platform::Host().console;
        ASSERT_GE(console.CursorRow(), 1);
        ASSERT_LE(console.CursorRow(), 25);
        ASSERT_GE(console.CursorCol(), 1);
        ASSERT_LE(console.CursorCol(), 80);
        // The sysop's status line is never written over by the caller.
        if (Session.PortOpen && !Session.LocalMode) {
            EXPECT_EQ(Row(25).substr(0, 8), " User: [");
        }
        EXPECT_LE(PendingCallerBytes().size(), 64u * 1024);
        EXPECT_LE(counting.largest, 128u * 1024);
    }

    CountingLine counting{script};
};

TEST_F(HostileTest, AMegabyteOfRandomBytes) {
    std::mt19937 random(1994);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    Play(bytes);
    EXPECT_FALSE(dir.Exists("SKARNVLD.ERR")) << dir.ReadFile("SKARNVLD.ERR");
}

TEST_F(HostileTest, EscapeSequencesAndTelnetBytesAtEveryPrompt) {
    // Start-up keys, then at the menu, the instructions, the card table and
    // its prompts: long sequences, lone ESCs, the telnet IAC byte and its
    // commands, then the keys that move on.
    std::string noise;
    for (int i = 0; i < 200; ++i) noise += "\x1b[" + std::string(300, '9') + ";";
    noise += std::string(5000, '\x1b') + std::string(5000, '\xff') + "\xff\xfb\x01\xff\xfd\x03\xff\xfa\x18\x01\xff\xf0";
    std::string keys;
    for (char next : std::string(" 3 a 5 1 hhhllhlhlhlhlhlhqn1000\rhl4y")) keys += noise.substr(0, 4000) + next;
    Play(keys + noise);
    EXPECT_FALSE(dir.Exists("SKARNVLD.ERR")) << dir.ReadFile("SKARNVLD.ERR");
}

}  // namespace
