#include "game/bulletins.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "door/errortrap.h"
#include "door/output.h"
#include "door/session.h"
#include "game/records.h"
#include "game/standings.h"
#include "game/web_page.h"
#include "platform/files.h"
#include "platform/trust.h"

namespace {

constexpr size_t ListedPlayers = 10;
const std::string Esc = "\x1b";

// One line of both bulletins: pieces of text, each after its colour
// sequence, which only the ANSI bulletin carries.
struct Piece {
    const char* colour;  // the sequence's parameters, "" for none
    std::string text;
};
using Line = std::vector<Piece>;

std::string Render(const Line& line, bool ansi) {
    std::string out;
    for (const Piece& piece : line) {
        if (ansi && *piece.colour) out += Esc + "[" + piece.colour + "m";
        out += piece.text;
    }
    return out;
}

Line ChampionPieces(const std::string& title, const ChampionLine& champion) {
    return {{"", std::string(static_cast<size_t>(champion.column), ' ')},
            {"1;33", title},
            {"1;31", "is "},
            {"1;36", champion.name},
            {"1;31", " with "},
            {"1;36", champion.score}};
}

// Every line that the two bulletins share, from the title to the closing rule.
std::vector<Line> ScoreCard(const std::vector<PlayerRecord>& players, const std::vector<size_t>& ranking) {
    std::vector<Line> lines = {
        {{"1;37", std::string(20, ' ') + "- The Skarnvolden Card Game Score Card -"}},
        {{"0;35", Repeat(Glyph::UpperHalf, 79)}},
        ChampionPieces("All Time Champion ",
                       MakeChampionLine(Game.Champion.AllTimeName, Game.Champion.AllTimeScore, AllTimeFixed)),
        {{"0;35", std::string(5, ' ') + Repeat(Glyph::Horizontal1, 70)}},
        ChampionPieces("Last Months Champion ",
                       MakeChampionLine(Game.Champion.LastMonthName, Game.Champion.LastMonthScore, LastMonthFixed)),
        {{"0;35", Repeat(Glyph::Horizontal2, 79)}},
        {{"0;36", " Rank       Players                  Monthly            Last             Days"}},
        {{"0;36", "  ##         Name                     Score            Played           Played"}},
        {{"0;35", Repeat(Glyph::Horizontal2, 79)}},
    };
    const size_t listed = std::min(ranking.size(), ListedPlayers);
    for (size_t i = 1; i <= listed; ++i) {
        StandingRow row = MakeStandingRow(i, players[ranking[i - 1]]);
        lines.push_back({{"1;37", " " + row.rank},
                         {"1;36", row.name},
                         {"1;37", row.score},
                         {"0;31", row.lastPlayed},
                         {"1;33", row.days}});
    }
    lines.push_back({{"0;35", Repeat(Glyph::UpperHalf, 79)}});
    return lines;
}

// Another node may be writing the same bulletin at this moment: the
// bulletin that stays is the one read last, so that it shows every save
// made before it, and one made from an earlier reading is dropped.  Run as
// root, a bulletin goes only into a folder nobody else can write.
void WriteBulletin(const std::string& path, const std::vector<std::string>& lines, int64_t readAt) {
    auto share = Session.MultiNode ? platform::Share::Exclusive : platform::Share::None;
    TrappedUse([&] {
        UnlessRefused([&] {
            platform::RefuseWhereOthersMayChange(path);
            platform::ReplaceTextLinesUnlessNewer(path, lines, readAt, share);
        });
    });
}

void WriteScoreCards(const std::vector<PlayerRecord>& players, const std::vector<size_t>& ranking, int64_t readAt) {
    const std::vector<Line> card = ScoreCard(players, ranking);
    std::vector<std::string> ansi = {Esc + "[2J"}, plain = {"\f"};
    for (const Line& line : card) {
        ansi.push_back(Render(line, true));
        plain.push_back(Render(line, false));
    }
    ansi.push_back(Esc + "[0m");
    WriteBulletin(Session.AnsiBulletinPath, ansi, readAt);
    WriteBulletin(Session.AsciiBulletinPath, plain, readAt);
}

}  // namespace

void WriteBulletins() {
    const bool bulletins = !Session.AnsiBulletinPath.empty() && !Session.AsciiBulletinPath.empty();
    if (!bulletins && Session.WebPagePath.empty()) return;
    // Taken before reading: every save finished by now is in what is read.
    const int64_t readAt = platform::StampNow();
    // A session that ends before the daily check (a hang-up at the first
    // screen of a new game directory) has no standings to publish, and must
    // not leave an empty champion file behind by looking.
    if (!ReadChampionIfMade()) return;
    const std::vector<PlayerRecord> players = ReadPlayers(RecordCount::Nearest);
    const std::vector<size_t> ranking = RankPlayers(players);
    if (bulletins) WriteScoreCards(players, ranking, readAt);
    // The web page's own folder may fail it: after the bulletins, which the
    // board shows its callers.
    WriteWebPage({players, ranking}, readAt);
}

