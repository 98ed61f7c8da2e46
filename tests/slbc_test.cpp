// The text-library compiler, and the installation data it and the door read:
// the messages must fit the places the program shows them in, the
// instructions and title screens must fit the screen.
#include "tools/slbc_lib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using slbc::CellSource;
using slbc::CellWrite;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string DataFile(const std::string& name) { return ReadAll(std::string(SOURCE_DIR) + "/data/" + name); }

uint32_t LE32(const std::string& s, std::size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The bytes of a one-message source.
std::string Body(const std::string& body) {
    std::vector<slbc::Message> m = slbc::ParseSource("=== 1 test\n" + body + "\n");
    return m.at(0).Bytes;
}

// ---------------------------------------------------------------------------
// Compiler

TEST(SlbcCompile, IndexHoldsOneBasedPositionsLengthsLabelsAndZeroGaps) {
    std::string slb = slbc::CompileSource("# two messages, gaps at 1 and 3\n"
                                          "=== 4 fourth\nxyz{nl}\n"
                                          "=== 2 a label longer than twenty\nAB\n");
    ASSERT_EQ(slb.size(), 4 * 28 + 2 + 5u);
    for (std::size_t gap : {0u, 2u})
        EXPECT_EQ(slb.substr(gap * 28, 28), std::string(28, '\0')) << "entry " << gap + 1;
    // Bodies follow the index in number order; position 1 is the file's first byte.
    EXPECT_EQ(LE32(slb, 28), 4 * 28 + 1u);
    EXPECT_EQ(LE32(slb, 28 + 4), 2u);
    EXPECT_EQ(slb.substr(28 + 8, 20), "a label longer than ");
    EXPECT_EQ(LE32(slb, 3 * 28), 4 * 28 + 3u);
    EXPECT_EQ(LE32(slb, 3 * 28 + 4), 5u);
    EXPECT_EQ(slb.substr(3 * 28 + 8, 20), "fourth" + std::string(14, ' '));
    EXPECT_EQ(slb.substr(LE32(slb, 28) - 1, 2), "AB");
    EXPECT_EQ(slb.substr(LE32(slb, 3 * 28) - 1, 5), "xyz\r\n");
}

TEST(SlbcCompile, CommandsAndCharactersBecomeTheirBytes) {
    const std::string E(1, '\x1b');
    const std::pair<const char*, std::string> cases[] = {
        {"{fg 0}", E + "F0"},              // colour 0 is the character "0"
        {"{fg black}", E + "F0"},
        {"{bg 0}", E + "B0"},
        {"{fg yellow}", E + "F\x0e"},      // 1-15 are their own byte values
        {"{FG 14}", E + "F\x0e"},
        {"{fg 10}", E + "F\n"},
        {"{fg 13}", E + "F\r"},
        {"{bg blue}", E + "B\x01"},
        {"{bg 7}", E + "B\x07"},
        {"{cls}", E + "F\x10"},
        {"{at 5,10}", E + "P\x05\x0a"},
        {"{at 23, 80}", E + "P\x17\x50"},
        {"{at 1,64}", E + "P\x01@"},       // an argument byte may be "@"
        {"{right 12}", E + "J\x0c"},
        {"{nl}", "\r\n"},
        {"{nl 2}", "\r\n\r\n"},
        {"{cr}{lf}", "\r\n"},
        {"{219}{block}", "\xdb\xdb"},
        {"{h2*3}", "\xcd\xcd\xcd"},
        {"{=*4}", "===="},
        {"{spade}{heart}", "\x06\x03"},
        {"{sp 3}x", "   x"},
        {"{{fg 1}", "{fg 1}"},
        {"a}b", "a}b"},
        {"  kept   ", "  kept"},           // trailing blanks dropped, leading kept
        {"ab\n# a comment\n\ncd", "abcd"},  // source line breaks add nothing
        {"@~GAMENAME  ~@ @ADJ@ min", "@~GAMENAME  ~@ @ADJ@ min"},
    };
    for (const auto& [source, bytes] : cases) EXPECT_EQ(Body(source), bytes) << source;
}

TEST(SlbcCompile, FaultsNameTheirSourceLine) {
    struct Case {
        std::string source;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"=== 1\n{bogus}", 2, "unknown command"},
        {"=== 1\nok\n{fg 16}", 3, "out of range"},
        {"=== 1\n{bg 8}", 2, "out of range"},
        {"=== 1\n{fg purple}", 2, "unknown colour"},
        {"=== 1\n{at 26,1}", 2, "off the screen"},
        {"=== 1\n{at 0,5}", 2, "off the screen"},
        {"=== 1\n{at 5,81}", 2, "off the screen"},
        {"=== 1\n{at 5}", 2, "row and a column"},
        {"=== 1\n{right 0}", 2, "out of range"},
        {"=== 1\n{h2*0}", 2, "out of range"},
        {"=== 1\na\n=== 1\nb", 3, "already defined at line 1"},
        {"=== 1\nx @GAMENAME y", 2, "unterminated field"},
        {"=== 1\n@GAME\nNAME@", 2, "unterminated field"},
        {"=== 1\n@hello@", 2, "names none of the keywords"},
        {"=== 1\n@gamename@", 2, "names none of the keywords"},
        {"=== 1\n@GAME{fg 1}NAME@", 2, "inside the field"},
        {"=== 1\n@GAMENAME{nl}@", 2, "inside the field"},
        {"=== 1\n{fg 1", 2, "without its"},
        {"=== 1\n{27}", 2, "ESC"},
        {"=== 1\n{7}", 2, "cannot stand"},
        {"=== 1\n{17}", 2, "cannot stand"},  // XON would never reach the caller
        {"=== 1\n\xdb", 2, "outside ASCII"},
        {"=== 1\na\tb", 2, "tab"},
        {"hello\n=== 1\nx", 1, "before the first message"},
        {"=== x label\nx", 1, "not a number"},
        {"=== 1000\nx", 1, "out of range"},
        {"# nothing here\n", 1, "no messages"},
        {"=== 1\nok\n=== 2 long\n" + Repeat("{sp 2000}\n", 16) + "{sp 768}", 3, "at most 32767"},
    };
    for (const Case& c : cases) {
        try {
            slbc::ParseSource(c.source);
            ADD_FAILURE() << "accepted: " << c.source.substr(0, 60);
        } catch (const slbc::SourceError& e) {
            EXPECT_EQ(e.Line, c.line) << c.source.substr(0, 60) << ": " << e.what();
            EXPECT_NE(e.Detail.find(c.says), std::string::npos) << c.source.substr(0, 60) << ": " << e.what();
        }
    }
}

