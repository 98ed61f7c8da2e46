/*
 * Builds a small mail league on loopback for tests: each board gets a directory with its own
 * league file, key, binkd configuration and port, and the first board is the hub. The constructor
 * makes the directories and addresses, then runs the league program for keys, then writes the
 * files that quote them. After that, tests write score records, run league commands at a chosen
 * moment, and carry mail by polls between binkd processes. Each program started passes through one
 * step that can place it in another process's namespaces. Servers start on demand and are stopped
 * by the destructor.
 */
#include "tests/league_boards.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "game/champion_record.h"
#include "game/player_record.h"
#include "tests/clock_step.h"
#include "tests/shell.h"

namespace fs = std::filesystem;

namespace {

// A loopback port nobody listens on at this moment.
int FreePort() {
    // The port in the address stays zero, so bind lets the kernel choose a free one, and
    // getsockname then reads back which it was.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Returns the child's pid, which is also its group's number, so a negated pid signals the child
// and its sessions together. The log is appended to, so repeated polls of one board gather in one
// file. A program that cannot be executed ends with status 127.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // A group of its own: binkd runs each session in a child.
        ::setpgid(0, 0);
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> argv;
        // The pointers borrow the strings of args, which outlive the exec; execvp needs the
        // closing null.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for the child up to `seconds`; its exit status, or -1 (then killed).
int Reap(pid_t pid, double seconds) {
    // A steady clock keeps the limit right if the system time is changed meanwhile.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal also gives -1, so callers cannot tell it from a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Looks along PATH first, then in the sbin folders that an ordinary user's PATH may lack. An empty
// string means binkd was not found.
std::string BinkdProgram() {
    std::string found = Output("command -v binkd 2>/dev/null");
    while (!found.empty() && found.back() == '\n') found.pop_back();
    if (!found.empty()) return found;
    for (const char* path : {"/usr/sbin/binkd", "/usr/local/sbin/binkd"})
        if (::access(path, X_OK) == 0) return path;
    return "";
}

// The search goes on behind the inserted value, so a value that contains the word is not replaced
// again. The word must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& word, const std::string& value) {
    for (size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += value.size()) text.replace(at, word.size(), value);
    return text;
}

LeagueBoards::LeagueBoards(const std::vector<std::string>& names, const std::string& moment) {
    for (size_t i = 0; i < names.size(); ++i) {
        LeagueBoardDir b;
        b.name = names[i];
        b.address = "1:1/" + std::to_string(i + 1);
        b.dir = root_.Path() + "/board" + std::to_string(i + 1);
        b.mail = b.dir + "/mail";
        b.conf = b.mail + "/binkd.conf";
        b.port = FreePort();
        for (const char* sub : {"outbound", "inbound", "insecure", "partial"}) fs::create_directories(b.mail + "/" + sub);
        boards_.push_back(b);
    }
    // All keys must exist before any league file is written: the hub's file lists every member's
    // key and each member's file holds the hub's.
    for (size_t i = 0; i < boards_.size(); ++i) {
        std::string out;
        League(i, "keygen", moment, &out);
        // Takes the first 64 characters of the last output line. Searching from size - 2 steps
        // over the final newline: in "Key:\nabc\n", 9 characters long, it starts at 7, finds the
        // newline at 4 and takes the text from 5.
        boards_[i].publicKey = out.substr(out.find_last_of('\n', out.size() - 2) + 1, 64);
    }
    for (size_t i = 0; i < boards_.size(); ++i) {
        WriteLeagueFile(i);
        WriteBinkdConf(i);
    }
}

// The test for a positive pid matters: negating -1 would signal process 1, and 0 would signal the
// test's own group. Reap kills only the leader on a timeout, so the group gets SIGKILL afterwards.
LeagueBoards::~LeagueBoards() {
    for (LeagueBoardDir& b : boards_)
        if (b.binkd > 0) {
            ::kill(-b.binkd, SIGTERM);
            if (Reap(b.binkd, 10) < 0) ::kill(-b.binkd, SIGKILL);
        }
}

void LeagueBoards::WriteLeagueFile(size_t i) {
    const LeagueBoardDir& b = boards_[i];
    // The mail paths are relative, which works because League changes into the board's directory
    // first.
    std::string text = "# The league file of " + b.name + "\nleague id = NORTH\nleague name = The Northern League\n" +
                       "board name = " + b.name + "\naddress = " + b.address + "\nhub = " + boards_[0].address + "\n" +
                       "inbound = mail/inbound\noutbound = mail/outbound\n" +
                       "ansi bulletin = LEAGUE.ANS\nascii bulletin = LEAGUE.ASC\nweb page = LEAGUE.HTM\n";
    if (i == 0)
        for (size_t m = 1; m < boards_.size(); ++m)
            text += "member = " + boards_[m].address + " " + boards_[m].publicKey + "\n";
    else
        text += "hub key = " + boards_[0].publicKey + "\n";
    Write(b.dir + "/SKARNVLD.LGE", text);
}

void LeagueBoards::WriteBinkdConf(size_t i, const std::string& rate, size_t to) {
    const LeagueBoardDir& b = boards_[i];
    // Both ends of a link pass the member's index to Password, so hub and member agree: the hub's
    // line for board 2 and board 2's line for the hub both use 2.
    auto node = [&](size_t other, size_t member) {
        // Only the link to board `to` is slowed, and an empty rate limits none.
        std::string limit = !rate.empty() && other == to ? " -bw " + rate : "";
        return "node " + boards_[other].address + "@fidonet -md" + limit + " 127.0.0.1:" +
               std::to_string(boards_[other].port) + " " + Password(member) + "\n";
    };
    std::string nodes;
    if (i == 0)
        for (size_t m = 1; m < boards_.size(); ++m) nodes += node(m, m);
    else
        nodes = node(0, i);
    std::string conf = Read(std::string(SOURCE_DIR) + "/docs/examples/league/binkd.conf.in");
    // The last word includes its newline because each node line brings its own; with no nodes the
    // whole line disappears.
    for (auto [word, value] : std::vector<std::pair<std::string, std::string>>{
             {"@BOARD@", b.name}, {"@ADDRESS@", b.address}, {"@HUB@", boards_[0].address}, {"@MAIL@", b.mail},
             {"@ZONE@", "1"}, {"@SYSOP@", "The Sysop"}, {"@LOCATION@", "Loopback"}, {"@LISTEN@", "127.0.0.1"},
             {"@PORT@", std::to_string(b.port)}, {"@NODES@\n", nodes}})
        conf = ReplaceAll(conf, word, value);
    Write(b.conf, conf);
}

void LeagueBoards::WriteRecords(size_t board, const std::string& stamp, const std::vector<LeagueCaller>& callers) {
    ChampionRecord champion;
    champion.LastMonthName = "No Champ";
    champion.MonthStamp = stamp;
    champion.AllTimeName = "Nobody";
    // The day is characters 3 and 4 of the stamp, so 01/15/99 gives 15. A stamp without digits
    // there makes stoi throw.
    champion.CheckDay = static_cast<int16_t>(std::stoi(stamp.substr(3, 2)));
    std::string players;
    for (const LeagueCaller& c : callers) {
        PlayerRecord p;
        p.Name = c.name;
        p.MonthlyScore = c.points * MoneyPerPoint;
        p.DaysPlayed = 1;
        p.LastPlayed = stamp;
        p.DayMap = std::string(31, 'O');
        players += EncodePlayerRecord(p);
    }
    Write(boards_[board].dir + "/SKARNVLD.CHP", EncodeChampionRecord(champion));
    Write(boards_[board].dir + "/SKARNVLD.DAT", players);
}

// Runs one league command to its end and returns its exit status, or -1 if a signal ended it. The
// command goes to the shell unquoted, so it may hold several words. Every call overwrites the same
// log.
int LeagueBoards::League(size_t board, const std::string& command, const std::string& moment, std::string* output) {
    const std::string log = root_.Path() + "/league.out";
    // The moment comes from libfaketime preloaded in place of the test's own
    // (both would move the clock twice), which a sanitized program must be
    // told to accept.  Preloaded, not through the faketime program: that one
    // makes a shared-memory object named by its pid, with O_EXCL, so one left
    // by a killed process makes a later start with that pid fail.
    std::string sanitizer = "verify_asan_link_order=0:" + std::string(getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "");
    const SteppedClock clock(root_.Path(), moment);
    // Collected apart because env takes its -u options before the assignments.
    std::string unset = " -u NO_FAKE_STAT -u FAKETIME_SHARED", set;
    for (const auto& [name, value] : clock.Environment())
        if (value.empty()) unset += " -u " + name;  // an empty FAKETIME would still outrank the file
        else set += " " + name + "=" + Quote(value);
    // The program starts only if the cd succeeds. After 120 seconds timeout ends it and the status
    // is 124.
    std::string line = "cd " + Quote(boards_[board].dir) + " && timeout 120 env" + unset + " ASAN_OPTIONS=" +
                       Quote(sanitizer) + set + " " + Quote(SKARNVLD_LEAGUE_BINARY) + " " + command + " > " +
                       Quote(log) + " 2>&1";
    // Waited for with wait4: its usage holds the largest of the shell and
    // everything the shell waited for.
    int status = -1;
    const std::vector<std::string> args = Inside({"/bin/sh", "-c", line});
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t shell = ::fork();
    if (shell == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    rusage usage{};
    while (::wait4(shell, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Linux gives this in kilobytes; the next call overwrites it.
    lastPeakKb_ = usage.ru_maxrss;
    if (output) *output = Read(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Does nothing if the board's server was already started. Otherwise it waits up to 200 times 25
// ms, 5 seconds, and then returns even if no pid file appeared.
void LeagueBoards::StartBinkd(size_t board) {
    LeagueBoardDir& b = boards_[board];
    if (b.binkd > 0) return;
    b.binkd = Spawn(Inside({BinkdProgram(), "-s", b.conf}), b.mail + "/server.out");
    // Listening once it has written its pid file.
    for (int i = 0; i < 200 && !fs::exists(b.mail + "/binkd.pid"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

// Starts the receiving server first, then returns the poll's exit status, or -1 if it took over
// 120 seconds or died by a signal.
int LeagueBoards::Poll(size_t from, size_t to) {
    StartBinkd(to);
    pid_t pid = Spawn(Inside({BinkdProgram(), "-p", "-P", boards_[to].address, boards_[from].conf}), boards_[from].mail + "/poll.out");
    return Reap(pid, 120);
}

// Returns whether a transfer was seen under way before the signal was sent; after about 10 seconds
// the poll is signalled anyway and the result is false. The partial folder should hold no
// non-empty file beforehand, since that would count at once.
bool LeagueBoards::PollKilledMidway(size_t from, size_t to, int signal) {
    StartBinkd(to);
    const std::string partial = boards_[to].mail + "/partial";
    pid_t pid = Spawn(Inside({BinkdProgram(), "-p", "-P", boards_[to].address, boards_[from].conf}), boards_[from].mail + "/poll.out");
    bool caught = false;
    for (int i = 0; i < 2000 && !caught; ++i) {
        // A non-empty file here means that some bytes have arrived but the file is not yet
        // complete.
        for (const auto& e : fs::directory_iterator(partial))
            if (e.is_regular_file() && e.file_size() > 0) caught = true;
        if (!caught) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Stopped as a sysop stops it, the session under way included.
    ::kill(-pid, signal);
    Reap(pid, 10);
    return caught;
}

std::vector<std::string> LeagueBoards::Inside(std::vector<std::string> args) const {
    if (holder_ < 0) return args;
    // With these options nsenter replaces itself with the program, so the pid Spawn returned
    // remains the one to signal and wait for.
    std::vector<std::string> entered = {"nsenter", "-t", std::to_string(holder_), "-U", "-m", "--preserve-credentials"};
    entered.insert(entered.end(), args.begin(), args.end());
    return entered;
}

// Servers already running are outside the new namespaces, so they are stopped here and StartBinkd
// starts them again inside. The holder must stay alive as long as programs are started through it.
void LeagueBoards::EnterNamespaces(pid_t holder) {
    holder_ = holder;
    for (LeagueBoardDir& b : boards_)
        if (b.binkd > 0) {
            ::kill(-b.binkd, SIGTERM);
            if (Reap(b.binkd, 10) < 0) ::kill(-b.binkd, SIGKILL);
            b.binkd = -1;
            // A leftover pid file would make StartBinkd stop waiting before the new server
            // listens.
            fs::remove(b.mail + "/binkd.pid");
        }
}

void LeagueBoards::AddToLeagueFile(size_t board, const std::string& lines) {
    // WriteLeagueFile truncates the file, so lines added here are lost if it runs again.
    std::ofstream(boards_[board].dir + "/SKARNVLD.LGE", std::ios::app) << lines;
}

// A file that cannot be opened reads as an empty string.
std::string LeagueBoards::Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> LeagueBoards::Files(const std::string& folder) const {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
