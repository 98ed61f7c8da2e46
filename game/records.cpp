#include "game/records.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <optional>
#include <utility>

#include "door/calendar.h"
#include "door/config.h"
#include "door/errortrap.h"
#include "door/session.h"
#include "game/closing.h"
#include "game/month_rule.h"
#include "platform/files.h"
#include "platform/host.h"

namespace {

using platform::RecordFile;
using platform::Share;

constexpr size_t PlayerSize = playerlayout::Size;
const char* const MarkerText = "Temp File For Multi-Node Maintenance.";
// How long a node waits for another node's change of month, in seconds.
constexpr int GuardPauses = 15;

std::string PlayerFile() { return Session.BaseName + ".DAT"; }
std::string ChampionFile() { return Session.BaseName + ".CHP"; }
std::string MarkerFile() { return Session.BaseName + ".TMP"; }

bool MultiNode() { return Session.MultiNode; }

// Opens shared between nodes are exclusive on a single node.
Share SharedOpen() { return MultiNode() ? Share::Shared : Share::Exclusive; }

// A file another node holds is waited for in the open itself (the share
// waits of the error trap), so the nodes queue for the records instead of
// meeting again and again.
RecordFile OpenRecords(const std::string& name, size_t size, Share share) {
    return RecordFile(name, size, RecordFile::Mode::ReadWrite, share);
}

RecordFile OpenChampionFile(Share share) { return OpenRecords(ChampionFile(), championlayout::Size, share); }

RecordFile OpenPlayerFile(Share share) { return OpenRecords(PlayerFile(), PlayerSize, share); }

// A link planted under the name is left where it is, for the sysop to see
// (the file's next open refuses it), not taken away as the game's own file.
void RemoveIfThere(const std::string& name) {
    UnlessRefused([&] {
        if (platform::FileExists(name)) platform::RemoveFile(name);
    });
}

// The day of a date mm-dd-yyyy (a stored one may hold anything).
int16_t DayOf(std::string_view date) { return NumericValue16(date.substr(std::min<size_t>(3, date.size()), 2)); }

// A name as matched: as it would be stored (cut to the field), letter case
// and trailing blanks not counting.
std::string NameKey(std::string_view name) {
    std::string key = UpperCase(name.substr(0, playerlayout::NameWidth));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

// Whether a stored name is the caller's, whose NameKey is `key`; without
// building a key for every record of a long file.
bool IsName(std::string_view stored, const std::string& key) {
    stored = stored.substr(0, playerlayout::NameWidth);
    size_t end = stored.find_last_not_of(' ');
    stored = stored.substr(0, end == std::string_view::npos ? 0 : end + 1);
    if (stored.size() != key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(stored[i])) != static_cast<unsigned char>(key[i])) return false;
    return true;
}

char DayMark(const std::string& map, int day) {
    return day >= 1 && static_cast<size_t>(day) <= map.size() ? map[static_cast<size_t>(day - 1)] : '\0';
}

void MarkPlayed(std::string& map, int day) {
    if (day >= 1 && static_cast<size_t>(day) <= map.size()) map[static_cast<size_t>(day - 1)] = 'X';
}

int CountOpenDays(const std::string& map, int from, int to) {
    int count = 0;
    for (int day = from; day <= to; ++day) count += DayMark(map, day) == 'O';
    return count;
}

template <class ScoreOf>
std::vector<size_t> RankByScore(size_t count, ScoreOf scoreOf) {
    std::vector<Money> scores(count);
    for (size_t i = 0; i < count; ++i) scores[i] = scoreOf(i);
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable: of equal scores the earlier record stays in front.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return scores[a] > scores[b]; });
    return order;
}

std::string FirstOfMonth(const std::string& date) { return date.substr(0, 2) + "-01-" + date.substr(6, 4); }

ChampionRecord NewChampionRecord(const std::string& date) {
    ChampionRecord champion;
    champion.LastMonthName = layout::FieldText("No Champ", championlayout::NameWidth);
    champion.LastMonthScore = 0;
    // On no real date the game waits for a real one to begin its month.
    champion.MonthStamp = IsRealDate(date) ? FirstOfMonth(date) : NoMonthStamp(date);
    champion.Reserved = NewChampionReserved;
    champion.AllTimeName = layout::FieldText("Nobody", championlayout::NameWidth);
    champion.AllTimeScore = 0;
    champion.CheckDay = DayOf(date);
    return champion;
}

