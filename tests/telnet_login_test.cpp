// The example login program that telnetd or getty starts in place of
// login(1), run on a pty as they run it, with a stand-in door that writes
// down what it was handed (the node, DOOR.SYS line 4, the trace variable,
// its words) and holds the call until the caller types a line.  Run as
// root, the program gives up root as it does on a board.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes.h"
#include "tests/moment.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const StandInDoor =
    "#!/bin/sh\n"
    "n=$SKARNVLD_NODE\n"
    "{ echo \"line4=$(sed -n 4p \"calls/$n/DOOR.SYS\" | tr -d '\\r')\"; echo \"trace=${SKARNVLD_TRACE:-}\";"
    " echo \"words=$*\"; } > \"facts.tmp$$\" && mv \"facts.tmp$$\" \"facts.$n\"\n"
    "printf 'DOOR READY\\r\\n'\n"
    "read line\n";

// One call: the login program on a pty of its own, the test as the caller.
class Call {
public:
    Call(const std::string& dir, const std::vector<std::string>& environment) {
        moment::Environment env(environment);
        std::string program = dir + "/login", game = dir, door = dir + "/door";
        char* argv[] = {program.data(), game.data(), door.data(), nullptr};
        pid_ = forkpty(&pty_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            execve(argv[0], argv, env.Get());
            _exit(127);
        }
    }
    ~Call() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (pty_ >= 0) close(pty_);
    }
    bool WaitFor(const std::string& text, double seconds = 20) {
        for (const auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) {
            if (seen_.find(text) != std::string::npos) return true;
            if (!Read(100)) break;
        }
        return seen_.find(text) != std::string::npos;
    }
    void Type(const std::string& keys) { (void)!write(pty_, keys.data(), keys.size()); }
    // Waits for the program to end; true when it did within the seconds.
    bool Ended(double seconds) {
        for (const auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) {
            Read(20);
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
        }
        return false;
    }
    const std::string& Seen() const { return seen_; }

