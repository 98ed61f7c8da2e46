// What a board hands the door when it starts it, in words for the trace:
// each standard descriptor and what it is, the controlling terminal, the
// terminal modes, TERM.  Most "it does not work on my board" questions are
// answered by these facts alone.
#pragma once

#include <string>
#include <vector>

namespace platform {

// What descriptor fd is: closed, or its access mode and kind (a terminal
// with its name and whether it is the controlling one, a pipe, a socket with
// its family and peer, a file or device with its path).
std::string DescribeDescriptor(int fd);

// A terminal's modes as a trace shows them: speed, the flags that matter
// to a door (canonical, echo, signals, output processing, carrier, flow
// control) and its size.  "" for a descriptor that is no terminal.
std::string DescribeTerminalModes(int fd);

// The facts at start: descriptors 0-2 (and which of them are one file), the
// controlling terminal and whether the door is in its foreground, the
// modes of each terminal among 0-2, and TERM.  Taken before anything is
// opened or put in place of a closed descriptor.
std::vector<std::string> LaunchFacts();

}  // namespace platform
