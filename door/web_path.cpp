#include "door/web_path.h"

#include <algorithm>
#include <vector>

#include "door/config.h"
#include "door/folders.h"
#include "door/session.h"
#include "door/sysopnote.h"
#include "platform/files.h"
#include "platform/trust.h"

namespace {

// A path, a comment or two: nothing more is read.
constexpr platform::LineBounds WebPathLines{64, 4096};

bool IsComment(const std::string& line) { return line.empty() || line[0] == ';' || line[0] == '#'; }

bool HasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 32 || code == 127;
    });
}

// The extension of the last component, from its dot ("" when none).
std::string::size_type ExtensionAt(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return std::string::npos;
    return dot;
}

// A page there would replace one of the game's own files: the records, the
// configuration, a bulletin.  A slip of the sysop's must not cost the month.
bool OneOfTheGames(const std::string& path) {
    for (const std::string* bulletin : {&Session.AnsiBulletinPath, &Session.AsciiBulletinPath})
        if (!bulletin->empty() && UpperCase(*bulletin) == UpperCase(path)) return true;
    if (FolderOf(path) != ".") return false;
    return UpperCase(path).rfind(UpperCase(Session.BaseName) + ".", 0) == 0;
}

void NoPage(const std::string& why, const std::string& cause = "") {
    NoteForSysop("NOTE", WebPathFileName() + " " + why + "; no web page is written.", cause);
}

}  // namespace

std::string WebPathFileName() { return Session.BaseName + ".WEB"; }

std::string WebDataPath(const std::string& pagePath) {
    const auto dot = ExtensionAt(pagePath);
    return (dot == std::string::npos ? pagePath : pagePath.substr(0, dot)) + ".json";
}

void ReadWebPagePath() {
    Session.WebPagePath.clear();
    const std::string file = WebPathFileName();
    if (!platform::NameTaken(file)) return;
    // Run as root, a path another user may write would be their choice of
    // where root writes.
    if (platform::RunningAsRoot()) {
        const std::string open = platform::OpenToOthers(file);
        if (!open.empty()) return NoPage("can be changed by another user: " + open);
    }
    std::vector<std::string> lines;
    try {
        lines = platform::ReadTextLines(file, platform::Share::None, WebPathLines);
    } catch (const platform::DosError& error) {
        return NoPage("could not be read", error.cause);
    } catch (const platform::UnfitFile& unfit) {
        return NoPage("could not be read", unfit.what());
    }
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        const std::string text = TrimBlanks(line);
        if (!IsComment(text)) paths.push_back(text);
    }
    if (paths.empty()) return NoPage("names no path");
    if (paths.size() > 1) return NoPage("names more than one path (one line, the page's path)");
    const std::string& path = paths.front();
    if (HasControl(path)) return NoPage("holds a control character in its path");
    if (UpperCase(WebDataPath(path)) == UpperCase(path)) return NoPage("names a .json file; that name is the page's JSON twin");
    const char last = path.back();
    if (last == '/' || last == '\\') return NoPage("names a folder; it names the page's file");
    for (const std::string& name : {path, WebDataPath(path)})
        if (OneOfTheGames(name)) return NoPage("names " + name + ", a file the door keeps or writes itself");
    Session.WebPagePath = path;
}
