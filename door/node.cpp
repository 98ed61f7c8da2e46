/*
 * Settles the number this node goes by and the part of it that is displayed. A number from the
 * command line wins outright; otherwise a drop file must have been read, as its node line and its
 * folder's name are the other sources. Digits cut from a folder name go through NodeNumberOf, so
 * they meet the same range rule as --node.
 */
#include "door/node.h"

#include "door/dropfile.h"
#include "door/options.h"
#include "door/session.h"

int FolderNodeNumber(const std::string& path) {
    const size_t end = path.find_last_of("/\\");
    if (end == std::string::npos || end == 0) return 0;
    const size_t start = path.find_last_of("/\\", end - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    const std::string folder = path.substr(from, end - from);
    // The digits need not end the name: "node07" yields "07", then "7", and "node3b" yields 3. A
    // name of zeros keeps its last one, which NodeNumberOf turns into 0.
    const size_t last = folder.find_last_of("0123456789");
    if (last == std::string::npos) return 0;
    size_t first = last;
    while (first > 0 && folder[first - 1] >= '0' && folder[first - 1] <= '9') --first;
    while (first < last && folder[first] == '0') ++first;  // "node07"
    return NodeNumberOf(folder.substr(first, last - first + 1));
}

void ChooseNodeNumber(bool dropFileRead) {
    if (Launch.node > 0) {
        Session.NodeNumber = Launch.node;
        if (Session.NodeText.empty()) Session.NodeText = std::to_string(Launch.node);
        return;
    }
    if (!dropFileRead) return;
    // A single-node game is node 1 whatever its folder is called; only a
    // board of several nodes keeps each node's drop file in a folder of its own.
    Session.NodeNumber = DropFileNode > 0  ? DropFileNode
                         : Session.MultiNode ? FolderNodeNumber(Session.DropFilePath)
                                             : 0;
}

std::string NodeShown(const std::string& nodeText) {
    const size_t end = nodeText.find_last_not_of("/\\");
    if (end == std::string::npos) return nodeText;
    size_t first = end + 1;
    while (first > 0 && nodeText[first - 1] >= '0' && nodeText[first - 1] <= '9') --first;
    // No digit stands before the trailing separators, as in "/sbbs/main/".
    if (first > end) return nodeText;
    while (first < end && nodeText[first] == '0') ++first;
    return nodeText.substr(first, end + 1 - first);
}