TEST(SlbcCompile, LongestMessageIsAccepted) {
    EXPECT_EQ(Body(Repeat("{sp 2000}\n", 16) + "{sp 767}").size(), 32767u);
}

TEST(SlbcDecompile, GivesBackSourceThatCompilesToTheSameLibrary) {
    const std::string tricky = "=== 3 tricky\n"
                               "{at 2,3}{fg 0}{bg 7}# not a comment {{braces}}{sp 3}\n"
                               "{at 4,5}=== not a header {h2*12}{=*9}{right 7}{cr}{lf}\n"
                               "@~SYSOP     ~@{nl}{cls}{spade}{255}\n"
                               "}}}}}}{*}*****{{{{{{{{{{{{{sp 9}x{sp 2}\n"
                               "=== 9\nx\n";
    for (const std::string& source : {tricky, DataFile("messages.txt")}) {
        std::string slb = slbc::CompileSource(source);
        std::string again = slbc::Decompile(slbc::ReadLibrary(slb));
        EXPECT_EQ(slbc::CompileSource(again), slb) << again;
    }
}

TEST(SlbcDecompile, RefusesBytesNoSourceCanWrite) {
    for (std::string body : {std::string("\x1bQx"), std::string("\x1bP\x1a\x01"), std::string("a\x07"),
                             std::string("\x1b" "F")}) {
        slbc::Message m;
        m.Number = 1;
        m.Bytes = body;
        EXPECT_THROW(slbc::Decompile({m}), slbc::LibraryError) << body;
    }
}

