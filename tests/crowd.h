// A crowd of remote callers on one game directory: each node the built
// door in a process of its own, in multi-node operation, its caller's line
// a pair of pipes and its DOOR.SYS in a node folder of its own, as a busy
// board starts it.  The crowd brings every caller to one question, then
// answers it for all of them at the same instant.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/fakes.h"

class Crowd {
public:
    // Where the callers are brought before the instant.
    enum class Stop {
        QuitQuestion,      // at the main menu; the answer is "4" then "Y"
        ScoreBoardAsked,   // at the end of a game: "View Score Board"; the answer is "N"
    };

    // The game directory gets a multi-node configuration with the log and
    // both bulletins; callers are named CallerName(1..count).  The nodes run
    // the door built beside the tests, or the program named by `binary`.
    Crowd(const GameDirectory& dir, int count, std::string binary = "");
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    static std::string CallerName(int node);

    // Starts every node and brings its caller to the stop.  In the game's
    // case the callers choose "Play" together, so their records are looked
    // up (and the new ones appended) at one instant too.  False, with
    // Failure() saying why, when a node does not get there in time.
    bool BringTo(Stop stop);
    // Answers the question for every caller at once (each node stopped, its
    // answer written, then all let go by one signal), then waits until every door has
    // gone or `timeout` seconds have passed.  Returns the seconds from the
    // instant to the last exit (or the timeout).
    double ReleaseAndWait(double timeout);
    // Without waiting: the instant, as above.
    void Release();
    // Seconds the letting go took (the one signal to the nodes' group).
    double ReleaseSpread() const { return releaseSpread_; }
    // Seconds since the last Release.
    double SinceRelease() const;
    // Reads what the nodes send and reaps the ones that end, for up to
    // `seconds`; returns how many are still running.
    int Watch(double seconds);

    int Count() const { return static_cast<int>(nodes_.size()); }
    int Running() const;
    pid_t Pid(int node) const { return nodes_[static_cast<size_t>(node - 1)].pid; }
    // Exit status of a node as waitpid gave it, -1 while running.
    int Status(int node) const { return nodes_[static_cast<size_t>(node - 1)].status; }
    // Seconds from the release to the node's exit.
    double ExitAfter(int node) const { return nodes_[static_cast<size_t>(node - 1)].exitAfter; }
    // Everything the node sent its caller.
    const std::string& Sent(int node) const { return nodes_[static_cast<size_t>(node - 1)].all; }
    const std::string& Failure() const { return failure_; }
    // Kills what still runs (the test has failed by then).
    void KillAll();

private:
    struct Node {
        pid_t pid = -1;
        int toDoor = -1, fromDoor = -1;
        std::string all;
        size_t seen = 0;  // how much of `all` the script has looked at
        int step = 0;
        int status = -1;
        double exitAfter = -1;
    };
    bool StartAll();
    bool Pump(double timeout, const std::vector<std::pair<std::string, std::string>>& script);
    void ReadAvailable(int timeoutMs);
    void Reap();

    const GameDirectory& dir_;
    std::string binary_;
    std::vector<Node> nodes_;
    std::string answer_;
    pid_t group_ = -1;  // the nodes' process group
    double releasedAt_ = 0, releaseSpread_ = 0;
    std::string failure_;
};
