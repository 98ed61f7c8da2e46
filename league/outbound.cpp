#include "league/outbound.h"

#include <cerrno>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/plain_files.h"

namespace {

// How long to wait for a mailer's session with the node to end.
constexpr auto BusyWait = std::chrono::seconds(60);

class BusyFlag {
public:
    explicit BusyFlag(std::string path) : path_(std::move(path)) {
        auto until = std::chrono::steady_clock::now() + BusyWait;
        while (!platform::TakeBusyFlag(path_)) {
            if (platform::RemoveFlagOfDeadProcess(path_)) continue;
            if (std::chrono::steady_clock::now() > until)
                throw LeagueError(path_ + " stays: the mailer is in a session with that node; try again later");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    ~BusyFlag() {
        try {
            platform::RemovePath(path_);
        } catch (...) {
        }
    }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    std::string path_;
};

// The path a line of an attach list names, without its mark (^ delete
// after sending, # truncate, ~ skip, ! do not send).
std::string AttachedPath(const std::string& line) {
    size_t at = 0;
    while (at < line.size() && (line[at] == '^' || line[at] == '#' || line[at] == '~' || line[at] == '!' ||
                                line[at] == '-' || line[at] == '@'))
        ++at;
    std::string path = line.substr(at);
    while (!path.empty() && (path.back() == '\r' || path.back() == ' ')) path.pop_back();
    return path;
}

}  // namespace

void AttachFile(const LeagueFile& league, const FtnAddress& to, const std::string& path, const std::string& ours,
                const std::string& stream, platform::Durable durable) {
    const std::string base = OutboundBase(league.outbound, league.outboundZone, to);
    platform::MakeFolders(OutboundFolder(league.outbound, league.outboundZone, to));
    BusyFlag busy(base + ".bsy");
    const std::string flo = base + ".flo";
    std::vector<std::string> kept, replaced;
    std::string list;
    try {
        list = platform::ReadRegularFile(flo, 1 << 20);
    } catch (const platform::FileError& e) {
        if (e.error != ENOENT) throw;
    }
    {
        std::istringstream lines(list);
        const std::string mine = ours + "/" + stream;
        for (std::string line; std::getline(lines, line);) {
            std::string attached = AttachedPath(line);
            if (attached.empty()) continue;
            if (attached.compare(0, mine.size(), mine) == 0 && attached.find('/', mine.size()) == std::string::npos)
                replaced.push_back(attached);
            else
                kept.push_back(line);
        }
    }
    std::string text;
    for (const std::string& line : kept) text += line + "\n";
    text += "^" + path + "\n";
    platform::ReplaceFile(flo, text, 0644, durable);
    for (const std::string& old : replaced)
        if (old != path) platform::RemovePath(old);
}

std::vector<std::string> ClearStaleFlags(const LeagueFile& league, const FtnAddress& node) {
    const std::string base = OutboundBase(league.outbound, league.outboundZone, node);
    std::vector<std::string> removed;
    for (const char* flag : {".bsy", ".csy"})
        if (platform::RemoveFlagOfDeadProcess(base + flag)) removed.push_back(base + flag);
    return removed;
}
