#include "league/refused.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>

#include "platform/plain_files.h"

namespace {

const std::string NoteEnd = ".why";

std::string TimeText(int64_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The moment a kept file was refused, from the start of its name; -1 for a
// file this program did not put there.
int64_t RefusedAt(const std::string& name) {
    size_t digits = name.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos || digits > 12 || name[digits] != '-') return -1;
    return std::stoll(name.substr(0, digits));
}

}  // namespace

std::string SysopText(std::string_view text) {
    std::string plain(text);
    for (char& c : plain) {
        auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127) c = '?';
    }
    return plain;
}

void RefuseFile(const LeagueFile& league, const std::string& name, uint64_t bytes, const Refusal& why, int64_t now,
                std::ostream& out) {
    platform::MakeFolders(league.refused, 0700);
    static unsigned counter = 0;
    const std::string unique = std::to_string(now) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-";
    const std::string kept = league.refused + "/" + unique + SysopText(name);
    const std::string from = league.inbound + "/" + name;
    const std::string note = "Refused " + TimeText(now) + ": " + why.reason + "\nFile: " + SysopText(name) + " (" +
                             std::to_string(bytes) + " bytes)\n";
    // The note is written first: a file is never in the refused folder
    // without its why.
    platform::ReplaceFile(kept + NoteEnd, note, 0600);
    bool moved = platform::RenameWithin(from, kept);
    if (!moved && bytes <= RefusedCopiedBytes) {
        platform::MovePath(from, kept);
        moved = true;
    }
    if (!moved) {
        platform::ReplaceFile(kept + NoteEnd,
                              note + "Deleted, not kept: the refused folder is on another file system than the inbound, "
                                     "and a file this large is not copied.\n",
                              0600);
        platform::RemovePath(from);
    }
    out << "Refused " << SysopText(name) << ": " << why.reason << "\n";
}

void TrimRefused(const LeagueFile& league, int64_t now) {
    // Each refused file with its note, by the name they share.
    struct Kept {
        int64_t at = 0;
        uint64_t bytes = 0;
        std::vector<std::string> names;
    };
    std::map<std::string, Kept> kept;
    for (const platform::FolderEntry& entry : platform::ListFolder(league.refused)) {
        if (!entry.regular) continue;
        std::string base = entry.name;
        if (base.size() > NoteEnd.size() && base.compare(base.size() - NoteEnd.size(), NoteEnd.size(), NoteEnd) == 0)
            base.resize(base.size() - NoteEnd.size());
        const int64_t at = RefusedAt(base);
        if (at < 0) continue;
        Kept& k = kept[base];
        k.at = at;
        k.bytes += entry.bytes;
        k.names.push_back(entry.name);
    }
    std::vector<const Kept*> newest;
    for (const auto& [base, k] : kept) newest.push_back(&k);
    std::stable_sort(newest.begin(), newest.end(), [](const Kept* a, const Kept* b) { return a->at > b->at; });
    uint64_t bytes = 0;
    for (size_t i = 0; i < newest.size(); ++i) {
        bytes += newest[i]->bytes;
        if (i < RefusedKeptFiles && now - newest[i]->at <= RefusedKeptSeconds && bytes <= RefusedKeptBytes) continue;
        for (const std::string& name : newest[i]->names) platform::RemovePath(league.refused + "/" + name);
    }
}
