// skarnvld-monitor: the sysop's console for the nodes a board starts.  Lists
// the running nodes of a game directory and watches one: its whole console
// live, the sysop's keys typed on it.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "identity.h"  // beside this file: the programs share it
#include "monitor/list_screen.h"
#include "monitor/node_list.h"
#include "monitor/watch.h"
#include "platform/cp437.h"
#include "monitor/node/monitor_socket.h"
#include "platform/terminal.h"

namespace {

// How often the list looks at the nodes again by itself.
constexpr int kRelistMs = 2000;

volatile std::sig_atomic_t quitSignal = 0;
void NoteQuit(int) { quitSignal = 1; }

// The terminal modes come back on Ctrl-C, a hang-up or a kill too.
void CatchQuitSignals() {
    struct sigaction sa {};
    sa.sa_handler = NoteQuit;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void Usage(std::FILE* to, const std::string& program) {
    std::fprintf(to,
                 "Usage: %s [--dir=GAMEDIR] [--list] [NODE]\n"
                 "The sysop's console for the nodes of The Skarnvolden Card Game: lists the\n"
                 "nodes running in the game directory (default: the current one) and watches\n"
                 "one: Enter on the list, or NODE (its number) to start with it.\n"
                 "While watching, %s detaches; the node goes on.\n"
                 "\n"
                 "  --dir=GAMEDIR  the game directory\n"
                 "  --list         print the nodes and end\n"
                 "  --help         show this help and exit\n"
                 "  --version      show the version and exit\n"
                 "\n"
                 "See skarnvld-monitor(6).\n",
                 program.c_str(), kDetachName);
}

int PrintList(const std::string& folder) {
    const NodeListing listing = ListNodes(folder);
    if (!listing.problem.empty()) {
        std::fprintf(stderr, "skarnvld-monitor: %s\n", listing.problem.c_str());
        return 1;
    }
    std::printf("%s\n", ListHeading().c_str());
    for (const ListedNode& node : listing.nodes) std::printf("%s\n", platform::Cp437ToUtf8(ListLine(node)).c_str());
    if (listing.leftovers > 0) std::printf(" (%d socket(s) left by nodes that ended)\n", listing.leftovers);
    return 0;
}

// The list screen until Q; watching a node from it (or from the start).
int Interactive(const std::string& folder, const std::string& startNode) {
    auto terminal = platform::OpenLocalTerminal(STDIN_FILENO, STDOUT_FILENO);
    if (!terminal) {
        std::fprintf(stderr, "skarnvld-monitor: needs a terminal (or use --list)\n");
        return 1;
    }
    platform::Console screen;
    terminal->Draw(screen);  // learns the terminal's size
    NodeListing listing = ListNodes(folder);
    int chosen = 0;
    std::string message;
    if (!startNode.empty()) {
        const auto found = FindNode(listing, startNode);
        if (found.size() == 1) message = WatchNode(*terminal, folder, found[0]->entry, quitSignal);
        else
            message = found.empty() ? "No node " + startNode + " is running."
                                    : "Two nodes call themselves " + startNode + ": choose one.";
        listing = ListNodes(folder);
    }
    while (!quitSignal) {
        chosen = std::max(0, std::min(chosen, static_cast<int>(listing.nodes.size()) - 1));
        DrawList(screen, listing, chosen, message, terminal->Height());
        terminal->SetLineBelow("", 7);
        terminal->Draw(screen);
        pollfd p{terminal->PollFd(), POLLIN, 0};
        if (!terminal->HasBuffered() && poll(&p, 1, kRelistMs) == 0) {
            listing = ListNodes(folder);
            continue;
        }
        const std::string key = terminal->ReadKey();
        if (key.empty()) continue;
        if (key == "q" || key == "Q" || key == "\x1b") break;
        if (key == std::string("\0H", 2)) --chosen;
        if (key == std::string("\0P", 2)) ++chosen;
        if (key == "r" || key == "R") message.clear();
        if (key == "\r" && chosen < static_cast<int>(listing.nodes.size())) {
            message = WatchNode(*terminal, folder, listing.nodes[static_cast<size_t>(chosen)].entry, quitSignal);
        }
        listing = ListNodes(folder);
    }
    // The sysop's shell comes back on a clean screen.
    screen.SetAttr(7);
    screen.ClearScreen();
    terminal->SetLineBelow("", 7);
    terminal->Draw(screen);
    terminal->End();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = identity::ProgramName(argc, argv, "skarnvld-monitor");
    std::string dir = ".", node;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            list = true;
        } else if (arg.rfind("--dir=", 0) == 0 && arg.size() > 6) {
            dir = arg.substr(6);
        } else if (arg == "--help" || arg == "-h") {
            Usage(stdout, program);
            return 0;
        } else if (arg == "--version") {
            std::fputs(identity::VersionLine(program).c_str(), stdout);
            return 0;
        } else if (arg.rfind("-", 0) != 0 && node.empty()) {
            node = arg;
        } else {
            std::fputs((arg.rfind("-", 0) == 0 ? identity::UnknownOption(program, arg)
                                               : program + ": one node at a time (" + node + ", " + arg + ")\n")
                           .c_str(),
                       stderr);
            return 2;
        }
    }
    CatchQuitSignals();
    const std::string folder = dir + "/" + monitor::kFolderName;
    return list ? PrintList(folder) : Interactive(folder, node);
}
