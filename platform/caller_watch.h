// A board that bridges the caller to the door (--port) keeps the caller's
// own connection, and some leave it open to the door as well (WWIV names it
// on DOOR32.SYS line 2).  Such a board kills the door as soon as it sees
// the caller go, without closing the bridge first: the door learns of the
// hang-up in time only from that connection, which it watches for its end
// and never reads.
#pragma once

#include <memory>
#include <vector>

#include "platform/host.h"

namespace platform {

// Whether fd is a connected stream socket this program inherited (it would
// have been closed at exec had the program opened it itself).
bool IsInheritedConnection(int fd);

// Every inherited connected stream socket (listening ones left out).
std::vector<int> InheritedConnections();

// The line, whose carrier is also lost when any of the connections ends;
// the line's idle wait wakes for that too.  The connections stay open.
std::unique_ptr<Line> WatchCallerConnections(std::unique_ptr<Line> line, std::vector<int> connections);

}  // namespace platform