// The layout checks below trust FillField to give a field the door's width.
TEST(SlbcTrace, FieldsShowTheirValueAsTheDoorDoes) {
    slbc::FieldValues v;
    v.SysopName = "Dale";
    v.GameTitle = "The Skarnvolden Card Game";
    v.Adj = "30";
    v.BbsType = "Wildcat";
    v.BbsName = "Hall";
    EXPECT_EQ(slbc::FillField("@~SYSOP~@", v), "  Dale   ");
    EXPECT_EQ(slbc::FillField("@GAMENAME@", v), "The Skarnv");  // cut to the field's 10
    EXPECT_EQ(slbc::FillField("@ADJ      @", v), "30");
    EXPECT_EQ(slbc::FillField("@BBSTYPE    @", v), "Wildcat" + std::string(6, ' '));
    EXPECT_EQ(slbc::FillField("@BBS @", v), "Hall  ");
}

// ---------------------------------------------------------------------------
// The installed text library

class InstalledMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const slbc::Message& m : slbc::ParseSource(DataFile("messages.txt"))) messages_[m.Number] = m.Bytes;
    }
    static slbc::Trace Traced(int n) {
        EXPECT_TRUE(messages_.count(n)) << "message " << n;
        return slbc::TraceMessage(messages_[n]);
    }
    // The last write of every cell.
    static std::map<std::pair<int, int>, CellWrite> Screen(int n) {
        std::map<std::pair<int, int>, CellWrite> cells;
        for (const CellWrite& w : Traced(n).Writes) cells.insert_or_assign({w.Row, w.Col}, w);
        return cells;
    }
    static std::map<int, std::string> messages_;
};
std::map<int, std::string> InstalledMessages::messages_;

TEST_F(InstalledMessages, EveryMessageTheProgramShowsExists) {
    for (int n : {1, 3, 9, 10, 11, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 32})
        EXPECT_TRUE(messages_.count(n) && !messages_[n].empty()) << "message " << n;
}

TEST_F(InstalledMessages, EachPlacesItselfSetsItsColoursAndEndsOnBlack) {
    for (const auto& [n, bytes] : messages_) {
        slbc::Trace t = slbc::TraceMessage(bytes);
        EXPECT_FALSE(t.WroteBeforePosition) << "message " << n << " writes at wherever the cursor was";
        EXPECT_FALSE(t.WroteBeforeColours) << "message " << n << " inherits a colour";
        EXPECT_FALSE(t.RanPastColumn80) << "message " << n;
        EXPECT_FALSE(t.ScrolledWindow) << "message " << n;
        EXPECT_FALSE(t.Cleared) << "message " << n;  // the program clears where it must
        EXPECT_EQ(t.FinalBg, 0) << "message " << n << " leaves a background for the program's next text";
        for (const CellWrite& w : t.Writes) {
            // Column 80 is left alone: a terminal that wraps at once would scroll row 23.
            EXPECT_LE(w.Col, 79) << "message " << n << " row " << w.Row;
            EXPECT_LE(w.Row, 23) << "message " << n;
        }
    }
}

TEST_F(InstalledMessages, StayInsideTheirScreenPlaces) {
    struct Place {
        int n, top, bottom, left, right;
    };
    const Place places[] = {
        {1, 1, 17, 1, 79},   // 18-22 stay for messages 3 and 9, 23 for the key prompt
        {3, 19, 20, 1, 79},
        {9, 21, 22, 1, 79},
        {18, 1, 3, 1, 79},   // the instruction lines start on row 4
        {19, 23, 23, 1, 79},
        {20, 23, 23, 26, 79},  // row 23 is blanked from column 26 afterwards
        {21, 6, 23, 1, 79},  // rows 1, 3 and 5 get the closing lines
        {22, 6, 16, 17, 64},
        {27, 17, 19, 8, 71},  // the form's help area
    };
    for (const Place& p : places)
        for (const CellWrite& w : Traced(p.n).Writes) {
            EXPECT_TRUE(w.Row >= p.top && w.Row <= p.bottom && w.Col >= p.left && w.Col <= p.right)
                << "message " << p.n << " writes at " << w.Row << "," << w.Col;
        }
}

TEST_F(InstalledMessages, OpeningQuestionsDoNotOverlapTheOpeningScreen) {
    std::map<int, int> rowOwner;
    for (int n : {1, 3, 9})
        for (const CellWrite& w : Traced(n).Writes) {
            auto [it, fresh] = rowOwner.emplace(w.Row, n);
            EXPECT_TRUE(fresh || it->second == n) << "messages " << it->second << " and " << n << " share row " << w.Row;
        }
}

