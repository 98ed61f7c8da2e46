// The game's records on disk: the two layouts, the daily check and the
// change of month (also after a node died in the middle of it), finding and
// adding players, saving, and the wait for another node's change of month.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "door/config.h"
#include "door/errortrap.h"
#include "door/session.h"
#include "game/records.h"
#include "tests/harness.h"

namespace {

const std::string Marker = "SKARNVLD.TMP";

std::string Field(const std::string& text, size_t width) { return layout::FieldText(text, width); }

std::string Record(const std::string& name, Money points, int16_t days = 1, int16_t extra = 0,
                   const std::string& last = "12-01-2026", const std::string& map = std::string(31, 'O')) {
    PlayerRecord p;
    p.Name = name;
    p.MonthlyScore = points * MoneyPerPoint;
    p.DaysPlayed = days;
    p.ExtraDaysToday = extra;
    p.LastPlayed = last;
    p.DayMap = map;
    return EncodePlayerRecord(p);
}

// A day map with "X" on the given days.
std::string Map(std::initializer_list<int> played) {
    std::string map(31, 'O');
    for (int day : played) map[static_cast<size_t>(day - 1)] = 'X';
    return map;
}

ChampionRecord Champ(const std::string& stamp, int16_t checkDay, const std::string& lastName = "Oct Champ",
                     Money lastPoints = 300) {
    ChampionRecord c;
    c.LastMonthName = Field(lastName, 30);
    c.LastMonthScore = lastPoints * MoneyPerPoint;
    c.MonthStamp = stamp;
    c.Reserved = 0x4242;  // another writer's value, to be kept
    c.AllTimeName = Field("Old Hero", 30);
    c.AllTimeScore = 900 * MoneyPerPoint;
    c.CheckDay = checkDay;
    return c;
}

// Another node's hold on a file: an flock of its own.
class OtherNode {
public:
    OtherNode(const std::string& name, int op) : fd_(open(name.c_str(), O_RDWR)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(flock(fd_, op | LOCK_NB), 0);
    }
    ~OtherNode() { Release(); }
    void Release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The fake clock, on a date of the test's choosing, counting the door's
// one-second pauses and acting after each (another node finishing its work).
class TestClock : public fake::Clock {
public:
    TestClock(fake::Script& script, std::string date) : fake::Clock(script, 16 * 3600 + 42 * 60, std::move(date)) {}
    void Wait(double seconds, const std::vector<int>& fds) override {
        fake::Clock::Wait(seconds, fds);
        if (seconds < 0.5) return;  // the rest of a share retry, not a pause
        ++pauses;
        if (afterPause) afterPause(pauses);
    }
    int pauses = 0;
    std::function<void(int pauses)> afterPause;
};

class RecordsTest : public DoorTest {
protected:
    RecordsTest() {
        ResetGame();
        Session.GameTitle = "The Skarnvolden Card Game";
        Session.BaseName = "SKARNVLD";
        Session.LocalMode = true;
        Session.CallerName = "Erik the Red";
        platform::Host().console.SetWindow(1, 23);
        SetDate("12-23-2026");
    }
    ~RecordsTest() override { ResetGame(); }

    void SetDate(const std::string& date) {
        dated = std::make_unique<TestClock>(script, date);
        platform::Host().clock = dated.get();
    }

    void WriteChampion(const ChampionRecord& c) const { dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(c)); }
    ChampionRecord ReadChampionFile() const {
        std::string bytes = dir.ReadFile("SKARNVLD.CHP");
        EXPECT_EQ(bytes.size(), 90u);
        return DecodeChampionRecord(bytes);
    }
    void WritePlayers(const std::vector<std::string>& records, const std::string& tail = "") const {
        std::string bytes;
        for (const auto& r : records) bytes += r;
        dir.WriteFile("SKARNVLD.DAT", bytes + tail);
    }

