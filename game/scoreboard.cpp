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

void WriteHere(int fg, const std::string& text) { PrintText(AtCursor, AtCursor, fg, Colour::Keep, text); }

void DrawChampion(int row, const std::string& title, const ChampionLine& line) {
    PrintText(row, line.column, Colour::Yellow, Colour::Keep, title);
    WriteHere(Colour::LightRed, "is ");
    WriteHere(Colour::LightCyan, line.name);
    WriteHere(Colour::LightRed, " with ");
    WriteHere(Colour::LightCyan, line.score);
}

void DrawHeader() {
    PrintText(1, 1, ClearWindow, Colour::Keep, "");
    PrintText(1, 20, Colour::LightMagenta, Colour::Keep, "- ");
    WriteHere(Colour::White, "The Skarnvolden Card Game Score Card");
    WriteHere(Colour::LightMagenta, " -");
    PrintText(2, 2, Colour::Magenta, Colour::Keep, Repeat(Glyph::UpperHalf, 78));
    DrawChampion(3, "All Time Champion ",
                 MakeChampionLine(Game.Champion.AllTimeName, Game.Champion.AllTimeScore, AllTimeFixed));
    PrintText(4, 5, Colour::Magenta, Colour::Keep, Repeat(Glyph::Horizontal1, 70));
    DrawChampion(5, "Last Months Champion ",
                 MakeChampionLine(Game.Champion.LastMonthName, Game.Champion.LastMonthScore, LastMonthFixed));
    PrintText(6, 2, Colour::Magenta, Colour::Keep, Repeat(Glyph::Horizontal2, 78));
    PrintText(7, 2, Colour::Cyan, Colour::Keep,
              "Rank       Players                  Monthly            Last             Days");
    PrintText(8, 2, Colour::Keep, Colour::Keep,
              " ##         Name                     Score            Played           Played");
    PrintText(9, 2, Colour::Magenta, Colour::Keep, Repeat(Glyph::Horizontal2, 78));
    PrintText(20, 2, Colour::Keep, Colour::Keep, Repeat(Glyph::UpperHalf, 78));
}

void DrawRow(int row, size_t rank, const PlayerRecord& player) {
    StandingRow shown = MakeStandingRow(rank, player);
    PrintText(row, 2, Colour::White, Colour::Keep, shown.rank);
    WriteHere(Colour::LightCyan, shown.name);
    WriteHere(Colour::White, shown.score);
    WriteHere(Colour::LightRed, shown.lastPlayed);
    WriteHere(Colour::Yellow, shown.days);
}

void ClearPrompt() { PrintText(PromptRow, PromptColumn, Colour::Keep, Colour::Keep, std::string(28, ' ')); }

// The page prompt; true when the caller aborts the listing.
bool AbortAtPagePrompt() {
    PrintText(PromptRow, PromptColumn, Colour::LightRed, Colour::Keep, "*** ");
    WriteHere(Colour::Magenta, "[ ]ontinue   [ ]bort ");
    WriteHere(Colour::LightRed, "***");
    PrintText(PromptRow, 31, Colour::White, Colour::Keep, "C");
    PrintText(PromptRow, 44, Colour::Keep, Colour::Keep, "A");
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
            PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Black, "");
            ClearLines(10, 1, 19);
        }
    }
    PrintText(PromptRow, PromptColumn, Colour::White, Colour::Keep, "Press any key to continue...");
    InputKey(InputKind::AlphaNumeric);
    ClearPrompt();
}
