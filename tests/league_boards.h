// Boards of a league on this machine, for the league's end-to-end tests:
// each a game directory with its own callers' records, its own key, league
// file and mail folder, and its own binkd on a loopback port (started on
// first use, ended by its pid); board 0 is the hub.  skarnvld-league and
// binkd run as the board's scheduler runs them, at a moment the test picks.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/fakes.h"

// The binkd program: on the PATH, or where Debian puts it (/usr/sbin, not
// on an ordinary user's PATH); "" when there is none.
std::string BinkdProgram();

// Every `word` in text replaced by value.
std::string ReplaceAll(std::string text, const std::string& word, const std::string& value);

struct LeagueCaller {
    std::string name;
    long points;
};

struct LeagueBoardDir {
    std::string name, address, dir, mail, conf;
    int port = 0;
    std::string publicKey;
    pid_t binkd = -1;
};

class LeagueBoards {
public:
    // Boards named and addressed 1:1/1, 1:1/2, ...; keys made at `moment`
    // ("2026-12-20 12:00:00", in UTC).
    LeagueBoards(const std::vector<std::string>& names, const std::string& moment);
    ~LeagueBoards();
    LeagueBoards(const LeagueBoards&) = delete;
    LeagueBoards& operator=(const LeagueBoards&) = delete;

    LeagueBoardDir& Board(size_t i) { return boards_[i]; }
    const std::string& Root() const { return root_.Path(); }

    // The board's player and champion files for the month of `stamp`
    // (mm-dd-yyyy), as the door's records code writes them.
    void WriteRecords(size_t board, const std::string& stamp, const std::vector<LeagueCaller>& callers);
    // Runs skarnvld-league at the moment; its exit status, and what it wrote
    // in `output`.
    int League(size_t board, const std::string& command, const std::string& moment, std::string* output = nullptr);
    // The most memory (resident, in KiB) the last League run took.
    long LastPeakKilobytes() const { return lastPeakKb_; }
    // One binkd poll of board `to` by board `from`, as the scheduler's
    // "binkd -p -P" does; its exit status.
    int Poll(size_t from, size_t to);
    // A poll that is stopped (SIGTERM to its process group) once the receiving board's
    // partial folder holds part of a file.  True when it was caught there.
    // With SIGKILL, as a crash or the OOM killer ends it: binkd leaves its
    // busy flags behind.
    bool PollKilledMidway(size_t from, size_t to, int signal = 15);
    // Adds lines to the board's league file.
    void AddToLeagueFile(size_t board, const std::string& lines);
    // Writes the board's binkd.conf again, with a send rate limit on its
    // link to `to` when rate is not empty ("200k").
    void WriteBinkdConf(size_t board, const std::string& rate = "", size_t to = 0);

    // From now on every program of these boards runs in the user and mount
    // namespaces of process `holder` (where a test mounted a small file
    // system of its own); the servers running are started again in them.
    void EnterNamespaces(pid_t holder);

    std::string Read(const std::string& path) const;
    std::string AnsiBulletin(size_t board) const { return Read(boards_[board].dir + "/LEAGUE.ANS"); }
    std::string PlainBulletin(size_t board) const { return Read(boards_[board].dir + "/LEAGUE.ASC"); }
    std::string Inbound(size_t board) const { return boards_[board].mail + "/inbound"; }
    std::vector<std::string> Files(const std::string& folder) const;

    // The session password of the link between the hub and a member.
    static std::string Password(size_t member) { return "Skl-" + std::to_string(member) + "-link"; }

private:
    void StartBinkd(size_t board);
    // args, run in the boards' namespaces when they have their own.
    std::vector<std::string> Inside(std::vector<std::string> args) const;
    void WriteLeagueFile(size_t board);

    GameDirectory root_;
    long lastPeakKb_ = 0;
    pid_t holder_ = -1;
    std::vector<LeagueBoardDir> boards_;
};