    std::unique_ptr<TestClock> dated;
};

void ExpectChampion(const ChampionRecord& got, const ChampionRecord& want) {
    EXPECT_EQ(got.LastMonthName, want.LastMonthName);
    EXPECT_EQ(got.LastMonthScore, want.LastMonthScore);
    EXPECT_EQ(got.MonthStamp, want.MonthStamp);
    EXPECT_EQ(got.Reserved, want.Reserved);
    EXPECT_EQ(got.AllTimeName, want.AllTimeName);
    EXPECT_EQ(got.AllTimeScore, want.AllTimeScore);
    EXPECT_EQ(got.CheckDay, want.CheckDay);
}

// ---- Layouts -------------------------------------------------------------

TEST(RecordLayout, PlayerRecordOffsets) {
    std::string bytes = Field("Erik the Red", 30);
    bytes += std::string("\x20\x4b\xbc\x00\x00\x00\x00\x00", 8);  // 1234 points
    bytes += std::string("\x02\x01", 2);                          // 258 days
    bytes += std::string("\xfe\xff", 2);                          // -2
    bytes += "12-23-2026";
    bytes += "XO" + std::string(29, 'O');
    ASSERT_EQ(bytes.size(), 83u);
    PlayerRecord p = DecodePlayerRecord(bytes);
    EXPECT_EQ(p.Name, Field("Erik the Red", 30));
    EXPECT_EQ(p.MonthlyScore, 1234 * MoneyPerPoint);
    EXPECT_EQ(p.DaysPlayed, 258);
    EXPECT_EQ(p.ExtraDaysToday, -2);
    EXPECT_EQ(p.LastPlayed, "12-23-2026");
    EXPECT_EQ(p.DayMap, "XO" + std::string(29, 'O'));
    EXPECT_EQ(EncodePlayerRecord(p), bytes);

    p.MonthlyScore = -1;
    EXPECT_EQ(EncodePlayerRecord(p).substr(30, 8), std::string(8, '\xff'));
}

TEST(RecordLayout, ChampionRecordOffsets) {
    std::string bytes = Field("No Champ", 30) + std::string(8, '\0') + "12-01-2026" + std::string("\x34\x12", 2) +
                        Field("Nobody", 30) + std::string("\x10\x27\x00\x00\x00\x00\x00\x00", 8) +
                        std::string("\x17\x00", 2);
    ASSERT_EQ(bytes.size(), 90u);
    ChampionRecord c = DecodeChampionRecord(bytes);
    EXPECT_EQ(c.LastMonthName, Field("No Champ", 30));
    EXPECT_EQ(c.LastMonthScore, 0);
    EXPECT_EQ(c.MonthStamp, "12-01-2026");
    EXPECT_EQ(c.Reserved, 0x1234);
    EXPECT_EQ(c.AllTimeName, Field("Nobody", 30));
    EXPECT_EQ(c.AllTimeScore, 10000);
    EXPECT_EQ(c.CheckDay, 23);
    EXPECT_EQ(EncodeChampionRecord(c), bytes);

    // A short file reads as zeros where it ends.
    ChampionRecord part = DecodeChampionRecord(bytes.substr(0, 60));
    EXPECT_EQ(part.AllTimeName, Field("Nobody", 30).substr(0, 10) + std::string(20, '\0'));
    EXPECT_EQ(part.AllTimeScore, 0);
    EXPECT_EQ(part.CheckDay, 0);
}

TEST(RecordLayout, TextIsCutOrPaddedAndReadBackWhole) {
    PlayerRecord p;
    p.Name = std::string(35, 'N');
    p.LastPlayed = "1-2";
    p.DayMap = "XXO";
    std::string bytes = EncodePlayerRecord(p);
    EXPECT_EQ(bytes.substr(0, 30), std::string(30, 'N'));
    EXPECT_EQ(bytes.substr(42, 10), "1-2       ");
    EXPECT_EQ(bytes.substr(52, 31), "XXO" + std::string(28, ' '));
    // Stored bytes, zeros included, come back as they are.
    std::string zeros(83, '\0');
    EXPECT_EQ(EncodePlayerRecord(DecodePlayerRecord(zeros)), zeros);
}

// ---- Ranking -------------------------------------------------------------

// The exchange sort the month's order is defined by: neighbours swapped
// when the first is strictly lower, each pass ending where the previous
// pass made its last exchange.
std::string ExchangeSorted(std::string file) {
    const size_t n = file.size() / 83;
    auto score = [&](size_t i) { return DecodePlayerRecord(file.substr(i * 83, 83)).MonthlyScore; };
    for (size_t limit = n; limit > 1;) {
        size_t last = 0;
        for (size_t i = 0; i + 1 < limit; ++i) {
            if (score(i) < score(i + 1)) {
                std::string a = file.substr(i * 83, 83);
                file.replace(i * 83, 83, file.substr((i + 1) * 83, 83));
                file.replace((i + 1) * 83, 83, a);
                last = i + 1;
            }
        }
        limit = last;
    }
    return file;
}

TEST(Ranking, SameOrderAsTheExchangeSort) {
    std::mt19937 random(7);
    for (size_t count : {0u, 1u, 2u, 5u, 300u}) {
        std::string file;
        std::vector<PlayerRecord> players;
        for (size_t i = 0; i < count; ++i) {
            // Few distinct scores, so that ties are everywhere; one negative.
            Money points = static_cast<Money>(random() % 6) * 100 - (i == 3 ? 1000 : 0);
            file += Record("P" + std::to_string(i), points);
            players.push_back(DecodePlayerRecord(file.substr(i * 83)));
        }
        const std::string tail = "a part record";
        EXPECT_EQ(SortPlayerFile(file + tail), ExchangeSorted(file) + tail) << count;

        std::vector<size_t> rank = RankPlayers(players);
        std::string ranked;
        for (size_t i : rank) ranked += EncodePlayerRecord(players[i]);
        EXPECT_EQ(ranked, ExchangeSorted(file)) << count;
    }
}

TEST(Ranking, EqualScoresKeepFileOrder) {
    std::vector<PlayerRecord> players(3);
    players[0].MonthlyScore = 500;
    players[1].MonthlyScore = 700;
    players[2].MonthlyScore = 500;
    EXPECT_EQ(RankPlayers(players), (std::vector<size_t>{1, 0, 2}));
}

// ---- The daily check -------------------------------------------------------

TEST_F(RecordsTest, FirstRunMakesTheChampionFileAndNothingElse) {
    WritePlayers({Record("Old Timer", 50)});
    dir.WriteFile(Marker, "x");
    DailyCheck();
    ChampionRecord fresh;
    fresh.LastMonthName = Field("No Champ", 30);
    fresh.MonthStamp = "12-01-2026";
    fresh.Reserved = NewChampionReserved;
    fresh.AllTimeName = Field("Nobody", 30);
    fresh.CheckDay = 23;
    ExpectChampion(ReadChampionFile(), fresh);
    ExpectChampion(Game.Champion, fresh);
    EXPECT_FALSE(dir.Exists("SKARNVLD.DAT"));
    EXPECT_TRUE(dir.Exists(Marker));
    EXPECT_EQ(Game.Today, 23);
    EXPECT_EQ(Game.PlayDay, 23);
}

TEST_F(RecordsTest, EmptyChampionFileCountsAsMissing) {
    dir.WriteFile("SKARNVLD.CHP", "");
    DailyCheck();
    EXPECT_EQ(ReadChampionFile().AllTimeName, Field("Nobody", 30));
}

TEST_F(RecordsTest, NewDayOfTheSameMonthOnlyRecordsTheDay) {
    WriteChampion(Champ("12-01-2026", 22));
    WritePlayers({Record("Erik the Red", 500)});
    const std::string players = dir.ReadFile("SKARNVLD.DAT");
    dir.WriteFile(Marker, "Temp File For Multi-Node Maintenance.\r\n");
    DailyCheck();
    ChampionRecord want = Champ("12-01-2026", 23);
    ExpectChampion(ReadChampionFile(), want);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), players);
    EXPECT_FALSE(dir.Exists(Marker));

    const std::string after = dir.ReadFile("SKARNVLD.CHP");
    DailyCheck();
    EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), after);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), players);
}

