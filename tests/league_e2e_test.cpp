// The league end to end: three boards, each with its own records and its
// own binkd on a loopback port, board 1 the hub.  Standings go out through
// the mailer, the hub merges them, the table comes back, and every board's
// league bulletins are judged by their bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/clock_step.h"
#include "tests/league_boards.h"
#include "tests/shell.h"

namespace fs = std::filesystem;

namespace {

const char* const December = "2026-12-20 12:00:00";
const char* const DecemberStamp = "12-01-2026";

// One row of a plain league bulletin: name, board and score as shown.
struct Row {
    std::string name, board, score;
    bool operator==(const Row&) const = default;
};

std::string Trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The rows under the heading of a plain bulletin, ranks checked on the way.
std::vector<Row> Rows(const std::string& plain) {
    std::vector<std::string> lines = Lines(plain);
    std::vector<Row> rows;
    // Up to the rule under the last row.
    for (size_t i = 10; i < lines.size() && lines[i].compare(0, 1, "\xdf") != 0; ++i) {
        const std::string& line = lines[i];
        // The rank's width is the widest rank's.
        size_t name = line.find(". ") + 2;
        EXPECT_EQ(Trimmed(line.substr(0, name - 1)), std::to_string(rows.size() + 1) + ".") << line;
        rows.push_back({Trimmed(line.substr(name, 21)), Trimmed(line.substr(name + 21, 28)), Trimmed(line.substr(name + 49))});
    }
    return rows;
}

// The rows of a plain bulletin as "rank name / board / score", and "..."
// for the line before the board's own callers further down.
std::vector<std::string> ShownRows(const std::string& plain) {
    std::vector<std::string> lines = Lines(plain), rows;
    for (size_t i = 10; i < lines.size() && lines[i].compare(0, 1, "\xdf") != 0; ++i) {
        const std::string& line = lines[i];
        if (line.compare(0, 6, "  ... ") == 0) {
            rows.push_back("...");
            continue;
        }
        size_t name = line.find(". ") + 2;
        rows.push_back(Trimmed(line.substr(0, name - 2)) + " " + Trimmed(line.substr(name, 21)) + " / " +
                       Trimmed(line.substr(name + 21, 28)) + " / " + Trimmed(line.substr(name + 49)));
    }
    return rows;
}

// The line under the rule: how many callers and boards in all.
std::string TotalLine(const std::string& plain) {
    std::vector<std::string> lines = Lines(plain);
    for (size_t i = 10; i + 1 < lines.size(); ++i)
        if (lines[i].compare(0, 1, "\xdf") == 0) return Trimmed(lines[i + 1]);
    return "";
}

// The bytes of text a sysop's terminal could take for a control.
std::string SysopControls(const std::string& text) {
    std::string found;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if ((u < 32 && c != '\n') || u >= 127) found += std::to_string(u) + " ";
    }
    return found;
}

// The champion line of a plain bulletin, without its centring.
std::string ChampionLine(const std::string& plain) { return Trimmed(Lines(plain).at(5)); }

// Every ESC of the ANSI bulletin begins a colour or clear-screen sequence;
// the plain one has no control character but its form feed and line ends.
void ExpectOnlyOwnControls(const std::string& ansi, const std::string& plain) {
    for (size_t at = ansi.find('\x1b'); at != std::string::npos; at = ansi.find('\x1b', at + 1)) {
        size_t end = ansi.find_first_not_of("0123456789;", at + 2);
        ASSERT_EQ(ansi[at + 1], '[');
        ASSERT_TRUE(ansi[end] == 'm' || ansi.compare(at, 4, "\x1b[2J") == 0) << ansi.substr(at, 12);
    }
    for (char c : plain) {
        auto u = static_cast<unsigned char>(c);
        ASSERT_TRUE((u >= 32 && u != 127) || c == '\f' || c == '\r' || c == '\n') << int(u);
    }
}