// Makes the champion file when there is none, or only an empty one (left by
// a node that died making it).  False when another node made it first.
bool CreateChampionFile() {
    bool created = TrappedUse([] {
        RecordFile file = OpenChampionFile(Share::Exclusive);
        if (file.Bytes() > 0) return false;
        // Nobody uses the player file without the champion file open, so
        // nobody is using it now.
        RemoveIfThere(PlayerFile());
        ChampionRecord fresh = NewChampionRecord(DateText());
        file.Write(1, EncodeChampionRecord(fresh));
        file.Sync();
        file.Close();
        Game.Champion = fresh;
        return true;
    });
    return created;
}

// Record 1 of the champion file, or nothing when the file is missing or
// empty.
std::optional<ChampionRecord> ReadChampionFile() {
    if (!platform::FileExists(ChampionFile())) return std::nullopt;
    auto champion = TrappedUse([]() -> std::optional<ChampionRecord> {
        RecordFile file = OpenChampionFile(SharedOpen());
        if (file.Bytes() == 0) return std::nullopt;
        ChampionRecord read = DecodeChampionRecord(file.Read(1));
        file.Close();
        return read;
    });
    return champion;
}

void WriteChampion(RecordFile& file, const ChampionRecord& champion) {
    file.Write(1, EncodeChampionRecord(champion));
    file.Sync();
    Game.Champion = champion;
}

// The change of month, with the champion file held exclusively.  It is made
// so that a node killed at any point leaves a state from which the next
// upkeep reaches the same end:
//   1. the player file is made to exist, then the marker;
//   2. the player file is rewritten sorted (one new file renamed over the
//      old: a crash leaves the old order or the new, both of which rank the
//      same);
//   3. last month's champion is written;
//   4. the player file is deleted;
//   5. the new month and the day are written;
//   6. the marker is deleted.
// A marker found here is therefore a dead node's: with the player file
// still there, everything is done again from it; without it, steps 1 to 4
// are done and only 5 and 6 remain.
void ChangeOfMonth(RecordFile& file, ChampionRecord champion, const std::string& date, bool marker) {
    const std::string players = PlayerFile();
    if (!marker || platform::FileExists(players)) {
        if (!marker) {
            OpenPlayerFile(Share::Exclusive).Close();  // creates a missing one
            platform::WriteTextLines(MarkerFile(), {MarkerText}, Share::None);
        }
        std::string sorted = SortPlayerFile(platform::ReadFileBytes(players, Share::Exclusive));
        platform::WriteFileBytes(players, sorted, Share::Exclusive);
        // The champion is record 1 (all zeros when nobody played).
        PlayerRecord first = DecodePlayerRecord(sorted);
        champion.LastMonthName = first.Name;
        champion.LastMonthScore = first.MonthlyScore;
        WriteChampion(file, champion);
        platform::RemoveFile(players);
    }
    champion.MonthStamp = date;
    champion.CheckDay = DayOf(date);
    WriteChampion(file, champion);
    RemoveIfThere(MarkerFile());
}

// A game set up on no real date takes the first real date's month as its
// own: nothing of the time before it is a month gone by, so every player
// stays and no champion is named.
void BeginMonth(RecordFile& file, ChampionRecord champion, const std::string& date) {
    champion.MonthStamp = FirstOfMonth(date);
    champion.CheckDay = DayOf(date);
    WriteChampion(file, champion);
    RemoveIfThere(MarkerFile());
}

// Tells the sysop why a date changed nothing.
void NoteUntaken(MonthStep step, std::string_view stamp, const std::string& date) {
    if (step == MonthStep::Earlier) NoteEarlierDate(stamp, date);
    else NoteNoRealDate(stamp, date);
}

// The date the daily check last ran for is today's: the same month on file
// and the same day.  Any other date, a new month on the same day number
// above all, is a day of its own.
bool CheckedToday(MonthStep step, const ChampionRecord& champion) {
    return step == MonthStep::Same && champion.CheckDay == Game.Today;
}

bool Untaken(MonthStep step) { return step == MonthStep::Earlier || step == MonthStep::NoRealDate; }

