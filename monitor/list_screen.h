// The monitor's own screens, drawn into an 80 x 25 console model like a
// node's: the list of nodes, and the message shown when a watch ends.
#pragma once

#include <string>

#include "monitor/node_list.h"
#include "platform/console.h"

// The key that ends watching a node (Ctrl-]) and how the screens name it.
inline constexpr char kDetachKey = 0x1D;
inline constexpr const char* kDetachName = "Ctrl-]";

// One line of the list: node, caller, doing, minutes left, monitors attached.
std::string ListLine(const ListedNode& node);
std::string ListHeading();

// The list with the chosen line marked, and a message above the keys' help.
// height: the terminal's rows; one too short to show a node whole is told so.
void DrawList(platform::Console& screen, const NodeListing& listing, int chosen, const std::string& message,
              int height);

// A framed message across the middle of the screen, over what it shows.
void DrawNotice(platform::Console& screen, const std::string& first, const std::string& second);
