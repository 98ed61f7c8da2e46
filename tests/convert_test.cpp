// sk40to41: the 88-byte champion record of release 4.0 into the 90-byte one,
// its two refusals, and the built program.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <sstream>

#include "convert/convert.h"
#include "game/champion_record.h"
#include "tests/harness.h"

namespace {

const std::string Title = "The Skarnvolden Card Game v4.0 to 4.1 update utility.\n\n";
const std::string Converted = Title +
                              "Renaming SKARNVLD.CHP to SKARNVLD.OLD\n\n"
                              "Updating SKARNVLD.CHP v4.0 to v4.1\n\n"
                              "File conversion complete...\n";
const std::string Reserved = [] {
    std::string bytes(2, '\0');
    layout::PutInt16(bytes, 0, NewChampionReserved);
    return bytes;
}();

std::string Blanked(const std::string& text, size_t width) { return layout::FieldText(text, width); }

// A release-4.0 record.
std::string OldRecord(const std::string& lastName, const std::string& lastScore, const std::string& stamp,
                      const std::string& allName, const std::string& allScore, const std::string& day) {
    return Blanked(lastName, 30) + lastScore + stamp + Blanked(allName, 30) + allScore + day;
}

class ConvertTest : public ::testing::Test {
protected:
    std::string Run() {
        std::ostringstream console, errors;
        EXPECT_EQ(RunConverter(console, errors, false), 0);
        EXPECT_EQ(errors.str(), "");
        return console.str();
    }
    GameDirectory dir;
};

TEST_F(ConvertTest, ConvertsFieldByField) {
    const std::string zero(8, '\0');
    const std::string score("\x40\x42\x0f\x00\x00\x00\x00\x00", 8);  // 100 points
    const std::string day("\x17\x00", 2);
    struct Case {
        const char* what;
        std::string old, converted;
    };
    const std::string fresh = OldRecord("No Champ", zero, "11-01-2026", "Nobody", zero, day);
    const std::string champs = OldRecord("Sigrid", score, "11-30-2026", "Erik the Red", score, day);
    const Case cases[] = {
        {"the default record", fresh,
         Blanked("No Champ", 30) + zero + "11-01-2026" + Reserved + Blanked("Nobody", 30) + zero + day},
        {"champions and scores", champs,
         Blanked("Sigrid", 30) + score + "11-30-2026" + Reserved + Blanked("Erik the Red", 30) + score + day},
        // 60 bytes: the end of the all-time name, its score and the day are zeros.
        {"a short file", fresh.substr(0, 60),
         Blanked("No Champ", 30) + zero + "11-01-2026" + Reserved + Blanked("Nobody", 30).substr(0, 12) +
             std::string(18, '\0') + zero + std::string(2, '\0')},
    };
    for (const Case& c : cases) {
        std::remove("SKARNVLD.OLD");
        dir.WriteFile("SKARNVLD.CHP", c.old);
        EXPECT_EQ(Run(), Converted) << c.what;
        EXPECT_EQ(dir.ReadFile("SKARNVLD.OLD"), c.old) << c.what;
        EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), c.converted) << c.what;
    }
}

// A file in the new layout already (the game's own, or one converted whose
// .OLD was since removed) would come out with its fields shifted: it is
// left as it is, and the console says why.
TEST_F(ConvertTest, AFileInTheNewLayoutIsLeftAlone) {
    const std::string score("\x40\x42\x0f\x00\x00\x00\x00\x00", 8);
    const std::string current = Blanked("Sigrid", 30) + score + "11-30-2026" + std::string("\x34\x12", 2) +
                                Blanked("Erik", 30) + score + std::string("\x17\x00", 2);
    ASSERT_EQ(current.size(), 90u);
    for (const std::string& file : {current, current + "trailing"}) {
        dir.WriteFile("SKARNVLD.CHP", file);
        EXPECT_EQ(Run(), Title + "SKARNVLD.CHP holds " + std::to_string(file.size()) +
                             " bytes, more than the 88 of a v4.0 file:\n"
                             "it is in the v4.1 layout already (90 bytes) and is left as it is.\n"
                             "Nothing was changed.\n");
        EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), file);
        EXPECT_FALSE(dir.Exists("SKARNVLD.OLD"));
    }
}