// The day's upkeep with the champion file held exclusively.
void RunUpkeep(RecordFile& file) {
    // The date again, under the lock: a node that read it just before
    // midnight must not take the new day, begun by another node, for the
    // old one (and roll the month back).
    std::string date = DateText();
    Game.Today = Game.PlayDay = DayOf(date);
    ChampionRecord champion = DecodeChampionRecord(file.Read(1));
    Game.Champion = champion;
    const MonthStep step = StepOf(champion.MonthStamp, date);
    if (Untaken(step)) {
        ForgetFarMonth();  // a date far ahead must hold without a break
        NoteUntaken(step, champion.MonthStamp, date);
        return;
    }
    bool marker = platform::FileExists(MarkerFile());
    // A change of month a dead node left half done was taken already.
    if (step == MonthStep::FarAhead && !marker && !FarMonthHeld(champion.MonthStamp, date)) return;
    if (CheckedToday(step, champion)) {  // another node has been first today
        ForgetFarMonth();
        return;
    }
    if (step == MonthStep::FirstRealDate) {
        BeginMonth(file, champion, date);
        ForgetFarMonth();
        return;
    }
    if (step != MonthStep::Same) {
        ChangeOfMonth(file, champion, date, marker);
        ForgetFarMonth();
        return;
    }
    ForgetFarMonth();
    champion.CheckDay = Game.Today;
    WriteChampion(file, champion);
    if (marker) platform::RemoveFile(MarkerFile());
}

// The upkeep of a day's first run, and the guard for it on several nodes:
// a node that cannot have the champion file while the marker is out waits
// for the node that made it, one second at a time, and gives up after
// fifteen.  The marker is only made by a node holding the champion file
// exclusively, and goes before it lets go, so once the file can be had
// again a marker still there belongs to a node that is no longer at it (it
// died), and this node does the upkeep itself.
void DailyUpkeep() {
    for (int pauses = 0;;) {
        bool busy = TrappedUse([] {
            bool opened = false;
            try {
                RecordFile file = OpenChampionFile(Share::Exclusive);
                opened = true;
                RunUpkeep(file);
                file.Close();
                return false;
            } catch (const platform::DosError& error) {
                if (!opened && error.number == RunError::PermissionDenied && MultiNode() && platform::FileExists(MarkerFile())) return true;
                throw;  // anyone else holding it is done in a moment: the error trap waits
            }
        });
        if (!busy) return;
        ShareRetryPause();
        if (++pauses >= GuardPauses) {
            Session.ExitReason = MaintenanceTimeOut;
            CloseGame();
        }
        if (!platform::FileExists(MarkerFile())) return;  // its maker has done the upkeep
    }
}

}  // namespace

void DailyCheck() {
    Game.Today = DayOf(DateText());
    Game.PlayDay = Game.Today;
    std::optional<ChampionRecord> champion;
    while (!(champion = ReadChampionFile())) {
        if (!CreateChampionFile()) continue;
        if (!MonthBegun(Game.Champion.MonthStamp)) NoteNoRealDate(Game.Champion.MonthStamp, DateText());
        return;
    }
    Game.Champion = *champion;
    const MonthStep step = StepOf(champion->MonthStamp, DateText());
    if (Untaken(step) && !FarMonthSeen()) {  // nothing to change: no lock taken
        NoteUntaken(step, champion->MonthStamp, DateText());
        return;
    }
    if (CheckedToday(step, *champion) && !FarMonthSeen()) return;
    DailyUpkeep();
}

