// The caller's line reached by connecting to the board's bridge on this
// machine: a loopback TCP port (ENiGMA's socket I/O, WWIV's SOCK_PORT) or a
// Unix-domain socket (WWIV's SOCK_UNIX).
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace platform {

// Reads "N" (127.0.0.1) or "ADDR:N" with ADDR a numeric loopback address
// (127.x.x.x or [::1]).  Anything else is refused: the line must not be
// handed to another machine.  false with why when it is no such port.
bool ParseLoopbackPort(const std::string& text, std::string& address, int& port, std::string& why);

// How long a connection may take before the door gives up: a bridge whose
// queue is full would otherwise hold the node for minutes.
constexpr double ConnectSeconds = 5;

// Connects to the port, or to the Unix socket at path; the socket is then the
// caller's line, raw unless telnet.  nullptr with failure saying why when no
// connection could be made within the seconds given.
std::unique_ptr<Line> ConnectLine(const std::string& address, int port, bool telnet, std::string& failure,
                                  double seconds = ConnectSeconds);
std::unique_ptr<Line> ConnectUnixLine(const std::string& path, bool telnet, std::string& failure,
                                      double seconds = ConnectSeconds);

}  // namespace platform
