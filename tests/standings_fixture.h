// A game session ready for the score board, the bulletins and the closing
// to be called directly, with helpers that write the game's record files.
#pragma once

#include <string>
#include <vector>

#include "door/session.h"
#include "game/records.h"
#include "tests/harness.h"

// A stored player: name padded to its field, whole points.
inline PlayerRecord Record(const std::string& name, int64_t points, const std::string& lastPlayed = "12-20-2026",
                           int16_t days = 1) {
    PlayerRecord p;
    p.Name = layout::FieldText(name, playerlayout::NameWidth);
    p.MonthlyScore = points * MoneyPerPoint;
    p.DaysPlayed = days;
    p.ExtraDaysToday = 0;
    p.LastPlayed = lastPlayed;
    p.DayMap = std::string(playerlayout::DayMapWidth, 'O');
    return p;
}

// What a new champion file holds, checked this month on the 23rd.
inline ChampionRecord NewChampion() {
    ChampionRecord c;
    c.LastMonthName = layout::FieldText("No Champ", championlayout::NameWidth);
    c.MonthStamp = "12-01-2026";
    c.AllTimeName = layout::FieldText("Nobody", championlayout::NameWidth);
    c.CheckDay = 23;
    return c;
}

class StandingsTest : public DoorTest {
protected:
    StandingsTest() {
        ResetGame();
        Started();
        Session.AnsiBulletinPath = "SKSCORES.ANS";
        Session.AsciiBulletinPath = "SKSCORES.ASC";
        WriteChampion(NewChampion());
        Game.Champion = NewChampion();
    }
    ~StandingsTest() override { ResetGame(); }

    void WriteChampion(const ChampionRecord& c) const { dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(c)); }
    void WritePlayers(const std::vector<PlayerRecord>& players, const std::string& tail = "") const {
        std::string bytes;
        for (const auto& p : players) bytes += EncodePlayerRecord(p);
        dir.WriteFile("SKARNVLD.DAT", bytes + tail);
    }
    // Text placed at columns of an 80-column row, trailing blanks trimmed as Row() gives it.
    static std::string Placed(const std::vector<std::pair<int, std::string>>& pieces) {
        std::string row(80, ' ');
        for (const auto& [col, text] : pieces) row.replace(static_cast<size_t>(col - 1), text.size(), text);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        return row;
    }
};
