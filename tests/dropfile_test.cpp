// The five drop-file formats: which lines give the caller's name, time,
// terminal and line, and how a bad drop file ends the start-up.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "door/dropfile.h"
#include "door/node.h"
#include "door/options.h"
#include "door/session.h"
#include "tests/harness.h"

namespace {

// A drop file of `count` lines, empty but for the ones given.
std::string DropFile(const std::map<int, std::string>& lines, int count) {
    std::string text;
    for (int n = 1; n <= count; ++n) {
        auto it = lines.find(n);
        text += (it == lines.end() ? "" : it->second) + "\r\n";
    }
    return text;
}

class DropFileTest : public DoorTest {
protected:
    DropFileTest() {
        Session.GameTitle = "The Skarnvolden Card Game";
        Session.BaseName = "SKARNVLD";
        dir.WriteFile("SKARNVLD.SLB", BuildLibrary({{11, "UNKNOWN KIND"},
                                                    {15, "NO DROP FILE"},
                                                    {16, "DROP FILE UNREADABLE"},
                                                    {17, "NO TIME ALLOWANCE"}}));
    }
    void Read(const std::string& configuredName, const std::string& fileName, const std::string& bytes,
              bool alias = false) {
        dir.WriteFile(fileName, bytes);
        Session.DropFileName = configuredName;
        Session.DropFilePath = configuredName;
        Session.AliasWord = alias;
        ReadDropFile();
    }
};

TEST(DropFileFormat, ChosenByTheConfiguredName) {
    struct Case {
        const char* name;
        DropFormat format;
    } cases[] = {
        {"DOOR.SYS", DropFormat::DoorSys},        {"door.sys", DropFormat::DoorSys},
        {"Callinfo.Bbs", DropFormat::CallInfo},    {"SFDOORS.DAT", DropFormat::SfDoors},
        {"chain.txt", DropFormat::ChainTxt},       {"DORINFO1.DEF", DropFormat::DorInfo},
        {"DORINFO3.DEF", DropFormat::DorInfo},     {"DORINFO", DropFormat::DorInfo},
        {"dorinfo1.def", DropFormat::Unknown},     {"DORINF.DEF", DropFormat::Unknown},
        {"DOOR.SYS ", DropFormat::Unknown},        {"", DropFormat::Unknown},
        {"DOOR32.SYS", DropFormat::Door32},        {"door32.sys", DropFormat::Door32},
        {"Door32.Sys", DropFormat::Door32},        {"DOOR32", DropFormat::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(DropFileFormat(c.name), c.format) << '"' << c.name << '"';
}

TEST_F(DropFileTest, EachFormatGivesTheCallerAndTheLine) {
    struct Case {
        const char* note;
        const char* configured;
        std::map<int, std::string> lines;
        int count;
        bool alias;
        const char* name;
        int32_t seconds;
        int16_t displayMode;
        bool local;
        const char* connect;
        bool rip;
    } cases[] = {
        {"DOOR.SYS remote with colour", "DOOR.SYS",
         {{1, "COM1:"}, {2, " 38400 "}, {10, "  Eric Bloodaxe "}, {19, "45"}, {20, "GR"}}, 52, false,
         "ERIC BLOODAXE", 45 * 60 - 5, 1, false, "38400", false},
        {"DOOR.SYS without graphics asks later", "DOOR.SYS", {{1, "COM1:"}, {10, "A"}, {19, "45"}, {20, "NG"}}, 52,
         false, "A", 2695, 0, false, "", false},
        {"DOOR.SYS with RIP", "DOOR.SYS", {{1, "COM2:"}, {10, "A"}, {19, "10"}, {20, "RIP"}}, 52, false, "A", 595, 1,
         false, "", true},
        {"DOOR.SYS local", "door.sys", {{1, "COM0:"}, {2, "0"}, {10, "Sysop"}, {19, "60"}, {20, "GR"}}, 52, false,
         "SYSOP", 3595, 1, true, "Local", false},
        {"DOOR.SYS gr is not GR", "DOOR.SYS", {{1, "COM1:"}, {10, "A"}, {19, "45"}, {20, "gr"}}, 52, false, "A", 2695,
         0, false, "", false},
        {"DOOR.SYS ALIAS with a blank alias line", "DOOR.SYS", {{1, "COM1:"}, {10, "Real Name"}, {19, "45"}, {36, "   "}},
         52, true, "REAL NAME", 2695, 0, false, "", false},
        {"DOOR.SYS ALIAS", "DOOR.SYS", {{1, "COM1:"}, {10, "Real Name"}, {19, "45"}, {36, " Skald "}}, 52, true,
         "SKALD", 2695, 0, false, "", false},
        {"DOOR.SYS alias unused without ALIAS", "DOOR.SYS", {{1, "COM1:"}, {10, "Real Name"}, {19, "45"}, {36, "Skald"}},
         52, false, "REAL NAME", 2695, 0, false, "", false},
        {"120 minutes become 99", "DOOR.SYS", {{1, "COM1:"}, {10, "A"}, {19, "120"}}, 52, false, "A", 5935, 0, false,
         "", false},
        {"a drop file longer than 60 lines", "DOOR.SYS", {{1, "COM1:"}, {10, "A"}, {19, "30"}, {61, "x"}, {75, "y"}},
         80, false, "A", 1795, 0, false, "", false},
        {"CHAIN.TXT 3599 seconds", "CHAIN.TXT", {{2, "Alias"}, {3, "Name"}, {14, "1"}, {16, "3599"}, {20, " 14400 "}},
         20, false, "NAME", 59 * 60 - 5, 1, false, "14400", false},
        {"CHAIN.TXT 3600 seconds, ALIAS", "CHAIN.TXT", {{2, "Alias"}, {3, "Name"}, {14, "0"}, {16, "3600"}, {20, "KB"}},
         20, true, "ALIAS", 60 * 60 - 5, 0, true, "Local", false},
        {"CHAIN.TXT seconds with decimals are rounded", "CHAIN.TXT", {{3, "Name"}, {16, "   3599.60"}, {20, "KB"}}, 20,
         false, "NAME", 60 * 60 - 5, 0, true, "Local", false},
        {"CHAIN.TXT under half a second", "CHAIN.TXT", {{3, "Name"}, {16, "3599.4999"}, {20, "KB"}}, 20, false, "NAME",
         59 * 60 - 5, 0, true, "Local", false},
        {"DORINFO1.DEF", "DORINFO1.DEF",
         {{4, "COM1"}, {5, "19200 BAUD,N,8,1"}, {7, " Leif "}, {8, " Ericson"}, {10, "1"}, {12, "20"}}, 13, false,
         "LEIF ERICSON", 1195, 1, false, "19200", false},
        {"DORINFO empty colour line is colour", "DORINFO3.DEF", {{4, "COM1"}, {5, "2400 BAUD"}, {7, "A"}, {12, "20"}},
         13, false, "A", 1195, 1, false, "2400", false},
        {"DORINFO 0 is no colour, COM0 local", "DORINFO1.DEF", {{4, "COM0"}, {5, "0"}, {7, "A"}, {10, "0"}, {12, "20"}},
         13, false, "A", 1195, 0, true, "Local", false},
        {"CALLINFO.BBS", "CALLINFO.BBS", {{1, "Olaf"}, {2, "3"}, {5, "25"}, {6, "COLOR"}}, 30, false, "OLAF", 1495, 1,
         false, "9600", false},
        {"CALLINFO Color is not COLOR", "CALLINFO.BBS", {{1, "Olaf"}, {2, "7"}, {5, "25"}, {6, "Color"}}, 30, false,
         "OLAF", 1495, 0, false, "57400", false},
        {"CALLINFO unknown speed code", "CALLINFO.BBS", {{1, "Olaf"}, {2, "8"}, {5, "25"}}, 30, false, "OLAF", 1495, 0,
         false, "", false},
        {"CALLINFO of 27 lines is never local", "CALLINFO.BBS", {{1, "Olaf"}, {2, "5"}, {5, "25"}}, 27, false, "OLAF",
         1495, 0, false, "LOCAL", false},
        {"CALLINFO local", "CALLINFO.BBS", {{1, "Olaf"}, {5, "25"}, {28, "LOCAL"}}, 30, false, "OLAF", 1495, 0, true,
         "Local", false},
        {"SFDOORS.DAT", "SFDOORS.DAT", {{2, "Gudrun"}, {5, " 2400"}, {7, "50"}, {10, " true "}}, 12, false, "GUDRUN",
         2995, 1, false, "2400", false},
        {"SFDOORS.DAT speed 0 is local", "SFDOORS.DAT", {{2, "Gudrun"}, {5, "0"}, {7, "50"}, {10, "FALSE"}}, 12, false,
         "GUDRUN", 2995, 0, true, "Local", false},
        {"DOOR32.SYS telnet with ANSI", "DOOR32.SYS",
         {{1, "2"}, {2, "12"}, {3, "38400"}, {6, " Eric Bloodaxe "}, {7, "Eric"}, {9, "45"}, {10, "1"}, {11, "3"}}, 11,
         false, "ERIC BLOODAXE", 2695, 1, false, "38400", false},
        {"DOOR32.SYS ALIAS takes the handle", "door32.sys",
         {{1, "2"}, {2, "-1"}, {3, "115200"}, {6, "Real Name"}, {7, " Skald "}, {9, "45"}, {10, "1"}}, 11, true,
         "SKALD", 2695, 1, false, "115200", false},
        {"DOOR32.SYS ALIAS with a blank handle", "DOOR32.SYS",
         {{1, "2"}, {6, "Real Name"}, {7, "  "}, {9, "45"}, {10, "1"}}, 11, true, "REAL NAME", 2695, 1, false, "",
         false},
        {"DOOR32.SYS ASCII asks later", "DOOR32.SYS", {{1, "1"}, {2, "5"}, {3, "2400"}, {6, "A"}, {9, "45"}, {10, "0"}},
         11, false, "A", 2695, 0, false, "2400", false},
        {"DOOR32.SYS AVATAR and MAX draw colour", "DOOR32.SYS", {{1, "2"}, {6, "A"}, {9, "45"}, {10, "4"}}, 11, false,
         "A", 2695, 1, false, "", false},
        {"DOOR32.SYS RIP", "DOOR32.SYS", {{1, "2"}, {6, "A"}, {9, "10"}, {10, "3"}}, 11, false, "A", 595, 1, false, "",
         true},
        {"DOOR32.SYS local", "DOOR32.SYS", {{1, "0"}, {2, "0"}, {3, "0"}, {6, "Sysop"}, {9, "200"}, {10, "1"}}, 11,
         false, "SYSOP", 5935, 1, true, "Local", false},
        {"DOOR32.SYS emulation 5 is none known", "DOOR32.SYS", {{1, "2"}, {6, "A"}, {9, "45"}, {10, "5"}}, 11, false,
         "A", 2695, 0, false, "", false},
    };
    for (const auto& c : cases) {
        ResetSession();
        Session.BaseName = "SKARNVLD";
        Session.RipMode = true;  // cleared by every read
        std::remove("door32.sys");  // found before any other spelling
        Read(c.configured, c.configured, DropFile(c.lines, c.count), c.alias);
        SCOPED_TRACE(c.note);
        EXPECT_EQ(Session.CallerName, c.name);
        EXPECT_EQ(Session.SecondsAllowed, c.seconds);
        EXPECT_EQ(Session.DisplayMode, c.displayMode);
        EXPECT_EQ(Session.LocalMode, c.local);
        EXPECT_EQ(Session.ConnectText, c.connect);
        EXPECT_EQ(Session.RipMode, c.rip);
        EXPECT_EQ(Session.ErrorStage, Stage::SettingTimeLimit);  // the time allowance was set last
    }
}

TEST_F(DropFileTest, Door32NamesTheLineAndTheNode) {
    struct Case {
        const char* type;
        const char* handle;
        const char* node;
        int commType, fd;
        const char* nodeText;
    } cases[] = {
        {"2", "12", "3", 2, 12, "3"}, {" 1 ", " 5 ", "", 1, 5, ""}, {"2", "-1", "0", 2, -1, ""},
        {"0", "", "17", 0, -1, "17"},
    };
    for (const auto& c : cases) {
        ResetSession();
        Session.BaseName = "SKARNVLD";
        // LF line ends, as Linux boards write it.
        Read("DOOR32.SYS", "DOOR32.SYS",
             std::string(c.type) + "\n" + c.handle + "\n38400\nMystic 1.12\n1\nA\nB\n10\n30\n1\n" + c.node + "\n");
        SCOPED_TRACE(c.type + std::string("/") + c.handle);
        EXPECT_TRUE(DropLine.door32);
        EXPECT_EQ(DropLine.commType, c.commType);
        EXPECT_EQ(DropLine.handle, c.fd);
        EXPECT_EQ(Session.NodeText, c.nodeText);
        EXPECT_EQ(Session.SecondsAllowed, 30 * 60 - 5);
    }
    // WWIV says the seconds left where the others say minutes.
    ResetSession();
    Read("DOOR32.SYS", "DOOR32.SYS", "0\n7\n38400\nWWIV 5.9.0\n1\nA\nB\n10\n1800\n1\n2\n");
    EXPECT_EQ(Session.SecondsAllowed, 30 * 60 - 5);
    // A node the environment already gave is kept.
    ResetSession();
    Session.NodeText = "2";
    Read("DOOR32.SYS", "DOOR32.SYS", "2\n12\n38400\nX\n1\nA\nB\n10\n30\n1\n5\n");
    EXPECT_EQ(Session.NodeText, "2");
    // The other formats say nothing of the line.
    ResetSession();
    Read("DOOR.SYS", "DOOR.SYS", DropFile({{1, "COM1:"}, {10, "a"}, {19, "5"}}, 52));
    EXPECT_FALSE(DropLine.door32);
}

// The board's --node, then the drop file's own node line, then a number in
// the drop folder's name, and only then none.
TEST_F(DropFileTest, TheNodeNumberComesFromTheBoardTheFileOrTheFolder) {
    struct Case {
        const char* option;  // --node's value, "" for none
        const char* name;    // the drop file's name
        std::map<int, std::string> lines;
        const char* folder;  // under the scratch folder
        int node;
        bool multiNode = true;
    };
    std::string failure;
    const Case cases[] = {
        {"", "DOOR.SYS", {{1, "COM1:"}, {4, "4"}, {10, "A"}}, "node7", 4},
        {"9", "DOOR.SYS", {{1, "COM1:"}, {4, "4"}, {10, "A"}}, "node7", 9},
        {"", "DOOR.SYS", {{1, "COM1:"}, {4, " "}, {10, "A"}}, "node7", 7},
        {"", "DOOR.SYS", {{1, "COM1:"}, {10, "A"}}, "NODE012", 12},
        {"", "DOOR.SYS", {{1, "COM1:"}, {10, "A"}}, "drop", 0},
        {"", "DOOR32.SYS", {{1, "2"}, {2, "-1"}, {6, "A"}, {9, "30"}, {11, "5"}}, "node7", 5},
        {"", "DORINFO3.DEF", {{4, "COM1"}, {5, "19200 BAUD,N,8,1"}, {7, "A"}, {8, "B"}}, "node7", 3},
        {"", "DORINFOA.DEF", {{4, "COM1"}, {5, "19200 BAUD,N,8,1"}, {7, "A"}, {8, "B"}}, "node7", 7},
        {"", "CHAIN.TXT", {{3, "A"}, {20, "KB"}}, "sbbs3node2", 2},
        {"", "CALLINFO.BBS", {{1, "A"}}, "2", 2},
        {"", "DOOR.SYS", {{1, "COM1:"}, {10, "A"}}, "node5", 0, false},  // one node: node 1 by any folder
        {"", "DOOR.SYS", {{1, "COM1:"}, {4, "4"}, {10, "A"}}, "node5", 4, false},
    };
    for (const auto& c : cases) {
        ResetSession();
        Session.BaseName = "SKARNVLD";
        Session.MultiNode = c.multiNode;
        TakeOptions(*c.option ? std::vector<std::string>{std::string("--node=") + c.option}
                              : std::vector<std::string>{},
                    failure);
        const std::string folder = dir.Path() + "/" + c.folder;
        ::mkdir(folder.c_str(), 0700);
        Session.DropFileName = c.name;
        Session.DropFilePath = folder + "/" + c.name;
        dir.WriteFile(std::string(c.folder) + "/" + c.name, DropFile(c.lines, 52));
        ReadDropFile();
        ChooseNodeNumber(true);
        EXPECT_EQ(Session.NodeNumber, c.node) << c.name << " in " << c.folder << " --node=" << c.option;
    }
    TakeOptions({}, failure);
}

TEST(FolderNodeNumber, TheLastNumberInTheFoldersOwnName) {
    struct Case {
        const char* path;
        int node;
    } cases[] = {{"/sbbs/node1/DOOR.SYS", 1},     {"C:\\BBS\\NODE2\\DOOR.SYS", 2},
                 {"/bbs/node3/drop/DOOR.SYS", 0}, {"DOOR.SYS", 0},
                 {"/DOOR.SYS", 0},                {"/bbs/n2x10/DOOR.SYS", 10},
                 {"/bbs/node99999999/DOOR.SYS", 0}, {"/bbs/node0/DOOR.SYS", 0}};
    for (const auto& c : cases) EXPECT_EQ(FolderNodeNumber(c.path), c.node) << c.path;
}

TEST_F(DropFileTest, Door32InLowerCaseIsTakenFirst) {
    dir.WriteFile("door32.sys", "2\n12\n38400\nX\n1\nLower Case\nB\n10\n30\n1\n1\n");
    Read("DOOR32.SYS", "DOOR32.SYS", "2\n12\n38400\nX\n1\nUpper Case\nB\n10\n30\n1\n1\n");
    EXPECT_EQ(Session.CallerName, "LOWER CASE");
}

TEST_F(DropFileTest, TheFileIsFoundWhateverTheLetterCase) {
    Read("DOOR.SYS", "door.sys", DropFile({{1, "COM1:"}, {10, "a"}, {19, "5"}}, 52));
    EXPECT_EQ(Session.CallerName, "A");
}

TEST_F(DropFileTest, ShortDoor32IsABadDropFile) {
    dir.WriteFile("DOOR32.SYS", "2\n12\n38400\nX\n1\nA\nB\n10\n");  // no time left
    Session.DropFileName = Session.DropFilePath = "DOOR32.SYS";
    EXPECT_THROW(ReadDropFile(), ProgramEnd);
    EXPECT_EQ(Row(1), "DROP FILE UNREADABLE");
}

TEST_F(DropFileTest, FailuresShowTheirStartUpMessage) {
    struct Case {
        const char* note;
        const char* configured;
        const char* path;  // where the file is looked for ("" for the configured name)
        std::map<int, std::string> lines;
        const char* message;
    } cases[] = {
        {"missing", "DOOR.SYS", "NOSUCH.SYS", {}, "NO DROP FILE"},
        {"unknown kind, read first", "dorinfo1.def", "", {{4, "COM1"}}, "UNKNOWN KIND"},
        {"unreadable", "DOOR.SYS", "/proc/self/mem", {}, "DROP FILE UNREADABLE"},
        {"DORINFO speed without a blank", "DORINFO1.DEF", "", {{4, "COM1"}, {5, "19200"}, {7, "A"}, {12, "20"}},
         "NO TIME ALLOWANCE"},
        {"DOOR32.SYS missing", "DOOR32.SYS", "NOSUCH.SYS", {}, "NO DROP FILE"},
        {"DOOR32.SYS without a comm type", "DOOR32.SYS", "", {{6, "A"}, {9, "30"}}, "DROP FILE UNREADABLE"},
        {"DOOR32.SYS comm type 3", "DOOR32.SYS", "", {{1, "3"}, {6, "A"}, {9, "30"}}, "DROP FILE UNREADABLE"},
    };
    for (const auto& c : cases) {
        ResetSession();
        Session.BaseName = "SKARNVLD";
        platform::Host().console = platform::Console();
        dir.WriteFile(c.configured, DropFile(c.lines, 20));
        if (std::string(c.configured) == "DOOR32.SYS") std::remove("door32.sys");
        Session.DropFileName = c.configured;
        Session.DropFilePath = *c.path ? c.path : c.configured;
        EXPECT_THROW(ReadDropFile(), ProgramEnd) << c.note;
        EXPECT_EQ(Row(1), c.message) << c.note;
        // The reason, dated, for the sysop who finds the door gone.
        const std::string noted = dir.ReadFile("SKARNVLD.ERR");
        EXPECT_EQ(noted.find(" START-UP FAILURE on "), Session.GameTitle.size()) << c.note << noted;
        EXPECT_NE(noted.find(Session.DropFilePath), std::string::npos) << c.note << noted;
        std::remove("SKARNVLD.ERR");
    }
}

}  // namespace
