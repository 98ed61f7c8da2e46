#include <ostream>

#include "league/commands.h"
#include "league/league_state.h"
#include "league/packet.h"
#include "league/refused.h"
#include "platform/plain_files.h"

namespace {

std::string Age(int64_t now, int64_t then) {
    int64_t s = now - then;
    if (s < 0) return "made " + std::to_string(-s / 60) + " min in the future";
    if (s < 3600) return std::to_string(s / 60) + " min ago";
    if (s < 2 * 86400) return std::to_string(s / 3600) + " h ago";
    return std::to_string(s / 86400) + " days ago";
}

std::optional<Packet> Kept(const std::string& path) {
    std::string bytes;
    auto read = ReadKeptPacket(path, bytes);
    if (!read) return std::nullopt;
    return std::move(read->packet);
}

std::string Describe(const Packet& p, int64_t now) {
    return MonthText(p.month) + ", " + std::to_string(p.entries.size()) + " callers, serial " + std::to_string(p.serial) +
           ", " + Age(now, p.made);
}

// A member's word from the hub, as its newest table carries it.
std::string HubSays(const Packet& table, const FtnAddress& self, uint64_t lastSent) {
    for (const Receipt& r : table.receipts)
        if (r.member == self)
            return (r.taken ? "took this board's packet of serial " : "REFUSED this board's packet of serial ") +
                   std::to_string(r.serial) + ": " + SysopText(r.note) +
                   (r.serial < lastSent ? " (newer ones are on the way: serial " + std::to_string(lastSent) + ")" : "");
    return table.version >= 2 ? "has no packet of this board" : "says nothing of this board's packets (a hub of an older version)";
}

}  // namespace

int RunStatus(const std::string& gameDir, int64_t now, std::ostream& out) {
    LeagueFile league = ReadLeagueFile(gameDir);
    LeagueState state = OpenState(gameDir);
    out << "League " << league.leagueId << " (" << league.leagueName << "); this board " << AddressText(league.address)
        << (league.IsHub() ? ", the hub" : ", hub " + AddressText(league.hub)) << "\n";
    auto table = Kept(state.TablePath());
    out << "Table: " << (table ? Describe(*table, now) + ", " + std::to_string(table->boards.size()) + " boards" : "none yet")
        << "\n";
    if (!league.IsHub() && table) out << "The hub " << HubSays(*table, league.address, LastSerial(state)) << "\n";
    if (league.IsHub()) {
        std::vector<FtnAddress> boards = {league.address};
        for (const LeagueMember& m : league.members) boards.push_back(m.address);
        std::vector<Month> months = StoredMonths(state);
        const std::vector<Receipt> receipts = ReadReceipts(state);
        out << "Members (" << league.members.size() << ", and this hub):\n";
        for (const FtnAddress& a : boards) {
            std::optional<Packet> newest;
            for (auto m = months.rbegin(); m != months.rend() && !newest; ++m) newest = Kept(state.PacketPath(*m, a));
            out << "  " << AddressText(a) << "  "
                << (newest ? SysopText(newest->boards[0].name) + ": last packet " + Describe(*newest, now) : "no packet yet") << "\n";
            for (const Receipt& r : receipts)
                if (r.member == a && !r.taken)
                    out << "      its packet of serial " << r.serial << " was refused: " << SysopText(r.note) << "\n";
        }
    }
    auto counts = ReadCounts(state);
    uint64_t total = 0;
    for (const auto& [kind, n] : counts) total += n;
    out << "Refused: " << total;
    const char* sep = " (";
    for (const auto& [kind, n] : counts) {
        out << sep << kind << " " << n;
        sep = ", ";
    }
    out << (total ? ")" : "") << " -> " << league.refused << "\n";
    return 0;
}
