// The caller's line as the door uses it: the carrier check that every output
// and input loop makes, and the close at shutdown.
#pragma once

// Returns when the caller is still there (or the session is local); else
// ends the session as a dropped carrier.
void CheckCarrier();
// Closes the caller's line (DoorShutdown calls it when the port is open).
void CloseLine();
