#include <ostream>

#include "league/board_records.h"
#include "league/commands.h"
#include "league/keys.h"
#include "league/league_state.h"
#include "league/outbound.h"
#include "platform/plain_files.h"

namespace {

// The stream of this board's standings in its outbound: each export
// replaces the one before while the mailer has not sent it.
std::string StandingsStream(const LeagueFile& league) {
    return league.leagueId + "-" + AddressWord(league.address) + "-s";
}

}  // namespace

int RunKeygen(const std::string& gameDir, std::ostream& out) {
    PublicKey key = MakeKeyFile(gameDir);
    out << "Made " << gameDir << "/" << SecretKeyFileName << " (owner-only; keep it, never send it).\n"
        << "This board's public key, for the hub's league file:\n"
        << HexText(key.data(), key.size()) << "\n";
    return 0;
}

int RunExport(const std::string& gameDir, int64_t now, std::ostream& out) {
    LeagueFile league = ReadLeagueFile(gameDir);
    KeyPair key = ReadKeyFile(gameDir);
    LeagueState state = OpenState(gameDir);
    BoardStandings standings = ReadBoardStandings(now);

    Packet p;
    p.kind = PacketKind::Standings;
    p.leagueId = league.leagueId;
    p.leagueName = league.leagueName;
    p.from = league.address;
    p.month = standings.month;
    p.serial = NextSerial(state, now);
    p.made = now;
    p.boards = {{league.address, league.boardName}};
    p.entries = std::move(standings.entries);
    const std::string bytes = EncodePacket(p, key.secret);

    if (league.IsHub()) {
        // The hub's own standings go straight into its table.
        platform::MakeFolders(state.MonthFolder(p.month), 0700);
        platform::ReplaceFile(state.PacketPath(p.month, league.address), bytes);
        out << "Kept " << p.entries.size() << " callers of " << MonthText(p.month) << " for this hub's table.\n";
        return 0;
    }
    for (const std::string& flag : ClearStaleFlags(league, league.hub))
        out << "Removed " << flag << ": the mailer that made it is gone.\n";
    const std::string stream = StandingsStream(league);
    const std::string path = state.OutFolder() + "/" + stream + std::to_string(p.serial) + ".skl";
    platform::CreateNewFile(path, bytes, 0644);
    try {
        AttachFile(league, league.hub, path, state.OutFolder(), stream);
    } catch (...) {
        platform::RemovePath(path);
        throw;
    }
    out << "Sent " << p.entries.size() << " callers of " << MonthText(p.month) << " to the hub " << AddressText(league.hub)
        << " (" << path << ").\n";
    return 0;
}
