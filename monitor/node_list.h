// monitor/: skarnvld-monitor, the sysop's view of the nodes of a game
// directory.  It holds the list of nodes (asked over their sockets in
// SKARNVLD.MON/), the watch of one node (its console drawn live, the sysop's
// keys sent back) and the monitor's own screens, drawn into an 80 x 25
// console model like a node's.  Siblings: platform/ alone, whose monitor
// protocol and sockets it shares with the nodes; nothing of the door.
//
// The nodes running in a game directory, as their sockets answer.
#pragma once

#include <string>
#include <vector>

#include "monitor/node/monitor_protocol.h"

struct ListedNode {
    std::string entry;                  // the socket's name in the folder
    monitor::NodeInfo info;
    std::string problem;                // why it did not answer, "" when it did
    bool namesake = false;              // another node has the same number
};

struct NodeListing {
    std::string problem;  // the folder cannot be used: why
    std::vector<ListedNode> nodes;
    int leftovers = 0;    // sockets of nodes that have ended
};

// Asks every socket in the folder who it is (a node busy for over a second
// shows as not answering).
NodeListing ListNodes(const std::string& folder);

// The nodes whose number or socket name is the given one.
std::vector<const ListedNode*> FindNode(const NodeListing& listing, const std::string& node);
