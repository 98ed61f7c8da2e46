#include "monitor/node_list.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "monitor/node/monitor_socket.h"

namespace {

using namespace monitor;
using platform::Fd;

// A node answers at its next idle moment; one stuck longer is shown so.
constexpr int kAnswerWaitMs = 1000;

bool AskInfo(int fd, NodeInfo& info, std::string& problem) {
    const std::string ask = Frame(Kind::List, "");
    if (write(fd, ask.data(), ask.size()) != static_cast<ssize_t>(ask.size())) {
        problem = "does not listen";
        return false;
    }
    FrameReader reader;
    for (;;) {
        Kind kind;
        std::string payload;
        if (reader.Next(kind, payload)) {
            if (kind == Kind::Info && DecodeInfo(payload, info)) return true;
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        char buffer[4096];
        ssize_t n = 0;
        if (poll(&p, 1, kAnswerWaitMs) <= 0 || (n = read(fd, buffer, sizeof buffer)) <= 0 || reader.Broken()) {
            problem = n == 0 && (p.revents & POLLIN) ? "turned this monitor away" : "does not answer";
            return false;
        }
        reader.Feed(buffer, static_cast<size_t>(n));
    }
}

}  // namespace

NodeListing ListNodes(const std::string& folderPath) {
    NodeListing listing;
    Folder folder;
    struct stat st;
    if (lstat(folderPath.c_str(), &st) != 0 && errno == ENOENT) {
        // Nodes make the folder as they start: none has run here yet.
        listing.problem = "No node has run here yet (there is no " + folderPath + ").";
        return listing;
    }
    if (!OpenFolder(folderPath, false, folder, listing.problem)) return listing;
    for (const std::string& entry : SocketEntries(folder)) {
        ListedNode node;
        node.entry = entry;
        bool refused = false;
        Fd fd(ConnectNode(folder, entry, node.problem, &refused));
        if (refused) {
            ++listing.leftovers;
            continue;
        }
        if (fd.Valid()) AskInfo(fd.Get(), node.info, node.problem);
        if (node.info.node.empty()) node.info.node = entry.substr(0, entry.size() - 5);
        listing.nodes.push_back(std::move(node));
    }
    std::map<std::string, int> seen;
    for (const ListedNode& n : listing.nodes) ++seen[n.info.node];
    for (ListedNode& n : listing.nodes) n.namesake = seen[n.info.node] > 1;
    return listing;
}

std::vector<const ListedNode*> FindNode(const NodeListing& listing, const std::string& node) {
    std::vector<const ListedNode*> found;
    for (const ListedNode& n : listing.nodes)
        if (n.info.node == node || n.entry == node || n.entry == node + ".sock") found.push_back(&n);
    return found;
}
