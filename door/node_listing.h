// What the sysop's monitor list says about this node: its number, the
// caller, what the caller is doing and for how long nothing was typed.
#pragma once

#include <optional>
#include <string>

struct NodeListing {
    std::string node;      // the node's number, or "local", or "?"
    std::string caller;    // CP437
    std::string activity;  // "In the menus, idle 5 min"
    int minutesLeft = 0;
};

// Nothing until the drop file (or LOCAL) has named the caller: the node's
// socket is named by its number.
std::optional<NodeListing> ListingOfThisNode();
