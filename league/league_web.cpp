/*
 * Writes the league's table as a web page and as a JSON file with the same callers.
 * WriteLeagueWebPage is the way in for a board: it stops if both files already come from this
 * table, chooses the rows once, writes the page, then the JSON, and last a note of what they were
 * made from. The two makers touch no file themselves; they build text in a buffer and hand it on
 * in pieces, in order, through the `write` they are given. Names pass through ShownName for JSON
 * and HtmlName for HTML, so neither form gets the other's escaping.
 */
#include "league/league_web.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <vector>

#include "door/config.h"
#include "door/web_path.h"
#include "game/standings.h"
#include "game/web_layout.h"
#include "platform/html_text.h"
#include "platform/plain_files.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr size_t ChartBars = 10;
constexpr int WebDataFormat = 1;
// Pieces handed on at about this size.
constexpr size_t PieceBytes = 1 << 16;

// Month numbers run from 1 and the array from 0: month 3 is names[2], "March".
std::string MonthWords(Month month) {
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return std::string(names[month.Number() - 1]) + " " + std::to_string(month.Year());
}

// Gives the time in the zone of the machine that writes the page. The text must fit 40 bytes with
// its closing zero; the longest format used here makes 19 characters. A longer one needs a larger
// buffer, as strftime leaves the content undefined when it doesn't fit.
std::string LocalTime(int64_t seconds, const char* format) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    char text[40];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string ShownName(const std::string& name) { return TrimBlanks(platform::ShownUnicode(name)); }
// Escaping comes last, after conversion and trimming, so the markup characters in the final text
// are the ones escaped. The result must not be escaped again.
std::string HtmlName(const std::string& name) { return platform::HtmlEscape(ShownName(name)); }

// Whole points are written as an integer and others as a fraction: three times MoneyPerPoint gives
// 3, and half a point more gives 3.5.
Json Points(Money amount) {
    if (amount % MoneyPerPoint == 0) return amount / MoneyPerPoint;
    return static_cast<double>(amount) / static_cast<double>(MoneyPerPoint);
}

// Compact, without indents. With `replace`, bytes that are not valid UTF-8 become the replacement
// character; the library's default would throw and end the writing halfway.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string ChampionParagraph(const Packet& table) {
    std::string p = "<p><span class=\"title\">Last Months Champion</span> <span class=\"word\">is</span> ";
    if (!table.hasChampion)
        return p + "<span class=\"who\">No Champ</span> <span class=\"word\">with</span> <span class=\"who\">0</span></p>\n";
    return p + "<span class=\"who\">" + HtmlName(table.championName) + "</span> <span class=\"word\">of</span> " +
           "<span class=\"who\">" + HtmlName(table.championBoard) + "</span> <span class=\"word\">with</span> " +
           "<span class=\"who\">" + platform::HtmlEscape(ScoreText(table.championScore)) + "</span></p>\n";
}

// The bars come from the top of the table, not from the chosen rows, so they are the same whatever
// rows the page shows. `boards` and `month` must already be HTML, since they go in as they are. A
// table of three callers gives three bars.
std::string Chart(const Packet& table, const std::vector<std::string>& boards, const std::string& month) {
    std::vector<WebBar> bars;
    const size_t shown = std::min(table.entries.size(), ChartBars);
    for (size_t i = 0; i < shown; ++i) {
        const LeagueEntry& e = table.entries[i];
        bars.push_back({std::to_string(i + 1) + ". " + HtmlName(e.name) + ", " + boards[e.board],
                        platform::HtmlEscape(ScoreText(e.score)), e.score});
    }
    return WebBarChart("Top scores of the league in " + month + ", each bar to the scale of the best", bars);
}

// The board of every entry by its number, as HTML, made once.
std::vector<std::string> BoardNames(const Packet& table) {
    // Keeps the order of table.boards, because an entry's `board` is used as an index into this
    // list.
    std::vector<std::string> boards;
    for (const LeagueBoard& b : table.boards) boards.push_back(HtmlName(b.name));
    return boards;
}

std::string StateFile(const LeagueState& state) { return state.folder + "/web"; }

