#include "game/standings.h"

#include <algorithm>

#include "door/calendar.h"
#include "door/config.h"
#include "door/output.h"
#include "game/table.h"
#include "platform/visible_text.h"

namespace {

constexpr size_t NameWidth = 21;
constexpr size_t ScoreWidth = 18;
constexpr size_t DaysWidth = 15;

std::string RightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

int CentredColumn(int total) {
    // Twice the column, so that a half is exact.
    int twice = 80 - total;
    int below = twice >= 0 ? twice / 2 : -((1 - twice) / 2);  // rounded down
    int column = twice % 2 == 0 || below % 2 == 0 ? below : below + 1;
    // Only absurd scores make a line wider than the screen; it still starts on it.
    return column < 1 ? 1 : column;
}

ChampionLine MakeChampionLine(std::string_view storedName, Money score, int fixedLength) {
    ChampionLine line;
    // Trimmed once shown: a record zero-filled past its end names nobody.
    line.name = TrimBlanks(platform::VisibleText(storedName));
    // A champion record with no name (a change of month in which nobody had
    // played) holds no champion: shown as a new champion file shows none.
    if (line.name.empty()) line.name = fixedLength == AllTimeFixed ? "Nobody" : "No Champ";
    line.score = ScoreText(score);
    line.column = CentredColumn(static_cast<int>(line.name.size() + line.score.size()) + fixedLength);
    return line;
}

std::string ScoreText(Money amount) {
    std::string plain = MoneyText(amount);
    size_t sign = plain[0] == '-' ? 1 : 0;
    size_t point = plain.find('.');
    if (point == std::string::npos) point = plain.size();
    return plain.substr(0, sign) + FormatThousands(plain.substr(sign, point - sign)) + plain.substr(point);
}

StandingRow MakeStandingRow(size_t rank, const PlayerRecord& player) {
    StandingRow row;
    row.rank = RightAligned(std::to_string(rank), 2) + ". ";
    row.name = platform::VisibleText(layout::FieldText(player.Name, NameWidth));
    // Too wide for its column only at 15 digits, far past any score the game
    // makes: then without separators (and, failing that, without the
    // fraction) rather than pushing the rest of the row out of place.
    std::string score = ScoreText(player.MonthlyScore);
    if (score.size() > ScoreWidth) score = MoneyText(player.MonthlyScore);
    if (score.size() > ScoreWidth) score = score.substr(0, score.find('.'));
    row.score = RightAligned(score, ScoreWidth);
    std::string_view date(player.LastPlayed);
    int day = NumericValue16(date.substr(std::min<size_t>(3, date.size()), 2));
    std::string ordinal = OrdinalText(day);  // day 0 is today
    row.lastPlayed = std::string(ordinal.size() == 3 ? 13 : 12, ' ') + ordinal;
    row.days = RightAligned(std::to_string(player.DaysPlayed), DaysWidth);
    return row;
}
