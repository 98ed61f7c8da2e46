// A caller's line on a socket speaks the telnet protocol (the board's
// telnet server handed the connection over as it stands).  A pty or a pipe
// stays raw: there the board's own server has already taken the protocol off.
#pragma once

#include <memory>

#include "platform/host.h"

namespace platform {

// The line with telnet on top: every 0xFF sent is doubled; commands and
// subnegotiations from the caller are answered or dropped, never read as
// keys; CR LF and CR NUL arrive as one CR.  The door never opens a
// negotiation of its own (the board has already made the line what it is);
// it agrees to echo, suppress go-ahead and binary in both directions when
// asked, and refuses the rest.
std::unique_ptr<Line> SpeakTelnet(std::unique_ptr<Line> line);

}  // namespace platform
