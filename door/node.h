// The node's number, which the sysop's monitor names a node by.  Boards say
// it in different ways, taken in this order: the board's --node=N, the drop
// file's own node line, on a board of several nodes a number in the name of
// the drop file's folder (".../node7/DOOR.SYS"), and only then none.
#pragma once

#include <string>

// Sets Session.NodeNumber (0 for none) once the drop file has been read, or
// in a LOCAL session (no drop file) from --node alone.  A number the board
// passes is also the status line's node when the environment gave none.
void ChooseNodeNumber(bool dropFileRead);

// The number in the name of the folder that holds path (its last run of
// digits, 1 to MaxNodeNumber); 0 when the name holds none.  "\" and "/" both
// separate.
int FolderNodeNumber(const std::string& path);

// What the status line shows of the node: the digits the text ends in (the
// environment may hold a whole drop folder, "/sbbs/node3/"), without leading
// zeros; a text that ends in none as it is.
std::string NodeShown(const std::string& nodeText);
