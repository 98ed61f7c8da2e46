// The caller's line as the door uses it: the open for a remote session, the
// carrier check that every output and input loop makes, and the close at
// shutdown.
#pragma once

// Opens the caller's line from PortText and IrqText: with the FOSSIL word the
// board's standard input and output, else the serial device of ports 1-4.
// A line the host has already put in place (the tests' fake line) is taken
// as the open port.  A line that cannot be opened ends the program through
// the fatal-error report.
void OpenLine();
// Returns when the caller is still there (or the session is local); else
// ends the session as a dropped carrier.
void CheckCarrier();
// Closes the caller's line (DoorShutdown calls it when the port is open).
void CloseLine();

