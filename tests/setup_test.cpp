// The setup program's form and the field editor it shares with the player
// data editor.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/session.h"
#include "sysop/fieldedit.h"
#include "tests/harness.h"

namespace {

const std::string Up("\0H", 2), Down("\0P", 2), Left("\0K", 2), Right("\0M", 2);
const std::string Home("\0G", 2), End("\0O", 2), Ins("\0R", 2), Del("\0S", 2), F1("\0;", 2);
const std::string Esc = "\x1b", Enter = "\r";

// Splits a text file into its CR LF lines.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "text after the last CR LF";
    return lines;
}

class SetupTest : public DoorTest {
protected:
    void Keys(std::initializer_list<std::string> keys) {
        for (const auto& key : keys) Type(key);
    }
    // Every character a key of its own; extended keys whole.
    void Type(const std::string& keys) {
        if (keys.size() == 2 && keys[0] == '\0') {
            script.Console(keys);
            return;
        }
        for (char c : keys) script.Console(std::string(1, c));
    }
    void EnterTimes(int n) {
        for (int i = 0; i < n; ++i) script.Console(Enter);
    }
    std::vector<std::string> Config(const std::string& name = "SKARNVLD.CFG") { return CrLfLines(dir.ReadFile(name)); }
    // Untrimmed cells of a row.
    std::string RowFrom(int row, int col, size_t length) const {
        return platform::Host().console.RowText(row).substr(static_cast<size_t>(col - 1), length);
    }
};