void LoadPlayer() {
    struct Loaded {
        PlayerRecord player;
        int32_t number;
        bool fresh;
        bool offMonth;  // the date has no day in the month on file
    };
    const std::string date = DateText();
    const std::string caller = NameKey(Session.CallerName);
    Loaded loaded = TrappedUse([&] {
        RecordFile guard = OpenChampionFile(SharedOpen());
        Loaded result{};
        // A game played on a clock set wrong (years ahead, back, or on no
        // real date) counts, but marks no day of this month: once the clock
        // is right, the caller must not find that day number played.
        if (guard.Bytes() > 0) result.offMonth = OffTheMonth(DecodeChampionRecord(guard.Read(1)).MonthStamp, date);
        const int markDay = result.offMonth ? 0 : Game.Today;
        // One node at a time looks for its caller and appends, so two new
        // players never take the same record number.
        RecordFile file = OpenPlayerFile(Share::Exclusive);
        // The whole file in one read; the lock is the one `file` holds.
        const std::string bytes = platform::ReadFileBytes(PlayerFile(), Share::None);
        const size_t count = bytes.size() / PlayerSize;
        size_t found = count;
        for (size_t i = 0; i < count; ++i) {
            std::string_view name(bytes.data() + i * PlayerSize, playerlayout::NameWidth);
            if (IsName(name, caller)) {
                found = i;
                break;
            }
        }
        result.number = static_cast<int32_t>(found + 1);
        PlayerRecord& player = result.player;
        if (found == count) {
            player.Name = layout::FieldText(Session.CallerName, playerlayout::NameWidth);
            player.MonthlyScore = 0;
            player.DaysPlayed = 1;
            player.ExtraDaysToday = 0;
            player.LastPlayed = date;
            player.DayMap = std::string(playerlayout::DayMapWidth, 'O');
            MarkPlayed(player.DayMap, markDay);
            // After the last whole record: a part record at the end is overwritten.
            file.Write(static_cast<uint64_t>(result.number), EncodePlayerRecord(player));
            result.fresh = true;
        } else {
            player = DecodePlayerRecord(std::string_view(bytes).substr(found * PlayerSize, PlayerSize));
            if (player.LastPlayed == date || DayMark(player.DayMap, markDay) == 'X') {
                // Played today already, or today was played ahead on an earlier date.
                result.fresh = false;
            } else {
                player.DaysPlayed = static_cast<int16_t>(player.DaysPlayed + 1);
                player.ExtraDaysToday = 0;
                player.LastPlayed = date;
                MarkPlayed(player.DayMap, markDay);
                file.Write(static_cast<uint64_t>(result.number), EncodePlayerRecord(player));
                result.fresh = true;
            }
        }
        file.Close();
        guard.Close();
        return result;
    });
    Game.Player = loaded.player;
    Game.RecordNumber = loaded.number;
    Game.FreshDay = loaded.fresh;
    // Nor is a day of the month made up or played ahead on such a date.
    Game.MissedDays = loaded.offMonth ? 0 : CountOpenDays(Game.Player.DayMap, 1, Game.Today);
    Game.AheadDays = loaded.offMonth ? 0 : CountOpenDays(Game.Player.DayMap, Game.Today + 1, DaysInMonth());
}

void SavePlayer() {
    if (Game.RecordNumber < 1) return;
    TrappedUse([] {
        RecordFile guard = OpenChampionFile(SharedOpen());
        // Without a player file the month has changed since the record was
        // loaded: the record is gone, and is not brought back into the new
        // month at its old number.
        if (!platform::FileExists(PlayerFile())) return;
        RecordFile file = OpenPlayerFile(SharedOpen());
        // Likewise when another player now has that number.
        if (NameKey(DecodePlayerRecord(file.Read(static_cast<uint64_t>(Game.RecordNumber))).Name) ==
            NameKey(Game.Player.Name))
            file.Write(static_cast<uint64_t>(Game.RecordNumber), EncodePlayerRecord(Game.Player));
        file.Close();
        guard.Close();
    });
    CheckAllTimeChampion();
}

void CheckAllTimeChampion() {
    // Most saves do not beat the champion: a shared look tells, and only a
    // save that does takes the file for itself and looks again.
    ReadChampion();
    if (Game.Player.MonthlyScore <= Game.Champion.AllTimeScore) return;
    TrappedUse([] {
        RecordFile file = OpenChampionFile(Share::Exclusive);
        ChampionRecord champion = DecodeChampionRecord(file.Read(1));
        // An equal score leaves the champion in place.
        if (Game.Player.MonthlyScore > champion.AllTimeScore) {
            champion.AllTimeName = layout::FieldText(Game.Player.Name, championlayout::NameWidth);
            champion.AllTimeScore = Game.Player.MonthlyScore;
            file.Write(1, EncodeChampionRecord(champion));
        }
        file.Close();
        Game.Champion = champion;
    });
}

