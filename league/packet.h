// The league's packets: a board's standings for the hub, and the hub's
// table for every board.  A packet is a text of LF-ended lines, signed
// with Ed25519 over every byte before its last line:
//
//   SKARNVLD LEAGUE 2                   (standings are still written as 1)
//   kind standings                      (or: kind table)
//   league <id>
//   name <league name>
//   from <address>
//   month <yyyy-mm>
//   serial <n>                          (rises with every packet of the sender)
//   made <seconds of the real-time clock>
//   champion <score> <name> <board>     (a table only; "champion none" for none)
//   boards <n>
//   b <address> <name>                  (n lines; a standings packet has one, the sender)
//   callers <n>
//   c <board> <score> <days> <last> <name>   (board: a line number of the b lines from 0)
//   receipts <n>                        (a table of version 2 only)
//   r <address> <serial> taken|refused <note>   (n lines: what became of each member's last packet)
//   sig <128 hex digits>
//
// Version 2 differs from 1 only in a table: it may list no board (a month
// nobody has sent yet) and it has the receipts.  Standings are written as
// version 1, so a hub of either version takes them; a version 1 member
// refuses a version 2 table, so members are brought up to date first.
//
// Names travel as hexadecimal bytes, so a name can hold nothing that the
// format reads; what a name may show is decided where it is shown.  Every
// number, count and length is bounded; anything else is refused.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/player_record.h"
#include "league/ftn_address.h"
#include "league/league_file.h"
#include "league/month.h"

constexpr size_t MaxPacketBytes = 32u << 20;
constexpr size_t MaxBoards = 1000;
constexpr size_t MaxCallers = 1000000;
constexpr size_t MaxCallerName = 30;
constexpr size_t MaxBoardName = 60;
constexpr size_t MaxLeagueName = 60;
constexpr size_t SignatureBytes = 64;
constexpr size_t MaxReceiptNote = 200;

enum class PacketKind { Standings, Table };

struct LeagueBoard {
    FtnAddress address;
    std::string name;
};

struct LeagueEntry {
    uint32_t board = 0;
    Money score = 0;
    int16_t days = 0;     // days played this month
    int16_t lastDay = 0;  // day of the month last played (0 unknown)
    std::string name;     // without trailing blanks
};

// What the hub did with a member's last signed packet.
struct Receipt {
    FtnAddress member;
    uint64_t serial = 0;
    bool taken = false;
    std::string note;  // what was taken, or why it was refused
};

struct Packet {
    int version = 1;  // as read; EncodePacket writes a table as 2
    PacketKind kind = PacketKind::Standings;
    std::string leagueId;
    std::string leagueName;
    FtnAddress from;
    Month month;
    uint64_t serial = 0;
    int64_t made = 0;
    bool hasChampion = false;  // a table's: last month's league champion
    Money championScore = 0;
    std::string championName, championBoard;
    std::vector<LeagueBoard> boards;
    std::vector<LeagueEntry> entries;
    std::vector<Receipt> receipts;  // a table's
};

using SecretKey = std::array<unsigned char, 64>;

// The packet's text, signed.
std::string EncodePacket(const Packet& packet, const SecretKey& key);

// A packet as read: its fields, and what its signature covers.
struct ReadPacket {
    Packet packet;
    std::string_view signedPart;
    std::array<unsigned char, SignatureBytes> signature{};
};

// Why a packet is refused, in words for the sysop.
struct PacketRefused {
    std::string reason;
};

// Reads the packet's form (throws PacketRefused); the signature is checked
// by SignedBy.
ReadPacket ParsePacket(std::string_view bytes);
bool SignedBy(const ReadPacket& read, const PublicKey& key);
