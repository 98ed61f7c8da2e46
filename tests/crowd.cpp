#include "tests/crowd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace {

namespace fs = std::filesystem;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WriteAllTo(int fd, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) return;  // the door has gone: nothing more to say to it
        at += static_cast<size_t>(n);
    }
}

// Up to the menu: the title's key, the skipped opening, the menu itself.
const std::vector<std::pair<std::string, std::string>> ToMenu = {
    {"Any Key", " "}, {"press S to skip", " "}, {"Play The Skarnvolden", ""}};
// From "Play" to the question at the end of the game: the table is dealt,
// the caller quits the game at the first guess, and the game is over.
const std::vector<std::pair<std::string, std::string>> ToScoreBoard = {
    {"\x1b[18;51HNext Card", ""}, {"igher", "Q"}, {"Quit Game", "Y"}, {"View Score Board", ""}, {"]o", ""}};

}  // namespace

Crowd::Crowd(const GameDirectory& dir, int count, std::string binary)
    : dir_(dir), binary_(binary.empty() ? SKARNVLD_BINARY : std::move(binary)), nodes_(static_cast<size_t>(count)) {
    std::signal(SIGPIPE, SIG_IGN);  // a door that has gone must not take the crowd with it
    dir_.WriteConfig({{2, "Y"},
                      {5, "DOOR.SYS"},
                      {6, dir_.Path() + "/node%SKARNVLD_NODE%/"},
                      {7, "LOG"},
                      {8, dir_.Path() + "/SKSCORES.ASC"},
                      {9, dir_.Path() + "/SKSCORES.ANS"}});
    for (int n = 1; n <= count; ++n) {
        const std::string folder = dir_.Path() + "/node" + std::to_string(n);
        fs::create_directory(folder);
        std::FILE* f = std::fopen((folder + "/DOOR.SYS").c_str(), "wb");
        if (f) {
            const std::string text = CallerDoorSys(CallerName(n), 45);
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
}

Crowd::~Crowd() {
    KillAll();
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

std::string Crowd::CallerName(int node) {
    char name[32];
    std::snprintf(name, sizeof name, "Caller %03d", node);
    return name;
}

// The nodes are started by a launcher of their own, which makes a session
// and a process group for them and leaves: the nodes have no controlling
// terminal (their consoles are headless), this process adopts them (it is
// their subreaper) and can wait for them, and one signal to their group
// reaches them all in one step, which is how the instant is made.
bool Crowd::StartAll() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;  // four pipe ends a node while they start
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::vector<std::array<int, 4>> ends;  // the door's input, ours; ours, the door's output
    for (size_t i = 0; i < nodes_.size(); ++i) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return false;
        if (pipe2(out, O_CLOEXEC) != 0) return false;
        ends.push_back({in[0], in[1], out[0], out[1]});
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t launcher = fork();
    if (launcher == 0) {
        setsid();
        for (size_t i = 0; i < ends.size(); ++i) {
            const std::string nodeText = std::to_string(i + 1);
            pid_t pid = fork();
            if (pid == 0) {
                dup2(ends[i][0], 0);
                dup2(ends[i][3], 1);
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 2);
                setenv("SKARNVLD_NODE", nodeText.c_str(), 1);
                unsetenv("TERM");
                if (chdir(dir_.Path().c_str()) != 0) _exit(126);
                execl(binary_.c_str(), "skarnvld", "FOSSIL", static_cast<char*>(nullptr));
                _exit(127);
            }
            if (write(report[1], &pid, sizeof pid) != sizeof pid) _exit(1);
        }
        _exit(0);
    }
    close(report[1]);
    if (launcher < 0) return false;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        pid_t pid = -1;
        if (read(report[0], &pid, sizeof pid) != sizeof pid) break;
        nodes_[i].pid = pid;
    }
    close(report[0]);
    int status = 0;
    waitpid(launcher, &status, 0);  // from here on the nodes are ours
    group_ = launcher;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        close(ends[i][0]);
        close(ends[i][3]);
        nodes_[i].toDoor = ends[i][1];
        nodes_[i].fromDoor = ends[i][2];
        fcntl(nodes_[i].fromDoor, F_SETFL, O_NONBLOCK);
    }
    for (const Node& n : nodes_)
        if (n.pid <= 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Crowd::ReadAvailable(int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<Node*> owners;
    for (Node& n : nodes_) {
        if (n.fromDoor < 0) continue;
        fds.push_back({n.fromDoor, POLLIN, 0});
        owners.push_back(&n);
    }
    if (fds.empty()) {
        if (timeoutMs > 0) usleep(static_cast<useconds_t>(std::min(timeoutMs, 20)) * 1000);
        return;
    }
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        char buf[65536];
        const ssize_t got = read(fds[i].fd, buf, sizeof buf);
        if (got > 0) {
            owners[i]->all.append(buf, static_cast<size_t>(got));
        } else if (got == 0) {
            close(owners[i]->fromDoor);
            owners[i]->fromDoor = -1;
        }
    }
}

