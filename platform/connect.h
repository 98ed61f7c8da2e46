// The caller's line reached by connecting to a TCP port on this machine: a
// board that listens on a loopback port for its door (ENiGMA's socket I/O).
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace platform {

// Reads "N" (127.0.0.1) or "ADDR:N" with ADDR a numeric loopback address
// (127.x.x.x or [::1]).  Anything else is refused: the line must not be
// handed to another machine.  false with why when it is no such port.
bool ParseLoopbackPort(const std::string& text, std::string& address, int& port, std::string& why);

// Connects to the port; the socket is then the caller's line (with telnet).
// nullptr with failure saying why when no connection could be made.
std::unique_ptr<Line> ConnectLine(const std::string& address, int port, std::string& failure);

}  // namespace platform
