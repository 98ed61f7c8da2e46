// The local terminal, driven through a pseudo-terminal: what the sysop's
// terminal receives when the console is drawn, and how its keys come back.
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Sets an environment variable (or removes it) for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        winsize ws{};
        ws.ws_row = 30;
        ws.ws_col = 90;
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        term_ = OpenLocalTerminal(slave_, slave_);
        ASSERT_NE(term_, nullptr);
    }
    void TearDown() override {
        term_.reset();
        close(slave_);
        close(master_);
    }

    // Everything the terminal has written so far (waits briefly for it).
    std::string Output(int firstWaitMs = 2000) {
        std::string out;
        while (Readable(master_, out.empty() ? firstWaitMs : 100)) {
            char buf[4096];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

    // Types bytes on the terminal and collects the keys they make.
    std::vector<std::string> Type(const std::string& bytes, size_t expected) {
        EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        std::vector<std::string> keys;
        while (keys.size() < expected && (term_->HasBuffered() || Readable(slave_, 2000))) {
            std::string k = term_->ReadKey();
            if (!k.empty()) keys.push_back(std::move(k));
        }
        // Nothing more than expected is waiting.
        if (!term_->HasBuffered() && Readable(slave_, 100)) keys.push_back(term_->ReadKey());
        while (term_->HasBuffered()) keys.push_back(term_->ReadKey());
        return keys;
    }

    ScopedEnv term{"TERM", "xterm-256color"};
    ScopedEnv lines{"LINES", nullptr};
    ScopedEnv columns{"COLUMNS", nullptr};
    int master_ = -1, slave_ = -1;
    std::unique_ptr<NcursesTerminal> term_;
};

TEST(TerminalHeadless, NoTerminalOnPipes) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_EQ(OpenLocalTerminal(p[0], p[1]), nullptr);
    close(p[0]);
    close(p[1]);
}

TEST_F(TerminalTest, DrawsGlyphsAndColoursThenOnlyChanges) {
    EXPECT_EQ(term_->Colors(), 256);
    Console con;
    con.SetAttr(0x1E);  // yellow on blue
    con.Write("\xC9\xCD\xBB");
    con.Locate(25, 80);
    con.Write("Z");
    term_->Draw(con);
    const std::string first = Output();
    EXPECT_NE(first.find("\u2554\u2550\u2557"), std::string::npos);
    EXPECT_NE(first.find("\x1b[93m"), std::string::npos);  // colour 11: bright yellow
    EXPECT_NE(first.find("\x1b[44m"), std::string::npos);  // colour 4: blue
    EXPECT_NE(first.find('Z'), std::string::npos);

    con.Put(10, 10, Cell{0xDB, 0x04});
    con.Write("\a\a");
    term_->Draw(con);
    const std::string second = Output();
    EXPECT_NE(second.find("\u2588"), std::string::npos);
    EXPECT_EQ(second.find("\u2554"), std::string::npos);  // unchanged cells are not resent
    EXPECT_LT(second.size(), 100u);
    EXPECT_EQ(std::count(second.begin(), second.end(), '\a'), 2);
}

TEST_F(TerminalTest, EndsOnTheNormalScreenWithTheCursorBelowThePicture) {
    Console con;
    con.Write("kept");
    term_->Draw(con);
    term_->End();
    const std::string out = Output();
    // Whatever alternate-screen switch newterm sent was undone before the
    // picture was drawn, and nothing switches screens afterwards.
    const size_t drawn = out.find("kept");
    ASSERT_NE(drawn, std::string::npos);
    const size_t last = out.rfind("\x1b[?1049");
    if (last != std::string::npos) {
        EXPECT_LT(last, drawn);
        EXPECT_EQ(out.substr(last, 8), "\x1b[?1049l");
    }
    EXPECT_EQ(out.substr(out.size() - 6), "\x1b[2;1H");
    term_->Draw(con);  // after End nothing more is sent
    EXPECT_EQ(term_->ReadKey(), "");
    EXPECT_EQ(Output(200), "");
}