void ReadChampion() {
    Game.Champion = TrappedUse([] {
        RecordFile file = OpenChampionFile(SharedOpen());
        ChampionRecord champion = DecodeChampionRecord(file.Read(1));
        file.Close();
        return champion;
    });
}

namespace {

std::vector<PlayerRecord> DecodePlayers(std::string_view all, RecordCount count) {
    size_t records = count == RecordCount::Whole ? all.size() / PlayerSize : (all.size() + PlayerSize / 2) / PlayerSize;
    std::vector<PlayerRecord> players;
    players.reserve(records);
    for (size_t i = 0; i < records; ++i)
        players.push_back(
            DecodePlayerRecord(i * PlayerSize < all.size() ? all.substr(i * PlayerSize, PlayerSize) : ""));
    return players;
}

// The player file used by a sysop's tool, in the records' lock order, and
// making no file: a missing champion file stays missing (its absence is what
// tells the next start of the door to begin a new one), and without a player
// file use is not run.  use returns an optional of its own.
template <class Use>
auto UseExistingPlayerFile(RecordFile::Mode mode, Use use) -> decltype(use(std::declval<RecordFile&>())) {
    return TrappedUse([&]() -> decltype(use(std::declval<RecordFile&>())) {
        std::optional<RecordFile> guard;
        if (platform::FileExists(ChampionFile()))
            guard.emplace(ChampionFile(), championlayout::Size, RecordFile::Mode::Read, SharedOpen());
        if (!platform::FileExists(PlayerFile())) return std::nullopt;
        RecordFile file(PlayerFile(), PlayerSize, mode, SharedOpen());
        auto used = use(file);
        file.Close();
        return used;
    });
}

}  // namespace

bool ReadChampionIfMade() {
    std::optional<ChampionRecord> champion = ReadChampionFile();
    if (champion) Game.Champion = *champion;
    return champion.has_value();
}

std::vector<PlayerRecord> ReadPlayers(RecordCount count) {
    std::string bytes = TrappedUse([] {
        RecordFile guard = OpenChampionFile(SharedOpen());
        RecordFile file = OpenPlayerFile(SharedOpen());
        std::string read = platform::ReadFileBytes(PlayerFile(), Share::None);
        file.Close();
        guard.Close();
        return read;
    });
    return DecodePlayers(bytes, count);
}

std::vector<PlayerRecord> ReadExistingPlayers() {
    auto bytes = UseExistingPlayerFile(RecordFile::Mode::Read, [](RecordFile& file) -> std::optional<std::string> {
        std::string all;
        for (uint64_t n = 1; n <= file.Count(); ++n) all += file.Read(n);
        return all;
    });
    return DecodePlayers(bytes.value_or(""), RecordCount::Whole);
}

std::optional<PlayerRecord> ReadPlayerAt(int32_t number) {
    const auto at = static_cast<uint64_t>(number);
    return UseExistingPlayerFile(RecordFile::Mode::Read, [&](RecordFile& file) -> std::optional<PlayerRecord> {
        if (file.Count() < at) return std::nullopt;
        return DecodePlayerRecord(file.Read(at));
    });
}

bool WritePlayerAt(int32_t number, const PlayerRecord& old, const PlayerRecord& edited) {
    const auto at = static_cast<uint64_t>(number);
    auto written = UseExistingPlayerFile(RecordFile::Mode::ReadWrite, [&](RecordFile& file) -> std::optional<bool> {
        if (file.Count() < at || DecodePlayerRecord(file.Read(at)).Name != old.Name) return false;
        file.Write(at, EncodePlayerRecord(edited));
        file.Sync();
        return true;
    });
    return written.value_or(false);
}

std::vector<size_t> RankPlayers(const std::vector<PlayerRecord>& players) {
    return RankByScore(players.size(), [&](size_t i) { return players[i].MonthlyScore; });
}

std::string SortPlayerFile(std::string_view file) {
    const size_t count = file.size() / PlayerSize;
    std::vector<size_t> order = RankByScore(
        count, [&](size_t i) { return layout::GetInt64(file, i * PlayerSize + playerlayout::MonthlyScore); });
    std::string sorted;
    sorted.reserve(file.size());
    for (size_t i : order) sorted.append(file.substr(i * PlayerSize, PlayerSize));
    sorted.append(file.substr(count * PlayerSize));
    return sorted;
}
