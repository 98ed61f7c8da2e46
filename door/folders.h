// The folders the door writes in, looked at once as a session starts: what
// killed nodes left there is cleared away, and a door running as root says
// which of them other users could plant files in.
#pragma once

#include <string>

// The folder part of a DOS path ("." for a bare name).
std::string FolderOf(const std::string& path);

// Removes the temporaries of dead writers from the game directory and the
// bulletins' and the web page's folders, and notes that the door runs as
// root, with the folders (those and the drop file's) that others can write,
// by their full paths (in the error log once a day).
void LookAtFolders(bool withDropFile);
