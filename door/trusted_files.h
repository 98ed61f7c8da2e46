// What a door run as root takes from its game directory.  Root's session
// must not let another user choose what root writes: as sshd's StrictModes
// does, the door run as root refuses a game directory or configuration file
// that anyone but root (or the door's own user) can change.
#pragma once

// Run as root, a game directory or SKARNVLD.CFG that another user can
// change is a start-up failure that names it, its owner and its mode.  In
// such a game directory nothing is written, the error log neither: a file
// of root's there is one the board's own user could no longer write.
// Does nothing for an ordinary user, whose files are the board's own.
void RequireTrustedGameDirectory();
