#include "league/board_records.h"

#include <cctype>
#include <unordered_set>

#include "game/champion_record.h"
#include "game/player_record.h"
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

std::string NameKey(const std::string& name) {
    std::string key;
    for (char c : name) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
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
    standings.entries.reserve(count);
    std::unordered_set<std::string> seen;
    seen.reserve(count);
    namespace at = playerlayout;
    for (size_t i = 0; i < count; ++i) {
        // Straight from the record's bytes: a board may have many callers.
        std::string_view record = std::string_view(players).substr(i * at::Size, at::Size);
        LeagueEntry entry;
        entry.name = StoredName(std::string(record.substr(at::Name, at::NameWidth)));
        // A nameless record is no caller; a second record of one name is
        // never the one the door finds.
        if (entry.name.empty() || !seen.insert(NameKey(entry.name)).second) continue;
        entry.score = layout::GetInt64(record, at::MonthlyScore);
        int16_t days = layout::GetInt16(record, at::DaysPlayed);
        entry.days = static_cast<int16_t>(days < 0 ? 0 : days > 31 ? 31 : days);
        entry.lastDay = DayOf(std::string(record.substr(at::LastPlayed, at::DateWidth)));
        standings.entries.push_back(std::move(entry));
    }
    return standings;
}