TEST_F(RecordsTest, WhenTheMonthRollsOver) {
    struct Case {
        const char* what;
        const char* stamp;
        int16_t checkDay;
        const char* date;
        bool rolls;
        bool waits = false;  // far ahead: nothing is written until the date has held
    };
    const Case cases[] = {
        // The day the check last ran for is the 5th of November: the 5th of
        // December is another date, and its change of month is not put off.
        {"next month, same day number as the last check", "11-05-2026", 5, "12-05-2026", true},
        {"next month, another day", "11-05-2026", 5, "12-06-2026", true},
        {"twelve months later, another day", "12-01-2025", 9, "12-23-2026", false, true},
        {"a new year", "12-01-2026", 31, "01-01-2027", true},
    };
    for (const Case& c : cases) {
        SetDate(c.date);
        WriteChampion(Champ(c.stamp, c.checkDay));
        WritePlayers({Record("Erik the Red", 500)});
        const std::string before = dir.ReadFile("SKARNVLD.CHP");
        DailyCheck();
        ChampionRecord got = ReadChampionFile();
        EXPECT_EQ(dir.Exists("SKARNVLD.DAT"), !c.rolls) << c.what;
        EXPECT_EQ(got.LastMonthName, Field(c.rolls ? "Erik the Red" : "Oct Champ", 30)) << c.what;
        EXPECT_EQ(got.MonthStamp, c.rolls ? std::string(c.date) : std::string(c.stamp)) << c.what;
        if (c.waits) EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), before) << c.what;
        else EXPECT_EQ(got.CheckDay, Game.Today) << c.what;
    }
}

