#include "game/scoreboard.h"

#include <cctype>
#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "game/records.h"
#include "game/standings.h"

namespace {

constexpr int PageRows = 10;
constexpr int PromptRow = 21, PromptColumn = 26;

void WriteHere(int fg, const std::string& text) { PrintText(-1, -1, fg, -1, text); }

void DrawChampion(int row, const std::string& title, const ChampionLine& line) {
    PrintText(row, line.column, 14, -1, title);
    WriteHere(12, "is ");
    WriteHere(11, line.name);
    WriteHere(12, " with ");
    WriteHere(11, line.score);
}

void DrawHeader() {
    PrintText(1, 1, ClearWindow, -1, "");
    PrintText(1, 20, 13, -1, "- ");
    WriteHere(15, "The Skarnvolden Card Game Score Card");
    WriteHere(13, " -");
    PrintText(2, 2, 5, -1, Repeat(223, 78));
    DrawChampion(3, "All Time Champion ",
                 MakeChampionLine(Game.Champion.AllTimeName, Game.Champion.AllTimeScore, AllTimeFixed));
    PrintText(4, 5, 5, -1, Repeat(196, 70));
    DrawChampion(5, "Last Months Champion ",
                 MakeChampionLine(Game.Champion.LastMonthName, Game.Champion.LastMonthScore, LastMonthFixed));
    PrintText(6, 2, 5, -1, Repeat(205, 78));
    PrintText(7, 2, 3, -1, "Rank       Players                  Monthly            Last             Days");
    PrintText(8, 2, -1, -1, " ##         Name                     Score            Played           Played");
    PrintText(9, 2, 5, -1, Repeat(205, 78));
    PrintText(20, 2, -1, -1, Repeat(223, 78));
}

void DrawRow(int row, size_t rank, const PlayerRecord& player) {
    StandingRow shown = MakeStandingRow(rank, player);
    PrintText(row, 2, 15, -1, shown.rank);
    WriteHere(11, shown.name);
    WriteHere(15, shown.score);
    WriteHere(12, shown.lastPlayed);
    WriteHere(14, shown.days);
}

void ClearPrompt() { PrintText(PromptRow, PromptColumn, -1, -1, std::string(28, ' ')); }

// The page prompt; true when the caller aborts the listing.
bool AbortAtPagePrompt() {
    PrintText(PromptRow, PromptColumn, 12, -1, "*** ");
    WriteHere(5, "[ ]ontinue   [ ]bort ");
    WriteHere(12, "***");
    PrintText(PromptRow, 31, 15, -1, "C");
    PrintText(PromptRow, 44, -1, -1, "A");
    const std::string key = InputKey(InputKind::AlphaNumeric).text;
    return key.size() == 1 && std::toupper(static_cast<unsigned char>(key[0])) == 'A';
}

}  // namespace

void ShowScoreBoard(bool saveFirst) {
    if (saveFirst) SavePlayer();
    DrawHeader();
    // Read once and shown from memory: no file stays open while the caller
    // reads the pages (other nodes would give up waiting for it).
    const std::vector<PlayerRecord> players = ReadPlayers(RecordCount::Nearest);
    const std::vector<size_t> ranking = RankPlayers(players);
    const size_t n = ranking.size();
    int k = 0;
    for (size_t i = 1; i <= n; ++i) {
        ++k;
        DrawRow(k + 9, i, players[ranking[i - 1]]);
        if (i % PageRows == 0 && i < n) {
            if (AbortAtPagePrompt()) return;
            ClearPrompt();
            k = 0;
            PrintText(-1, -1, -1, 0, "");
            ClearLines(10, 1, 19);
        }
    }
    PrintText(PromptRow, PromptColumn, 15, -1, "Press any key to continue...");
    InputKey(InputKind::AlphaNumeric);
    ClearPrompt();
}