TEST_F(InstalledMessages, ChatFrameLeavesBothWritingAreasBlank) {
    auto cells = Screen(22);
    for (int row : {7, 8, 9, 10, 12, 13, 14, 15})
        for (int col = 18; col <= 63; ++col) {
            auto it = cells.find({row, col});
            ASSERT_NE(it, cells.end()) << row << "," << col << " keeps what was under the chat";
            // A real blank: a move-right would leave the caller's old text there.
            EXPECT_EQ(it->second.Source, CellSource::Text) << row << "," << col;
            EXPECT_EQ(it->second.Ch, ' ') << row << "," << col;
            EXPECT_EQ(it->second.Bg, 0) << row << "," << col;
        }
}

struct FieldPlace {
    int row, col, width;
};

TEST_F(InstalledMessages, SetupFormPaintsItsFieldsAndKeepsTheHelpAreaFree) {
    const FieldPlace fields[] = {{2, 21, 40}, {3, 21, 40}, {4, 21, 1},  {4, 38, 16}, {4, 70, 1},
                                 {5, 30, 15}, {5, 62, 12}, {6, 32, 40}, {7, 32, 40}, {8, 32, 40},
                                 {9, 36, 2},  {10, 36, 2}, {11, 22, 50}};
    auto inField = [&](const CellWrite& w) {
        for (const FieldPlace& f : fields)
            if (w.Row == f.row && w.Col >= f.col && w.Col < f.col + f.width) return true;
        return false;
    };
    for (const CellWrite& w : Traced(32).Writes) {
        // Every write into a field cell, not only the last, so a label cut
        // short by the painting is caught too.
        if (inField(w)) {
            EXPECT_EQ(w.Ch, ' ') << "a label runs into the field at " << w.Row << "," << w.Col;
            EXPECT_EQ(w.Bg, 5) << w.Row << "," << w.Col;
        }
        EXPECT_FALSE(w.Row >= 15 && w.Row <= 22 && w.Col >= 3 && w.Col <= 78)
            << "the help area is the program's, " << w.Row << "," << w.Col;
        EXPECT_NE(w.Source, CellSource::Field);
    }
    auto cells = Screen(32);
    for (const FieldPlace& f : fields)
        for (int col = f.col; col < f.col + f.width; ++col)
            EXPECT_TRUE(cells.count({f.row, col})) << "field cell " << f.row << "," << col << " not painted";
}

TEST_F(InstalledMessages, EditorScreensKeepTheirFieldsFree) {
    const FieldPlace formFields[] = {{7, 34, 30}, {8, 34, 15}, {9, 34, 2}, {10, 34, 2}, {11, 34, 10}, {12, 34, 31}};
    for (const auto& [at, w] : Screen(26)) {
        for (const FieldPlace& f : formFields)
            EXPECT_FALSE(at.first == f.row && at.second >= f.col && at.second < f.col + f.width && w.Ch != ' ')
                << "form writes into a field at " << at.first << "," << at.second;
        EXPECT_FALSE(at.first >= 17 && at.first <= 19 && at.second >= 8 && at.second <= 71 && w.Ch != ' ')
            << "form writes into the help area at " << at.first << "," << at.second;
    }
    for (const auto& [at, w] : Screen(25))
        EXPECT_FALSE(at.first >= 8 && at.first <= 17 && at.second >= 25 && at.second <= 56 && w.Ch != ' ')
            << "list screen writes into the name list at " << at.first << "," << at.second;
    // The editor shows fields as written, so its screens have none.
    for (int n : {25, 26, 27})
        for (const CellWrite& w : Traced(n).Writes) EXPECT_NE(w.Source, CellSource::Field) << "message " << n;
}

TEST_F(InstalledMessages, BuildInstallsTheCompiledSource) {
    std::string installed = ReadAll(std::string(GAME_DATA_DIR) + "/SKARNVLD.SLB");
    EXPECT_EQ(installed, slbc::CompileSource(DataFile("messages.txt")));
}

// ---------------------------------------------------------------------------
// Instructions and title screens