// What the page and its twin were written from: the path, the table and
// how many of its callers they show.
std::string WrittenFrom(const LeagueFile& league, const Packet& table) {
    return league.webPage + "\n" + table.leagueId + " " + MonthText(table.month) + " " + std::to_string(table.serial) + " " +
           std::to_string(league.bulletinCallers) + "\n";
}

bool AlreadyWritten(const LeagueFile& league, const LeagueState& state, const Packet& table) {
    // A file that has gone missing is reason enough to write again, whatever the note says.
    if (!platform::PathExists(league.webPage) || !platform::PathExists(WebDataPath(league.webPage))) return false;
    try {
        // The whole note is compared, so a new serial, another path or another number of callers
        // each cause a rewrite. A note that can't be read, as before the first run, counts as not
        // written.
        return platform::ReadRegularFile(StateFile(state), 8192) == WrittenFrom(league, table);
    } catch (const platform::FileError&) {
        return false;
    }
}

// With `top` 0 every caller is chosen, so the empty address has no rows of its own to pick out.
LeagueRows EveryRow(const Packet& table) { return ChooseLeagueRows(table, FtnAddress{}, 0); }

}  // namespace

void MakeLeagueWebPage(const Packet& table, int64_t now, const WritePiece& write) {
    MakeLeagueWebPage(table, EveryRow(table), now, write);
}

// `rows` must have been chosen from this same table: its indices are used without a check. `write`
// is called at least once, and the pieces joined in order make the page.
void MakeLeagueWebPage(const Packet& table, const LeagueRows& rows, int64_t now, const WritePiece& write) {
    const std::string month = platform::HtmlEscape(MonthWords(table.month));
    const std::string league = HtmlName(table.leagueName);
    const std::vector<std::string> boards = BoardNames(table);
    std::string out = WebPageStart("Score Card of " + league + ", " + month);
    out += "<h1>The Skarnvolden Card Game League</h1>\n";
    out += "<p class=\"heading\">" + league + ", " + month + "</p>\n";
    out += "<section class=\"champions\">\n" + ChampionParagraph(table) + "</section>\n";
    out += Chart(table, boards, month);
    out += "<table>\n<caption>The league's standings of " + month +
           "</caption>\n<thead><tr><th scope=\"col\" class=\"num\">Rank</th><th scope=\"col\">Player</th>"
           "<th scope=\"col\">Board</th><th scope=\"col\" class=\"num\">Monthly score</th></tr></thead>\n<tbody>\n";
    for (size_t shown = 0; shown < rows.shown.size(); ++shown) {
        const size_t index = rows.shown[shown];
        const LeagueEntry& e = table.entries[index];
        // With ownBelow 100 and 103 rows shown, this line comes before the 101st row. When
        // ownBelow equals the number of rows the loop never gets there, and at 0 there is nothing
        // above to be further down from.
        if (shown == rows.ownBelow && shown > 0)
            out += "<tr><td colspan=\"4\" class=\"empty\">Further down, the callers of this board:</td></tr>\n";
        // The rank comes from the place in the table, not on the page: index 411 shows as 412 even
        // if it is the 101st row.
        out += "<tr><td class=\"rank num\">" + std::to_string(index + 1) + "</td><td class=\"name\">" + HtmlName(e.name) +
               "</td><td class=\"board\">" + boards[e.board] + "</td><td class=\"score num\">" +
               platform::HtmlEscape(ScoreText(e.score)) + "</td></tr>\n";
        // Keeps the buffer near 65536 bytes however long the table is. Clearing it is part of the
        // step, or the same rows would be sent twice.
        if (out.size() >= PieceBytes) {
            write(out);
            out.clear();
        }
    }
    if (table.entries.empty()) out += "<tr><td colspan=\"4\" class=\"empty\">Nobody has played this month yet.</td></tr>\n";
    out += "</tbody>\n</table>\n";
    // Said when some callers were left out; a page that shows them all needs no total.
    if (rows.shown.size() < rows.callers)
        out += "<p class=\"heading\">" + std::to_string(rows.callers) + " callers of " + std::to_string(rows.boards) +
               " boards in all.</p>\n";
    out += "<footer>The hub's table of " + platform::HtmlEscape(LocalTime(table.made, "%Y-%m-%d %H:%M")) +
           ", written here " + platform::HtmlEscape(LocalTime(now, "%Y-%m-%d %H:%M")) + " by skarnvld-league</footer>\n";
    // Sends what is left since the last full piece together with the end of the page.
    write(out + WebPageEnd());
}

