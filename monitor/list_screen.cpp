#include "monitor/list_screen.h"

#include <algorithm>

namespace {

using platform::Console;

constexpr uint8_t kTitle = 0x1F;    // bright white on blue
constexpr uint8_t kHeading = 0x0E;  // yellow
constexpr uint8_t kPlain = 0x07;
constexpr uint8_t kChosen = 0x70;   // black on grey, like the status line
constexpr uint8_t kWarning = 0x0C;  // light red
constexpr uint8_t kHelp = 0x70;
constexpr int kFirstRow = 4, kLastRow = 21;

std::string Fit(const std::string& text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

void Put(Console& screen, int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= Console::Cols; ++i)
        screen.Put(row, col + static_cast<int>(i), platform::Cell{static_cast<uint8_t>(text[i]), attr});
}

void FillRow(Console& screen, int row, uint8_t attr) { Put(screen, row, 1, std::string(Console::Cols, ' '), attr); }

void Centre(Console& screen, int row, const std::string& text, uint8_t attr) {
    FillRow(screen, row, attr);
    Put(screen, row, std::max(1, (Console::Cols - static_cast<int>(text.size())) / 2 + 1), text, attr);
}

}  // namespace

std::string ListHeading() {
    return " " + Fit("Node", 9) + Fit("Caller", 21) + Fit("Doing", 32) + Fit("Left", 6) + "Watched";
}

std::string ListLine(const ListedNode& node) {
    std::string doing = node.problem.empty() ? node.info.activity : "(" + node.problem + ")";
    if (node.namesake) doing = "SAME NUMBER, pid " + std::to_string(node.info.pid) + ": " + doing;
    const std::string left = node.problem.empty() ? std::to_string(node.info.minutesLeft) : "";
    const std::string watched = node.problem.empty() ? std::to_string(node.info.watchers) : "";
    return " " + Fit(node.info.node, 8) + " " + Fit(node.info.caller, 20) + " " + Fit(doing, 31) + " " +
           Fit(left, 5) + " " + watched;
}

void DrawList(Console& screen, const NodeListing& listing, int chosen, const std::string& message, int height) {
    screen.SetAttr(kPlain);
    screen.ClearScreen();
    Centre(screen, 1, "The Skarnvolden Card Game  -  the sysop's monitor", kTitle);
    if (height > 0 && height <= Console::Rows)
        Put(screen, 2, 2,
            "This terminal has " + std::to_string(height) + " rows: a node needs 26. " + kDetachName +
                " detaches from a node.",
            kWarning);
    Put(screen, 3, 1, ListHeading(), kHeading);
    if (!listing.problem.empty()) {
        Put(screen, kFirstRow, 2, listing.problem.substr(0, 78), kWarning);
    } else if (listing.nodes.empty()) {
        Put(screen, kFirstRow, 2, "No node is running.", kPlain);
    }
    const int shown = kLastRow - kFirstRow + 1;
    const int first = std::clamp(chosen - shown + 1, 0, std::max(0, static_cast<int>(listing.nodes.size()) - shown));
    for (int i = first; i < static_cast<int>(listing.nodes.size()) && i - first < shown; ++i) {
        const int row = kFirstRow + i - first;
        const std::string line = Fit(ListLine(listing.nodes[static_cast<size_t>(i)]), Console::Cols);
        Put(screen, row, 1, line, i == chosen ? kChosen : kPlain);
    }
    std::string note = message;
    if (note.empty() && listing.leftovers > 0)
        note = std::to_string(listing.leftovers) + " socket(s) left by nodes that ended; the next node to start clears them.";
    Put(screen, 23, 2, note.substr(0, 78), kWarning);
    FillRow(screen, 24, kHelp);
    FillRow(screen, 25, kHelp);
    Put(screen, 24, 2, "[Up]/[Down] choose   [Enter] watch the node   [R] look again   [Q] quit", kHelp);
    Put(screen, 25, 2, std::string("While watching, [") + kDetachName + "] detaches: the node goes on.", kHelp);
    screen.Locate(std::clamp(kFirstRow + chosen - first, 1, Console::Rows), 1);
    screen.ShowCursor(false);
}

void DrawNotice(Console& screen, const std::string& first, const std::string& second) {
    constexpr uint8_t kBox = 0x4F;  // bright white on red
    const int width = static_cast<int>(std::max({first.size(), second.size(), size_t{20}})) + 4;
    const int w = std::min(width, Console::Cols - 2);
    const int col = (Console::Cols - w) / 2 + 1;
    Put(screen, 10, col, "\xC9" + std::string(static_cast<size_t>(w - 2), '\xCD') + "\xBB", kBox);
    for (int row = 11; row <= 13; ++row) Put(screen, row, col, "\xBA" + std::string(static_cast<size_t>(w - 2), ' ') + "\xBA", kBox);
    Put(screen, 14, col, "\xC8" + std::string(static_cast<size_t>(w - 2), '\xCD') + "\xBC", kBox);
    Put(screen, 11, col + 2, first.substr(0, static_cast<size_t>(w - 4)), kBox);
    Put(screen, 13, col + 2, second.substr(0, static_cast<size_t>(w - 4)), kBox);
}