private:
    bool Read(int ms) {
        pollfd p{pty_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        char buf[1024];
        const ssize_t n = read(pty_, buf, sizeof buf);
        if (n <= 0) return false;
        seen_.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int pty_ = -1;
    std::string seen_;
};

class TelnetLogin : public ::testing::Test {
protected:
    // The login program with its settings changed as a sysop edits them.
    void Install(const std::vector<std::pair<std::string, std::string>>& settings) {
        std::string script = ReadWhole(SOURCE_DIR "/docs/examples/skarnvld-telnet-login");
        for (const auto& [name, value] : settings) {
            const size_t at = script.find("\n" + name + "=");
            ASSERT_NE(at, std::string::npos) << name;
            script.replace(at + 1, script.find('\n', at + 1) - at - 1, name + "=" + value);
        }
        dir_.WriteFile("login", script);
        dir_.WriteFile("door", StandInDoor);
        for (const char* name : {"login", "door"}) chmod((dir_.Path() + "/" + name).c_str(), 0755);
        // Root's calls run as "games", who owns the game directory.
        if (geteuid() == 0) {
            const passwd* games = getpwnam("games");
            if (games == nullptr) GTEST_SKIP() << "no user games for the program to run the door as";
            for (const auto& entry : fs::recursive_directory_iterator(dir_.Path()))
                (void)!lchown(entry.path().c_str(), games->pw_uid, games->pw_gid);
            (void)!chown(dir_.Path().c_str(), games->pw_uid, games->pw_gid);
        }
    }
    static std::string ReadWhole(const std::string& path) {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }
    std::unique_ptr<Call> Start(std::vector<std::string> environment = {}) {
        environment.push_back("TERM=vt100");
        environment.push_back("PATH=/usr/sbin:/usr/bin:/sbin:/bin");
        return std::make_unique<Call>(dir_.Path(), environment);
    }
    // A caller who gives a name and reaches the door.
    void SignIn(Call& call, const std::string& name) {
        ASSERT_TRUE(call.WaitFor("Your name: ")) << call.Seen();
        call.Type(name + "\r");
    }

    GameDirectory dir_;
};

// Two callers at once are two nodes (DOOR.SYS line 4 and the drop folder),
// and a number is free again once its call has ended.
TEST_F(TelnetLogin, EachCallAtOnceHasANodeNumberOfItsOwn) {
    Install({});
    auto first = Start(), second = Start();
    SignIn(*first, "Astrid");
    ASSERT_TRUE(first->WaitFor("DOOR READY")) << first->Seen();
    SignIn(*second, "Bjorn");
    ASSERT_TRUE(second->WaitFor("DOOR READY")) << second->Seen();
    EXPECT_NE(dir_.ReadFile("facts.1").find("line4=1\n"), std::string::npos) << dir_.ReadFile("facts.1");
    EXPECT_NE(dir_.ReadFile("facts.2").find("line4=2\n"), std::string::npos) << dir_.ReadFile("facts.2");
    first->Type("\r");
    ASSERT_TRUE(first->Ended(10));
    EXPECT_FALSE(fs::exists(dir_.Path() + "/calls/1")) << "the ended call's folder is left";
    std::remove((dir_.Path() + "/facts.1").c_str());
    auto third = Start();
    SignIn(*third, "Sigrid");
    ASSERT_TRUE(third->WaitFor("DOOR READY")) << third->Seen();
    EXPECT_NE(dir_.ReadFile("facts.1").find("line4=1\n"), std::string::npos) << "the free number is taken again";
}

// A caller who types nothing at the name prompt does not hold the line for
// ever: the program ends and the door is never started.
TEST_F(TelnetLogin, ASilentCallerIsLetGo) {
    Install({{"NAME_SECONDS", "1"}});
    auto call = Start();
    ASSERT_TRUE(call->WaitFor("Your name: ")) << call->Seen();
    EXPECT_TRUE(call->Ended(10)) << "still waiting for a name";
    EXPECT_FALSE(dir_.Exists("facts.1"));
}

// The caller's character set reaches the door as --utf8, set for every
// caller or picked by each; the trace the starter names reaches the door,
// root's change of user notwithstanding.
TEST_F(TelnetLogin, TheCharacterSetAndTheTraceReachTheDoor) {
    struct Case {
        const char* charset;
        const char* pick;  // the caller's answer to the question, "" when none is asked
        const char* words;
        bool traced;
    } cases[] = {
        {"cp437", "", "words=FOSSIL\n", false},
        {"utf8", "", "words=FOSSIL --utf8\n", true},
        {"ask", "2", "words=FOSSIL --utf8\n", false},
        {"ask", "1", "words=FOSSIL\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " " + c.pick);
        Install({{"CHARSET", c.charset}});
        if (HasFatalFailure() || IsSkipped()) return;
        const std::string trace = dir_.Path() + "/door.trace";
        auto call = Start(c.traced ? std::vector<std::string>{"SKARNVLD_TRACE=" + trace} : std::vector<std::string>{});
        SignIn(*call, "Gudrun");
        if (*c.pick) {
            ASSERT_TRUE(call->WaitFor("Press 1 or 2: ")) << call->Seen();
            call->Type(std::string(c.pick) + "\r");
        }
        ASSERT_TRUE(call->WaitFor("DOOR READY")) << call->Seen();
        const std::string facts = dir_.ReadFile("facts.1");
        EXPECT_NE(facts.find(c.words), std::string::npos) << facts;
        EXPECT_NE(facts.find("trace=" + (c.traced ? trace : std::string()) + "\n"), std::string::npos) << facts;
        call->Type("\r");
        EXPECT_TRUE(call->Ended(10));
        std::remove((dir_.Path() + "/facts.1").c_str());
    }
}

}  // namespace
