#include "league/league_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "league/league_file.h"
#include "platform/plain_files.h"

namespace {

constexpr size_t SmallFile = 1 << 16;

std::string SerialPath(const LeagueState& state) { return state.folder + "/serial"; }
std::string CountsPath(const LeagueState& state) { return state.folder + "/refused-counts"; }

}  // namespace

std::string LeagueState::MonthFolder(Month month) const { return folder + "/packets/" + MonthText(month); }

std::string LeagueState::PacketPath(Month month, const FtnAddress& from) const {
    return MonthFolder(month) + "/" + AddressWord(from) + ".skl";
}

LeagueState OpenState(const std::string& gameDir) {
    LeagueState state{gameDir + "/" + StateFolderName};
    platform::MakeFolders(state.folder, 0700);
    platform::MakeFolders(state.OutFolder(), 0700);
    return state;
}

uint64_t NextSerial(const LeagueState& state, int64_t now) {
    uint64_t last = 0;
    if (platform::PathExists(SerialPath(state))) {
        std::string text = platform::ReadRegularFile(SerialPath(state), SmallFile);
        last = std::strtoull(text.c_str(), nullptr, 10);
    }
    uint64_t next = std::max<uint64_t>(last + 1, now > 0 ? static_cast<uint64_t>(now) : 0);
    platform::ReplaceFile(SerialPath(state), std::to_string(next) + "\n", 0600);
    return next;
}

std::optional<ReadPacket> ReadKeptPacket(const std::string& path, std::string& bytes) {
    if (!platform::PathExists(path)) return std::nullopt;
    bytes = platform::ReadRegularFile(path, MaxPacketBytes);
    try {
        return ParsePacket(bytes);
    } catch (const PacketRefused&) {
        return std::nullopt;
    }
}

std::map<std::string, uint64_t> ReadCounts(const LeagueState& state) {
    std::map<std::string, uint64_t> counts;
    if (!platform::PathExists(CountsPath(state))) return counts;
    std::istringstream lines(platform::ReadRegularFile(CountsPath(state), SmallFile));
    for (std::string line; std::getline(lines, line);) {
        size_t equals = line.rfind(" = ");
        if (equals != std::string::npos) counts[line.substr(0, equals)] = std::strtoull(line.c_str() + equals + 3, nullptr, 10);
    }
    return counts;
}

void AddCounts(const LeagueState& state, const std::map<std::string, uint64_t>& more) {
    if (more.empty()) return;
    auto counts = ReadCounts(state);
    for (const auto& [reason, n] : more) counts[reason] += n;
    std::string text;
    for (const auto& [reason, n] : counts) text += reason + " = " + std::to_string(n) + "\n";
    platform::ReplaceFile(CountsPath(state), text, 0600);
}

std::vector<Month> StoredMonths(const LeagueState& state) {
    std::vector<Month> months;
    for (const auto& entry : platform::ListFolder(state.folder + "/packets"))
        if (auto month = ParseMonthText(entry.name)) months.push_back(*month);
    std::sort(months.begin(), months.end());
    return months;
}

std::vector<std::string> StoredPackets(const LeagueState& state, Month month) {
    std::vector<std::string> paths;
    for (const auto& entry : platform::ListFolder(state.MonthFolder(month)))
        if (entry.regular && entry.name.size() > 4 && entry.name.substr(entry.name.size() - 4) == ".skl")
            paths.push_back(state.MonthFolder(month) + "/" + entry.name);
    return paths;
}

void DropMonthsBefore(const LeagueState& state, Month first) {
    for (Month month : StoredMonths(state)) {
        if (month >= first) continue;
        for (const auto& entry : platform::ListFolder(state.MonthFolder(month)))
            platform::RemovePath(state.MonthFolder(month) + "/" + entry.name);
        ::rmdir(state.MonthFolder(month).c_str());
    }
}