// The month on file against dates a clock set back or far ahead gives, and
// a real gap of months: the month only moves forward, and a date more than
// a month ahead only once it has held for a day.
TEST_F(RecordsTest, TheMonthMovesOnlyForwardAndFarOnlyOnceTheDateHeld) {
    struct Look {
        const char* date;
        double monotonic;
        const char* boot = "boot 1";
    };
    struct Case {
        const char* what;
        const char* stamp;  // the month on file, its CheckDay the 20th
        std::vector<Look> looks;
        int rollsAt;  // the look that changes the month, -1 for none
        int notes;
        const char* noted;  // in the last note: the months it names
        bool waiting = false;  // a date far ahead is still waiting to hold
    };
    const Case cases[] = {
        {"a boot dated 1970, then corrected", "12-01-2026", {{"01-01-1970", 10}, {"12-24-2026", 3600}}, -1, 1,
         "before the month on file, December 2026: January 1970"},
        {"a step back across the month's end", "01-01-2027", {{"12-31-2026", 500}, {"01-01-2027", 531}}, -1, 1,
         "before the month on file, January 2027: December 2026"},
        {"2038 by mistake, put right the same day", "12-01-2026", {{"01-19-2038", 100}, {"12-20-2026", 7300}}, -1, 1,
         "after the month on file, December 2026: January 2038"},
        {"2038 again weeks later counts afresh", "12-01-2026",
         {{"01-19-2038", 100}, {"12-24-2026", 200}, {"01-19-2038", 3e6}}, -1, 2, "January 2038", true},
        {"2038, then 1970, then 2038 again counts afresh", "12-01-2026",
         {{"01-19-2038", 100}, {"01-01-1970", 200}, {"01-19-2038", 3e6}}, -1, 3, "January 2038", true},
        {"months without a call: taken once held a day", "12-01-2026", {{"03-10-2027", 100}, {"03-11-2027", 86500}},
         1, 1, "March 2027"},
        {"the same across a restart of the machine", "12-01-2026",
         {{"03-10-2027", 100}, {"03-11-2027", 50, "boot 2"}}, 1, 1, "March 2027"},
        {"an ordinary change of month", "11-01-2026", {{"12-01-2026", 100}}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        std::remove("SKARNVLD.ERR");
        std::remove("SKARNVLD.MTH");
        WriteChampion(Champ(c.stamp, 20));
        WritePlayers({Record("Astrid", 500, 3), Record("Bjorn", 700, 4, 1), Record("Erik the Red", 300)});
        const std::string players = dir.ReadFile("SKARNVLD.DAT");
        for (size_t i = 0; i < c.looks.size(); ++i) {
            SetDate(c.looks[i].date);
            dated->SetMonotonic(c.looks[i].monotonic);
            dated->bootName = c.looks[i].boot;
            DailyCheck();
            const ChampionRecord got = ReadChampionFile();
            const bool rolled = c.rollsAt >= 0 && static_cast<int>(i) >= c.rollsAt;
            EXPECT_EQ(dir.Exists("SKARNVLD.DAT"), !rolled) << c.what << ", look " << i;
            if (!rolled) {
                EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), players) << c.what << ", look " << i;
            }
            EXPECT_EQ(got.LastMonthName, Field(rolled ? "Bjorn" : "Oct Champ", 30)) << c.what << ", look " << i;
            EXPECT_EQ(got.LastMonthScore, (rolled ? 700 : 300) * MoneyPerPoint) << c.what << ", look " << i;
            EXPECT_EQ(got.MonthStamp, rolled ? c.looks[static_cast<size_t>(c.rollsAt)].date : c.stamp)
                << c.what << ", look " << i;
            EXPECT_EQ(got.AllTimeName, Field("Old Hero", 30)) << c.what;
            EXPECT_EQ(got.AllTimeScore, 900 * MoneyPerPoint) << c.what;
            EXPECT_EQ(got.Reserved, 0x4242) << c.what;
        }
        // Nothing of a far date is kept once a month is taken or the date is back.
        EXPECT_EQ(dir.Exists("SKARNVLD.MTH"), c.waiting) << c.what;
        std::vector<std::string> notes;
        std::istringstream err(dir.ReadFile("SKARNVLD.ERR"));
        for (std::string line; std::getline(err, line);)
            if (line.find(" NOTE on ") != std::string::npos) notes.push_back(line);
        ASSERT_EQ(static_cast<int>(notes.size()), c.notes) << c.what;
        if (!notes.empty()) {
            EXPECT_NE(notes.back().find(c.noted), std::string::npos) << notes.back();
        }
    }
}

// Calls on a quiet board's calendar, one after another: each caller's day
// and, after the last call, the month on file and who is in it.  A new
// month that begins on the day number of the last check, a clock years
// ahead or set back and then put right, a machine without a clock battery
// that booted in 1970 (or in the year before this release), a game an
// earlier release set up in 1970.
TEST_F(RecordsTest, TheCalendarOfAQuietBoard) {
    struct Call {
        const char* date;
        double monotonic;  // seconds: a day and more between calls where it counts
        const char* caller;
        bool fresh;  // a regular game of the day, not "Already Played Today"
    };
    struct Case {
        const char* what;
        const char* stamp;  // the month on file, its CheckDay the 20th; "" for a new game directory
        std::vector<std::string> players;
        std::vector<Call> calls;
        const char* stampAfter;
        const char* lastMonthAfter;
        std::vector<const char*> namesAfter;  // the player file, in order
        const char* noted = "";  // in SKARNVLD.ERR
    };
    const std::string early = Record("EARLY BIRD", 0, 1, 0, "01-01-1970", Map({1}));
    const std::string alice = Record("ALICE", 0, 1, 0, "12-20-2026", Map({20}));
    const Case cases[] = {
        {"a new month on the last check's day number", "", {},
         {{"01-10-2027", 0, "ALICE", true}, {"02-10-2027", 100, "ALICE", true}, {"02-10-2027", 200, "BOB", true},
          {"02-11-2027", 90000, "BOB", true}},
         "02-10-2027", "ALICE", {"ALICE", "BOB"}},
        {"a new game directory that first sees 1970", "", {},
         {{"01-01-1970", 0, "EARLY BIRD", true}, {"12-24-2026", 100, "ALICE", true},
          {"12-25-2026", 90000, "BOB", true}, {"12-26-2026", 180000, "EARLY BIRD", true}},
         "12-01-2026", "No Champ", {"EARLY BIRD", "ALICE", "BOB"},
         "takes its month from the first real date"},
        {"an earlier release's game set up in 1970", "01-01-1970", {early},
         {{"12-24-2026", 100, "ALICE", true}, {"12-25-2026", 90000, "EARLY BIRD", true}},
         "12-01-2026", "Oct Champ", {"EARLY BIRD", "ALICE"}},
        {"the year before this release is not taken as a month", "11-01-2025", {alice},
         {{"12-05-2025", 100, "BOB", true}, {"12-05-2025", 200, "BOB", false}},
         "11-01-2025", "Oct Champ", {"ALICE", "BOB"}, "before this release was made (01-01-2026)"},
        {"years ahead, then put right the same day", "12-01-2026", {alice},
         {{"12-24-2030", 100, "ALICE", true}, {"12-24-2030", 200, "ALICE", false},
          {"12-24-2026", 3600, "ALICE", true}},
         "12-01-2026", "Oct Champ", {"ALICE"}, "after the month on file"},
        {"set back a month, then put right", "12-01-2026", {alice},
         {{"11-24-2026", 100, "ALICE", true}, {"12-24-2026", 3600, "ALICE", true},
          {"12-24-2026", 3700, "ALICE", false}},
         "12-01-2026", "Oct Champ", {"ALICE"}, "before the month on file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* file : {"SKARNVLD.CHP", "SKARNVLD.DAT", "SKARNVLD.ERR", "SKARNVLD.MTH"}) std::remove(file);
        if (*c.stamp) WriteChampion(Champ(c.stamp, 20));
        if (!c.players.empty()) WritePlayers(c.players);
        for (const Call& call : c.calls) {
            SetDate(call.date);
            dated->SetMonotonic(call.monotonic);
            Session.CallerName = call.caller;
            DailyCheck();
            LoadPlayer();
            EXPECT_EQ(Game.FreshDay, call.fresh) << call.caller << " on " << call.date;
        }
        const ChampionRecord got = ReadChampionFile();
        EXPECT_EQ(got.MonthStamp, c.stampAfter);
        EXPECT_EQ(got.LastMonthName, Field(c.lastMonthAfter, 30));
        std::vector<std::string> names;
        for (const PlayerRecord& p : ReadPlayers()) names.push_back(TrimBlanks(p.Name));
        EXPECT_EQ(names, std::vector<std::string>(c.namesAfter.begin(), c.namesAfter.end()));
        EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find(c.noted), std::string::npos) << dir.ReadFile("SKARNVLD.ERR");
    }
}

