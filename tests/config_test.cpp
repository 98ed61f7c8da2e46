// Reading the configuration file, the numbers in it, and the time allowance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "door/calendar.h"
#include "door/config.h"
#include "door/session.h"
#include "tests/harness.h"

namespace {

TEST(NumericValue, DecimalHexadecimalAndNothing) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {{"2", 2},        {"  31", 31},    {"&H2F8", 760},  {"&h3f8", 1016}, {"12abc", 12},
                 {"abc", 0},      {"", 0},         {"-4", -4},      {"&H", 0},       {"%TRVPORTID%", 0},
                 {"99999999999", 2147483647},      {"1 2", 1}};
    for (const auto& c : cases) EXPECT_EQ(NumericValue(c.text), c.value) << c.text;
    EXPECT_EQ(NumericValue16("70000"), 32767);
}

class ConfigTest : public DoorTest {
protected:
    void Read() {
        ResetSession();
        Session.BaseName = "SKARNVLD";
        Session.ConfigPath = "SKARNVLD.CFG";
        ReadConfiguration();
        if (Session.MultiNode) ExpandEnvironment();
        SplitPortLine();
    }
};

TEST_F(ConfigTest, LinesIntoTheSession) {
    dir.WriteConfig({{1, "  &H2F8/3 "}, {2, "y"}, {3, " Fjord BBS "}, {5, "DOOR.SYS"}, {6, "C:\\BBS\\"},
                     {11, std::string(60, 'c')}});
    Read();
    EXPECT_EQ(Session.PortText, "&H2F8");
    EXPECT_EQ(NumericValue(Session.PortText), 0x2F8);
    EXPECT_EQ(NumericValue(Session.IrqText), 3);
    EXPECT_TRUE(Session.MultiNode);
    EXPECT_EQ(Session.BbsName, "Fjord BBS");
    EXPECT_EQ(Session.DropFilePath, "C:\\BBS\\DOOR.SYS");
    EXPECT_EQ(Session.CommentLine, std::string(50, 'c'));
    dir.WriteConfig({{1, "2"}, {2, "YES"}});
    Read();
    EXPECT_FALSE(Session.MultiNode);
    EXPECT_EQ(Session.PortText, "2");
    EXPECT_EQ(Session.IrqText, "");
}

TEST_F(ConfigTest, EnvironmentReferencesOnlyInMultiNode) {
    setenv("TRVNODEID", "2", 1);
    setenv("SKPORT", " ", 1);
    dir.WriteConfig({{1, "%SKPORT%"}, {2, "Y"}, {5, "DOOR.SYS"}, {6, "C:\\BBS\\NODE%TRVNODEID%\\"}});
    Read();
    EXPECT_EQ(Session.DropFilePath, "C:\\BBS\\NODE2\\DOOR.SYS");
    EXPECT_EQ(Session.NodeText, "2");
    EXPECT_EQ(Session.PortText, "%SKPORT%");  // a blank value leaves the line
    unsetenv("TRVNODEID");
    Read();
    EXPECT_EQ(Session.DropFilePath, "C:\\BBS\\NODE%TRVNODEID%\\DOOR.SYS");
    EXPECT_EQ(Session.NodeText, "");
    dir.WriteConfig({{1, "%X"}, {2, "N"}, {6, "C:\\NODE%TRVNODEID%\\"}});
    Read();  // no expansion at all, so the lone "%" is no error either
    EXPECT_EQ(Session.PortText, "%X");
    // Line 1 is replaced whole; only the first pair of signs is expanded.
    setenv("SKPORT", "3/5", 1);
    setenv("SKNODE", "7", 1);
    dir.WriteConfig({{1, "COM%SKPORT%X"}, {2, "Y"}, {5, "DOOR.SYS"}, {6, "C:\\N%SKNODE%\\%SKNODE%\\"}});
    Read();
    EXPECT_EQ(Session.PortText, "3");
    EXPECT_EQ(Session.IrqText, "5");
    EXPECT_EQ(Session.DropFilePath, "C:\\N7\\%SKNODE%\\DOOR.SYS");
    unsetenv("SKPORT");
    unsetenv("SKNODE");
}