TEST_F(SetupTest, NewFileSavedWithoutTyping) {
    std::remove("SKARNVLD.CFG");
    Keys({" ", Esc, "y"});  // the key ends the "not found" pause
    Run("SETUP");
    EXPECT_EQ(dir.ReadFile("SKARNVLD.CFG"), "\r\n\r\n\r\n\r\n\r\n\\\r\nNOLOG\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    const std::string rule = "  ===---===---===---===---===---===---===---===---===---===---===---===---===";
    EXPECT_EQ(Row(1), rule);
    EXPECT_EQ(Row(2), "    NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE!");
    EXPECT_EQ(Row(3), rule);
    EXPECT_EQ(Row(5), "       and may be edited with any word processer or text editor.");
    EXPECT_EQ(Row(9), rule);
    EXPECT_EQ(Row(13), "");
    EXPECT_EQ(Cell(1, 3).attr, 7);
}

// Passes waits on, and keeps rows 18 and 19 as they are when a pause of
// three seconds begins.
class WatchedClock : public platform::Clock {
public:
    explicit WatchedClock(platform::Clock& inner) : inner_(inner) {}
    double Now() override { return inner_.Now(); }
    std::string Date() override { return inner_.Date(); }
    double Monotonic() override { return inner_.Monotonic(); }
    std::string BootName() override { return inner_.BootName(); }
    void Wait(double seconds, const std::vector<int>& fds) override {
        if (seconds > 2.9 && seconds <= 3.0) {
            const auto& console = platform::Host().console;
            seen.push_back({console.RowText(18), console.RowText(19)});
        }
        inner_.Wait(seconds, fds);
    }
    std::vector<std::pair<std::string, std::string>> seen;

private:
    platform::Clock& inner_;
};

TEST_F(SetupTest, NotesWhilePausing) {
    std::remove("SKARNVLD.CFG");
    WatchedClock watched(clock);
    platform::Host().clock = &watched;
    script.Console(Esc, 5);  // after the "not found" pause has run out
    Keys({"y"});
    Run("SETUP");
    platform::Host().clock = &clock;
    ASSERT_EQ(watched.seen.size(), 2u);
    // Columns 3 on (the help frame is in columns 2 and 79).
    EXPECT_EQ(watched.seen[0].first.substr(2, 61), std::string(14, ' ') + "Configuration File Not Found, Editing New File" + " ");
    const std::string note = "Writing SKARNVLD.CFG configuration file for The Skarnvolden Card Game...";  // 72 characters
    EXPECT_EQ(watched.seen[1].first.substr(2, 75), " " + note + "  ");  // from column 40 - 36
    EXPECT_EQ(watched.seen[1].second.substr(2, 52), std::string(23, ' ') + "Configuration file written." + "  ");
    EXPECT_TRUE(dir.Exists("SKARNVLD.CFG"));
}

TEST_F(SetupTest, EveryFieldLandsOnItsLine) {
    std::remove("SKARNVLD.CFG");
    Type(" ");
    for (const char* typed : {"my bbs", "ann", "y", "&h3f8/4", "y", "pcb", "door.sys", "c:\\bbs", "c:\\b.asc",
                              "ans", "2", "20", "  for Ann  "}) {
        Type(typed);
        Type(Enter);
    }
    Keys({Esc, "Y"});
    Run("SETUP");
    // Lines 1 to 13: port, multi-node, BBS, sysop, drop file, its directory,
    // log, bulletins, BBS type, comment, extra days, play-ahead day.
    EXPECT_EQ(Config(), (std::vector<std::string>{"&H3F8/4", "Y", "my bbs", "ann", "DOOR.SYS", "C:\\BBS\\", "LOG",
                                                  "C:\\B.ASC", "C:\\B.ANS", "pcb", "for Ann", "2", "20"}));
}

// The door tells the sysop to run SETUP for a configuration it cannot read:
// SETUP then starts on it, with what is there.
TEST_F(SetupTest, StartsOnAConfigurationTheDoorCannotRead) {
    struct Case {
        const char* note;
        std::string file;
    } cases[] = {
        {"five lines", "2\r\nN\r\nFjord BBS\r\nAnn\r\nDOOR.SYS\r\n"},
        {"an unpaired % in line 1", "%TRVPORT\r\nY\r\nFjord BBS\r\nAnn\r\nDOOR.SYS\r\nC:\\\r\nLOG\r\nA\r\nB\r\nT\r\nC\r\n"},
    };
    for (const auto& c : cases) {
        ResetSession();
        platform::Host().console = platform::Console();
        dir.WriteFile("SKARNVLD.CFG", c.file);
        Keys({Esc, "y"});
        Run("SETUP");
        const auto lines = Config();
        ASSERT_EQ(lines.size(), 13u) << c.note;
        EXPECT_EQ(lines[2], "Fjord BBS") << c.note;
        EXPECT_EQ(lines[4], "DOOR.SYS") << c.note;
        EXPECT_FALSE(dir.Exists("SKARNVLD.ERR")) << c.note;
    }
}

TEST_F(SetupTest, LoadedFileFillsTheForm) {
    struct Case {
        const char* logLine;
        char shown;
    } cases[] = {{"log", 'Y'}, {"LOG", 'Y'}, {" Log ", 'Y'}, {"NOLOG", 'N'}, {"", 'N'}, {"Y", 'N'}, {"LOGS", 'N'}};
    for (const auto& c : cases) {
        ResetSession();
        platform::Host().console = platform::Console();
        dir.WriteConfig({{7, c.logLine}});
        EXPECT_THROW(Run("SETUP"), fake::ScriptExhausted);
        EXPECT_EQ(Cell(4, 70).ch, c.shown) << c.logLine;
        EXPECT_EQ(Cell(4, 70).attr, 0x50);
    }
    EXPECT_EQ(RowFrom(2, 21, 40), "The Skarnvolden Card Hall" + std::string(15, ' '));
    EXPECT_EQ(Cell(2, 21).attr, 112);  // field 1 is being edited
    EXPECT_EQ(Cell(2, 60).attr, 112);
    EXPECT_EQ(Cell(3, 21).attr, 0x50);
    EXPECT_EQ(RowFrom(4, 38, 1), "1");
    EXPECT_EQ(RowFrom(5, 30, 10), "BBS       ");  // no board named: the closing line fits any
    EXPECT_EQ(RowFrom(5, 62, 8), "DOOR.SYS");
    EXPECT_EQ(RowFrom(9, 36, 2), "2 ");
    EXPECT_EQ(RowFrom(10, 36, 2), "20");
    EXPECT_EQ(RowFrom(16, 19, 45), "Enter the name of your Bulletin Board System.");
    EXPECT_EQ(Cell(16, 19).attr, 7);
    EXPECT_EQ(platform::Host().console.CursorRow(), 2);
    EXPECT_EQ(platform::Host().console.CursorCol(), 21);
}

TEST_F(SetupTest, BbsNumberTurnsIntoItsNameAndDropFile) {
    struct Case {
        const char* typed;
        const char* type;
        const char* dropFile;
        const char* directory;
    } cases[] = {
        {"6", "QuickBBS", "DORINFO1.DEF", "C:\\BBS\\"},
        {" 1 ", "Wildcat", "DOOR.SYS", "C:\\WC30\\WCWORK\\NODE1\\"},
        {"2", "Wildcat", "CALLINFO.BBS", "C:\\BBS\\"},
        {"10", "WWIV", "CHAIN.TXT", "C:\\BBS\\"},
        {"18", "Renegade", "DOOR.SYS", "C:\\BBS\\"},
        {"19", "19", "DOOR.SYS", "C:\\BBS\\"},
        {"0", "0", "DOOR.SYS", "C:\\BBS\\"},
        {"Mystic", "Mystic", "DOOR.SYS", "C:\\BBS\\"},
    };
    for (const auto& c : cases) {
        ResetSession();
        dir.WriteConfig({{5, "DOOR.SYS"}, {6, "C:\\BBS\\"}, {10, ""}});
        EnterTimes(5);
        Keys({c.typed, Enter, Esc, "y"});
        Run("SETUP");
        auto lines = Config();
        ASSERT_EQ(lines.size(), 13u);
        EXPECT_EQ(lines[9], c.type) << c.typed;
        EXPECT_EQ(lines[4], c.dropFile) << c.typed;
        EXPECT_EQ(lines[5], c.directory) << c.typed;
    }
    // On the form the name replaces the number, and the drop file shows at once.
    ResetSession();
    dir.WriteConfig({{5, "DOOR.SYS"}, {10, ""}});
    EnterTimes(5);
    Keys({"6", Enter});
    EXPECT_THROW(Run("SETUP"), fake::ScriptExhausted);
    EXPECT_EQ(RowFrom(5, 30, 15), "QuickBBS       ");
    EXPECT_EQ(Cell(5, 30).attr, 0x50);
    EXPECT_EQ(RowFrom(5, 62, 12), "DORINFO1.DEF");
    EXPECT_EQ(Cell(5, 62).attr, 112);
}

TEST_F(SetupTest, FirstBulletinPrefillsTheSecond) {
    struct Case {
        const char* ansiLine;
        const char* expected;  // line 9 after typing "ans" in field 10
    } cases[] = {
        {"", "C:\\BBS\\BULL.ANS"},  // pre-filled, the edit starts after the dot
        {"OLD.ANS", "ANS.ANS"},     // a second bulletin already there is left alone
    };
    for (const auto& c : cases) {
        ResetSession();
        dir.WriteConfig({{8, ""}, {9, c.ansiLine}});
        EnterTimes(8);
        Keys({"c:\\bbs\\bull.asc", Enter, "ans", Esc, "y"});
        Run("SETUP");
        auto lines = Config();
        ASSERT_EQ(lines.size(), 13u);
        EXPECT_EQ(lines[7], "C:\\BBS\\BULL.ASC");
        EXPECT_EQ(lines[8], c.expected) << c.ansiLine;
    }
    ResetSession();
    dir.WriteConfig({{8, ""}, {9, ""}});
    EnterTimes(8);
    Keys({"c:\\bbs\\bull.asc", Enter});
    EXPECT_THROW(Run("SETUP"), fake::ScriptExhausted);
    EXPECT_EQ(RowFrom(7, 32, 15), "C:\\BBS\\BULL.ASC");
    // Taken before the first is upper-cased; the second is upper-cased when left.
    EXPECT_EQ(RowFrom(8, 32, 13), "c:\\bbs\\bull. ");
    EXPECT_EQ(platform::Host().console.CursorRow(), 8);
    EXPECT_EQ(platform::Host().console.CursorCol(), 44);
}

TEST_F(SetupTest, FieldsWrapAround) {
    // Up from field 1 reaches field 13 (the comment); Enter there goes back to field 1.
    Keys({Up, "Z", Enter, "Q", Esc, "y"});
    Run("SETUP");
    auto lines = Config();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[10], "Zull up a bench by the fire and try your luck!");
    EXPECT_EQ(lines[2], "Qhe Skarnvolden Card Hall");
}