TEST_F(RecordsTest, ChangeOfMonthNamesTheFirstOfTheTiedHighest) {
    WriteChampion(Champ("11-03-2026", 30));
    WritePlayers({Record("Astrid", 500), Record("Bjorn", 700), Record("Erik the Red", 700), Record("Dagny", 100)});
    dir.WriteFile(Marker, "x");
    DailyCheck();
    ChampionRecord want = Champ("12-23-2026", 23, "Bjorn", 700);
    ExpectChampion(ReadChampionFile(), want);
    ExpectChampion(Game.Champion, want);
    EXPECT_FALSE(dir.Exists("SKARNVLD.DAT"));
    EXPECT_FALSE(dir.Exists(Marker));

    // Everybody starts the month anew.
    LoadPlayer();
    EXPECT_EQ(Game.RecordNumber, 1);
    EXPECT_EQ(Game.Player.MonthlyScore, 0);
    EXPECT_EQ(Game.Player.DaysPlayed, 1);
}

TEST_F(RecordsTest, ChangeOfMonthWithoutPlayers) {
    WriteChampion(Champ("11-03-2026", 30));
    DailyCheck();
    ChampionRecord got = ReadChampionFile();
    EXPECT_EQ(got.LastMonthName, std::string(30, '\0'));
    EXPECT_EQ(got.LastMonthScore, 0);
    EXPECT_EQ(got.MonthStamp, "12-23-2026");
    EXPECT_FALSE(dir.Exists("SKARNVLD.DAT"));
}

// Every state a node can leave when killed during the change of month; the
// next daily check (on a single node, or on another node, which must not
// wait for the dead one) ends the same way.
TEST_F(RecordsTest, ChangeOfMonthResumesAfterANodeDied) {
    const std::string players = Record("Astrid", 500) + Record("Bjorn", 700) + Record("Erik the Red", 700);
    const ChampionRecord old = Champ("11-03-2026", 30);
    ChampionRecord named = old;
    named.LastMonthName = Field("Bjorn", 30);
    named.LastMonthScore = 700 * MoneyPerPoint;
    const ChampionRecord done = Champ("12-23-2026", 23, "Bjorn", 700);
    struct Case {
        const char* when;
        const std::string* dat;  // nullptr: no player file
        ChampionRecord champion;
    };
    const std::string sorted = SortPlayerFile(players);
    const Case cases[] = {
        {"before the rewrite", &players, old},
        {"after the rewrite", &sorted, old},
        {"after naming the champion", &sorted, named},
        {"after deleting the player file", nullptr, named},
    };
    for (bool multi : {false, true}) {
        for (const Case& c : cases) {
            Session.MultiNode = multi;
            WriteChampion(c.champion);
            if (c.dat) dir.WriteFile("SKARNVLD.DAT", *c.dat);
            dir.WriteFile(Marker, "Temp File For Multi-Node Maintenance.\r\n");
            const int pauses = dated->pauses;
            DailyCheck();
            ExpectChampion(ReadChampionFile(), done);
            EXPECT_FALSE(dir.Exists("SKARNVLD.DAT")) << c.when;
            EXPECT_FALSE(dir.Exists(Marker)) << c.when;
            EXPECT_EQ(dated->pauses, pauses) << c.when;  // nobody waited for the dead node
        }
    }
    // Killed before removing the marker: the month is done; the marker goes
    // with the next day's check.
    WriteChampion(done);
    dir.WriteFile(Marker, "Temp File For Multi-Node Maintenance.\r\n");
    DailyCheck();
    ExpectChampion(ReadChampionFile(), done);
    SetDate("12-24-2026");
    DailyCheck();
    EXPECT_EQ(ReadChampionFile().CheckDay, 24);
    EXPECT_EQ(ReadChampionFile().LastMonthName, Field("Bjorn", 30));
    EXPECT_FALSE(dir.Exists(Marker));
}

