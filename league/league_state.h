// What the league keeps between runs, in the folder SKARNVLD.LGD of the
// game directory: the serial of this board's last packet, the counts of
// refused packets, on the hub every board's newest packet of the months
// still open, and the newest table.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "league/ftn_address.h"
#include "league/month.h"
#include "league/packet.h"

struct LeagueState {
    std::string folder;  // gameDir/SKARNVLD.LGD
    std::string OutFolder() const { return folder + "/out"; }
    std::string TablePath() const { return folder + "/table.skl"; }
    std::string PacketPath(Month month, const FtnAddress& from) const;
    std::string MonthFolder(Month month) const;
};

// Makes the folder (owner-only) when missing.
LeagueState OpenState(const std::string& gameDir);

// A serial above every one this board has used, and above the clock's
// seconds, so that a packet is newer than the last even after the clock
// was set back.
uint64_t NextSerial(const LeagueState& state, int64_t now);
// The serial of this board's last packet (0 before the first).
uint64_t LastSerial(const LeagueState& state);

// A packet this program stored (nothing when it is not there, or is not
// whole: such a file is replaced by the next one stored).  `bytes` holds
// what the packet's views point into.
std::optional<ReadPacket> ReadKeptPacket(const std::string& path, std::string& bytes);

// The counts of refused packets, by kind of reason.
std::map<std::string, uint64_t> ReadCounts(const LeagueState& state);
void AddCounts(const LeagueState& state, const std::map<std::string, uint64_t>& more);

// What became of each member's last signed packet at the hub, in the order
// first noted.
std::vector<Receipt> ReadReceipts(const LeagueState& state);
// Keeps the receipt when it is of a newer packet than the one kept for its
// member (a replay of an old packet says nothing of the newest).
void NoteReceipt(const LeagueState& state, const Receipt& receipt);

// The serial of the table last attached for each member, by AddressWord:
// sending a table is done once it is attached for every member.
std::map<std::string, uint64_t> ReadAttached(const LeagueState& state);
void WriteAttached(const LeagueState& state, const std::map<std::string, uint64_t>& attached);

// The months the hub holds packets for, oldest first.
std::vector<Month> StoredMonths(const LeagueState& state);
// The packets stored for a month: path of each.
std::vector<std::string> StoredPackets(const LeagueState& state, Month month);
// Forgets the months before `first`.
void DropMonthsBefore(const LeagueState& state, Month first);