void Crowd::Reap() {
    for (Node& n : nodes_) {
        if (n.pid <= 0 || n.status >= 0) continue;
        int status = 0;
        if (waitpid(n.pid, &status, WNOHANG) != n.pid) continue;
        n.status = status;
        if (releasedAt_ > 0) n.exitAfter = Now() - releasedAt_;
        if (n.toDoor >= 0) close(n.toDoor);
        n.toDoor = -1;
    }
}

// Runs the script on every node until each has done its last step.
bool Crowd::Pump(double timeout, const std::vector<std::pair<std::string, std::string>>& script) {
    for (Node& n : nodes_) n.step = 0;
    const double end = Now() + timeout;
    for (;;) {
        bool all = true;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            Node& n = nodes_[i];
            while (n.step < static_cast<int>(script.size())) {
                const auto& [expect, reply] = script[static_cast<size_t>(n.step)];
                const size_t at = n.all.find(expect, n.seen);
                if (at == std::string::npos) break;
                n.seen = at + expect.size();
                ++n.step;
                if (!reply.empty()) WriteAllTo(n.toDoor, reply);
            }
            if (n.step < static_cast<int>(script.size())) all = false;
        }
        if (all) return true;
        Reap();
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].status >= 0) {
                failure_ = "node " + std::to_string(i + 1) + " ended waiting for \"" +
                           script[static_cast<size_t>(nodes_[i].step)].first + "\"";
                return false;
            }
        }
        if (Now() > end) {
            for (size_t i = 0; i < nodes_.size(); ++i)
                if (nodes_[i].step < static_cast<int>(script.size())) {
                    failure_ = "node " + std::to_string(i + 1) + " still waiting for \"" +
                               script[static_cast<size_t>(nodes_[i].step)].first + "\"";
                    break;
                }
            return false;
        }
        ReadAvailable(50);
    }
}

bool Crowd::BringTo(Stop stop) {
    if (!StartAll()) {
        failure_ = "could not start the nodes";
        return false;
    }
    // A node's way to the menu is mostly waits; time enough for a slow machine.
    const double allowance = 60 + Count() * 0.2;
    if (!Pump(allowance, ToMenu)) return false;
    if (stop == Stop::QuitQuestion) {
        answer_ = "4Y";
        return true;
    }
    for (Node& n : nodes_) WriteAllTo(n.toDoor, "1");
    if (!Pump(allowance, ToScoreBoard)) return false;
    answer_ = "N";
    return true;
}

void Crowd::Release() {
    // Every node is stopped, its answer put on its line, and then the one
    // signal to their group lets them all go at once.
    kill(-group_, SIGSTOP);
    for (Node& n : nodes_) {
        int status;
        if (n.pid > 0 && n.status < 0) waitpid(n.pid, &status, WUNTRACED);
    }
    for (Node& n : nodes_) {
        if (n.toDoor >= 0 && write(n.toDoor, answer_.data(), answer_.size()) < 0) continue;
    }
    releasedAt_ = Now();
    kill(-group_, SIGCONT);
    releaseSpread_ = Now() - releasedAt_;
}

double Crowd::SinceRelease() const { return Now() - releasedAt_; }

int Crowd::Running() const {
    int running = 0;
    for (const Node& n : nodes_) running += n.pid > 0 && n.status < 0;
    return running;
}

int Crowd::Watch(double seconds) {
    const double end = Now() + seconds;
    for (;;) {
        Reap();
        if (Running() == 0 || Now() >= end) break;
        ReadAvailable(std::max(1, std::min(10, static_cast<int>((end - Now()) * 1000))));
    }
    // What is still in the pipes of the nodes that have gone.
    for (int i = 0; i < 3; ++i) ReadAvailable(0);
    return Running();
}

double Crowd::ReleaseAndWait(double timeout) {
    Release();
    Watch(timeout);
    double last = 0;
    for (const Node& n : nodes_) last = std::max(last, n.status >= 0 ? n.exitAfter : timeout);
    return last;
}

void Crowd::KillAll() {
    if (group_ > 0) kill(-group_, SIGCONT);  // a stopped node cannot die of SIGKILL until it runs
    for (Node& n : nodes_) {
        if (n.pid > 0 && n.status < 0) {
            kill(n.pid, SIGKILL);
            waitpid(n.pid, &n.status, 0);
        }
        if (n.toDoor >= 0) close(n.toDoor);
        if (n.fromDoor >= 0) close(n.fromDoor);
        n.toDoor = n.fromDoor = -1;
    }
}