// ---- Finding and adding the caller -----------------------------------------

TEST_F(RecordsTest, NewPlayerIsAppendedWithTodayPlayed) {
    DailyCheck();
    LoadPlayer();
    EXPECT_EQ(Game.RecordNumber, 1);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), Record("Erik the Red", 0, 1, 0, "12-23-2026", Map({23})));
    EXPECT_EQ(Game.FreshDay, true);
    EXPECT_EQ(Game.MissedDays, 22);
    EXPECT_EQ(Game.AheadDays, 8);
}

TEST_F(RecordsTest, NameMatchesWithoutCaseOrTrailingBlanks) {
    WritePlayers({Record("Astrid", 10), Record("Erik the Red", 20, 1, 0, "12-23-2026", Map({23}))});
    const std::string before = dir.ReadFile("SKARNVLD.DAT");
    for (const char* caller : {"ERIK THE RED", "erik the red", "Erik the Red   "}) {
        Session.CallerName = caller;
        Game.Today = 23;
        LoadPlayer();
        EXPECT_EQ(Game.RecordNumber, 2) << caller;
        EXPECT_EQ(Game.Player.MonthlyScore, 20 * MoneyPerPoint) << caller;
        EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), before) << caller;
    }
}

TEST_F(RecordsTest, NameLongerThanTheFieldIsFoundAgain) {
    Session.CallerName = "Sigurd Hring, Lord of the Western Isles";
    DailyCheck();
    LoadPlayer();
    LoadPlayer();
    EXPECT_EQ(Game.RecordNumber, 1);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT").size(), 83u);
    EXPECT_EQ(Game.Player.Name, "Sigurd Hring, Lord of the West");
}

TEST_F(RecordsTest, ReturningCaller) {
    struct Case {
        const char* what;
        const char* date;
        std::string stored, after;
        bool fresh;
        int16_t missed, ahead;
    };
    const Case cases[] = {
        {"already played today", "12-23-2026", Record("Erik the Red", 40, 2, 1, "12-23-2026", Map({20, 23})),
         Record("Erik the Red", 40, 2, 1, "12-23-2026", Map({20, 23})), false, 21, 8},
        // The date alone says so, even with today not marked in the map.
        {"played today, map unmarked", "12-23-2026", Record("Erik the Red", 40, 2, 1, "12-23-2026", Map({20})),
         Record("Erik the Red", 40, 2, 1, "12-23-2026", Map({20})), false, 22, 8},
        // Day 12 played ahead on the 10th: the 12th brings no fresh day and
        // leaves the 10th's date and extra-day count alone.
        {"reaching a day played ahead", "12-12-2026", Record("Erik the Red", 40, 2, 1, "12-10-2026", Map({10, 12})),
         Record("Erik the Red", 40, 2, 1, "12-10-2026", Map({10, 12})), false, 10, 19},
        {"first play of a new day", "12-23-2026", Record("Erik the Red", 40, 3, 2, "12-20-2026", Map({18, 19, 20})),
         Record("Erik the Red", 40, 4, 0, "12-23-2026", Map({18, 19, 20, 23})), true, 19, 8},
        // Days ahead end with the month, not with the 31 places of the map.
        {"a 28-day month", "02-10-2026", Record("Erik the Red", 40, 1, 0, "02-03-2026", Map({3})),
         Record("Erik the Red", 40, 2, 0, "02-10-2026", Map({3, 10})), true, 8, 18},
    };
    for (const Case& c : cases) {
        SetDate(c.date);
        const std::string date = c.date;
        WriteChampion(Champ(date.substr(0, 2) + "-01-" + date.substr(6, 4), static_cast<int16_t>(std::stoi(date.substr(3, 2)))));
        WritePlayers({Record("Astrid", 10), c.stored});
        DailyCheck();
        LoadPlayer();
        EXPECT_EQ(Game.RecordNumber, 2) << c.what;
        EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), Record("Astrid", 10) + c.after) << c.what;
        EXPECT_EQ(EncodePlayerRecord(Game.Player), c.after) << c.what;
        EXPECT_EQ(Game.FreshDay, c.fresh) << c.what;
        EXPECT_EQ(Game.MissedDays, c.missed) << c.what;
        EXPECT_EQ(Game.AheadDays, c.ahead) << c.what;
    }
}

