#include "game/web_page.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "door/calendar.h"
#include "door/config.h"
#include "door/errortrap.h"
#include "door/session.h"
#include "door/sysopnote.h"
#include "door/web_path.h"
#include "game/state.h"
#include "game/standings.h"
#include "game/web_layout.h"
#include "platform/files.h"
#include "platform/html_text.h"
#include "platform/trust.h"
#include "platform/visible_text.h"

namespace {

using Json = nlohmann::ordered_json;

// The page lists the players the bulletins list.
constexpr size_t ListedPlayers = 10;
// A twin this big is no twin of ours: it is not read to compare.
constexpr size_t WebDataBytes = 1u << 20;
// Raised when what the twin holds means something else.
constexpr int WebDataFormat = 1;

// The month of the standings: the player file's, which the champion
// record's stamp (mm-dd-yyyy) holds.
struct MonthOnFile {
    int month = 0;
    std::string year;
};

// A stamp of digits where the month and the year stand, and a month 1 to 12.
bool UsableStamp(const std::string& stamp) {
    if (stamp.size() < 10) return false;
    for (size_t at : {0, 1, 6, 7, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(stamp[at]))) return false;
    const int month = NumericValue16(stamp.substr(0, 2));
    return month >= 1 && month <= 12;
}

MonthOnFile StandingsMonth() {
    // A champion file of an older release, or one edited by hand: this month.
    const std::string stamp = UsableStamp(Game.Champion.MonthStamp) ? Game.Champion.MonthStamp : DateText();
    return {NumericValue16(stamp.substr(0, 2)), stamp.substr(6, 4)};
}

std::string MonthWords(const MonthOnFile& on) {
    int month = on.month;
    return MonthName(month) + " " + on.year;
}

std::string TrimmedName(const std::string& stored) { return TrimBlanks(platform::VisibleText(stored)); }

// An amount as a JSON number of points: whole points as an integer.
Json Points(Money amount) {
    if (amount % MoneyPerPoint == 0) return amount / MoneyPerPoint;
    return static_cast<double>(amount) / static_cast<double>(MoneyPerPoint);
}

Json Champion(const ChampionLine& line, Money score) {
    return {{"name", platform::ShownUnicode(line.name)}, {"score", Points(score)}, {"score_text", line.score}};
}

size_t Listed(const WebStandings& s) { return std::min(s.ranking.size(), ListedPlayers); }

Json StandingsData(const WebStandings& s) {
    const MonthOnFile month = StandingsMonth();
    char monthKey[16];
    std::snprintf(monthKey, sizeof monthKey, "%s-%02d", month.year.c_str(), month.month);
    Json players = Json::array();
    for (size_t i = 0; i < Listed(s); ++i) {
        const PlayerRecord& p = s.players[s.ranking[i]];
        players.push_back({{"rank", i + 1},
                           {"name", platform::ShownUnicode(TrimmedName(p.Name))},
                           {"score", Points(p.MonthlyScore)},
                           {"score_text", ScoreText(p.MonthlyScore)},
                           {"last_played", platform::ShownUnicode(TrimBlanks(p.LastPlayed))},
                           {"days_played", p.DaysPlayed}});
    }
    const ChampionRecord& c = Game.Champion;
    return {{"format", WebDataFormat},
            {"game", Session.GameTitle},
            {"version", Session.VersionText},
            {"board", platform::ShownUnicode(Session.BbsName)},
            {"month", monthKey},
            {"month_name", MonthWords(month)},
            {"all_time_champion", Champion(MakeChampionLine(c.AllTimeName, c.AllTimeScore, AllTimeFixed), c.AllTimeScore)},
            {"last_month_champion",
             Champion(MakeChampionLine(c.LastMonthName, c.LastMonthScore, LastMonthFixed), c.LastMonthScore)},
            {"players", std::move(players)}};
}

std::string Dump(const Json& data) { return data.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; }

std::string ChampionParagraph(const char* title, const ChampionLine& line) {
    return std::string("<p><span class=\"title\">") + title + "</span> <span class=\"word\">is</span> <span class=\"who\">" +
           platform::HtmlText(line.name) + "</span> <span class=\"word\">with</span> <span class=\"who\">" +
           platform::HtmlEscape(line.score) + "</span></p>\n";
}

std::string Cell(const char* kind, const std::string& html) {
    return std::string("<td class=\"") + kind + "\">" + html + "</td>";
}

std::string StandingsTable(const WebStandings& s, const std::string& month) {
    std::string table = "<table>\n<caption>Standings of " + month +
                        "</caption>\n<thead><tr><th scope=\"col\" class=\"num\">Rank</th><th scope=\"col\">Player</th>"
                        "<th scope=\"col\" class=\"num\">Monthly score</th><th scope=\"col\" class=\"num\">Last "
                        "played</th><th scope=\"col\" class=\"num\">Days played</th></tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < Listed(s); ++i) {
        const PlayerRecord& p = s.players[s.ranking[i]];
        const StandingRow row = MakeStandingRow(i + 1, p);
        table += "<tr>" + Cell("rank num", std::to_string(i + 1)) + Cell("name", platform::HtmlText(TrimmedName(p.Name))) +
                 Cell("score num", platform::HtmlEscape(ScoreText(p.MonthlyScore))) +
                 Cell("last num", platform::HtmlEscape(TrimBlanks(row.lastPlayed))) +
                 Cell("days num", std::to_string(p.DaysPlayed)) + "</tr>\n";
    }
    if (Listed(s) == 0) table += "<tr><td colspan=\"5\" class=\"empty\">Nobody has played this month yet.</td></tr>\n";
    return table + "</tbody>\n</table>\n";
}

