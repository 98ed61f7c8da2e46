// The game's records: the player file SKARNVLD.DAT, the champion file
// SKARNVLD.CHP and the marker SKARNVLD.TMP, and the session values kept
// with them.
//
// Locking between nodes.  The champion file is the lock of the records: it
// is only ever written in place, never replaced or deleted, so a lock on it
// is a lock on the file every node opens.  The player file is not: the
// change of month rewrites it (a new file renamed over the old) and deletes
// it, and a lock on a file that has been renamed over or deleted guards
// nothing.  So every use of the player file happens with the champion file
// open: shared to read or write records, exclusive for the change of month
// and for creating the champion file.  The champion file is always taken
// before the player file, so two nodes never wait for each other.  A node
// that finds a file taken sleeps in the kernel's queue for it and goes on
// the moment the holder lets go; it gives up (error 70) only after the 25
// retries' worth of waiting.  So every hold is kept short: no fsync under a
// shared hold, the all-time champion taken exclusively only by a save that
// beats it, and nothing may keep either file open across a wait for the
// caller: read what is to be shown with ReadPlayers and show it from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/session.h"
#include "game/champion_record.h"
#include "game/player_record.h"
#include "game/state.h"

// The exit reason of a node that gave up waiting for another node's
// change of month.
constexpr Exit::Reason MaintenanceTimeOut = Exit::MaintenanceTimeOut;

// At start-up: makes the champion file on first use, and on the first run
// of a day records the day and, at a change of month, names last month's
// champion and starts the player file afresh.
void DailyCheck();
// Finds the caller's record or appends a new one; works out FreshDay,
// MissedDays and AheadDays.
void LoadPlayer();
// Writes the caller's record back (when one is loaded) and updates the
// all-time champion.
void SavePlayer();
void CheckAllTimeChampion();

// Reads the champion file into Champion.
void ReadChampion();
// The same when the game has been set up here (the daily check has made the
// champion file); false, with nothing read or made, before that.
bool ReadChampionIfMade();

// How many records a player file holds.  The game counts whole records; the
// score board and the bulletins round to the nearest whole number, so a
// tail of 42 bytes or more shows as one more record (zero-filled past the
// end).
enum class RecordCount { Whole, Nearest };
// Every record of the player file, in file order.
std::vector<PlayerRecord> ReadPlayers(RecordCount count = RecordCount::Whole);

// For the sysop's tools, which make no file: the player file used in the
// records' lock order, each hold only for the one call.  A missing file
// stays missing.
// Every whole record; none without a player file.
std::vector<PlayerRecord> ReadExistingPlayers();
// Record `number` as the file holds it now (other nodes may have played
// since it was last read); nothing when the file no longer reaches it.
std::optional<PlayerRecord> ReadPlayerAt(int32_t number);
// Writes edited over record `number` and makes it durable; false when that
// record is no longer old (another name: the month has changed since, and
// the number belongs to someone else or nobody).
bool WritePlayerAt(int32_t number, const PlayerRecord& old, const PlayerRecord& edited);

// The month's ranking: indices into players, highest MonthlyScore first,
// equal scores in file order.  Last month's champion is the first of it.
std::vector<size_t> RankPlayers(const std::vector<PlayerRecord>& players);

// The bytes of a player file put in ranking order, a part record at the
// end left where it is.
std::string SortPlayerFile(std::string_view file);