TEST_F(TerminalTest, EndLeavesTheCursorBelowTheLastLineDrawn) {
    // The shell's prompt after the program must never scroll the picture:
    // it goes below the last line drawn, or after the text of the last row
    // of a terminal the picture fills.
    struct Case {
        const char* what;
        int terminalRows;
        std::vector<std::pair<int, std::string>> rows;  // row -> text
        uint8_t attr;
        std::string cursor;
    } cases[] = {
        {"one line", 30, {{1, "No Records To Edit..."}}, 0x07, "\x1b[2;1H"},
        {"a gap below", 30, {{1, "top"}, {10, "middle"}}, 0x07, "\x1b[11;1H"},
        {"all 25 rows", 30, {{1, "top"}, {25, "bottom"}}, 0x07, "\x1b[26;1H"},
        {"a bar of blanks", 30, {{1, "top"}, {24, "   "}}, 0x70, "\x1b[25;1H"},
        {"a 24-row terminal", 24, {{1, "top"}, {24, "last"}, {25, "unseen"}}, 0x07, "\x1b[24;5H"},
        {"a 25-row terminal", 25, {{1, "top"}, {25, "the end"}}, 0x07, "\x1b[25;8H"},
        {"a full last row", 25, {{25, std::string(80, '=')}}, 0x07, "\x1b[25;80H"},
    };
    for (const auto& c : cases) {
        term_.reset();
        close(slave_);
        close(master_);
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(c.terminalRows);
        ws.ws_col = 80;
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        term_ = OpenLocalTerminal(slave_, slave_);
        ASSERT_NE(term_, nullptr);
        Console con;
        con.SetAttr(c.attr);
        for (const auto& [row, text] : c.rows) {
            con.Locate(row, 1);
            con.Write(text);
        }
        term_->Draw(con);
        Output();
        term_->End();
        const std::string out = Output();
        ASSERT_GE(out.size(), c.cursor.size()) << c.what;
        EXPECT_EQ(out.substr(out.size() - c.cursor.size()), c.cursor) << c.what;
        EXPECT_EQ(out.find('\n'), std::string::npos) << c.what;
    }
}

TEST_F(TerminalTest, KeysInThePcForm) {
    struct Case {
        const char* name;
        std::string typed;
        std::vector<std::string> keys;
    };
    const std::string ext = std::string(1, '\0');
    const Case cases[] = {
        {"Alt-K", "\x1bk", {ext + "%"}},
        {"Alt-K upper case", "\x1bK", {ext + "%"}},
        {"F1", "\x1bOP", {ext + ";"}},
        {"F2", "\x1bOQ", {ext + "<"}},
        {"F7", "\x1b[18~", {ext + "A"}},
        {"F10", "\x1b[21~", {ext + "D"}},
        {"up", "\x1bOA", {ext + "H"}},
        {"left in normal cursor mode", "\x1b[D", {ext + "K"}},
        {"Home as tmux sends it", "\x1b[1~", {ext + "G"}},
        {"End", "\x1bOF", {ext + "O"}},
        {"Page Down", "\x1b[6~", {ext + "Q"}},
        {"Delete", "\x1b[3~", {ext + "S"}},
        {"ESC alone", "\x1b", {"\x1b"}},
        {"ESC then another key", "\x1bx", {"\x1b", "x"}},
        {"backspace", "\x7f", {"\b"}},
        {"enter", "\r", {"\r"}},
        {"line feed", "\n", {"\r"}},
        {"letters", "aZ", {"a", "Z"}},
        {"UTF-8 glyph back to its PC code", "\xC3\xA9\xE2\x94\x80", {"\x82", "\xC4"}},
        {"no PC code: dropped", "\xE2\x82\xAC" "b", {"b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Type(c.typed, c.keys.size()), c.keys) << c.name;
}

TEST_F(TerminalTest, PollsTheInputDescriptor) {
    const int fd = term_->PollFd();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(Readable(fd, 0));
    ASSERT_EQ(write(master_, "q", 1), 1);
    EXPECT_TRUE(Readable(fd, 2000));
    EXPECT_EQ(term_->ReadKey(), "q");
}

}  // namespace
