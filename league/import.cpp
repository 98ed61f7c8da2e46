#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include "league/commands.h"
#include "league/keys.h"
#include "league/league_bulletins.h"
#include "league/league_state.h"
#include "league/league_web.h"
#include "league/merge.h"
#include "league/outbound.h"
#include "platform/plain_files.h"

namespace {

// How far ahead of the hub's month a member's clock may be: a packet for
// next month is taken (kept for that month) this long before it begins.
constexpr int64_t AheadAllowance = 2 * 86400;

// A refusal, and the kind it is counted as.
struct Refusal {
    std::string kind;
    std::string reason;
};

bool IsPacketName(const std::string& name) {
    if (name.size() < 5 || name[0] == '.') return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".skl";
}

// Whatever the name of a file from outside holds, the note shows it plainly.
std::string Plain(const std::string& text) {
    std::string plain;
    for (char c : text) plain += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
    return plain;
}

std::string TimeText(int64_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Moves a refused packet out of inbound with a note beside it.  The note is
// written first: a packet is never in the refused folder without its why.
void Refuse(const LeagueFile& league, const std::string& name, const Refusal& why, int64_t now, std::ostream& out) {
    platform::MakeFolders(league.refused, 0700);
    static unsigned counter = 0;
    std::string unique = std::to_string(now) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-";
    std::string kept = league.refused + "/" + unique + name;
    platform::ReplaceFile(kept + ".why",
                          "Refused " + TimeText(now) + ": " + why.reason + "\nFile: " + Plain(name) + "\n");
    platform::MovePath(league.inbound + "/" + name, kept);
    out << "Refused " << Plain(name) << ": " << why.reason << "\n";
}

struct Candidate {
    std::string name;
    std::string bytes;
    std::optional<ReadPacket> read;
};

// Reads and checks one inbound file's form, league and signature.
std::optional<Refusal> Check(const LeagueFile& league, Candidate& c, const platform::FolderEntry& entry,
                             PacketKind expected, const std::function<const PublicKey*(const FtnAddress&)>& keyOf) {
    if (entry.bytes > MaxPacketBytes)
        return Refusal{"too large", "larger than " + std::to_string(MaxPacketBytes) + " bytes"};
    try {
        c.bytes = platform::ReadRegularFile(league.inbound + "/" + c.name, MaxPacketBytes);
    } catch (const platform::FileError& e) {
        if (e.error == EFBIG) return Refusal{"too large", "larger than " + std::to_string(MaxPacketBytes) + " bytes"};
        throw;
    }
    try {
        c.read = ParsePacket(c.bytes);
    } catch (const PacketRefused& refused) {
        return Refusal{"malformed or torn", refused.reason};
    }
    const Packet& p = c.read->packet;
    if (p.leagueId != league.leagueId) return Refusal{"another league", "for league " + p.leagueId + ", not " + league.leagueId};
    if (p.kind != expected)
        return Refusal{"wrong kind", expected == PacketKind::Table ? "standings; a member takes only the hub's table"
                                                                    : "a table; the hub takes only standings"};
    const PublicKey* key = keyOf(p.from);
    if (!key) return Refusal{"unknown sender", "from " + AddressText(p.from) + ", who is not in this league"};
    if (!SignedBy(*c.read, *key))
        return Refusal{"bad signature", "the signature is not " + AddressText(p.from) + "'s (changed on the way, or signed with another key)"};
    return std::nullopt;
}

// Accepts, refuses and counts every league packet in inbound, handing the
// accepted ones to `take`, which moves each out of inbound to where it is
// kept (a rename where both are on one file system: nothing is copied and
// nothing is ever in neither place).
template <class Judge, class Take>
int SortInbound(const LeagueFile& league, const LeagueState& state, int64_t now, std::ostream& out, PacketKind expected,
                const std::function<const PublicKey*(const FtnAddress&)>& keyOf, Judge judge, Take take) {
    int taken = 0;
    for (const platform::FolderEntry& entry : platform::ListFolder(league.inbound)) {
        if (!entry.regular || !IsPacketName(entry.name)) continue;
        Candidate c{entry.name, "", std::nullopt};
        std::optional<Refusal> refusal = Check(league, c, entry, expected, keyOf);
        if (!refusal) refusal = judge(*c.read);
        if (refusal) {
            Refuse(league, entry.name, *refusal, now, out);
            AddCounts(state, {{refusal->kind, 1}});
            continue;
        }
        out << "Took " << AddressText(c.read->packet.from) << "'s " << MonthText(c.read->packet.month) << " ("
            << c.read->packet.entries.size() << " callers, serial " << c.read->packet.serial << ")\n";
        take(*c.read, league.inbound + "/" + entry.name);
        ++taken;
    }
    if (taken) platform::SyncFiles(state.folder);
    return taken;
}

std::optional<Refusal> NotNewer(uint64_t serial, uint64_t kept, const char* what) {
    if (serial == kept) return Refusal{"duplicate", std::string("a copy of the ") + what + " it has"};
    if (serial < kept)
        return Refusal{"replay", std::string("older than the ") + what + " it has (serial " + std::to_string(serial) +
                                     " after " + std::to_string(kept) + ")"};
    return std::nullopt;
}

// The packets taken in this run, already read: the stored copies need not
// be read again.
using Fresh = std::map<std::pair<int, std::string>, BoardPacket>;

std::vector<BoardPacket> MonthPackets(const LeagueFile& league, const LeagueState& state, Month month, Fresh& fresh) {
    // The hub first, then the members as the league file lists them.
    std::vector<FtnAddress> order = {league.address};
    for (const LeagueMember& m : league.members) order.push_back(m.address);
    std::vector<BoardPacket> boards;
    for (const FtnAddress& from : order) {
        auto taken = fresh.find({month.index, AddressWord(from)});
        if (taken != fresh.end()) {
            boards.push_back(std::move(taken->second));
            continue;
        }
        std::string bytes;
        auto read = ReadKeptPacket(state.PacketPath(month, from), bytes);
        if (!read) continue;
        boards.push_back({from, read->packet.boards[0].name, std::move(read->packet.entries)});
    }
    return boards;
}

int ImportAtHub(const LeagueFile& league, const KeyPair& key, const LeagueState& state, int64_t now, std::ostream& out) {
    const Month current = MonthAt(now);
    auto keyOf = [&](const FtnAddress& from) -> const PublicKey* {
        for (const LeagueMember& m : league.members)
            if (m.address == from) return &m.key;
        return nullptr;
    };
    auto judge = [&](const ReadPacket& read) -> std::optional<Refusal> {
        const Packet& p = read.packet;
        if (p.month.index < current.index - 1)
            return Refusal{"old month", "for " + MonthText(p.month) + ", which is over (the hub is in " + MonthText(current) + ")"};
        bool ahead = p.month.index == current.index + 1 && EndOfMonth(current) - now <= AheadAllowance;
        if (p.month > current && !ahead)
            return Refusal{"future month", "for " + MonthText(p.month) + ", which has not begun at the hub (" + MonthText(current) + ")"};
        std::string bytes;
        if (auto kept = ReadKeptPacket(state.PacketPath(p.month, p.from), bytes))
            return NotNewer(p.serial, kept->packet.serial, "packet");
        return std::nullopt;
    };
    Fresh fresh;
    auto take = [&](ReadPacket& read, const std::string& inbound) {
        Packet& p = read.packet;
        platform::MakeFolders(state.MonthFolder(p.month), 0700);
        platform::MovePath(inbound, state.PacketPath(p.month, p.from));
        fresh[{p.month.index, AddressWord(p.from)}] = {p.from, p.boards[0].name, std::move(p.entries)};
    };
    SortInbound(league, state, now, out, PacketKind::Standings, keyOf, judge, take);
    DropMonthsBefore(state, Month{current.index - 1});

    Packet table = MergeTable(MonthPackets(league, state, current, fresh),
                              MonthPackets(league, state, Month{current.index - 1}, fresh));
    table.leagueId = league.leagueId;
    table.leagueName = league.leagueName;
    table.from = league.address;
    table.month = current;
    std::string keptBytes;
    auto kept = ReadKeptPacket(state.TablePath(), keptBytes);
    if (kept && SameStandings(kept->packet, table)) {
        out << "The table of " << MonthText(current) << " is unchanged.\n";
        WriteLeagueBulletins(league, kept->packet);
        WriteLeagueWebPage(league, state, kept->packet, now);
        return 0;
    }
    table.serial = NextSerial(state, now);
    table.made = now;
    platform::ReplaceFile(state.TablePath(), EncodePacket(table, key.secret));
    for (const LeagueMember& m : league.members) {
        const std::string stream = league.leagueId + "-" + AddressWord(m.address) + "-t";
        const std::string path = state.OutFolder() + "/" + stream + std::to_string(table.serial) + ".skl";
        // One file, a name for each member: the mailer deletes each name as it is sent.
        if (!platform::PathExists(path)) platform::LinkPath(state.TablePath(), path);
        AttachFile(league, m.address, path, state.OutFolder(), stream, platform::Durable::AtSync);
    }
    if (!league.members.empty()) platform::SyncFiles(league.outbound);
    WriteLeagueBulletins(league, table);
    WriteLeagueWebPage(league, state, table, now);
    out << "Sent the table of " << MonthText(current) << " (" << table.entries.size() << " callers of "
        << table.boards.size() << " boards, serial " << table.serial << ") to " << league.members.size()
        << " members.\n";
    return 0;
}

int ImportAtMember(const LeagueFile& league, const LeagueState& state, int64_t now, std::ostream& out) {
    const Month current = MonthAt(now);
    auto keyOf = [&](const FtnAddress& from) -> const PublicKey* { return from == league.hub ? &league.hubKey : nullptr; };
    auto judge = [&](const ReadPacket& read) -> std::optional<Refusal> {
        const Packet& p = read.packet;
        if (p.month.index < current.index - 1) return Refusal{"old month", "a table of " + MonthText(p.month) + ", which is over"};
        if (p.month.index > current.index + 1)
            return Refusal{"future month", "a table of " + MonthText(p.month) + ", which has not begun here"};
        std::string bytes;
        if (auto kept = ReadKeptPacket(state.TablePath(), bytes)) {
            if (p.month < kept->packet.month)
                return Refusal{"replay", "a table of " + MonthText(p.month) + ", older than the one it has (" +
                                             MonthText(kept->packet.month) + ")"};
            if (p.month == kept->packet.month) return NotNewer(p.serial, kept->packet.serial, "table");
        }
        return std::nullopt;
    };
    auto take = [&](ReadPacket&, const std::string& inbound) { platform::MovePath(inbound, state.TablePath()); };
    SortInbound(league, state, now, out, PacketKind::Table, keyOf, judge, take);
    std::string bytes;
    if (auto kept = ReadKeptPacket(state.TablePath(), bytes)) {
        WriteLeagueBulletins(league, kept->packet);
        WriteLeagueWebPage(league, state, kept->packet, now);
    } else {
        out << "No table from the hub yet.\n";
    }
    return 0;
}

}  // namespace

int RunImport(const std::string& gameDir, int64_t now, std::ostream& out) {
    LeagueFile league = ReadLeagueFile(gameDir);
    LeagueState state = OpenState(gameDir);
    if (league.IsHub()) return ImportAtHub(league, ReadKeyFile(gameDir), state, now, out);
    return ImportAtMember(league, state, now, out);
}
