#include "league/board_records.h"

#include <cctype>
#include <algorithm>

#include "game/champion_record.h"
#include "game/player_record.h"
#include "league/repeats.h"
#include "platform/files.h"

namespace {

using platform::RecordFile;
using platform::Share;

const char* const ChampionFile = "SKARNVLD.CHP";
const char* const PlayerFile = "SKARNVLD.DAT";
// As long as a node of the door waits for a file another node holds.
constexpr double LockWait = 25;

int16_t DayOf(const std::string& date) {
    if (date.size() < 5 || !std::isdigit(static_cast<unsigned char>(date[3])) ||
        !std::isdigit(static_cast<unsigned char>(date[4])))
        return 0;
    int day = (date[3] - '0') * 10 + (date[4] - '0');
    return static_cast<int16_t>(day >= 1 && day <= 31 ? day : 0);
}

std::string StoredName(std::string name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    return name;
}

}  // namespace

BoardStandings ReadBoardStandings(int64_t now) {
    BoardStandings standings;
    standings.month = MonthAt(now);
    platform::SetLockWait(LockWait);
    if (!platform::FileExists(ChampionFile)) return standings;
    // The player file is only ever used with the champion file open: the
    // door's change of month holds that exclusively while it replaces and
    // deletes the player file.
    std::string players;
    RecordFile guard(ChampionFile, championlayout::Size, RecordFile::Mode::Read, Share::Shared);
    ChampionRecord champion = DecodeChampionRecord(guard.Read(1));
    if (platform::FileExists(PlayerFile)) {
        RecordFile file(PlayerFile, playerlayout::Size, RecordFile::Mode::Read, Share::Shared);
        players = platform::ReadFileBytes(PlayerFile, Share::None);
        file.Close();
    }
    guard.Close();
    if (auto month = MonthOfStamp(champion.MonthStamp)) standings.month = *month;

    const size_t count = players.size() / playerlayout::Size;
    namespace at = playerlayout;
    std::vector<LeagueEntry>& entries = standings.entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Straight from the record's bytes: a board may have many callers.
        std::string_view record = std::string_view(players).substr(i * at::Size, at::Size);
        LeagueEntry entry;
        entry.name = StoredName(std::string(record.substr(at::Name, at::NameWidth)));
        if (entry.name.empty()) continue;  // a nameless record is no caller
        entry.score = layout::GetInt64(record, at::MonthlyScore);
        int16_t days = layout::GetInt16(record, at::DaysPlayed);
        entry.days = static_cast<int16_t>(days < 0 ? 0 : days > 31 ? 31 : days);
        entry.lastDay = DayOf(std::string(record.substr(at::LastPlayed, at::DateWidth)));
        entries.push_back(std::move(entry));
    }
    // A second record of one name is never the one the door finds.
    std::vector<bool> repeated = LaterRepeats(entries.size(), [&](size_t i) { return MatchKey(entries[i].name); });
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (repeated[i]) continue;
        if (kept != i) entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
    return standings;
}