TEST_F(RecordsTest, PartRecordAtTheEndIsOverwritten) {
    WritePlayers({Record("Astrid", 10), Record("Bjorn", 20)}, std::string(40, '#'));
    Game.Today = 23;
    LoadPlayer();
    EXPECT_EQ(Game.RecordNumber, 3);
    std::string bytes = dir.ReadFile("SKARNVLD.DAT");
    EXPECT_EQ(bytes.size(), 3 * 83u);
    EXPECT_EQ(bytes.substr(166), Record("Erik the Red", 0, 1, 0, "12-23-2026", Map({23})));
}

// ---- Saving ------------------------------------------------------------------

TEST_F(RecordsTest, NothingToSaveBeforeARecordIsLoaded) {
    WriteChampion(Champ("12-01-2026", 23));
    const std::string before = dir.ReadFile("SKARNVLD.CHP");
    Game.Player.MonthlyScore = 5000 * MoneyPerPoint;
    SavePlayer();
    EXPECT_FALSE(dir.Exists("SKARNVLD.DAT"));
    EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), before);
}

TEST_F(RecordsTest, SaveAndTheAllTimeChampion) {
    struct Case {
        Money points;
        const char* champion;
        Money championPoints;
    };
    const Case cases[] = {{900, "Old Hero", 900}, {901, "Erik the Red", 901}, {-5, "Old Hero", 900}};
    for (const Case& c : cases) {
        WriteChampion(Champ("12-01-2026", 23));
        WritePlayers({Record("Astrid", 10), Record("Erik the Red", 20, 1, 0, "12-23-2026", Map({23}))});
        DailyCheck();
        LoadPlayer();
        Game.Player.MonthlyScore = c.points * MoneyPerPoint;
        SavePlayer();
        EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"),
                  Record("Astrid", 10) + Record("Erik the Red", c.points, 1, 0, "12-23-2026", Map({23})));
        ChampionRecord got = ReadChampionFile();
        EXPECT_EQ(got.AllTimeName, Field(c.champion, 30)) << c.points;
        EXPECT_EQ(got.AllTimeScore, c.championPoints * MoneyPerPoint) << c.points;
        EXPECT_EQ(Game.Champion.AllTimeScore, got.AllTimeScore) << c.points;
        EXPECT_EQ(got.Reserved, 0x4242) << c.points;
    }
}

// A session that began before another node rolled the month over: its
// record number now means somebody else, or nothing.
TEST_F(RecordsTest, SaveAfterTheMonthChangedElsewhere) {
    WriteChampion(Champ("12-01-2026", 23));
    WritePlayers({Record("Astrid", 10), Record("Erik the Red", 20, 1, 0, "12-23-2026", Map({23}))});
    Game.Today = 23;
    LoadPlayer();
    Game.Player.MonthlyScore = 950 * MoneyPerPoint;

    WritePlayers({Record("Bjorn", 5), Record("Dagny", 6)});
    const std::string newMonth = dir.ReadFile("SKARNVLD.DAT");
    SavePlayer();
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT"), newMonth);
    EXPECT_EQ(ReadChampionFile().AllTimeScore, 950 * MoneyPerPoint);  // the score was won all the same

    std::remove("SKARNVLD.DAT");
    SavePlayer();
    EXPECT_FALSE(dir.Exists("SKARNVLD.DAT"));
}

TEST_F(RecordsTest, ReadPlayersCountsWholeOrNearest) {
    WritePlayers({Record("Astrid", 10), Record("Bjorn", 20)}, std::string(42, 'x'));
    EXPECT_EQ(ReadPlayers().size(), 2u);
    std::vector<PlayerRecord> nearest = ReadPlayers(RecordCount::Nearest);
    ASSERT_EQ(nearest.size(), 3u);
    EXPECT_EQ(nearest[1].Name, Field("Bjorn", 30));
    EXPECT_EQ(nearest[2].Name, std::string(30, 'x'));
    EXPECT_EQ(nearest[2].LastPlayed, std::string(10, '\0'));  // past the end of the tail
    WritePlayers({Record("Astrid", 10)}, std::string(41, 'x'));
    EXPECT_EQ(ReadPlayers(RecordCount::Nearest).size(), 1u);
}

// ---- Several nodes -----------------------------------------------------------

class NodesTest : public RecordsTest {
protected:
    NodesTest() {
        Session.MultiNode = true;
        Session.LogSetting = "LOG";
        Session.SignOnLine = "IN: ERIK THE RED";
        WriteChampion(Champ("11-03-2026", 30));
        WritePlayers({Record("Astrid", 500)});
    }
};

// The other node's hold is shared here so that this node's first read gets
// through, as it does when it reads just before the other node takes the
// file; what counts is that this node cannot have the file to itself.
TEST_F(NodesTest, WaitsWhileAnotherNodeChangesTheMonth) {
    dir.WriteFile(Marker, "Temp File For Multi-Node Maintenance.\r\n");
    auto other = std::make_unique<OtherNode>("SKARNVLD.CHP", LOCK_SH);
    dated->afterPause = [&](int pauses) {
        if (pauses == 3) {
            std::remove(Marker.c_str());
            other.reset();
        }
    };
    const std::string before = dir.ReadFile("SKARNVLD.CHP");
    DailyCheck();
    // The other node has done (or is doing) the work: this one leaves it alone.
    EXPECT_EQ(dated->pauses, 3);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), before);
    EXPECT_TRUE(dir.Exists("SKARNVLD.DAT"));
}

