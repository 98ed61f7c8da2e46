// What the sysop's monitor list says about this node: its number, the
// caller, what the caller is doing and for how long nothing was typed.
#pragma once

#include <optional>

#include "platform/monitor_protocol.h"

// Nothing until the drop file (or LOCAL) has named the caller: the node's
// socket is named by its number.
std::optional<platform::monitor::NodeInfo> NodeListing();
