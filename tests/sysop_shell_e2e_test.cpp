// The door as a sysop meets it at a shell: the help, the version and the
// reason a door does not start reach the terminal the command was typed
// on (a tmux window) or the pipe its output goes to.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "tests/fakes.h"
#include "tests/shell.h"

namespace {

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

enum class Seen { OnTheTerminal, ThroughAPipe };
// Where the command is typed: a game directory, one whose configuration is
// cut short, a directory with a configuration and no text library, or a
// folder that is no game directory at all.
enum class Directory { Ready, ShortConfiguration, NoLibrary, Elsewhere };

class SysopShell : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Installed("tmux")) GTEST_SKIP() << "tmux is not installed";
        tmux_ = "tmux -u -f /dev/null -L " + Quote("skarnvld-shell-" + std::to_string(getpid()));
    }
    void TearDown() override {
        if (!tmux_.empty()) Output(tmux_ + " kill-server 2>/dev/null");
    }

    // What the sysop sees of the command: the window's text once the
    // command has ended, or what it wrote on standard output; both end with
    // "ended N", N its exit status.
    std::string Run(const std::string& folder, const std::string& command, Seen seen) {
        const std::string shell = "cd " + Quote(folder) + " && " + command + "; echo ended $?";
        if (seen == Seen::ThroughAPipe) return Output("(" + shell + ") 2>/dev/null");
        Output(tmux_ + " new-session -d -s sysop -x 80 -y 30 " + Quote(shell + "; sleep 60"));
        std::string screen;
        for (int i = 0; i < 200 && screen.find("ended ") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            screen = Output(tmux_ + " capture-pane -p -J -t sysop");
        }
        Output(tmux_ + " kill-session -t sysop");
        // Rows the terminal library drew are padded with blanks to the width.
        std::string text;
        for (size_t at = 0; at < screen.size();) {
            size_t end = screen.find('\n', at);
            if (end == std::string::npos) end = screen.size();
            const std::string row = screen.substr(at, end - at);
            text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
            at = end + 1;
        }
        return text;
    }

    std::string tmux_;
};

TEST_F(SysopShell, SeesTheHelpTheVersionAndWhyTheDoorDidNotStart) {
    const std::string door = Quote(SKARNVLD_BINARY);
    struct Case {
        std::string command;
        Seen seen;
        Directory directory;
        const char* shown;
    } cases[] = {
        {door + " '?'", Seen::OnTheTerminal, Directory::Ready, "?            This help; only when it is the whole"},
        {door + " '?'", Seen::ThroughAPipe, Directory::Ready, "?            This help; only when it is the whole"},
        // Outside a game directory the door's help screen cannot be drawn:
        // --help's text stands in for it.
        {door + " '?'", Seen::OnTheTerminal, Directory::Elsewhere, "  --version        show the version and exit\n"},
        {door + " '?'", Seen::ThroughAPipe, Directory::Elsewhere, "Usage: skarnvld [WORD]... [OPTION]...\n"},
        {door + " '?'", Seen::ThroughAPipe, Directory::NoLibrary, "Usage: skarnvld [WORD]... [OPTION]...\n"},
        // Named with --dir, the game directory's own help screen.
        {door + " --dir=.. '?'", Seen::ThroughAPipe, Directory::Elsewhere, "?            This help; only when it is the whole"},
        {door + " --help --version", Seen::ThroughAPipe, Directory::Elsewhere, "Usage: skarnvld [WORD]..."},
        {door + " --help", Seen::ThroughAPipe, Directory::Ready, "  --port=N, --port=127.0.0.1:N"},
        {door + " --version", Seen::ThroughAPipe, Directory::Ready, "skarnvld (The Skarnvolden Card Game) 4.1\n"},
        // No drop file: the configuration's C:\BBS\DOOR.SYS is not in the
        // game directory's reach.
        {door + " --dropfile=missing/DOOR.SYS", Seen::OnTheTerminal, Directory::Ready, " START-UP FAILURE on "},
        {door + " -h", Seen::OnTheTerminal, Directory::Ready, "unknown option -h"},
        // The sysop's own session draws its message; the line comes below it.
        {door + " LOCAL", Seen::OnTheTerminal, Directory::ShortConfiguration,
         "Run SKARNVLD SETUP to write it anew.\nThe Skarnvolden Card Game START-UP FAILURE on "},
    };
    for (const auto& c : cases) {
        GameDirectory dir;
        if (c.directory == Directory::ShortConfiguration) dir.WriteFile("SKARNVLD.CFG", "1\r\nN\r\n");
        if (c.directory == Directory::NoLibrary) std::filesystem::remove(dir.Path() + "/SKARNVLD.SLB");
        const std::string folder = c.directory == Directory::Elsewhere ? dir.Path() + "/elsewhere" : dir.Path();
        std::filesystem::create_directories(folder);
        const auto before = Entries(folder);
        SCOPED_TRACE(c.command);
        const std::string seen = Run(folder, c.command, c.seen);
        EXPECT_NE(seen.find(c.shown), std::string::npos) << seen;
        if (c.directory == Directory::Elsewhere || c.directory == Directory::NoLibrary) {
            EXPECT_EQ(Entries(folder), before) << "the help left a file behind";
        }
        EXPECT_NE(seen.find("ended 0"), std::string::npos) << seen;
        EXPECT_TRUE(c.seen == Seen::OnTheTerminal || seen.find('\x1b') == std::string::npos) << "plain text only";
    }
}

}  // namespace