TEST_F(SetupTest, EscapeAtTheQuestionGoesBackToTheField) {
    const std::string before = dir.ReadFile("SKARNVLD.CFG");
    Keys({Enter, Enter, Esc});
    EXPECT_THROW(Run("SETUP"), fake::ScriptExhausted);
    EXPECT_EQ(RowFrom(13, 18, 45), "   Save configuration file [Y]es / [N]o ?    ");
    EXPECT_EQ(Cell(13, 18).attr, 0x5F);
    EXPECT_EQ(RowFrom(16, 3, 76), std::string(76, ' '));  // the help is cleared while the question waits

    ResetSession();
    Keys({Enter, Enter, Esc, Esc});
    EXPECT_THROW(Run("SETUP"), fake::ScriptExhausted);
    EXPECT_EQ(RowFrom(13, 18, 45), "[\x18] Up   [\x19] Down   [DEL] Delete   [ESC] Quit");
    EXPECT_EQ(Cell(13, 18).attr, 0x5F);
    EXPECT_EQ(RowFrom(15, 10, 14), "This Door Game");  // field 3's help again
    EXPECT_EQ(Cell(4, 21).attr, 112);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.CFG"), before);
}

TEST_F(SetupTest, AnsweringNoWritesNothing) {
    const std::string before = dir.ReadFile("SKARNVLD.CFG");
    Keys({"XYZ", Esc, "x", "n"});  // keys other than the three answers are ignored
    Run("SETUP");
    EXPECT_EQ(dir.ReadFile("SKARNVLD.CFG"), before);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), "") << row;
}