TEST_F(NodesTest, GivesUpAfterFifteenSeconds) {
    dir.WriteFile(Marker, "Temp File For Multi-Node Maintenance.\r\n");
    OtherNode stuck("SKARNVLD.CHP", LOCK_SH);
    EXPECT_THROW(DailyCheck(), ProgramEnd);
    EXPECT_EQ(Session.ExitReason, MaintenanceTimeOut);
    EXPECT_EQ(dated->pauses, 15);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.LOG"),
              std::string(58, '=') + "\r\nIN: ERIK THE RED\r\nOUT: 16:42 Multi-Node Maintenance Time-Out\r\n");
    EXPECT_EQ(ExitReasonText(MaintenanceTimeOut), "Multi-Node Maintenance Time-Out");
    EXPECT_FALSE(dir.Exists("SKARNVLD.ERR"));
}

TEST_F(NodesTest, ABusyChampionFileWithoutTheMarkerIsAShareViolation) {
    auto other = std::make_unique<OtherNode>("SKARNVLD.CHP", LOCK_EX);
    dated->afterPause = [&](int pauses) {
        if (pauses == 2) other.reset();
    };
    DailyCheck();
    EXPECT_EQ(dated->pauses, 2);
    EXPECT_EQ(Session.ShareRetries, 0);
    EXPECT_EQ(ReadChampionFile().LastMonthName, Field("Astrid", 30));
}

TEST_F(NodesTest, PlayerFileInUseIsWaitedFor) {
    DailyCheck();
    WritePlayers({Record("Astrid", 500)});
    auto other = std::make_unique<OtherNode>("SKARNVLD.DAT", LOCK_SH);  // another node saving
    dated->afterPause = [&](int pauses) {
        if (pauses == 1) other.reset();
    };
    LoadPlayer();
    EXPECT_EQ(dated->pauses, 1);
    EXPECT_EQ(Game.RecordNumber, 2);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.DAT").size(), 2 * 83u);
}

// A save that does not beat the all-time champion never needs the
// champion file to itself: a node that is reading it (a score board, a
// bulletin) does not hold the save up.  A save that beats it waits for the
// file, then takes the title.
TEST_F(NodesTest, OnlyASaveThatBeatsTheChampionTakesTheChampionFile) {
    DailyCheck();
    LoadPlayer();
    auto reader = std::make_unique<OtherNode>("SKARNVLD.CHP", LOCK_SH);
    Game.Player.MonthlyScore = 900 * MoneyPerPoint;  // equal: no new champion
    SavePlayer();
    EXPECT_EQ(dated->pauses, 0);
    ASSERT_EQ(Game.RecordNumber, 1);  // the month has just changed: the caller is the first
    EXPECT_EQ(DecodePlayerRecord(dir.ReadFile("SKARNVLD.DAT").substr(0, 83)).MonthlyScore, 900 * MoneyPerPoint);
    EXPECT_EQ(ReadChampionFile().AllTimeName, Field("Old Hero", 30));

    dated->afterPause = [&](int pauses) {
        if (pauses == 1) reader.reset();
    };
    Game.Player.MonthlyScore = 901 * MoneyPerPoint;
    SavePlayer();
    EXPECT_EQ(dated->pauses, 1);
    EXPECT_EQ(ReadChampionFile().AllTimeName, Field("Erik the Red", 30));
    EXPECT_EQ(ReadChampionFile().AllTimeScore, 901 * MoneyPerPoint);
    EXPECT_EQ(Game.Champion.AllTimeScore, 901 * MoneyPerPoint);
}

// With the share waits of a real multi-node start, a file another node
// holds for a moment is waited for in the open itself: the node goes on
// as soon as the other lets go, without a pause or a retry counted.
TEST_F(NodesTest, FileHeldForAMomentIsWaitedForInTheOpen) {
    DailyCheck();
    WritePlayers({Record("Astrid", 500)});
    UseShareWaits();
    auto other = std::make_unique<OtherNode>("SKARNVLD.DAT", LOCK_EX);
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other->Release();
    });
    LoadPlayer();
    letGo.join();
    EXPECT_EQ(dated->pauses, 0);
    EXPECT_EQ(Session.ShareRetries, 0);
    EXPECT_EQ(Game.RecordNumber, 2);
    EXPECT_EQ(platform::LastLockWait(), 0);
}

// The main line runs the daily check after the title screen.
TEST_F(RecordsTest, SessionRunsTheDailyCheck) {
    ResetSession();
    platform::Host().clock = &clock;
    script.Console("x");
    script.Console(" ");
    script.Console("4");
    script.Console("y");
    Run("LOCAL");
    EXPECT_EQ(Session.ExitReason, 3);
    EXPECT_EQ(ReadChampionFile().CheckDay, 23);
}

}  // namespace
