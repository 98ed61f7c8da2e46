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
#include "league/refused.h"
#include "platform/plain_files.h"

namespace {

// How far ahead of the hub's month a member's clock may be: a packet for
// next month is taken (kept for that month) this long before it begins.
constexpr int64_t AheadAllowance = 2 * 86400;

bool IsPacketName(const std::string& name) {
    if (name.size() < 5 || name[0] == '.') return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".skl";
}

struct Candidate {
    std::string name;
    std::string bytes;
    std::optional<ReadPacket> read;
    bool signedBySender = false;  // the sender is who the packet says
};

// Reads and checks one inbound file's form, league and signature.
std::optional<Refusal> Check(const LeagueFile& league, Candidate& c, const platform::FolderEntry& entry,
                             PacketKind expected, const std::function<const PublicKey*(const FtnAddress&)>& keyOf) {
    if (entry.bytes > MaxPacketBytes)  // refused by its size: never read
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
    c.signedBySender = true;
    return std::nullopt;
}

// What became of a signed packet, for its sender: nothing when it was
// taken, else why not.
using Outcome = std::function<void(const Packet&, const std::optional<Refusal>&)>;

// Accepts, refuses and counts every league packet in inbound, handing the
// accepted ones to `take`, which moves each out of inbound to where it is
// kept (a rename where both are on one file system: nothing is copied and
// nothing is ever in neither place).
template <class Judge, class Take>
int SortInbound(const LeagueFile& league, const LeagueState& state, int64_t now, std::ostream& out, PacketKind expected,
                const std::function<const PublicKey*(const FtnAddress&)>& keyOf, Judge judge, Take take,
                const Outcome& outcome = nullptr) {
    int taken = 0;
    for (const platform::FolderEntry& entry : platform::ListFolder(league.inbound)) {
        if (!entry.regular || !IsPacketName(entry.name)) continue;
        Candidate c{entry.name, "", std::nullopt};
        std::optional<Refusal> refusal = Check(league, c, entry, expected, keyOf);
        if (!refusal) refusal = judge(*c.read);
        if (outcome && c.signedBySender) outcome(c.read->packet, refusal);
        if (refusal) {
            // One that grew past the bound since it was listed is as large as that.
            const uint64_t bytes = refusal->kind == "too large" ? std::max<uint64_t>(entry.bytes, MaxPacketBytes + 1) : entry.bytes;
            RefuseFile(league, entry.name, bytes, *refusal, now, out);
            AddCounts(state, {{refusal->kind, 1}});
            continue;
        }
        out << "Took " << AddressText(c.read->packet.from) << "'s " << MonthText(c.read->packet.month) << " ("
            << c.read->packet.entries.size() << " callers, serial " << c.read->packet.serial << ")\n";
        take(*c.read, league.inbound + "/" + entry.name);
        ++taken;
    }
    if (taken) platform::SyncFiles(state.folder);
    TrimRefused(league, now);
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

std::string Count(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The note a receipt carries: what was taken, or why not, within its bound.
Receipt ReceiptOf(const Packet& p, const std::optional<Refusal>& refusal) {
    std::string note = refusal ? refusal->reason
                               : MonthText(p.month) + ", " + Count(p.entries.size(), "caller", "callers");
    note = SysopText(note.substr(0, MaxReceiptNote));
    while (!note.empty() && note.back() == ' ') note.pop_back();
    if (note.empty()) note = "-";
    return {p.from, p.serial, !refusal, note};
}

// Removes the flags of mailers that are gone from every node this board
// talks to, and says so.
void ClearStaleFlagsOf(const LeagueFile& league, const std::vector<FtnAddress>& nodes, std::ostream& out) {
    for (const FtnAddress& node : nodes)
        for (const std::string& flag : ClearStaleFlags(league, node))
            out << "Removed " << flag << ": the mailer that made it is gone.\n";
}

// Attaches the kept table for every member still without it.  Sending is
// finished over as many runs as it takes: each member done is noted, so a
// run stopped on the way (a full disk) leaves the rest to the next one.
// The number of members it was attached for.
size_t AttachTable(const LeagueFile& league, const LeagueState& state, const Packet& table) {
    std::map<std::string, uint64_t> attached = ReadAttached(state);
    std::vector<const LeagueMember*> pending;
    for (const LeagueMember& m : league.members)
        if (attached[AddressWord(m.address)] != table.serial) pending.push_back(&m);
    size_t done = 0;
    try {
        for (const LeagueMember* m : pending) {
            const std::string stream = league.leagueId + "-" + AddressWord(m->address) + "-t";
            const std::string path = state.OutFolder() + "/" + stream + std::to_string(table.serial) + ".skl";
            // One file, a name for each member: the mailer deletes each name as it is sent.
            if (!platform::PathExists(path)) platform::LinkPath(state.TablePath(), path);
            AttachFile(league, m->address, path, state.OutFolder(), stream, platform::Durable::AtSync);
            attached[AddressWord(m->address)] = table.serial;
            ++done;
        }
        if (done) {
            platform::SyncFiles(league.outbound);
            WriteAttached(state, attached);
        }
    } catch (const std::exception& e) {
        try {
            if (done) {
                platform::SyncFiles(league.outbound);
                WriteAttached(state, attached);
            }
        } catch (...) {
        }
        throw LeagueError("the table of " + MonthText(table.month) + " (serial " + std::to_string(table.serial) +
                          ") is attached for " + std::to_string(done) + " of the " + Count(pending.size(), "member", "members") +
                          " still without it: " + e.what() + "; the next run attaches it for the rest once it is mended");
    }
    return done;
}

int ImportAtHub(const LeagueFile& league, const KeyPair& key, const LeagueState& state, int64_t now, std::ostream& out) {
    const Month current = MonthAt(now);
    std::vector<FtnAddress> members;
    for (const LeagueMember& m : league.members) members.push_back(m.address);
    ClearStaleFlagsOf(league, members, out);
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
    auto outcome = [&](const Packet& p, const std::optional<Refusal>& refusal) { NoteReceipt(state, ReceiptOf(p, refusal)); };
    SortInbound(league, state, now, out, PacketKind::Standings, keyOf, judge, take, outcome);
    DropMonthsBefore(state, Month{current.index - 1});

    Packet table = MergeTable(MonthPackets(league, state, current, fresh),
                              MonthPackets(league, state, Month{current.index - 1}, fresh));
    table.leagueId = league.leagueId;
    table.leagueName = league.leagueName;
    table.from = league.address;
    table.month = current;
    for (const Receipt& r : ReadReceipts(state))
        if (keyOf(r.member)) table.receipts.push_back(r);
    std::string keptBytes;
    auto kept = ReadKeptPacket(state.TablePath(), keptBytes);
    if (kept && SameStandings(kept->packet, table)) {
        const size_t attached = AttachTable(league, state, kept->packet);
        out << "The table of " << MonthText(current) << " is unchanged";
        if (attached)
            out << " (serial " << kept->packet.serial << "); attached it for the " << Count(attached, "member", "members")
                << " still without it";
        out << ".\n";
        WriteLeagueBulletins(league, kept->packet);
        WriteLeagueWebPage(league, state, kept->packet, now);
        return 0;
    }
    table.serial = NextSerial(state, now);
    table.made = now;
    const std::string bytes = EncodePacket(table, key.secret);
    // What the hub sends it must be able to read back itself.
    try {
        ParsePacket(bytes);
    } catch (const PacketRefused& refused) {
        throw LeagueError("the table made is not one a board can read (" + refused.reason + "); nothing was sent");
    }
    platform::ReplaceFile(state.TablePath(), bytes);
    const size_t attached = AttachTable(league, state, table);
    WriteLeagueBulletins(league, table);
    WriteLeagueWebPage(league, state, table, now);
    out << "Sent the table of " << MonthText(current) << " (" << table.entries.size() << " callers of "
        << table.boards.size() << " boards, serial " << table.serial << ") to " << Count(attached, "member", "members") << ".\n";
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
    ClearStaleFlagsOf(league, {league.hub}, out);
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
