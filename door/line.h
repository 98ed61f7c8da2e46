// The caller's line as the door uses it: the open for a remote session, the
// carrier check that every output and input loop makes, and the close at
// shutdown.
#pragma once

// Opens the caller's line, the first of: --port's loopback connection to
// the board; the line DOOR32.SYS names (a telnet socket or serial device
// left open, else standard input and output); with the FOSSIL word the
// board's standard input and output; else the serial device of PortText
// (port 1-4 or its standard base address; the interrupt needs no setting).
// A line the host has already put in place (the tests' fake line) is taken
// as the open port.  A line that cannot be opened ends the program through
// the fatal-error report.
void OpenLine();
// A DOOR32.SYS that says the call is local (comm type 0) is taken at its
// word only when the sysop has a terminal to play on.  Without one, the
// caller is on the board's pty or pipes, or on the socket line 2 names (WWIV
// on Linux says local for every caller); with neither, the door cannot
// start and ends through the start-up failure report, not in a wait nobody
// can answer.
void SettleLocalDoor32();
// A local session needs a keyboard: without one it ends through the
// start-up failure report.
void RequireLocalKeyboard();
// Returns when the caller is still there (or the session is local); else
// ends the session as a dropped carrier.
void CheckCarrier();
// Closes the caller's line (DoorShutdown calls it when the port is open).
void CloseLine();