TEST_F(ConfigTest, LonePercentSignIsAConfigurationReadError) {
    dir.WriteFile("SKARNVLD.SLB", BuildLibrary({{1, "opening"}, {13, "CONFIG BROKEN"}}));
    const std::vector<std::pair<int, std::string>> cases[] = {{{1, "%TRVPORTID"}}, {{6, "C:\\NODE%\\"}}};
    for (const auto& lines : cases) {
        ResetSession();
        auto config = lines;
        config.push_back({2, "Y"});
        dir.WriteConfig(config);
        Run("LOCAL");
        EXPECT_EQ(Row(1), "CONFIG BROKEN") << lines[0].second;
        EXPECT_EQ(Session.ErrorStage, Stage::ReadingConfiguration);
    }
}

TEST(TimeAllowance, SetTimeLimit) {
    struct Case {
        double now;
        bool multiNode;
        int minutes;
        int minutesAfter;
        int32_t secondsAllowed, endTime, midnightMinutes;
    } cases[] = {
        {40000, false, 120, 99, 5935, 45935, 0},
        {23 * 3600 + 30 * 60, true, 60, 60, 1795, 86395, 30},
        {23 * 3600 + 30 * 60, false, 60, 60, 3595, 84600 + 3595, 0},
        {23 * 3600 + 50 * 60, false, 30, 30, 1795, 87595, 0},
    };
    for (const auto& c : cases) {
        fake::Script script;
        fake::Clock clock(script, c.now, "12-23-2026");
        ResetSession();
        platform::Host().clock = &clock;
        Session.MultiNode = c.multiNode;
        int minutes = c.minutes;
        SetTimeLimit(minutes);
        EXPECT_EQ(minutes, c.minutesAfter);
        EXPECT_EQ(Session.SecondsAllowed, c.secondsAllowed) << c.now;
        EXPECT_EQ(Session.EndTime, c.endTime) << c.now;
        EXPECT_EQ(Session.MidnightMinutes, c.midnightMinutes) << c.now;
        EXPECT_EQ(Session.ErrorStage, Stage::SettingTimeLimit);
        platform::Host().clock = nullptr;
    }
}

TEST(Pause, AcrossMidnightWaitsForTheNewDayFirst) {
    fake::Script script;
    fake::Clock clock(script, 86395, "12-23-2026");
    ResetSession();
    platform::Host().clock = &clock;
    Session.LocalMode = true;
    Pause(10, true);
    EXPECT_GE(clock.Now(), 5.0);
    EXPECT_LT(clock.Now(), 6.0);
    platform::Host().clock = nullptr;
}

TEST(Calendar, DaysOrdinalsAndMonths) {
    fake::Script script;
    fake::Clock clock(script, 0, "02-03-2000");
    platform::Host().clock = &clock;
    EXPECT_EQ(DaysInMonth(), 29);
    int day = 0;
    EXPECT_EQ(OrdinalText(day), "3rd");
    EXPECT_EQ(day, 3);
    int month = 0;
    EXPECT_EQ(MonthName(month), "February");
    EXPECT_EQ(month, 2);
    platform::Host().clock = nullptr;

    EXPECT_EQ(DaysInMonthOf(2, 1900), 28);
    EXPECT_EQ(DaysInMonthOf(2, 2023), 28);
    EXPECT_EQ(DaysInMonthOf(2, 2024), 29);
    EXPECT_EQ(DaysInMonthOf(12, 2026), 31);
    EXPECT_EQ(DaysInMonthOf(11, 2026), 30);
    struct Case {
        int day;
        const char* text;
    } ordinals[] = {{1, "1st"}, {2, "2nd"}, {4, "4th"}, {11, "11th"}, {12, "12th"}, {13, "13th"},
                    {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {31, "31st"}, {32, ""}, {-1, ""}};
    for (auto c : ordinals) EXPECT_EQ(OrdinalText(c.day), c.text) << c.day;
    int thirteen = 13;
    EXPECT_EQ(MonthName(thirteen), "");
}

}  // namespace