TEST_F(ConvertTest, SecondRunStopsAndChangesNothing) {
    dir.WriteFile("SKARNVLD.CHP", OldRecord("No Champ", std::string(8, '\0'), "11-01-2026", "Nobody",
                                            std::string(8, '\0'), std::string("\x17\x00", 2)));
    Run();
    const std::string chp = dir.ReadFile("SKARNVLD.CHP"), old = dir.ReadFile("SKARNVLD.OLD");
    EXPECT_EQ(Run(), Title +
                         "SKARNVLD.OLD already exists.\n\n"
                         "Remove or Rename file and try again...\n"
                         "Program Aborting...\n");
    EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), chp);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.OLD"), old);
}

TEST_F(ConvertTest, NoChampionFile) {
    EXPECT_EQ(Run(), Title + "SKARNVLD.CHP file not found.\nProgram Aborted...\n");
    EXPECT_FALSE(dir.Exists("SKARNVLD.CHP"));
    EXPECT_FALSE(dir.Exists("SKARNVLD.OLD"));
}

// Files copied from a DOS machine may have come over in lower case; the
// game finds them, so the converter does.
TEST_F(ConvertTest, FindsFilesWhateverTheirCase) {
    dir.WriteFile("skarnvld.chp", std::string(88, 'a'));
    EXPECT_EQ(Run(), Converted);
    EXPECT_EQ(dir.ReadFile("skarnvld.chp").size(), 90u);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.OLD"), std::string(88, 'a'));

    std::remove("SKARNVLD.OLD");
    dir.WriteFile("skarnvld.old", "kept");
    EXPECT_NE(Run().find("SKARNVLD.OLD already exists."), std::string::npos);
}

// A new file that cannot be written (here: past a file-size limit, which
// holds for every user) ends the run with exit code 1 and an error report;
// the old data stays under the .OLD name and no part record is left.
TEST_F(ConvertTest, FailedWriteIsReported) {
    const std::string old(88, 'q');
    dir.WriteFile("SKARNVLD.CHP", old);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 50;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::ostringstream console, errors;
    int code = RunConverter(console, errors, false);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(console.str(), Title + "Renaming SKARNVLD.CHP to SKARNVLD.OLD\n\nUpdating SKARNVLD.CHP v4.0 to v4.1\n\n");
    EXPECT_NE(errors.str().find("SKARNVLD.CHP"), std::string::npos);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.OLD"), old);
    EXPECT_FALSE(dir.Exists("SKARNVLD.CHP"));
}

TEST_F(ConvertTest, ClearsAConsoleInGreyOnBlack) {
    std::ostringstream console, errors;
    RunConverter(console, errors, true);
    EXPECT_EQ(console.str(), "\x1b[0;37;40m\x1b[2J\x1b[H" + Title + "SKARNVLD.CHP file not found.\nProgram Aborted...\n");
}

// The program takes no arguments: one it does not know (a sysop's --help
// habit, a typing slip) is answered with its use and converts nothing.
TEST_F(ConvertTest, AnArgumentItDoesNotKnowChangesNothing) {
    struct Case {
        const char* arguments;
        int status;
        const char* shown;
    } cases[] = {
        {"--help", 0, "Usage: sk40to41\n"},
        {"--version", 0, "sk40to41 (The Skarnvolden Card Game) 4.1\n"},
        {"-h", 2, "sk40to41: it takes no arguments (\"-h\"); nothing was changed\n"},
        {"--dry-run", 2, "Usage: sk40to41\n"},
        {"SKARNVLD.CHP", 2, "it takes no arguments (\"SKARNVLD.CHP\")"},
        {"--help --version", 2, "Usage: sk40to41\n"},
    };
    const std::string old(88, 'z');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        dir.WriteFile("SKARNVLD.CHP", old);
        FILE* out = popen((std::string(SK40TO41_BINARY " ") + c.arguments + " 2>&1").c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
        const int status = pclose(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << text;
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        EXPECT_EQ(text.find("Renaming"), std::string::npos) << text;
        EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), old);
        EXPECT_FALSE(dir.Exists("SKARNVLD.OLD"));
    }
}

TEST_F(ConvertTest, TheProgram) {
    dir.WriteFile("SKARNVLD.CHP", std::string(88, 'z'));
    FILE* out = popen(SK40TO41_BINARY " 2>&1", "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    EXPECT_EQ(pclose(out), 0);
    EXPECT_EQ(text, Converted);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.CHP"), std::string(48, 'z') + Reserved + std::string(40, 'z'));
}

}  // namespace
