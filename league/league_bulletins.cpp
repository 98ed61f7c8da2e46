#include "league/league_bulletins.h"

#include <vector>

#include "door/config.h"
#include "game/display_name.h"
#include "game/standings.h"
#include "platform/plain_files.h"

namespace {

const std::string Esc = "\x1b";

struct Piece {
    const char* colour;  // "" for none
    std::string text;
};
using Line = std::vector<Piece>;

std::string Repeat(int code, size_t count) { return std::string(count, static_cast<char>(code)); }

// A name from another board, as the door shows names: every C0 control
// and DEL made harmless, one byte for one; the code page's upper half kept.
std::string Shown(const std::string& name) {
    std::string shown = DisplayName(name);
    for (char& c : shown) {
        auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = '?';
    }
    return shown;
}

std::string Fit(const std::string& text, size_t width) {
    std::string fitted = text.substr(0, width);
    fitted.resize(width, ' ');
    return fitted;
}

std::string Right(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Blanks(int column) { return std::string(static_cast<size_t>(column), ' '); }

std::string MonthWords(Month month) {
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return std::string(names[month.Number() - 1]) + " " + std::to_string(month.Year());
}

Line ChampionLine(const Packet& table) {
    std::string name = table.hasChampion ? Shown(TrimBlanks(table.championName)) : "No Champ";
    std::string score = ScoreText(table.hasChampion ? table.championScore : 0);
    if (!table.hasChampion) {
        int column = CentredColumn(static_cast<int>(name.size() + score.size()) + LastMonthFixed);
        return {{"", Blanks(column)}, {"1;33", "Last Months Champion "}, {"1;31", "is "}, {"1;36", name},
                {"1;31", " with "}, {"1;36", score}};
    }
    std::string board = Shown(table.championBoard);
    int column = CentredColumn(static_cast<int>(name.size() + board.size() + score.size()) + LastMonthFixed + 4);
    return {{"", Blanks(column)}, {"1;33", "Last Months Champion "}, {"1;31", "is "}, {"1;36", name},
            {"1;31", " of "},     {"1;36", board},                   {"1;31", " with "}, {"1;36", score}};
}

std::vector<Line> Card(const std::string& leagueName, const Packet& table) {
    const std::string title = "- The Skarnvolden Card Game League -";
    const std::string heading = Shown(leagueName) + ", " + MonthWords(table.month);
    std::vector<Line> lines = {
        {{"1;37", Blanks(CentredColumn(static_cast<int>(title.size()))) + title}},
        {{"0;35", Repeat(223, 79)}},
        {{"", Blanks(CentredColumn(static_cast<int>(heading.size())))}, {"1;33", heading}},
        {{"0;35", std::string(5, ' ') + Repeat(196, 70)}},
        ChampionLine(table),
        {{"0;35", Repeat(205, 79)}},
        {{"0;36", Fit(Fit(" Rank       Players", 28) + "Board", 67) + "Monthly"}},
        {{"0;36", Fit("  ##         Name", 69) + "Score"}},
        {{"0;35", Repeat(205, 79)}},
    };
    const size_t rankWidth = std::max<size_t>(2, std::to_string(table.entries.size()).size());
    std::vector<std::string> boards;
    for (const LeagueBoard& b : table.boards) boards.push_back(Fit(Shown(b.name), 26));
    size_t rank = 0;
    for (const LeagueEntry& e : table.entries) {
        std::string score = ScoreText(e.score);
        lines.push_back({{"1;37", " " + Right(std::to_string(++rank), rankWidth) + ". "},
                         {"1;36", Fit(Shown(e.name), 21)},
                         {"0;32", "  " + boards[e.board]},
                         {"1;37", Right(score, 20)}});
    }
    lines.push_back({{"0;35", Repeat(223, 79)}});
    return lines;
}

std::string Render(const Line& line, bool ansi) {
    std::string out;
    for (const Piece& piece : line) {
        if (ansi && *piece.colour) out += Esc + "[" + piece.colour + "m";
        out += piece.text;
    }
    return out + "\r\n";
}

}  // namespace

LeagueBulletins MakeLeagueBulletins(const Packet& table) {
    LeagueBulletins b{Esc + "[2J\r\n", "\f\r\n"};
    for (const Line& line : Card(table.leagueName, table)) {
        b.ansi += Render(line, true);
        b.plain += Render(line, false);
    }
    b.ansi += Esc + "[0m\r\n";
    return b;
}

void WriteLeagueBulletins(const LeagueFile& league, const Packet& table) {
    LeagueBulletins b = MakeLeagueBulletins(table);
    platform::ReplaceFile(league.ansiBulletin, b.ansi);
    platform::ReplaceFile(league.asciiBulletin, b.plain);
}