TEST_F(SetupTest, FileNameComesFromTheCommandTail) {
    struct Case {
        bool configMissing;
        const char* tail;
        const char* written;
    } cases[] = {
        {false, "SETUP NODE2.CFG", "NODE2.CFG"},
        {false, "setup   node3.cfg ", "NODE3.CFG"},
        {true, "NODE4.CFG SETUP", "NODE4.CFG"},
        {false, "SETUP", "SKARNVLD.CFG"},
        // Started because the door's configuration is missing: the door's own file.
        {true, "LOCAL", "SKARNVLD.CFG"},
    };
    const std::string original = dir.ReadFile("SKARNVLD.CFG");
    for (const auto& c : cases) {
        ResetSession();
        dir.WriteFile("SKARNVLD.CFG", original);
        if (c.configMissing) std::remove("SKARNVLD.CFG");
        Keys({" ", Esc, "y"});  // " " ends the "not found" pause of a new file, or types a blank
        Run(c.tail);
        ASSERT_TRUE(dir.Exists(c.written)) << c.tail;
        EXPECT_EQ(Config(c.written).size(), 13u);
        if (std::string(c.written) != "SKARNVLD.CFG") {
            EXPECT_EQ(dir.Exists("SKARNVLD.CFG"), !c.configMissing) << c.tail;
            if (!c.configMissing) {
                EXPECT_EQ(dir.ReadFile("SKARNVLD.CFG"), original) << c.tail;
            }
        }
    }
}

TEST_F(SetupTest, LongLoadedLineStaysWholeUnlessEdited) {
    const std::string path = "C:\\BBS\\NODES\\FIRST\\DROPFILES\\FOR\\THE\\CARD\\GAME\\";  // 45 characters
    dir.WriteConfig({{6, path}});
    EnterTimes(8);  // through field 8 untouched
    Keys({Esc, "y"});
    Run("SETUP");
    EXPECT_EQ(Config()[5], path);

    // Edited, it is the field's 40 characters.
    ResetSession();
    dir.WriteConfig({{6, path}});
    EnterTimes(7);
    Keys({"D", Enter, Esc, "y"});
    Run("SETUP");
    EXPECT_EQ(Config()[5], "D" + path.substr(1, 39) + "\\");
}