// A folder of the boards moved onto a small file system of its own (tmpfs),
// contents and all, and filled on demand: a full disk where the test wants
// it.  Root mounts it in place; another user in a user and mount namespace
// of a process kept for it, which every program of the boards then runs in
// (the test reaches the folder through that process's root).  Usable() says
// whether either could be had.
class SmallDisk {
public:
    SmallDisk(LeagueBoards& boards, const std::string& folder, const char* size) : folder_(folder) {
        const std::string saved = boards.Root() + "/saved-" + std::to_string(++count_);
        fs::create_directories(folder);
        fs::rename(folder, saved);
        fs::create_directory(folder);
        const std::string options = std::string("size=") + size;
        if (::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mounted_ = true;
        } else if (StartHolder()) {
            const std::string mount = "nsenter -t " + std::to_string(holder_) + " -U -m --preserve-credentials mount -t tmpfs -o " +
                                      options + " tmpfs " + Quote(folder) + " 2>/dev/null";
            mounted_ = std::system(mount.c_str()) == 0;
            if (mounted_) {
                view_ = "/proc/" + std::to_string(holder_) + "/root";
                boards.EnterNamespaces(holder_);
            }
        }
        if (!mounted_) {
            fs::remove(folder);
            fs::rename(saved, folder);
            return;
        }
        fs::copy(saved, View(folder), fs::copy_options::recursive);
    }
    ~SmallDisk() {
        if (mounted_ && view_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
        if (holder_ > 0) {
            ::kill(holder_, SIGKILL);
            ::waitpid(holder_, nullptr, 0);
        }
    }
    bool Usable() const { return mounted_; }
    static const char* Missing() { return "a small file system of its own needs root, or a user namespace (unshare -r -m), and neither is to be had here"; }
    // A path under the folder as this test process reaches it.
    std::string View(const std::string& path) const { return view_ + path; }
    // Fills it until only `leave` bytes are free.
    void Fill(uint64_t leave) {
        struct statvfs fs {};
        ::statvfs(View(folder_).c_str(), &fs);
        const uint64_t free = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
        std::ofstream fill(View(folder_) + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (uint64_t written = 0; written + block.size() <= free - std::min(free, leave); written += block.size())
            fill.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    void Free() { fs::remove(View(folder_) + "/filler"); }

private:
    // A process in new user and mount namespaces (this user as root there).
    bool StartHolder() {
        holder_ = ::fork();
        if (holder_ == 0) {
            ::execlp("unshare", "unshare", "-r", "-m", "--propagation", "private", "sleep", "infinity", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::string own = fs::read_symlink("/proc/self/ns/mnt").string();
        for (int i = 0; i < 200; ++i) {
            std::error_code error;
            const std::string its = fs::read_symlink("/proc/" + std::to_string(holder_) + "/ns/mnt", error).string();
            if (!error && its != own) return true;
            if (::waitpid(holder_, nullptr, WNOHANG) == holder_) {
                holder_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string folder_, view_;
    bool mounted_ = false;
    pid_t holder_ = -1;
    static inline int count_ = 0;
};

class LeagueEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (BinkdProgram().empty()) GTEST_SKIP() << "binkd is needed (Debian's binkd package)";
        if (!SteppedClock::Available()) GTEST_SKIP() << SteppedClock::Missing();
        boards = std::make_unique<LeagueBoards>(std::vector<std::string>{"Hub Hollow", "North Point", "Fjord Gate"},
                                                December);
    }

    // Export on every board named, the members' polls of the hub, the hub's
    // import, the hub's polls of every member, the members' imports.
    void RoundTrip(const std::string& moment, const std::vector<size_t>& exporting = {0, 1, 2}) {
        for (size_t b : exporting) ASSERT_EQ(boards->League(b, "export", moment), 0);
        for (size_t m = 1; m < 3; ++m) ASSERT_EQ(boards->Poll(m, 0), 0);
        std::string out;
        ASSERT_EQ(boards->League(0, "import", moment, &out), 0) << out;
        for (size_t m = 1; m < 3; ++m) ASSERT_EQ(boards->Poll(0, m), 0);
        for (size_t m = 1; m < 3; ++m) ASSERT_EQ(boards->League(m, "import", moment, &out), 0) << out;
    }

    void ExpectSameBulletins() {
        for (size_t m = 1; m < 3; ++m) {
            EXPECT_EQ(boards->AnsiBulletin(m), boards->AnsiBulletin(0)) << "board " << m + 1;
            EXPECT_EQ(boards->PlainBulletin(m), boards->PlainBulletin(0))
                << "board " << m + 1 << " refused: " << Refused(m) << "\nits mailer: " << boards->Read(boards->Board(m).mail + "/poll.out") << boards->Read(boards->Board(m).mail + "/binkd.log");
        }
    }

    std::string Refused(size_t board) {
        std::string notes;
        for (const std::string& name : boards->Files(boards->Board(board).dir + "/SKARNVLD.LGD/refused"))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".why")
                notes += boards->Read(boards->Board(board).dir + "/SKARNVLD.LGD/refused/" + name);
        return notes;
    }

    std::unique_ptr<LeagueBoards> boards;
};

TEST_F(LeagueEndToEnd, ThreeBoardsOverBinkdShowOneTable) {
    // A caller called Astrid on two boards is two callers, but a second
    // record of one name on one board is none (the door never finds it); a
    // name full of terminal controls and code-page letters comes from a
    // hostile board.
    boards->WriteRecords(0, DecemberStamp, {{"Astrid", 900}, {"Bjorn Ironside", 300}, {"Kari", 1200}, {"ASTRID", 5}});
    boards->WriteRecords(1, DecemberStamp, {{"Astrid", 700}, {"\x1b[2JEvil\x07\x7f\x9a", 50}});
    boards->WriteRecords(2, DecemberStamp, {{"Sigrid the Haughty And Very Long", 2500}, {"Ulf", 0}, {"Leif", 100000}});
    RoundTrip(December);

    ExpectSameBulletins();
    const std::string plain = boards->PlainBulletin(0);
    std::vector<Row> expected = {
        {"Leif", "Fjord Gate", "100,000"},      {"Sigrid the Haughty An", "Fjord Gate", "2,500"},
        {"Kari", "Hub Hollow", "1,200"},        {"Astrid", "Hub Hollow", "900"},
        {"Astrid", "North Point", "700"},       {"Bjorn Ironside", "Hub Hollow", "300"},
        {"?[2JEvil??\x9a", "North Point", "50"}, {"Ulf", "Fjord Gate", "0"},
    };
    EXPECT_EQ(Rows(plain), expected);
    // Every board's web page twin holds the same table, the hostile name as
    // text in Unicode (CP437 0x9a is U+00DC).
    for (size_t b = 0; b < 3; ++b) {
        const auto data = nlohmann::json::parse(boards->Read(boards->Board(b).dir + "/LEAGUE.json"));
        ASSERT_EQ(data["callers"].size(), expected.size()) << b;
        EXPECT_EQ(data["callers"][0]["name"], "Leif") << b;
        EXPECT_EQ(data["callers"][6]["name"], "?[2JEvil??\xc3\x9c") << b;
        EXPECT_EQ(data["boards"][data["callers"][6]["board"].get<size_t>()]["name"], "North Point") << b;
        EXPECT_NE(boards->Read(boards->Board(b).dir + "/LEAGUE.HTM").find("<td class=\"name\">Leif</td>"), std::string::npos);
    }
    EXPECT_EQ(ChampionLine(plain), "Last Months Champion is No Champ with 0");
    EXPECT_EQ(Lines(plain).at(3), std::string(23, ' ') + "The Northern League, December 2026");
    ExpectOnlyOwnControls(boards->AnsiBulletin(0), plain);
    // Nothing is left in the inbounds or the outbounds.
    for (size_t b = 0; b < 3; ++b) {
        EXPECT_TRUE(boards->Files(boards->Inbound(b)).empty()) << b;
        for (const std::string& name : boards->Files(boards->Board(b).mail + "/outbound"))
            EXPECT_EQ(name.find(".flo"), std::string::npos) << name;
    }

    // A second export before the mail goes replaces the first: the hub gets
    // only the newer one.
    boards->WriteRecords(1, DecemberStamp, {{"Astrid", 800}, {"\x1b[2JEvil\x07\x7f\x9a", 50}});
    ASSERT_EQ(boards->League(1, "export", "2026-12-21 08:00:00"), 0);
    boards->WriteRecords(1, DecemberStamp, {{"Astrid", 4000}, {"\x1b[2JEvil\x07\x7f\x9a", 50}});
    ASSERT_EQ(boards->League(1, "export", "2026-12-21 08:05:00"), 0);
    ASSERT_EQ(boards->Poll(1, 0), 0);
    ASSERT_EQ(boards->Files(boards->Inbound(0)).size(), 1u);
    RoundTrip("2026-12-21 09:00:00", {});
    ExpectSameBulletins();
    EXPECT_EQ(Rows(boards->PlainBulletin(2)).at(1), (Row{"Astrid", "North Point", "4,000"}));
    EXPECT_EQ(Refused(0), "");

    std::string status;
    ASSERT_EQ(boards->League(0, "status", "2026-12-21 10:00:00", &status), 0);
    EXPECT_NE(status.find("1:1/2  North Point: last packet 2026-12, 2 callers"), std::string::npos) << status;
    EXPECT_NE(status.find("Refused: 0"), std::string::npos) << status;
    // The secret key is never shown, and only its owner may read it.
    const std::string secret = boards->Read(boards->Board(0).dir + "/SKARNVLD.KEY");
    EXPECT_EQ(status.find(secret.substr(13, 64)), std::string::npos);
    EXPECT_EQ(fs::status(boards->Board(0).dir + "/SKARNVLD.KEY").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The document's binkd.conf is the one these runs use.
TEST_F(LeagueEndToEnd, TheGuideShowsTheTestedBinkdConf) {
    const std::string guide = boards->Read(std::string(SOURCE_DIR) + "/docs/league.md");
    const std::string conf = boards->Read(std::string(SOURCE_DIR) + "/docs/examples/league/binkd.conf.in");
    ASSERT_FALSE(conf.empty());
    EXPECT_NE(guide.find(conf), std::string::npos) << "docs/league.md must hold docs/examples/league/binkd.conf.in";
    for (size_t m = 1; m < 3; ++m) EXPECT_NE(guide.find(" " + LeagueBoards::Password(m) + "\n"), std::string::npos);
}

TEST_F(LeagueEndToEnd, MonthsClocksAndLatePackets) {
    boards->WriteRecords(0, DecemberStamp, {{"Kari", 1200}});
    boards->WriteRecords(1, DecemberStamp, {{"Astrid", 700}});
    boards->WriteRecords(2, DecemberStamp, {{"Leif", 300}});
    RoundTrip(December);

    // The 31st, and board 3's clock is a day ahead: its door has begun
    // January.  Its packet waits at the hub for January.
    boards->WriteRecords(2, "01-01-2027", {{"Early Bird", 5000}});
    ASSERT_EQ(boards->League(2, "export", "2027-01-01 10:00:00"), 0);
    boards->WriteRecords(1, DecemberStamp, {{"Astrid", 1500}});
    RoundTrip("2026-12-31 10:00:00", {0, 1});
    ExpectSameBulletins();
    EXPECT_EQ(Rows(boards->PlainBulletin(0)),
              (std::vector<Row>{{"Astrid", "North Point", "1,500"}, {"Kari", "Hub Hollow", "1,200"}, {"Leif", "Fjord Gate", "300"}}));

    // January: board 2 stays silent all month.  Its December standings are
    // last month's: Astrid is the league's champion of December.
    boards->WriteRecords(0, "01-02-2027", {{"Kari", 100}});
    RoundTrip("2027-01-02 10:00:00", {0});
    ExpectSameBulletins();
    std::string plain = boards->PlainBulletin(1);
    EXPECT_EQ(ChampionLine(plain), "Last Months Champion is Astrid of North Point with 1,500");
    EXPECT_EQ(Rows(plain), (std::vector<Row>{{"Early Bird", "Fjord Gate", "5,000"}, {"Kari", "Hub Hollow", "100"}}));

    // A week late, board 2's last December packet arrives: it lands in
    // December and makes a new champion of last month.
    boards->WriteRecords(1, DecemberStamp, {{"Astrid", 9000}});
    RoundTrip("2027-01-07 10:00:00", {1});
    ExpectSameBulletins();
    EXPECT_EQ(ChampionLine(boards->PlainBulletin(2)), "Last Months Champion is Astrid of North Point with 9,000");
    EXPECT_EQ(Rows(boards->PlainBulletin(2)).size(), 2u);

    // Standings of a month before that are refused for their month; the
    // table stays as it is.
    const std::string before = boards->PlainBulletin(0);
    boards->WriteRecords(1, "11-01-2026", {{"Astrid", 99999}});
    ASSERT_EQ(boards->League(1, "export", "2027-01-20 10:00:00"), 0);
    ASSERT_EQ(boards->Poll(1, 0), 0);
    ASSERT_EQ(boards->League(0, "import", "2027-01-20 10:00:00"), 0);
    EXPECT_EQ(boards->PlainBulletin(0), before);
    EXPECT_NE(Refused(0).find("for 2026-11, which is over (the hub is in 2027-01)"), std::string::npos) << Refused(0);

    // The members hear of it from the hub's next table: board 2 that the
    // hub refused its packet and why, board 3 that its packet was taken.
    for (size_t m = 1; m < 3; ++m) {
        ASSERT_EQ(boards->Poll(0, m), 0);
        ASSERT_EQ(boards->League(m, "import", "2027-01-20 10:00:00"), 0);
    }
    std::string status;
    ASSERT_EQ(boards->League(1, "status", "2027-01-20 11:00:00", &status), 0);
    EXPECT_NE(status.find("The hub REFUSED this board's packet of serial "), std::string::npos) << status;
    EXPECT_NE(status.find(": for 2026-11, which is over (the hub is in 2027-01)\n"), std::string::npos) << status;
    ASSERT_EQ(boards->League(2, "status", "2027-01-20 11:00:00", &status), 0);
    EXPECT_NE(status.find("The hub took this board's packet of serial "), std::string::npos) << status;
    EXPECT_NE(status.find(": 2027-01, 1 caller\n"), std::string::npos) << status;
    ASSERT_EQ(boards->League(0, "status", "2027-01-20 11:00:00", &status), 0);
    EXPECT_NE(status.find(" was refused: for 2026-11, which is over (the hub is in 2027-01)\n"), std::string::npos) << status;
    EXPECT_EQ(boards->PlainBulletin(1), before);
}

// The mailer stopped while it sends a large packet: by SIGTERM, as a sysop
// stops it (binkd removes its busy flags), or by SIGKILL, as a crash or the
// OOM killer ends it (its .bsy and .csy stay, naming a pid that is gone).
struct MailerStop {
    const char* what;
    int signal;
    std::vector<size_t> exporting;  // the boards whose scheduled run follows
};

void PrintTo(const MailerStop& stop, std::ostream* out) { *out << stop.what; }

class LeagueMailerStopped : public LeagueEndToEnd, public ::testing::WithParamInterface<MailerStop> {};

INSTANTIATE_TEST_SUITE_P(, LeagueMailerStopped,
                         ::testing::Values(MailerStop{"Terminated", SIGTERM, {}}, MailerStop{"Killed", SIGKILL, {1}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_P(LeagueMailerStopped, InTheMiddleOfATransfer) {
    for (size_t b = 0; b < 3; ++b) boards->AddToLeagueFile(b, "bulletin callers = all\n");
    boards->WriteRecords(0, DecemberStamp, {{"Kari", 1200}});
    RoundTrip(December, {0});
    const std::string before = boards->PlainBulletin(0);

    // A board of many callers, sent slowly, and its mailer stopped on the way.
    std::vector<LeagueCaller> many;
    for (int i = 0; i < 20000; ++i) many.push_back({"Caller " + std::to_string(i), 20000 - i});
    boards->WriteRecords(1, DecemberStamp, many);
    boards->WriteBinkdConf(1, "100k", 0);
    ASSERT_EQ(boards->League(1, "export", December), 0);
    ASSERT_TRUE(boards->PollKilledMidway(1, 0, GetParam().signal));
    ASSERT_EQ(boards->League(0, "import", December), 0);
    EXPECT_EQ(boards->PlainBulletin(0), before);
    EXPECT_EQ(Refused(0), "");
    const std::string flags = boards->Board(1).mail + "/outbound/00010001";
    const bool leftFlags = fs::exists(flags + ".bsy") && fs::exists(flags + ".csy");
    EXPECT_EQ(leftFlags, GetParam().signal == SIGKILL) << "the world this case is about";

    // Once the mailer runs again (the board's next scheduled run) the
    // packet gets through whole.
    boards->WriteBinkdConf(1);
    std::string out;
    if (leftFlags) {
        ASSERT_EQ(boards->League(1, "export", December, &out), 0) << out;
        EXPECT_NE(out.find("Removed " + flags + ".bsy: the mailer that made it is gone."), std::string::npos) << out;
        EXPECT_NE(out.find("Removed " + flags + ".csy: the mailer that made it is gone."), std::string::npos) << out;
    }
    RoundTrip(December, {});
    ExpectSameBulletins();
    std::vector<Row> rows = Rows(boards->PlainBulletin(1));
    ASSERT_EQ(rows.size(), 20001u) << boards->Read(boards->Board(1).mail + "/poll.out") << boards->Read(boards->Board(0).mail + "/binkd.log");
    EXPECT_EQ(rows[0], (Row{"Caller 0", "North Point", "20,000"}));
    // Of equal scores the hub's caller comes first.
    EXPECT_EQ(rows[18800], (Row{"Kari", "Hub Hollow", "1,200"}));
    EXPECT_EQ(rows[18801], (Row{"Caller 18800", "North Point", "1,200"}));
    EXPECT_EQ(Refused(0), "");
}

TEST_F(LeagueEndToEnd, HubDiskFull) {
    boards->WriteRecords(0, DecemberStamp, {{"Kari", 1200}});
    boards->WriteRecords(1, DecemberStamp, {{"Astrid", 700}});
    RoundTrip(December, {0, 1});
    const std::string before = boards->PlainBulletin(0);

    // The hub's league folder on a file system of its own, then filled.
    SmallDisk disk(*boards, boards->Board(0).dir + "/SKARNVLD.LGD", "256k");
    if (!disk.Usable()) GTEST_SKIP() << SmallDisk::Missing();
    disk.Fill(0);

    boards->WriteRecords(2, DecemberStamp, {{"Leif", 300}});
    ASSERT_EQ(boards->League(2, "export", December), 0);
    ASSERT_EQ(boards->Poll(2, 0), 0);
    std::string out;
    EXPECT_NE(boards->League(0, "import", December, &out), 0);
    EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
    EXPECT_EQ(boards->Files(boards->Inbound(0)).size(), 1u) << "the packet waits in inbound";
    EXPECT_EQ(boards->PlainBulletin(0), before);

    disk.Free();
    RoundTrip(December, {});
    ExpectSameBulletins();
    EXPECT_EQ(Rows(boards->PlainBulletin(2)),
              (std::vector<Row>{{"Kari", "Hub Hollow", "1,200"}, {"Astrid", "North Point", "700"}, {"Leif", "Fjord Gate", "300"}}));
}

// The hub's outbound fills while it attaches a new table: the run says how
// far it got, and the next one, once there is room, attaches the table for
// the members still without it (and for no one twice).
TEST_F(LeagueEndToEnd, HubDiskFullWhileSendingTheTable) {
    boards->WriteRecords(0, DecemberStamp, {{"Kari", 1200}});
    boards->WriteRecords(1, DecemberStamp, {{"Astrid", 700}});
    boards->WriteRecords(2, DecemberStamp, {{"Leif", 300}});
    RoundTrip(December);
    SmallDisk disk(*boards, boards->Board(0).mail + "/outbound", "1m");
    if (!disk.Usable()) GTEST_SKIP() << SmallDisk::Missing();

    // Room for one member's attach list and a busy flag, not for two lists.
    boards->WriteRecords(0, DecemberStamp, {{"Kari", 1500}});
    ASSERT_EQ(boards->League(0, "export", "2026-12-20 13:00:00"), 0);
    disk.Fill(2 * 4096);
    std::string out;
    EXPECT_NE(boards->League(0, "import", "2026-12-20 13:00:00", &out), 0);
    EXPECT_NE(out.find("is attached for 1 of the 2 members still without it: "), std::string::npos) << out;
    EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;

    disk.Free();
    ASSERT_EQ(boards->League(0, "import", "2026-12-20 13:05:00", &out), 0) << out;
    EXPECT_NE(out.find("The table of 2026-12 is unchanged (serial "), std::string::npos) << out;
    EXPECT_NE(out.find("); attached it for the 1 member still without it.\n"), std::string::npos) << out;
    ASSERT_EQ(boards->League(0, "import", "2026-12-20 13:10:00", &out), 0) << out;
    EXPECT_EQ(out, "The table of 2026-12 is unchanged.\n");
    for (size_t m = 1; m < 3; ++m) ASSERT_EQ(boards->Poll(0, m), 0);
    for (size_t m = 1; m < 3; ++m) ASSERT_EQ(boards->League(m, "import", "2026-12-20 13:15:00"), 0);
    ExpectSameBulletins();
    EXPECT_EQ(Rows(boards->PlainBulletin(2)).at(0), (Row{"Kari", "Hub Hollow", "1,500"}));
    EXPECT_EQ(Refused(1) + Refused(2), "");
}

// The first hub run of a month, before any board has a packet of it: the
// table of no callers still goes out with last month's champion, every
// member takes it, the hub reads it back, and an unchanged table keeps its
// serial.
TEST_F(LeagueEndToEnd, AMonthNobodyHasSentYet) {
    boards->WriteRecords(0, DecemberStamp, {{"Kari", 1200}});
    boards->WriteRecords(1, DecemberStamp, {{"Astrid", 700}});
    boards->WriteRecords(2, DecemberStamp, {{"Leif", 300}});
    RoundTrip(December);
    const char* const NewYear = "2027-01-01 00:30:00";
    std::string out;
    ASSERT_EQ(boards->League(0, "export", NewYear), 0);
    ASSERT_EQ(boards->League(0, "import", NewYear, &out), 0) << out;
    EXPECT_NE(out.find("Sent the table of 2027-01 (0 callers of 0 boards, serial "), std::string::npos) << out;
    for (size_t m = 1; m < 3; ++m) ASSERT_EQ(boards->Poll(0, m), 0);
    for (size_t m = 1; m < 3; ++m) {
        ASSERT_EQ(boards->League(m, "import", NewYear, &out), 0) << out;
        EXPECT_EQ(out.find("Refused"), std::string::npos) << out;
    }
    ExpectSameBulletins();
    const std::string plain = boards->PlainBulletin(1);
    EXPECT_EQ(ChampionLine(plain), "Last Months Champion is Kari of Hub Hollow with 1,200");
    EXPECT_NE(plain.find("No caller of the league has played this month yet."), std::string::npos) << plain;
    EXPECT_EQ(TotalLine(plain), "0 callers of 0 boards in all");

    std::string status, again;
    ASSERT_EQ(boards->League(0, "status", NewYear, &status), 0);
    EXPECT_NE(status.find("Table: 2027-01, 0 callers, serial "), std::string::npos) << status;
    ASSERT_EQ(boards->League(0, "import", "2027-01-01 04:30:00", &out), 0);
    EXPECT_EQ(out, "The table of 2027-01 is unchanged.\n");
    ASSERT_EQ(boards->League(0, "status", NewYear, &again), 0);
    EXPECT_EQ(again, status);
    for (size_t m = 1; m < 3; ++m) {
        ASSERT_EQ(boards->League(m, "status", NewYear, &status), 0);
        EXPECT_NE(status.find("Refused: 0 "), std::string::npos) << status;
    }
}

// A packet far over the bound, in an inbound on another file system than
// the refused folder (as /var/spool/ftn and /var/games are): refused by its
// size, deleted with a note rather than copied, and never read.
TEST_F(LeagueEndToEnd, AnOversizedPacketIsNeverRead) {
    boards->WriteRecords(0, DecemberStamp, {{"Kari", 1200}});
    RoundTrip(December, {0});
    const std::string refused = boards->Board(0).dir + "/SKARNVLD.LGD/refused";
    SmallDisk disk(*boards, refused, "4m");
    if (!disk.Usable()) GTEST_SKIP() << SmallDisk::Missing();
    const std::string inbound = boards->Inbound(0);
    std::ofstream(inbound + "/huge.skl").close();
    fs::resize_file(inbound + "/huge.skl", 100u << 20);  // sparse: no room taken
    std::ofstream(inbound + "/medium.skl", std::ios::binary) << std::string(2u << 20, 'x');
    std::ofstream(inbound + "/small.skl", std::ios::binary) << "not a packet\n";
    std::string out;
    ASSERT_EQ(boards->League(0, "import", December, &out), 0) << out;
    EXPECT_NE(out.find("Refused huge.skl: larger than 33554432 bytes"), std::string::npos) << out;
    EXPECT_NE(out.find("Refused medium.skl: "), std::string::npos) << out;
    EXPECT_NE(out.find("Refused small.skl: "), std::string::npos) << out;
    EXPECT_TRUE(boards->Files(inbound).empty());
    // Less than the huge one alone would take (a sanitized build takes tens of MB of its own).
    EXPECT_LT(boards->LastPeakKilobytes(), 100 * 1024) << "the import read what it refused by its size";
    // The small one is kept to be looked at; the large ones are notes.
    std::map<std::string, std::string> kept;
    for (const std::string& name : boards->Files(disk.View(refused)))
        kept[name.substr(name.find('-', name.find('-', name.find('-') + 1) + 1) + 1)] = boards->Read(disk.View(refused) + "/" + name);
    EXPECT_EQ(kept.count("huge.skl") + kept.count("medium.skl"), 0u);
    EXPECT_EQ(kept["small.skl"], "not a packet\n");
    EXPECT_NE(kept["huge.skl.why"].find("Deleted, not kept"), std::string::npos) << kept["huge.skl.why"];
    EXPECT_NE(kept["medium.skl.why"].find("Deleted, not kept"), std::string::npos) << kept["medium.skl.why"];
    EXPECT_EQ(kept["small.skl.why"].find("Deleted"), std::string::npos);
}

// The refused folder keeps the newest hundred for thirty days; the counts
// of refusals stay whole.
TEST_F(LeagueEndToEnd, TheRefusedFolderIsBounded) {
    boards->WriteRecords(0, DecemberStamp, {{"Kari", 1200}});
    RoundTrip(December, {0});
    const std::string refused = boards->Board(0).dir + "/SKARNVLD.LGD/refused";
    for (int i = 0; i < 105; ++i) std::ofstream(boards->Inbound(0) + "/junk" + std::to_string(i) + ".skl") << "junk\n";
    ASSERT_EQ(boards->League(0, "import", December), 0);
    EXPECT_EQ(boards->Files(refused).size(), 200u);
    std::ofstream(boards->Inbound(0) + "/late.skl") << "junk\n";
    ASSERT_EQ(boards->League(0, "import", "2027-01-20 12:00:01"), 0);
    std::vector<std::string> left = boards->Files(refused);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_NE(left[0].find("-late.skl"), std::string::npos) << left[0];
    std::string status;
    ASSERT_EQ(boards->League(0, "status", "2027-01-20 12:00:02", &status), 0);
    EXPECT_NE(status.find("Refused: 106 (malformed or torn 106)"), std::string::npos) << status;
}

// The bulletins show the league's best (here 2) and, below them, the
// board's own callers (its best 2 of those), and how many there are in all.
TEST_F(LeagueEndToEnd, TheBulletinsShowTheBestAndTheBoardsOwn) {
    for (size_t b = 0; b < 3; ++b) boards->AddToLeagueFile(b, "bulletin callers = 2\n");
    boards->WriteRecords(0, DecemberStamp, {{"Arne", 900}, {"Bodil", 800}, {"Carl", 700}});
    boards->WriteRecords(1, DecemberStamp, {{"Dag", 100}, {"Eir", 50}, {"Frode", 10}});
    boards->WriteRecords(2, DecemberStamp, {{"Gro", 1000}});
    RoundTrip(December);
    EXPECT_EQ(ShownRows(boards->PlainBulletin(0)),
              (std::vector<std::string>{"1 Gro / Fjord Gate / 1,000", "2 Arne / Hub Hollow / 900", "...",
                                        "3 Bodil / Hub Hollow / 800", "4 Carl / Hub Hollow / 700"}));
    EXPECT_EQ(ShownRows(boards->PlainBulletin(1)),
              (std::vector<std::string>{"1 Gro / Fjord Gate / 1,000", "2 Arne / Hub Hollow / 900", "...",
                                        "5 Dag / North Point / 100", "6 Eir / North Point / 50"}));
    EXPECT_EQ(ShownRows(boards->PlainBulletin(2)),
              (std::vector<std::string>{"1 Gro / Fjord Gate / 1,000", "2 Arne / Hub Hollow / 900"}));
    for (size_t b = 0; b < 3; ++b) EXPECT_EQ(TotalLine(boards->PlainBulletin(b)), "7 callers of 3 boards in all") << b;
    EXPECT_NE(boards->PlainBulletin(1).find("  ... and further down, the callers of North Point"), std::string::npos);
    ExpectOnlyOwnControls(boards->AnsiBulletin(1), boards->PlainBulletin(1));
}

// Bytes a board may send that a terminal or telnet takes as commands: 255
// (telnet's IAC) shows as the blank it is in the code page; a refused
// file's name reaches the sysop with no byte above 126; and a month whose
// best has no points names no champion.
TEST_F(LeagueEndToEnd, NamesAndChampionsFromOtherBoards) {
    boards->WriteRecords(0, DecemberStamp, {{"Ivar\xff\xfb\x01", 0}});
    boards->WriteRecords(1, DecemberStamp, {{"Cent\x9b" "2J", 0}});
    boards->WriteRecords(2, DecemberStamp, {});
    RoundTrip(December);
    ExpectSameBulletins();
    for (const std::string& bulletin : {boards->PlainBulletin(1), boards->AnsiBulletin(1)})
        EXPECT_EQ(bulletin.find('\xff'), std::string::npos);
    EXPECT_EQ(Rows(boards->PlainBulletin(1)),
              (std::vector<Row>{{"Ivar \xfb?", "Hub Hollow", "0"}, {"Cent\x9b" "2J", "North Point", "0"}}));

    boards->WriteRecords(0, "01-02-2027", {{"Kari", 5}});
    RoundTrip("2027-01-02 10:00:00", {0});
    ExpectSameBulletins();
    EXPECT_EQ(ChampionLine(boards->PlainBulletin(1)), "Last Months Champion is No Champ with 0");

    const std::string name = "evil\xff\x9b\x1b[2J.skl";
    std::ofstream(boards->Inbound(0) + "/" + name) << "junk\n";
    std::string out;
    ASSERT_EQ(boards->League(0, "import", "2027-01-02 11:00:00", &out), 0);
    EXPECT_NE(out.find("Refused evil???[2J.skl: "), std::string::npos) << out;
    EXPECT_EQ(SysopControls(out), "");
    EXPECT_EQ(SysopControls(Refused(0)), "");
    std::string status;
    ASSERT_EQ(boards->League(0, "status", "2027-01-02 11:00:00", &status), 0);
    EXPECT_EQ(SysopControls(status), "");
}

// Packets that must never change the table: each is refused, moved out of
// inbound with its reason beside it, and counted.
TEST_F(LeagueEndToEnd, BadPacketsAreRefusedWithTheirReasons) {
    boards->WriteRecords(0, DecemberStamp, {{"Kari", 1200}});
    boards->WriteRecords(1, DecemberStamp, {{"Astrid", 700}});
    boards->WriteRecords(2, DecemberStamp, {{"Leif", 300}});
    // The packets as they leave board 2: an early one, and the one the hub takes.
    auto exported = [&](const std::string& moment) {
        EXPECT_EQ(boards->League(1, "export", moment), 0);
        std::string dir = boards->Board(1).dir + "/SKARNVLD.LGD/out";
        return boards->Read(dir + "/" + boards->Files(dir).back());
    };
    const std::string early = exported("2026-12-19 12:00:00");
    const std::string valid = exported(December);
    RoundTrip(December, {0, 2});
    const std::string before = boards->PlainBulletin(0);
    ASSERT_NE(before.find("Astrid"), std::string::npos);

    // A board outside the league, with a key of its own.
    LeagueBoards outsiders({"Outsider"}, December);
    outsiders.WriteRecords(0, DecemberStamp, {{"Mallory", 99999}});
    std::string stranger;
    {
        std::string league = outsiders.Read(outsiders.Board(0).dir + "/SKARNVLD.LGE");
        std::ofstream(outsiders.Board(0).dir + "/SKARNVLD.LGE")
            << ReplaceAll(league, "address = 1:1/1\nhub = 1:1/1\n", "address = 1:1/9\nhub = 1:1/1\nhub key = " +
                                                                   std::string(64, 'a') + "\n");
        EXPECT_EQ(outsiders.League(0, "export", December), 0);
        std::string dir = outsiders.Board(0).dir + "/SKARNVLD.LGD/out";
        stranger = outsiders.Read(dir + "/" + outsiders.Files(dir).back());
    }
    auto changed = [](std::string bytes, const std::string& from, const std::string& to) {
        return ReplaceAll(bytes, from, to);
    };
    auto oldMonth = [&] {
        boards->WriteRecords(1, "10-01-2026", {{"Astrid", 70000}});
        std::string bytes = exported(December);
        boards->WriteRecords(1, DecemberStamp, {{"Astrid", 700}});
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"tampered score", changed(valid, "c 0 7000000 ", "c 0 9000000 "), "the signature is not 1:1/2's"},
        {"replay of an older packet", early, "older than the packet it has"},
        {"the same packet again", valid, "a copy of the packet it has"},
        {"unknown sender", stranger, "from 1:1/9, who is not in this league"},
        {"old month", oldMonth(), "for 2026-10, which is over"},
        {"torn in half", valid.substr(0, valid.size() / 2), "torn"},
        {"empty", "", "torn: the file is empty"},
        {"oversize", valid + std::string(33u << 20, '\n'), "larger than 33554432 bytes"},
        {"another league", changed(valid, "league NORTH\n", "league SOUTH\n"), "for league SOUTH, not NORTH"},
        {"a line too many", changed(valid, "callers 1\n", "callers 2\n"), "\"c\" expected"},
        {"a path for a name", changed(valid, "b 1:1/2 ", "b ../../etc/passwd "), "a bad address"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string name = "case" + std::to_string(i) + ".skl";
        std::ofstream(boards->Inbound(0) + "/" + name, std::ios::binary) << cases[i].bytes;
        std::string out;
        ASSERT_EQ(boards->League(0, "import", December, &out), 0) << out;
        EXPECT_NE(out.find("Refused " + name + ": "), std::string::npos) << out;
        EXPECT_NE(Refused(0).find(cases[i].reason), std::string::npos) << Refused(0);
        EXPECT_TRUE(boards->Files(boards->Inbound(0)).empty());
        EXPECT_EQ(boards->PlainBulletin(0), before);
    }
    std::string status;
    ASSERT_EQ(boards->League(0, "status", December, &status), 0);
    EXPECT_NE(status.find("Refused: " + std::to_string(cases.size())), std::string::npos) << status;
    // The hub sent nothing new: the members' tables are as they were.
    for (size_t m = 1; m < 3; ++m) ASSERT_EQ(boards->Poll(0, m), 0);
    for (size_t m = 1; m < 3; ++m) ASSERT_EQ(boards->League(m, "import", December), 0);
    ExpectSameBulletins();

    // A member refuses a table that did not come from its hub.
    std::ofstream(boards->Inbound(1) + "/forged.skl", std::ios::binary) << stranger;
    ASSERT_EQ(boards->League(1, "import", December), 0);
    EXPECT_NE(Refused(1).find("standings; a member takes only the hub's table"), std::string::npos);
    EXPECT_EQ(boards->PlainBulletin(1), before);
}

}  // namespace