std::string TopScoresChart(const WebStandings& s, const std::string& month) {
    std::vector<WebBar> bars;
    for (size_t i = 0; i < Listed(s); ++i) {
        const PlayerRecord& p = s.players[s.ranking[i]];
        bars.push_back({std::to_string(i + 1) + ". " + platform::HtmlText(TrimmedName(p.Name)),
                        platform::HtmlEscape(ScoreText(p.MonthlyScore)), p.MonthlyScore});
    }
    return WebBarChart("Top scores of " + month + ", each bar to the scale of the best", bars);
}

// The twin there now, without its moment; null when there is none to
// compare (missing, unreadable, not ours).
Json WrittenData(const std::string& path) {
    try {
        Json data = Json::parse(platform::ReadFileBytes(path, platform::Share::None, WebDataBytes));
        if (data.is_object()) data.erase("written");
        return data;
    } catch (...) {
        // Whatever keeps it from being read or parsed, the files are written anew.
        return nullptr;
    }
}

// The moment as ISO 8601 local time, from the door's date and clock.
std::string IsoMoment() {
    const std::string date = DateText();  // mm-dd-yyyy
    return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) + "T" + ClockText(true);
}

// True when written; false when noted, or left to a node that read later.
bool WriteOne(const std::string& path, const std::string& bytes, int64_t readAt) {
    auto share = Session.MultiNode ? platform::Share::Exclusive : platform::Share::None;
    bool written = false;
    TrappedUse([&] {
        try {
            UnlessRefused([&] {
                // Run as root, the page goes only where the bulletins may.
                platform::RefuseWhereOthersMayChange(path);
                written = platform::ReplaceBytesUnlessNewer(path, bytes, readAt, share);
            });
        } catch (const platform::DosError& error) {
            // Another node's hold is waited out as for any file; anything
            // else is the web folder's trouble, not the caller's.
            if (error.number == RunError::PermissionDenied) throw;
            NoteForSysop("NOTE", "the web page " + path + " could not be written.", error.cause);
        }
    });
    return written;
}

}  // namespace

std::string MakeWebData(const WebStandings& standings) { return Dump(StandingsData(standings)); }

std::string MakeWebPage(const WebStandings& s, const std::string& written) {
    const std::string month = MonthWords(StandingsMonth());
    const std::string monthHtml = platform::HtmlEscape(month);
    const std::string board = platform::HtmlText(Session.BbsName);
    const ChampionRecord& c = Game.Champion;
    std::string page = WebPageStart("Score Card of " + board + ", " + monthHtml);
    page += "<h1>" + platform::HtmlEscape(Session.GameTitle) + " Score Card</h1>\n";
    page += "<p class=\"heading\">" + board + ", " + monthHtml + "</p>\n";
    page += "<section class=\"champions\">\n";
    page += ChampionParagraph("All Time Champion", MakeChampionLine(c.AllTimeName, c.AllTimeScore, AllTimeFixed));
    page += ChampionParagraph("Last Months Champion", MakeChampionLine(c.LastMonthName, c.LastMonthScore, LastMonthFixed));
    page += "</section>\n";
    page += TopScoresChart(s, monthHtml);
    page += StandingsTable(s, monthHtml);
    page += "<footer>Written " + platform::HtmlEscape(written) + " by " + platform::HtmlEscape(Session.GameTitle) + " " +
            platform::HtmlEscape(Session.VersionText) + "</footer>\n";
    return page + WebPageEnd();
}

void WriteWebPage(const WebStandings& standings, int64_t readAt) {
    const std::string& page = Session.WebPagePath;
    if (page.empty()) return;
    const std::string twin = WebDataPath(page);
    Json data = StandingsData(standings);
    if (platform::FileExists(page) && WrittenData(twin) == data) return;
    // The page before its twin: a node stopped between the two leaves a
    // twin that differs, so the next one writes both again.
    if (!WriteOne(page, MakeWebPage(standings, DateText() + " at " + ClockText(false)), readAt)) return;
    data["written"] = IsoMoment();
    WriteOne(twin, Dump(data), readAt);
}
