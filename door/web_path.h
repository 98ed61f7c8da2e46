// Where the door publishes the month's standings as a web page: the one
// path written in SKARNVLD.WEB, a file of its own in the game directory
// beside the configuration.  Not a command-line option: a board's door
// command is short (WWIV's field holds 79 characters, Synchronet cuts at
// 100) and is set once per board, per door entry, in each board's own
// setup, while every node, started by whatever board, reads the same file.
// Not a line of the configuration either: the setup program writes that
// file whole, line by line, and boards and tools know its thirteen lines.
#pragma once

#include <string>

// The file's name: BaseName plus ".WEB".
std::string WebPathFileName();

// Sets Session.WebPagePath from the file: its one line that is neither
// blank nor a comment (";" or "#" first).  No file: no page, nothing said.
// A file that cannot be read or that holds no usable path: no page, and a
// note for the sysop saying why.
void ReadWebPagePath();

// The page's JSON twin beside it: the page's name with ".json" in place of
// its extension ("scores.html" gives "scores.json").
std::string WebDataPath(const std::string& pagePath);
