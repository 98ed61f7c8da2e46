// The league file: one "key = value" file in the game directory that says
// which league this board is in, who it is, where its mailer keeps mail and
// where the league's bulletins (and its web page) go; on the hub, the members and their keys.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "league/ftn_address.h"

constexpr const char* LeagueFileName = "SKARNVLD.LGE";
constexpr const char* SecretKeyFileName = "SKARNVLD.KEY";
constexpr const char* StateFolderName = "SKARNVLD.LGD";

using PublicKey = std::array<unsigned char, 32>;

// What the sysop must put right: the text names the file and, where one is
// to blame, its line.
struct LeagueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct LeagueMember {
    FtnAddress address;
    PublicKey key{};
};

struct LeagueFile {
    std::string leagueId;  // letters, digits, "-" and "_", up to 32
    std::string leagueName;
    std::string boardName;
    FtnAddress address;
    FtnAddress hub;
    PublicKey hubKey{};  // a member's: whom tables must come from
    bool hasHubKey = false;
    std::string inbound, outbound;  // absolute (relative ones taken from the game directory)
    int outboundZone = 0;           // the zone whose mail is in outbound itself
    std::string ansiBulletin, asciiBulletin;
    std::string webPage;  // the table's web page, its JSON twin beside it (league/league_web.h); "" for none
    std::string refused;  // where refused packets go
    size_t bulletinCallers = 100;  // the league's best shown (and this board's best below them); 0 for all
    std::vector<LeagueMember> members;  // the hub's
    bool IsHub() const { return address == hub; }
};

// Reads gameDir/SKARNVLD.LGE.
LeagueFile ReadLeagueFile(const std::string& gameDir);

// 64 hexadecimal digits to a key; false for anything else.
bool ParseKeyHex(const std::string& text, PublicKey& key);
std::string HexText(const unsigned char* bytes, size_t size);
