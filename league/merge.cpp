#include "league/merge.h"

#include <algorithm>
#include <numeric>

std::vector<LeagueEntry> RankEntries(std::vector<BoardPacket>& boards) {
    std::vector<LeagueEntry> entries;
    size_t total = 0;
    for (const BoardPacket& b : boards) total += b.entries.size();
    entries.reserve(total);
    for (size_t i = 0; i < boards.size(); ++i) {
        for (LeagueEntry& e : boards[i].entries) {
            entries.push_back(std::move(e));
            entries.back().board = static_cast<uint32_t>(i);
        }
        boards[i].entries = {};
    }
    // The order is found on (score, place) pairs, then the entries are put
    // in it: far less to move than the entries themselves.
    std::vector<std::pair<Money, uint32_t>> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) order[i] = {entries[i].score, static_cast<uint32_t>(i)};
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;  // equal scores keep their order
    });
    std::vector<LeagueEntry> ranked;
    ranked.reserve(entries.size());
    for (const auto& [score, at] : order) ranked.push_back(std::move(entries[at]));
    return ranked;
}

Packet MergeTable(std::vector<BoardPacket> month, const std::vector<BoardPacket>& monthBefore) {
    Packet table;
    table.kind = PacketKind::Table;
    for (const BoardPacket& b : month) table.boards.push_back({b.from, b.boardName});
    table.entries = RankEntries(month);
    // Only the first of last month matters: the best of each board, ranked.
    std::vector<BoardPacket> bests;
    for (const BoardPacket& b : monthBefore) {
        if (b.entries.empty()) continue;
        auto best = std::max_element(b.entries.begin(), b.entries.end(), [](const LeagueEntry& x, const LeagueEntry& y) {
            return x.score < y.score;  // the first of equal ones
        });
        bests.push_back({b.from, b.boardName, {*best}});
    }
    std::vector<LeagueEntry> ranked = RankEntries(bests);
    // A month whose best has no points has no champion.
    if (!ranked.empty() && ranked[0].score > 0) {
        table.hasChampion = true;
        table.championScore = ranked[0].score;
        table.championName = ranked[0].name;
        table.championBoard = bests[ranked[0].board].boardName;
    }
    return table;
}

bool SameStandings(const Packet& a, const Packet& b) {
    auto sameEntry = [](const LeagueEntry& x, const LeagueEntry& y) {
        return x.board == y.board && x.score == y.score && x.days == y.days && x.lastDay == y.lastDay &&
               x.name == y.name;
    };
    // A receipt that says the same of a newer packet is no change: else every
    // member's export would send a new table to every member.
    auto sameReceipt = [](const Receipt& x, const Receipt& y) {
        return x.member == y.member && x.taken == y.taken && x.note == y.note;
    };
    auto sameBoard = [](const LeagueBoard& x, const LeagueBoard& y) { return x.address == y.address && x.name == y.name; };
    return a.month == b.month && a.leagueName == b.leagueName && a.hasChampion == b.hasChampion &&
           a.championScore == b.championScore && a.championName == b.championName &&
           a.championBoard == b.championBoard &&
           std::equal(a.boards.begin(), a.boards.end(), b.boards.begin(), b.boards.end(), sameBoard) &&
           std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(), sameEntry) &&
           std::equal(a.receipts.begin(), a.receipts.end(), b.receipts.begin(), b.receipts.end(), sameReceipt);
}
