// The refused folder: every file the league will not take is moved there
// out of the inbound with a note saying why, and kept for a while so that
// the sysop can look at it; the folder never grows without bound.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "league/league_file.h"

// How long and how much the folder keeps: the newest refused files while
// all three hold; older ones and their notes are deleted.
constexpr int64_t RefusedKeptSeconds = 30 * 86400;
constexpr size_t RefusedKeptFiles = 100;
constexpr uint64_t RefusedKeptBytes = uint64_t{64} << 20;
// A refused file larger than this is not copied when the refused folder is
// on another file system than the inbound: it is deleted, with its note.
constexpr uint64_t RefusedCopiedBytes = 1 << 20;

// A refusal, and the kind it is counted as.
struct Refusal {
    std::string kind;
    std::string reason;
};

// Outside bytes (a file's name, a name from a packet) as the sysop's
// terminal may show them: controls, C1 and every byte above 127 as "?".
std::string SysopText(std::string_view text);

// Moves inbound/name (of `bytes` bytes) out of the inbound, to the refused
// folder with a note beside it, and says so on `out`.  It is never read
// into memory whole: across file systems a large one is deleted instead.
void RefuseFile(const LeagueFile& league, const std::string& name, uint64_t bytes, const Refusal& why, int64_t now,
                std::ostream& out);

// Deletes what the folder keeps beyond its bounds at `now`.
void TrimRefused(const LeagueFile& league, int64_t now);