std::vector<std::string> CrLfLines(const std::string& bytes, std::string& fault) {
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            lines.push_back(cur);
            cur.clear();
            ++i;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            fault = "a line end that is not CR LF after line " + std::to_string(lines.size());
            return lines;
        } else {
            cur += bytes[i];
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

TEST(InstalledData, InstructionsAreCrLfLinesThatFitTheirPages) {
    std::string bytes = DataFile("instructions.txt");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << "the last line is ended like the others";
    std::string fault;
    std::vector<std::string> lines = CrLfLines(bytes, fault);
    EXPECT_EQ(fault, "");
    // A multiple of 18 would end on a page holding nothing but the end prompt.
    EXPECT_NE(lines.size() % 18, 0u) << lines.size() << " lines";
    EXPECT_GE(lines.size(), 19u);
    int column = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        EXPECT_LE(l.size(), 78u) << "line " << i + 1;
        EXPECT_EQ(l.find('\x1b'), std::string::npos) << "line " << i + 1;
        // A centred line sets the column for the lines after it too.
        if (!l.empty() && l[0] == '~') column = 40 - int(l.size() / 2);
        EXPECT_GE(column, 1) << "line " << i + 1;
        EXPECT_LE(column + int(l.size()) - 1, 80) << "line " << i + 1 << " runs off the screen";
    }
}

// Where text lands on an 80 x 23 screen, for CR LF text with optional ANSI
// cursor and colour sequences.
struct Extent {
    int maxRow = 0, maxCol = 0;
    bool unknownSequence = false;
};

Extent Measure(const std::string& s) {
    Extent e;
    int row = 1, col = 1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = s[i];
        if (c == 27) {
            if (i + 1 >= s.size() || s[i + 1] != '[') {
                e.unknownSequence = true;
                continue;
            }
            std::size_t j = i + 2;
            std::vector<int> params(1, 0);
            while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) {
                if (s[j] == ';') params.push_back(0);
                else params.back() = params.back() * 10 + (s[j] - '0');
                ++j;
            }
            if (j >= s.size()) {
                e.unknownSequence = true;
                break;
            }
            char final = s[j];
            if (final == 'H' || final == 'f') {
                row = std::max(params[0], 1);
                col = params.size() > 1 ? std::max(params[1], 1) : 1;
            } else if (final != 'm' && final != 'J' && final != 'K') {
                e.unknownSequence = true;
            }
            i = j;
            continue;
        }
        if (c == '\r') col = 1;
        else if (c == '\n') ++row;
        else {
            e.maxRow = std::max(e.maxRow, row);
            e.maxCol = std::max(e.maxCol, col);
            ++col;
        }
    }
    e.maxRow = std::max(e.maxRow, row);
    return e;
}

TEST(InstalledData, TitleScreensFitTheTextWindow) {
    for (const char* name : {"title.ans", "title.asc"}) {
        std::string bytes = DataFile(name);
        ASSERT_GE(bytes.size(), 100u) << name;
        // The door never shows the last byte; it is the DOS end-of-file mark.
        EXPECT_EQ(bytes.back(), '\x1a') << name;
        std::string shown = bytes.substr(0, bytes.size() - 1);
        Extent e = Measure(shown);
        EXPECT_FALSE(e.unknownSequence) << name;
        EXPECT_LE(e.maxRow, 23) << name;
        EXPECT_LE(e.maxCol, 79) << name << ": a full 80-column line wraps on many terminals";
        if (std::string(name) == "title.asc") {
            EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "the plain screen has no ESC";
            std::string fault;
            CrLfLines(shown, fault);
            EXPECT_EQ(fault, "");
        }
    }
}

TEST(InstalledData, DefaultConfigurationIsThirteenCrLfLines) {
    std::string fault;
    std::vector<std::string> lines = CrLfLines(DataFile("default.cfg"), fault);
    EXPECT_EQ(fault, "");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[1], "N");
    EXPECT_EQ(lines[4], "DOOR.SYS");
    EXPECT_EQ(lines[5].back(), '\\');
    EXPECT_EQ(lines[6], "LOG");
    for (int bulletin : {7, 8}) EXPECT_EQ(lines[bulletin].find_first_of("\\/:"), std::string::npos);
    EXPECT_LE(lines[10].size(), 50u);
    EXPECT_EQ(lines[11], "2");
    EXPECT_EQ(lines[12], "20");
}

}  // namespace
