// The folder of node sockets in the game directory and the sockets in it:
// how a node offers its console there and how the monitor program reaches
// it.  Only the door's user (and, where the folder is shared with its
// group, that group) can get in, and both ends check who is on the other
// side.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/descriptor.h"

namespace monitor {

using platform::Fd;

inline constexpr const char* kFolderName = "SKARNVLD.MON";

// The folder, opened without following a link put in its place.  It must
// belong to this user (or, when shared, to a group this user is in) and be
// writable by nobody else.  Giving the folder's group all of rwx shares it:
// sockets are then made 0660 and members of that group may watch.
struct Folder {
    Fd fd;
    std::string path;  // as opened, for a system without /proc
    bool groupShared = false;
    uid_t owner = 0;
    gid_t group = 0;
};

// create: make the folder (0700) when it is missing, as a node does.
bool OpenFolder(const std::string& path, bool create, Folder& folder, std::string& error);

// The path that reaches an entry of the opened folder through its
// descriptor, so the folder's name is never looked up again (by its name
// where /proc is not mounted).
std::string EntryPath(const Folder& folder, const std::string& entry);

struct Peer {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};
// The process on the other end of a connected Unix-domain socket.
bool PeerOf(int socket, Peer& peer);
// The peer is this user, or a member of the folder's group when it is shared.
bool PeerAllowed(const Peer& peer, uid_t self, const Folder& folder);

// The socket's entry name for a node number: letters, digits, "-" and "_"
// kept, anything else made "_", at most 32 characters, then ".sock".
std::string EntryName(const std::string& node);

// A node's listening socket and the folder entry it holds.
struct Listener {
    Fd fd;
    std::string entry;
    dev_t dev = 0;
    ino_t ino = 0;
};

// Binds and listens on the node's entry, with the folder locked so nodes
// starting at the same instant take turns.  An entry nobody answers on is
// left over from a node that died: it is removed and taken.  An entry a live
// node answers on belongs to a second node with the same number: this node
// then takes "<number>~<pid>.sock", and the monitor shows both.
bool Listen(Folder& folder, const std::string& node, Listener& listener, std::string& error);
// Removes the entry (only while it is still this listener's) and closes it.
void Unlisten(Folder& folder, Listener& listener);

// The socket entries of the folder, sorted.
std::vector<std::string> SocketEntries(const Folder& folder);

// Connects to a node's socket and checks the node on the other end; -1 with
// error saying why.  refused is set when nobody listens there (a stale entry).
int ConnectNode(const Folder& folder, const std::string& entry, std::string& error, bool* refused = nullptr);

}  // namespace monitor
