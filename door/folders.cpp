#include "door/folders.h"

#include <algorithm>
#include <vector>

#include "door/session.h"
#include "door/sysopnote.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/trust.h"

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        // "C:NAME" is a name in the current folder of drive C.
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "." : ".";
    }
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

void LookAtFolders(bool withDropFile) {
    std::vector<std::string> written = {"."};
    for (const std::string* bulletin : {&Session.AnsiBulletinPath, &Session.AsciiBulletinPath, &Session.WebPagePath})
        if (!bulletin->empty()) written.push_back(FolderOf(*bulletin));
    written.erase(std::unique(written.begin(), written.end()), written.end());
    for (const std::string& folder : written) platform::RemoveDeadTemporaries(folder);

    if (!platform::RunningAsRoot()) return;
    std::vector<std::string> folders = written;
    if (withDropFile && !Session.DropFilePath.empty()) folders.push_back(FolderOf(Session.DropFilePath));
    // Named in full: "." would read as part of the sentence, and the sysop
    // mends a folder by its path.
    std::string open;
    for (const std::string& folder : folders) {
        if (platform::FolderOpenToOthers(folder).empty()) continue;
        const std::string name = platform::AbsoluteName(folder);
        if (open.find(" " + name + ",") != std::string::npos) continue;
        open += " " + name + ",";
    }
    const std::string note = "running as root; run the board and its doors as a user of their own.";
    if (open.empty()) {
        // Nothing the sysop must mend at once: the board's log alone hears of it.
        platform::TellBoard(Session.GameTitle + " NOTE: " + note);
        return;
    }
    open.back() = '.';
    // The same every session until it is mended: the error log takes it once a day.
    NoteForSysopDaily("NOTE", note +
                                  " Other users can write these folders, where a link they plant could turn "
                                  "what root reads or writes:" +
                                  open);
}
