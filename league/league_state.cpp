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
std::string ReceiptsPath(const LeagueState& state) { return state.folder + "/receipts"; }
std::string AttachedPath(const LeagueState& state) { return state.folder + "/attached"; }

std::string Unhex(const std::string& hex) {
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return "";
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string ReadSmall(const std::string& path) {
    return platform::PathExists(path) ? platform::ReadRegularFile(path, 1 << 20) : std::string();
}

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

uint64_t LastSerial(const LeagueState& state) {
    if (!platform::PathExists(SerialPath(state))) return 0;
    return std::strtoull(platform::ReadRegularFile(SerialPath(state), SmallFile).c_str(), nullptr, 10);
}

uint64_t NextSerial(const LeagueState& state, int64_t now) {
    const uint64_t last = LastSerial(state);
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

std::vector<Receipt> ReadReceipts(const LeagueState& state) {
    std::vector<Receipt> receipts;
    std::istringstream lines(ReadSmall(ReceiptsPath(state)));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string address, serial, outcome, note;
        words >> address >> serial >> outcome >> note;
        auto member = ParseFtnAddress(address);
        Receipt r{member ? *member : FtnAddress{}, std::strtoull(serial.c_str(), nullptr, 10), outcome == "taken", Unhex(note)};
        // A line this program did not write whole is left out.
        if (member && r.serial && !r.note.empty() && (outcome == "taken" || outcome == "refused")) receipts.push_back(r);
    }
    return receipts;
}

void NoteReceipt(const LeagueState& state, const Receipt& receipt) {
    std::vector<Receipt> receipts = ReadReceipts(state);
    auto same = std::find_if(receipts.begin(), receipts.end(), [&](const Receipt& r) { return r.member == receipt.member; });
    if (same == receipts.end()) receipts.push_back(receipt);
    else if (same->serial < receipt.serial) *same = receipt;
    else return;
    std::string text;
    for (const Receipt& r : receipts)
        text += AddressText(r.member) + " " + std::to_string(r.serial) + (r.taken ? " taken " : " refused ") +
                HexText(reinterpret_cast<const unsigned char*>(r.note.data()), r.note.size()) + "\n";
    platform::ReplaceFile(ReceiptsPath(state), text, 0600);
}

std::map<std::string, uint64_t> ReadAttached(const LeagueState& state) {
    std::map<std::string, uint64_t> attached;
    std::istringstream lines(ReadSmall(AttachedPath(state)));
    for (std::string word, serial; lines >> word >> serial;) attached[word] = std::strtoull(serial.c_str(), nullptr, 10);
    return attached;
}

void WriteAttached(const LeagueState& state, const std::map<std::string, uint64_t>& attached) {
    std::string text;
    for (const auto& [word, serial] : attached) text += word + " " + std::to_string(serial) + "\n";
    platform::ReplaceFile(AttachedPath(state), text, 0600);
}