// A drop folder left alone is saved as it was: a Linux path keeps its
// letter case and its closing "/" (no "\" after it); one without a closing
// separator gets the kind it is written with.
TEST_F(SetupTest, AnUnchangedDropFolderIsSavedAsItWas) {
    struct Case {
        const char* loaded;
        const char* saved;
    } cases[] = {
        {"/var/games/skarnvld/calls/%SKARNVLD_NODE%/", "/var/games/skarnvld/calls/%SKARNVLD_NODE%/"},  // 42
        {"/srv/bbs/node1/", "/srv/bbs/node1/"},
        {"/srv/bbs/node1", "/srv/bbs/node1/"},
        {"C:\\BBS\\", "C:\\BBS\\"},
        {"C:\\BBS", "C:\\BBS\\"},
        {"NODE1", "NODE1\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaded);
        ResetSession();
        dir.WriteConfig({{6, c.loaded}, {8, "/srv/www/bull.asc"}});
        EnterTimes(9);  // through field 9 untouched
        Keys({Esc, "y"});
        Run("SETUP");
        EXPECT_EQ(Config()[5], c.saved);
        EXPECT_EQ(Config()[7], "/srv/www/bull.asc");
    }
}

// A loaded line longer than its field: below the help box, while the field
// is edited, the sysop reads how long it is and what typing there does.
TEST_F(SetupTest, ALineLongerThanItsFieldIsToldBelowTheHelp) {
    dir.WriteConfig({{6, "/var/games/skarnvld/calls/%SKARNVLD_NODE%/"}});
    EnterTimes(7);
    EXPECT_THROW(Run("SETUP"), fake::ScriptExhausted);
    EXPECT_EQ(Row(24), "  Line 6 holds 42 characters; the field shows its first 40.");
    EXPECT_EQ(Row(25), "  Left as it is, the line is kept whole; edited here, it is cut to 40.");
    EXPECT_EQ(Cell(24, 3).attr, 0x0E);

    ResetSession();
    platform::Host().console = platform::Console();
    EnterTimes(8);  // on to field 9, whose line fits
    EXPECT_THROW(Run("SETUP"), fake::ScriptExhausted);
    EXPECT_EQ(Row(24), "");
    EXPECT_EQ(Row(25), "");
}

// The field editor on its own.
class FieldEditTest : public DoorTest {
protected:
    void Keys(const std::vector<std::string>& keys) {
        for (const auto& key : keys) script.Console(key);
    }
};

TEST_F(FieldEditTest, EditingKeys) {
    struct Case {
        const char* initial;
        FieldKind option;
        std::vector<std::string> keys;
        const char* result;
        int ended;
    } cases[] = {
        {"abc  ", FieldKind::Any, {"x", "y", Enter}, "xyc  ", Key::Enter},  // overtype
        {"abc  ", FieldKind::Any, {Ins, "x", "y", Esc}, "xyabc", Key::Escape},
        {"abcde", FieldKind::Any, {Ins, "x", Enter}, "abcde", Key::Enter},  // nothing falls off a full field
        {"abcde", FieldKind::Any, {Del, Del, Enter}, "cde  ", Key::Enter},
        {"abcde", FieldKind::Any, {Right, Right, "\b", Enter}, "acde ", Key::Enter},
        {"abcde", FieldKind::Any, {"\b", Left, Enter}, "abcde", Key::Enter},  // nothing before the start
        {"ab   ", FieldKind::Any, {End, "c", Enter}, "abc  ", Key::Enter},
        {"abc", FieldKind::Any, {End, "z", Enter}, "abz", Key::Enter},  // End on a full field: its last place
        {"abc", FieldKind::Any, {Right, Right, Home, "x", Enter}, "xbc", Key::Enter},
        {"abc", FieldKind::Any, {"w", "x", "y", "z", Enter}, "wxz", Key::Enter},  // the cursor stops at the end
        {"   ", FieldKind::Any, {"a", "b", Enter}, "ab ", Key::Enter},
        {"    ", FieldKind::Upper, {"a", "b", "1", "-", Enter}, "AB1-", Key::Enter},
        {"     ", FieldKind::Digits, {"1", "a", "2", "-", " ", "3", Enter}, "123  ", Key::Enter},
        {"12-23-2026", FieldKind::Digits, {"1", "2", "2", "2", Enter}, "12-22-2026", Key::Enter},  // hyphens stay
        {"abc", FieldKind::Any, {"\t", "\x01", "x", Enter}, "xbc", Key::Enter},  // control codes refused
        {"abc", FieldKind::Any, {"x", Up}, "xbc", ExtendedCode(Scan::Up)},
        {"abc", FieldKind::Any, {Down}, "abc", ExtendedCode(Scan::Down)},
        {"abc", FieldKind::Any, {F1}, "abc", 256 + ';'},
        {"abc", FieldKind::Any, {std::string("\0Q", 2)}, "abc", 256 + 'Q'},  // Page Down
    };
    for (const auto& c : cases) {
        Keys(c.keys);
        std::string text = c.initial;
        EXPECT_EQ(FieldEdit(text, 5, 10, 112, c.option), c.ended) << c.initial;
        EXPECT_EQ(text, c.result) << c.initial;
        EXPECT_TRUE(script.Empty());
    }
}

TEST_F(FieldEditTest, DrawsInItsAttributeAndStartsWhereAsked) {
    std::string text = "ab   ";
    SetEditStart(3);
    Keys({"c", Enter});
    FieldEdit(text, 7, 20, 112, FieldKind::Any);
    EXPECT_EQ(text, "abc  ");
    EXPECT_EQ(Row(7), std::string(19, ' ') + "abc");
    EXPECT_EQ(Cell(7, 20).attr, 112);
    EXPECT_EQ(Cell(7, 24).attr, 112);
    EXPECT_EQ(Cell(7, 25).attr, 7);
    // The start holds for one edit only.
    Keys({"x", Enter});
    FieldEdit(text, 7, 20, 112, FieldKind::Any);
    EXPECT_EQ(text, "xbc  ");
}

}  // namespace
