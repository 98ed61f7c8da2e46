#include "league/league_bulletins.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "door/config.h"
#include "game/standings.h"
#include "platform/plain_files.h"
#include "platform/screen_codes.h"
#include "platform/visible_text.h"

namespace {

const std::string Esc = "\x1b";

struct Piece {
    const char* colour;  // "" for none
    std::string text;
};
using Line = std::vector<Piece>;

std::string Repeat(int code, size_t count) { return std::string(count, static_cast<char>(code)); }

std::string Shown(const std::string& name) { return LeagueShownName(name); }

// Shown shows a name byte for byte: the same, one byte at a time, for the
// many rows of a table.
char ShownByte(char c) {
    static const std::array<char, 256> shown = [] {
        std::array<char, 256> table{};
        for (int b = 0; b < 256; ++b) table[static_cast<size_t>(b)] = Shown(std::string(1, static_cast<char>(b)))[0];
        return table;
    }();
    return shown[static_cast<unsigned char>(c)];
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
    // A champion with no points is none (an older hub may name one).
    const bool hasChampion = table.hasChampion && table.championScore > 0;
    std::string name = hasChampion ? Shown(TrimBlanks(table.championName)) : "No Champ";
    std::string score = ScoreText(hasChampion ? table.championScore : 0);
    if (!hasChampion) {
        int column = CentredColumn(static_cast<int>(name.size() + score.size()) + LastMonthFixed);
        return {{"", Blanks(column)}, {"1;33", "Last Months Champion "}, {"1;31", "is "}, {"1;36", name},
                {"1;31", " with "}, {"1;36", score}};
    }
    std::string board = Shown(table.championBoard);
    int column = CentredColumn(static_cast<int>(name.size() + board.size() + score.size()) + LastMonthFixed + 4);
    return {{"", Blanks(column)}, {"1;33", "Last Months Champion "}, {"1;31", "is "}, {"1;36", name},
            {"1;31", " of "},     {"1;36", board},                   {"1;31", " with "}, {"1;36", score}};
}

// The lines above the callers, from the title to the rule under the heading.
std::vector<Line> Heading(const Packet& table) {
    const std::string title = "- The Skarnvolden Card Game League -";
    const std::string heading = Shown(table.leagueName) + ", " + MonthWords(table.month);
    return {
        {{"1;37", Blanks(CentredColumn(static_cast<int>(title.size()))) + title}},
        {{"0;35", Repeat(Glyph::UpperHalf, 79)}},
        {{"", Blanks(CentredColumn(static_cast<int>(heading.size())))}, {"1;33", heading}},
        {{"0;35", std::string(5, ' ') + Repeat(Glyph::Horizontal1, 70)}},
        ChampionLine(table),
        {{"0;35", Repeat(Glyph::Horizontal2, 79)}},
        {{"0;36", Fit(Fit(" Rank       Players", 28) + "Board", 67) + "Monthly"}},
        {{"0;36", Fit("  ##         Name", 69) + "Score"}},
        {{"0;35", Repeat(Glyph::Horizontal2, 79)}},
    };
}

void Append(std::string& out, const Line& line, bool ansi) {
    for (const Piece& piece : line) {
        if (ansi && *piece.colour) out += Esc + "[" + piece.colour + "m";
        out += piece.text;
    }
    out += "\r\n";
}

// One bulletin, handed to `write` a piece at a time: a table may hold
// hundreds of thousands of callers.
void Render(const Packet& table, const LeagueRows& rows, bool ansi, const std::function<void(std::string_view)>& write) {
    std::string out = ansi ? Esc + "[2J\r\n" : "\f\r\n";
    constexpr size_t Piece = 1 << 16;
    for (const Line& line : Heading(table)) Append(out, line, ansi);
    const size_t rankWidth = std::max<size_t>(2, std::to_string(table.entries.size()).size());
    std::vector<std::string> boards;
    for (const LeagueBoard& b : table.boards) boards.push_back(Fit(Shown(b.name), 26));
    auto colour = [&](const char* sequence) {
        if (ansi) out.append(Esc).append("[").append(sequence).append("m");
    };
    if (table.entries.empty()) Append(out, {{"1;36", "  No caller of the league has played this month yet."}}, ansi);
    for (size_t i = 0; i < rows.shown.size(); ++i) {
        const LeagueEntry& e = table.entries[rows.shown[i]];
        if (i == rows.ownBelow && i > 0)
            Append(out, {{"0;36", "  ... and further down, the callers of " + Shown(table.boards[e.board].name)}}, ansi);
        colour("1;37");
        out.append(" ").append(Right(std::to_string(rows.shown[i] + 1), rankWidth)).append(". ");
        colour("1;36");
        const size_t shown = std::min<size_t>(e.name.size(), 21);
        for (size_t i = 0; i < shown; ++i) out += ShownByte(e.name[i]);
        out.append(21 - shown, ' ');
        colour("0;32");
        out.append("  ").append(boards[e.board]);
        colour("1;37");
        out.append(Right(ScoreText(e.score), 20)).append("\r\n");
        if (out.size() >= Piece) {
            write(out);
            out.clear();
        }
    }
    Append(out, {{"0;35", Repeat(Glyph::UpperHalf, 79)}}, ansi);
    const std::string total = std::to_string(rows.callers) + (rows.callers == 1 ? " caller" : " callers") + " of " +
                              std::to_string(rows.boards) + (rows.boards == 1 ? " board" : " boards") + " in all";
    Append(out, {{"", Blanks(CentredColumn(static_cast<int>(total.size())))}, {"0;36", total}}, ansi);
    if (ansi) out += Esc + "[0m\r\n";
    write(out);
}

std::string Rendered(const Packet& table, const LeagueRows& rows, bool ansi) {
    std::string out;
    Render(table, rows, ansi, [&](std::string_view piece) { out.append(piece); });
    return out;
}

}  // namespace

std::string LeagueShownName(const std::string& name) {
    std::string shown = platform::VisibleText(name);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) == 0xFF) c = ' ';
    return shown;
}

LeagueRows ChooseLeagueRows(const Packet& table, const FtnAddress& board, size_t top) {
    LeagueRows rows;
    rows.callers = table.entries.size();
    rows.boards = table.boards.size();
    const size_t best = top == 0 ? table.entries.size() : std::min(top, table.entries.size());
    for (size_t i = 0; i < best; ++i) rows.shown.push_back(i);
    rows.ownBelow = rows.shown.size();
    size_t own = table.boards.size();
    for (size_t b = 0; b < table.boards.size(); ++b)
        if (table.boards[b].address == board) own = b;
    for (size_t i = best, n = 0; i < table.entries.size() && own < table.boards.size() && n < top; ++i)
        if (table.entries[i].board == own) {
            rows.shown.push_back(i);
            ++n;
        }
    return rows;
}

LeagueBulletins MakeLeagueBulletins(const Packet& table) {
    return MakeLeagueBulletins(table, ChooseLeagueRows(table, FtnAddress{}, 0));
}

LeagueBulletins MakeLeagueBulletins(const Packet& table, const LeagueRows& rows) {
    return {Rendered(table, rows, true), Rendered(table, rows, false)};
}

void WriteLeagueBulletins(const LeagueFile& league, const Packet& table) {
    const LeagueRows rows = ChooseLeagueRows(table, league.address, league.bulletinCallers);
    for (bool ansi : {true, false})
        platform::ReplaceFileFrom(ansi ? league.ansiBulletin : league.asciiBulletin,
                                  [&](const auto& write) { Render(table, rows, ansi, write); });
}
