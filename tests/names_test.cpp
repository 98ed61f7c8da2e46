// A caller's name is data, never control: whatever bytes the board's drop
// file gives, the log, the bulletins and the sysop's monitor list show no
// control byte; a drop file without a name starts no session.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/door_process.h"
#include "tests/fakes.h"
#include "tests/shell.h"

namespace {

// The control bytes of text, other than the line ends (and, in the ANSI
// bulletin, its own colour sequences and the form feed of the plain one).
std::string Controls(std::string text) {
    text = std::regex_replace(text, std::regex("\x1b\\[[0-9;]*[mJ]"), "");
    std::string found;
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if ((code < 32 || code == 127) && c != '\r' && c != '\n' && c != '\f') found += std::to_string(code) + " ";
    }
    return found;
}

TEST(CallerNames, NoControlByteReachesTheLogTheBulletinsOrTheMonitor) {
    struct Case {
        const char* what;
        std::string name;
        std::string shown;  // as the log and the bulletins show it
    } cases[] = {
        {"ESC and CR forging a log line", "EVE\x1b[2J\rOUT: 00:00 Forged", "EVE?[2J?OUT: 00:00 FORGED"},
        {"BEL, SO and SI", "BELL\x07\x0e\x0fSHIFT", "BELL???SHIFT"},
        {"XOFF, ENQ and DEL", "ENQ\x13\x05\x7f\x8e", "ENQ???\x8e"},  // CP437's letters stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirectory dir;
        dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}, {8, "BULL.ASC"}, {9, "BULL.ANS"}});
        dir.WriteFile("DOOR.SYS", CallerDoorSys(c.name, 30));
        CallerLine line;
        line.StartReading();
        DoorProcess door(dir.Path(), "FOSSIL", line.DoorIn(), line.DoorOut());
        ASSERT_TRUE(line.WaitFor("Any Key ")) << door.ConsoleText();
        const std::string list = Output(std::string(SKARNVLD_MONITOR_BINARY) + " --list --dir=" + Quote(dir.Path()));
        EXPECT_NE(list.find(c.shown.substr(0, 3)), std::string::npos) << list;
        EXPECT_EQ(Controls(list), "") << list;
        // Into the game, so that the caller has a record, then a hang-up.
        line.Type(" ");
        ASSERT_TRUE(line.WaitFor("press S to skip"));
        line.Type(" ");
        ASSERT_TRUE(line.WaitFor("Play The Skarnvolden"));
        line.Type("1");
        ASSERT_TRUE(line.WaitFor("Next Card"));
        line.HangUp();
        ASSERT_TRUE(door.WaitForEnd(20));
        for (const char* file : {"SKARNVLD.LOG", "BULL.ANS", "BULL.ASC"}) {
            const std::string text = dir.ReadFile(file);
            EXPECT_EQ(Controls(text), "") << file;
            EXPECT_NE(text.find(c.shown.substr(0, 21)), std::string::npos) << file << ":\n" << text;
        }
        EXPECT_EQ(dir.ReadFile("SKARNVLD.LOG").find("\nOUT: 00:00 FORGED"), std::string::npos) << "a forged line";
    }
}

// The sysop's texts that the caller is shown (configuration lines 3, 4, 10
// and 11: the board, the sysop, the board's software, the comment) are text
// on the caller's line too: no sequence in them acts on the caller's
// terminal (a title set, a screen cleared, a cursor report typed back).
TEST(CallerNames, TheBoardsTextsReachTheCallerAsText) {
    struct Case {
        int line;
        std::string text;
        std::string shown;
    } cases[] = {
        {3, "\x1b]0;OWNED\x07\x1b[2JFJORD", "?]0;OWNED??[2JFJORD"},
        {4, "ERIK\x1b[6n", "ERIK?[6n"},
        {10, "WWIV\x1b[6n", "WWIV?[6n"},
        {11, "\x1b[6nCOME IN\x0e", "?[6nCOME IN?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        GameDirectory dir;
        dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {c.line, c.text}});
        dir.WriteFile("DOOR.SYS", CallerDoorSys("ERIC BLOODAXE", 30));
        CallerLine line;
        line.StartReading();
        DoorProcess door(dir.Path(), "FOSSIL", line.DoorIn(), line.DoorOut());
        ASSERT_TRUE(line.WaitFor("Any Key ")) << door.ConsoleText();
        line.Type(" ");
        ASSERT_TRUE(line.WaitFor("press S to skip"));
        line.Type(" ");
        ASSERT_TRUE(line.WaitFor("Play The Skarnvolden"));
        line.Type("4y");  // quit: the closing names the board and its software
        ASSERT_TRUE(door.WaitForEnd(20));
        const std::string seen = line.Seen();
        for (const char* act : {"\x1b]", "\x1b[6n", "\x07", "\x0e", "\x1b[2JFJORD"})
            EXPECT_EQ(seen.find(act), std::string::npos) << "sent: " << Controls(act);
        EXPECT_NE(seen.find(c.shown), std::string::npos) << seen;
    }
}

TEST(CallerNames, ADropFileWithoutANameStartsNoSession) {
    struct Case {
        const char* what;
        std::string dropFile;
    } cases[] = {
        {"blank name", CallerDoorSys("      ", 30)},
        {"empty name", CallerDoorSys("", 30)},
        {"a name of NULs", CallerDoorSys(std::string(6, '\0'), 30)},
        {"file ending before the name", "COM1:\r\n38400\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirectory dir;
        dir.WriteConfig({{5, "DOOR.SYS"}, {6, dir.Path() + "/"}, {7, "LOG"}});
        dir.WriteFile("DOOR.SYS", c.dropFile);
        CallerLine line;
        line.StartReading();
        DoorProcess door(dir.Path(), "FOSSIL", line.DoorIn(), line.DoorOut());
        ASSERT_TRUE(door.WaitForEnd(20));
        EXPECT_NE(door.ConsoleText().find("the drop file could not be read"), std::string::npos) << door.ConsoleText();
        EXPECT_EQ(line.Seen(), "") << "the caller's line was used";
        EXPECT_FALSE(dir.Exists("SKARNVLD.DAT"));
        EXPECT_FALSE(dir.Exists("SKARNVLD.LOG"));
        EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("DOOR.SYS: holds no caller's name"), std::string::npos)
            << dir.ReadFile("SKARNVLD.ERR");
    }
}

}  // namespace