void MakeLeagueWebData(const Packet& table, int64_t now, const WritePiece& write) {
    MakeLeagueWebData(table, EveryRow(table), now, write);
}

void MakeLeagueWebData(const Packet& table, const LeagueRows& rows, int64_t now, const WritePiece& write) {
    Json head = {{"format", WebDataFormat},
                 {"league", table.leagueId},
                 {"league_name", ShownName(table.leagueName)},
                 {"month", MonthText(table.month)},
                 {"month_name", MonthWords(table.month)},
                 {"serial", table.serial},
                 {"made", LocalTime(table.made, "%Y-%m-%dT%H:%M:%S")},
                 {"written", LocalTime(now, "%Y-%m-%dT%H:%M:%S")}};
    // Without a champion the key is still there with the value null, so a reader of the file need
    // not test whether it exists.
    head["champion"] = table.hasChampion ? Json{{"name", ShownName(table.championName)},
                                                {"board", ShownName(table.championBoard)},
                                                {"score", Points(table.championScore)},
                                                {"score_text", ScoreText(table.championScore)}}
                                         : Json(nullptr);
    // The order of this array matters: each caller's "board" below is an index into it, counted
    // from 0.
    Json boards = Json::array();
    for (const LeagueBoard& b : table.boards) boards.push_back({{"address", AddressText(b.address)}, {"name", ShownName(b.name)}});
    head["boards"] = std::move(boards);
    head["callers_in_all"] = rows.callers;
    // The callers are written one by one into the array the head ends with.
    std::string out = Dump(head);
    // Dump gives one closed object, "{...}". Taking off the brace lets the array be added as its
    // last key, and the brace is put back at the very end. The comma is right because the head is
    // never empty.
    out.pop_back();  // the head's closing brace
    out += ",\"callers\":[";
    for (size_t shown = 0; shown < rows.shown.size(); ++shown) {
        const LeagueEntry& e = table.entries[rows.shown[shown]];
        // Decided by the row's number, not by whether the buffer is empty: after a piece is handed
        // on the buffer is empty, but the next caller still needs its comma.
        if (shown > 0) out += ",";
        out += "\n";
        out += Dump(Json{{"rank", rows.shown[shown] + 1},
                         {"name", ShownName(e.name)},
                         {"board", e.board},
                         {"score", Points(e.score)},
                         {"score_text", ScoreText(e.score)},
                         {"days_played", e.days},
                         {"last_day", e.lastDay}});
        if (out.size() >= PieceBytes) {
            write(out);
            out.clear();
        }
    }
    // Closes the array and then the head's object. With no callers the array is simply empty, and
    // the text is still whole JSON.
    write(out + "\n]}\n");
}

void WriteLeagueWebPage(const LeagueFile& league, const LeagueState& state, const Packet& table, int64_t now) {
    if (league.webPage.empty() || AlreadyWritten(league, state, table)) return;
    // Chosen once for both files, so the page and its twin show the same callers.
    const LeagueRows rows = ChooseLeagueRows(table, league.address, league.bulletinCallers);
    platform::ReplaceFileFrom(league.webPage, [&](const WritePiece& write) { MakeLeagueWebPage(table, rows, now, write); });
    platform::ReplaceFileFrom(WebDataPath(league.webPage),
                              [&](const WritePiece& write) { MakeLeagueWebData(table, rows, now, write); });
    // Written last: if either file above fails with an exception, the old note stays and the next
    // run tries again. `now` is not part of the note, so time passing alone doesn't cause a
    // rewrite.
    platform::ReplaceFile(StateFile(state), WrittenFrom(league, table), 0600);
}
