// Whole local sessions from start-up to the menu and out again.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "door/guard.h"
#include "door/output.h"
#include "door/session.h"
#include "game/entry.h"
#include "tests/harness.h"
#include "tests/standings_fixture.h"

namespace {

// Runs the door from its command tail and checks what a session leaves behind: the screen, the
// Session and Game state, the log and the error file. Keys are queued before Run, which either
// returns when the session ends or throws fake::ScriptExhausted at a wait with no key left, with
// the screen still standing. A test that runs the door more than once calls ResetSession in
// between, because Session outlives a run. The later fixtures and the time test put their own
// renderer or clock into platform::Host() and must take it out again before it is destroyed.
const std::string Block(1, static_cast<char>(219));

class SessionTest : public DoorTest {
protected:
    SessionTest() {
        dir.WriteConfig({{3, "The Frozen Fjord"}, {4, "Erik the Red"}, {7, "LOG"}, {10, "Synchronet"}});
    }
    // Past the opening screen and the title screen, to the menu.
    void ToMenu() {
        script.Console("x");  // "Press Any Key to continue"
        script.Console(" ");  // ends the title screen's pause
    }
};

// Runs of one character code and attribute at their places on the console.
struct Piece {
    int row, col;
    std::string text;
    uint8_t attr;
};

void ExpectPieces(const std::vector<Piece>& pieces) {
    for (const auto& p : pieces) {
        for (size_t i = 0; i < p.text.size(); ++i) {
            auto cell = platform::Host().console.Read(p.row, p.col + static_cast<int>(i));
            // Text is compared as unsigned bytes, since codes such as 219 are negative where char
            // is signed and would never equal the cell's value.
            EXPECT_EQ(cell.ch, static_cast<uint8_t>(p.text[i])) << p.row << "," << p.col + i;
            EXPECT_EQ(cell.attr, p.attr) << p.row << "," << p.col + i;
        }
    }
}

TEST_F(SessionTest, QuitBeforePlayingLeavesThreeLogLines) {
    ToMenu();
    script.Console("4");
    script.Console("y");
    // Run returns here without an exception, because the "y" ends the session and no further key
    // is asked for.
    Run("LOCAL");
    EXPECT_EQ(Session.ExitReason, 3);
    // The whole file is compared, so it must hold one rule of 58 signs, one line in and one line
    // out, and nothing from start-up.
    EXPECT_EQ(dir.ReadFile("SKARNVLD.LOG"), std::string(58, '=') +
                                                "\r\nIN: ERIK THE RED 16:42 12-23-2026 Local Color\r\n"
                                                "OUT: 16:42 Quit Before Playing\r\n");
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(3), "Closing the Synchronet Door and Returning to The Frozen Fjord...");
    EXPECT_EQ(Row(5), "Please Wait...");
    EXPECT_EQ(Cell(3, 1).attr, 14);
    // Column 13 is the first letter of the BBS type, after the 12 characters of "Closing the ",
    // and column 46 is the first letter of the board's name. Both come from the configuration and
    // have colours of their own.
    EXPECT_EQ(Cell(3, 13).attr, 12);
    EXPECT_EQ(Cell(3, 46).attr, 15);
    EXPECT_FALSE(dir.Exists("SKARNVLD.ERR"));
}

TEST_F(SessionTest, NoLogUnlessConfigured) {
    for (const char* setting : {"NOLOG", ""}) {
        dir.WriteConfig({{7, setting}});
        ToMenu();
        script.Console("4");
        script.Console("Y");
        // The first pass ended with an exit reason set, which must not carry over into the second.
        // The keys queued above are not lost by the reset.
        ResetSession();
        Run("local");
        EXPECT_EQ(Session.ExitReason, 3);
        EXPECT_FALSE(dir.Exists("SKARNVLD.LOG")) << setting;
    }
}

TEST_F(SessionTest, MenuAsDrawn) {
    ToMenu();
    EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted);
    // The high digit of an attribute is the background and the low one the text: 0x5E is yellow
    // (14) on magenta (5). The pieces at 0x07 are the black gap between the title box and the menu
    // box, and the black inside of the menu.
    ExpectPieces({
        {5, 25, Block, 0x0D},
        {5, 26, std::string(29, static_cast<char>(223)) + Block, 0x5D},
        {6, 25, Block, 0x0D},
        {6, 26, "  ", 0x5D},
        {6, 28, "The Skarnvolden Card Game  ", 0x5E},
        {6, 55, Block, 0x5D},
        {7, 26, std::string(29, static_cast<char>(220)) + Block, 0x5D},
        {8, 25, std::string(31, ' '), 0x07},
        {9, 25, Block + std::string(29, static_cast<char>(223)) + Block, 0x5D},
        {10, 25, Block + " ", 0x5D},
        {10, 27, std::string(27, ' '), 0x07},
        {10, 54, " " + Block, 0x5D},
        {11, 28, "[", 0x0D},
        {11, 29, "1", 0x0E},
        {11, 30, "] ", 0x0D},
        {11, 32, "Play The Skarnvolden  ", 0x0F},
        {12, 32, "View Scores", 0x0F},
        {12, 43, std::string(11, ' '), 0x07},
        {13, 32, "View Instructions", 0x0F},
        {14, 32, "Quit Before Playing   ", 0x0F},
        {15, 32, "Toggle Color / Mono   ", 0x0F},
        {15, 54, " " + Block, 0x5D},
        {16, 27, std::string(27, ' '), 0x07},
        {17, 25, Block + std::string(29, static_cast<char>(220)) + Block, 0x5D},
    });
    // Blank rows on either side fix the height of the drawing at rows 5 to 17.
    EXPECT_EQ(Row(4), "");
    EXPECT_EQ(Row(18), "");
}

// Text placed at columns of an 80-column row.
std::string Placed(const std::vector<std::pair<int, std::string>>& pieces) {
    // Columns count from 1, and a later piece overwrites an earlier one. Trailing blanks are
    // dropped at the end because Row gives its text without them. A piece must fit within the 80
    // columns, or the row would grow.
    std::string row(80, ' ');
    for (const auto& [col, text] : pieces) row.replace(static_cast<size_t>(col - 1), text.size(), text);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

TEST_F(SessionTest, StatusLineOfALocalSession) {
    ToMenu();
    EXPECT_THROW(Run("LOCAL ALIAS"), fake::ScriptExhausted);
    // With ALIAS the caller is SYSOP, while the same session without it uses the sysop's name from
    // the configuration.
    EXPECT_EQ(Session.CallerName, "SYSOP");
    // The session has 99 minutes less 5 seconds, 5935 seconds, and the line shows the 98 whole
    // minutes in them.
    EXPECT_EQ(Row(24), Placed({{2, "Baud: Local"}, {24, "The Skarnvolden Card Game v4.1"}, {64, "KeyBrd"},
                               {72, "Time:"}, {77, " 98"}}));
    EXPECT_EQ(Row(25), Placed({{2, "User: [SYSOP *************]"}, {31, "[F1]=TimeUp"}, {45, "[F2]=TimeDn"},
                               {59, "[F7]=Chat"}, {71, "[F10]=BBS"}}));
    // The bar must reach from edge to edge, so the blanks between the pieces are checked for its
    // colour as well.
    for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(Cell(24, col).attr, 0x70);
        EXPECT_EQ(Cell(25, col).attr, 0x70);
    }
}

TEST_F(SessionTest, SysopTimeKeysAndTheKeyboardMarker) {
    ToMenu();
    // An extended key is a NUL and a scan code. The length 2 is given because the NUL would
    // otherwise end the string at once and leave an empty key.
    for (int i = 0; i < 3; ++i) script.Console(std::string("\0<", 2));  // F2
    script.Console(std::string("\0;", 2));                               // F1
    script.Console(std::string("\0%", 2));                               // Alt-K
    EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted);
    // Three minutes off and one on turn 98 into 96. The text starts at column 64, where "KeyBrd"
    // stood, so its blanks show that Alt-K took the marker away.
    EXPECT_EQ(Row(24).substr(63), "        Time: 96");
}

TEST(TimeLimit, SysopCannotRaiseTheAllowancePastItsLimits) {
    // Times are in seconds, and now counts from midnight. 5870 is below the limit of 5880 and
    // gains 60, to 5930. In the third case the 60 seconds left already reach midnight, so nothing
    // is added.
    struct Case {
        double now;
        bool multiNode;
        int32_t secondsBefore;
        int32_t secondsAfter;
    } cases[] = {
        {40000, false, 5935, 5935},          // 98 minutes and more: F1 adds nothing
        {40000, false, 5870, 5930},          // below 5880: one minute more
        {86400 - 60, true, 60, 60},          // midnight in sight on a multi-node board
        {86400 - 100, false, 30, 90},        // a single node may run past midnight
    };
    for (const auto& c : cases) {
        fake::Script script;
        // This test has no fixture, so it builds its own clock and sets each Session field that it
        // relies on after the reset.
        fake::Clock clock(script, c.now, "12-23-2026");
        ResetSession();
        platform::Host().clock = &clock;
        platform::Host().keyboard = nullptr;
        Session.MultiNode = c.multiNode;
        // Start, end and allowance have to agree: the end is the start plus the allowance, as if
        // the session had only just begun.
        Session.StartTime = static_cast<int32_t>(c.now);
        Session.EndTime = Session.StartTime + c.secondsBefore;
        Session.SecondsAllowed = c.secondsBefore;
        TimeUp();
        EXPECT_EQ(Session.SecondsAllowed, c.secondsAfter) << c.now << " " << c.secondsBefore;
        // The clock is a local of this pass, so the host must let go of it before the pass ends,
        // or it would keep a pointer to a destroyed object.
        platform::Host().clock = nullptr;
    }
}

TEST_F(SessionTest, QuitQuestionAnsweredNoRedrawsTheMenu) {
    ToMenu();
    script.Console("4");
    // The question has to stay on the screen after this key, which the texts on rows 11 and 14
    // then show.
    script.Console("x");  // not an answer
    EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted);
    EXPECT_EQ(Row(11).substr(29, 21), "Do you really want to");
    EXPECT_EQ(Row(14).substr(29, 20), "Choose [Y]es or [N]o");
    ResetSession();
    ToMenu();
    script.Console("4");
    script.Console("N");
    EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted);
    // The question had used row 11 as well, so finding the first menu line there means that the
    // menu was drawn over it.
    EXPECT_EQ(Row(11).substr(27, 24), "[1] Play The Skarnvolden");
}

TEST_F(SessionTest, ColourKeysToggleTheDisplayMode) {
    // The menu offers "5" for this, and "a" does the same without being listed.
    for (const char* key : {"5", "a"}) {
        ResetSession();
        ToMenu();
        script.Console(key);
        EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted);
        EXPECT_EQ(Session.DisplayMode, Display::Mono) << key;
        EXPECT_EQ(Cell(6, 28).attr, 0x0F) << key;  // yellow on magenta in mono
        EXPECT_EQ(Row(11).substr(27, 24), "[1] Play The Skarnvolden");
    }
}

// Looks through the rows one at a time, so a text that runs on from one row to the next is not
// found.
bool OnScreen(const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (platform::Host().console.RowText(row).find(text) != std::string::npos) return true;
    return false;
}

TEST_F(SessionTest, SetupComesBeforeTheEditorAndTheEditorBeforeLocal) {
    const char* setupHelp = "Enter the name of your Bulletin Board System.";
    // The tail names all three modes with the editor first, so the order of the words cannot be
    // what decides for the setup.
    EXPECT_THROW(Run("edit SETUP local"), fake::ScriptExhausted);  // the setup form waits for the sysop
    EXPECT_TRUE(OnScreen(setupHelp));
    ResetSession();
    // A fresh console is needed because the setup's help is still on the old one, and the check
    // below that it is absent could fail on those leftovers.
    platform::Host().console = platform::Console();
    // Mixed case shows that the word is matched without regard to case. There are no players, so
    // the editor gives its message and returns without asking for a key.
    Run("EdIt LOCAL");
    EXPECT_TRUE(OnScreen("No Records To Edit..."));
    EXPECT_FALSE(OnScreen(setupHelp));
    EXPECT_FALSE(dir.Exists("SKARNVLD.LOG"));
}

TEST_F(SessionTest, MissingConfigurationRunsTheSetup) {
    // Removing the file is enough to bring up the setup, even though the tail asks for a local
    // game.
    std::remove("SKARNVLD.CFG");
    EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted);
    EXPECT_TRUE(OnScreen("Enter the name of your Bulletin Board System."));
}

TEST_F(SessionTest, StartUpErrorsShowTheirMessageAndNoteTheReason) {
    // "?" alone asks for help; anything after it makes a caller's session,
    // which here finds no drop file.  A configuration of ten lines cannot be read.
    dir.WriteFile("SKARNVLD.SLB", BuildLibrary({{1, "opening"}, {10, "HELP TEXT"}, {13, "CONFIG BROKEN"},
                                                {15, "NO DROP FILE"}}));
    // The fake clock stands at 16:42:00 on this date, so the error line can be compared in full.
    const std::string dated = "The Skarnvolden Card Game START-UP FAILURE on 12-23-2026 at 16:42:00: ";
    const std::string noDropFile = "the drop file " + dir.Path() + "/DOOR.SYS was not found";
    struct Case {
        const char* tail;
        const char* shown;
        bool noted;  // the missing drop file in the error log
    } cases[] = {{"?", "HELP TEXT", false},
                 {"   ?", "HELP TEXT", false},
                 {"? ", "NO DROP FILE", true},
                 {"??", "NO DROP FILE", true}};
    for (const auto& c : cases) {
        ResetSession();
        // The error file is removed before each case, so that a line noted by the case before
        // cannot be taken for this one's.
        std::remove("SKARNVLD.ERR");
        Run(c.tail);
        EXPECT_EQ(Row(1), c.shown) << '"' << c.tail << '"';
        if (c.noted) EXPECT_EQ(dir.ReadFile("SKARNVLD.ERR"), dated + noDropFile + "\r\n") << '"' << c.tail << '"';
        else EXPECT_FALSE(dir.Exists("SKARNVLD.ERR")) << '"' << c.tail << '"';
    }
    ResetSession();
    std::remove("SKARNVLD.ERR");
    // Ten lines are one short of the 11 that start-up reads, so the read of the last one runs into
    // the end of the file.
    dir.WriteFile("SKARNVLD.CFG", "1\r\nN\r\nB\r\nS\r\nDOOR.SYS\r\nC:\\\r\nLOG\r\nA\r\nB\r\nT\r\n");
    Run("LOCAL");
    EXPECT_EQ(Row(1), "CONFIG BROKEN");
    EXPECT_EQ(dir.ReadFile("SKARNVLD.ERR"),
              dated + "the configuration file SKARNVLD.CFG could not be read (error 62, Input past end of file; it "
                      "needs at least 11 lines)\r\n");
    EXPECT_FALSE(dir.Exists("SKARNVLD.LOG"));
}

TEST_F(SessionTest, AnUnreadableConfigurationIsNotedWithWhatWentWrong) {
    // Only a file cut short is told it needs 11 lines; a multi-node port
    // line whose "%" pairs with none is a fault of its own.
    dir.WriteFile("SKARNVLD.SLB", BuildLibrary({{1, "opening"}, {13, "CONFIG BROKEN"}}));
    const std::string dated = "The Skarnvolden Card Game START-UP FAILURE on 12-23-2026 at 16:42:00: ";
    // The first file stops after ten lines and gets the advice about 11. The second has its 11
    // lines, so reading goes through and the single "%" in its port line is what fails, with a
    // different error number and no such advice.
    struct Case {
        const char* configuration;
        const char* noted;
    } cases[] = {
        {"1\r\nN\r\nB\r\nS\r\nDOOR.SYS\r\nC:\\\r\nLOG\r\nA\r\nB\r\nT\r\n",
         "(error 62, Input past end of file; it needs at least 11 lines)"},
        {"COM%1\r\nY\r\nB\r\nS\r\nDOOR.SYS\r\nC:\\\r\nLOG\r\nA\r\nB\r\nT\r\nC\r\n",
         "(error 255, Failed a check of the door's own)"},
    };
    for (const Case& c : cases) {
        ResetSession();
        std::remove("SKARNVLD.ERR");
        dir.WriteFile("SKARNVLD.CFG", c.configuration);
        Run("LOCAL");
        EXPECT_EQ(Row(1), "CONFIG BROKEN");
        EXPECT_EQ(dir.ReadFile("SKARNVLD.ERR"),
                  dated + "the configuration file SKARNVLD.CFG could not be read " + c.noted + "\r\n");
    }
}

TEST_F(SessionTest, ShortConfigurationFailsInTheGameEntry) {
    dir.WriteFile("SKARNVLD.CFG", "1\r\nN\r\nB\r\nS\r\nDOOR.SYS\r\nC:\\\r\nLOG\r\nA\r\nB\r\nT\r\nC\r\n2\r\n");
    // One key is enough: it passes the opening screen, and the error ends the run before the title
    // screen would ask for another.
    script.Console("x");
    Run("LOCAL");
    // An error inside the game is noted by its number alone. The explanation goes to the screen,
    // on rows 20 to 22.
    EXPECT_EQ(dir.ReadFile("SKARNVLD.ERR"), "The Skarnvolden Card Game ERROR 62 on 12-23-2026 at 16:42:00\r\n");
    EXPECT_EQ(Row(20), "Unexplainable Error");
    EXPECT_EQ(Row(21), "Please notify SYSOP of program failure in The Skarnvolden Card Game");
    EXPECT_EQ(Row(22), "Run-time error 62: Input past end of file");
}

TEST_F(SessionTest, MissingMessageIsAClearFatalError) {
    // The library is there but starts at message 2, so the opening screen's message 1 cannot be
    // found. That is error 62, unlike the missing library further down, which is error 53.
    dir.WriteFile("SKARNVLD.SLB", BuildLibrary({{2, "two"}}));
    Run("LOCAL");
    EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("ERROR 62"), std::string::npos);
    EXPECT_EQ(Row(22), "SKARNVLD.SLB has no message 1");
    std::remove("SKARNVLD.SLB");
    // The old error file has to go, so that the search for error 53 reads only what the second run
    // noted.
    std::remove("SKARNVLD.ERR");
    ResetSession();
    Run("LOCAL");
    EXPECT_EQ(Row(22), "The text library SKARNVLD.SLB is missing");
    EXPECT_NE(dir.ReadFile("SKARNVLD.ERR").find("ERROR 53"), std::string::npos);
}

TEST_F(SessionTest, OpeningScreenWaitsForAnyKey) {
    EXPECT_THROW(Run("LOCAL ALIAS"), fake::ScriptExhausted);
    // 99 minutes less 5 seconds is 5935 seconds.
    EXPECT_EQ(Session.EndTime - Session.StartTime, 99 * 60 - 5);
    // The line is already made up while the opening screen waits, and it is the text that the log
    // shows after a session.
    EXPECT_EQ(Session.SignOnLine, "IN: SYSOP 16:42 12-23-2026 Local Color");
    EXPECT_EQ(Row(23), Placed({{26, "* Press Any Key to continue *"}}));
    const std::pair<int, int> colours[] = {{26, 14}, {28, 15}, {34, 14}, {42, 15}, {53, 14}};
    // The mask leaves only the text colour. Each column begins a stretch of the prompt: "Any Key"
    // from column 34 is yellow (14) and "to continue" from column 42 is white (15).
    for (auto [col, fg] : colours) EXPECT_EQ(Cell(23, col).attr & 0x0F, fg) << col;
}

TEST_F(SessionTest, RipCallerGetsItsTextWindowBeforeAnythingElse) {
    const std::string rip = "!|w0000270N02|1K|#|#|#\r";
    dir.WriteConfig({{5, "DOOR.SYS"}, {6, ""}});
    AttachLine();
    for (const std::string graphics : {"RIP", "GR"}) {
        ResetSession();
        // What the first caller received is dropped, because the check below depends on positions
        // counted from the start of the session.
        line.received.clear();
        const std::map<int, std::string> caller = {
            {1, "COM1:"}, {2, "38400"}, {10, "Eric Bloodaxe"}, {19, "45"}, {20, graphics}};
        std::string doorSys;
        // DOOR.SYS is read by line number, so the lines without a value are written as empty ones
        // to keep the others in place.
        for (int n = 1; n <= 52; ++n) doorSys += (caller.count(n) ? caller.at(n) : "") + "\r\n";
        dir.WriteFile("DOOR.SYS", doorSys);
        EXPECT_THROW(Run(""), fake::ScriptExhausted);  // at "Press Any Key"
        std::string sent = Sent();
        // Finding the sequence at position 0 means that nothing went out before it. For the GR
        // caller it must not be sent at all.
        EXPECT_EQ(sent.find(rip), graphics == "RIP" ? 0 : std::string::npos) << graphics;
        EXPECT_EQ(Session.DisplayMode, Display::Colour) << graphics;
    }
}

TEST_F(SessionTest, GameLinesOfTheConfiguration) {
    struct Case {
        // A start day outside 1 to 31 becomes 31, as 0, -4 and 32 show. Extra days are not held to
        // a range here: -1 stays -1.
        const char* extraDays;
        const char* startDay;
        int16_t extraDaysRead, startDayRead;
    } cases[] = {{"2", "0", 2, 31},  {" 3", "-4", 3, 31}, {"1", "32", 1, 31},
                 {"0", "1", 0, 1},   {"31", "31", 31, 31}, {"-1", "15", -1, 15},
                 {"2.6", "20.5", 3, 20}, {"1.5", "21.5", 2, 22}};  // rounded, halves to even
    for (const auto& c : cases) {
        ResetSession();
        dir.WriteConfig({{12, c.extraDays}, {13, c.startDay}});
        // The run goes on to the menu because these two lines are read by the game after start-up,
        // not with the first 11.
        ToMenu();
        EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted);
        EXPECT_EQ(Game.ExtraDaysPerDay, c.extraDaysRead) << c.extraDays;
        EXPECT_EQ(Game.PlayAheadStartDay, c.startDayRead) << c.startDay;
        // The configured day is kept apart from the one in use. Straight after reading they must
        // be equal.
        EXPECT_EQ(Game.PlayAheadStartDayConfigured, c.startDayRead) << c.startDay;
    }
}

TEST_F(SessionTest, OncePerDayScreenAsDrawn) {
    dir.WriteConfig({{12, "0"}});  // no extra days at all
    dir.WriteFile("SKARNVLD.CHP", EncodeChampionRecord(NewChampion()));
    // The name has to be SYSOP, the caller that ALIAS gives, for the game to find this record. Its
    // last day played is the clock's own date.
    PlayerRecord me = Record("SYSOP", 250, "12-23-2026", 23);
    // The map has one letter for each of 31 days. The 23 marked days run up to and include today,
    // the 23rd, and agree with the 23 days in the record.
    me.DayMap = std::string(23, 'X') + std::string(8, 'O');
    dir.WriteFile("SKARNVLD.DAT", EncodePlayerRecord(me));
    ToMenu();
    script.Console("1");
    clock.idleLimit = 5;  // stops inside the notice's pause
    EXPECT_THROW(Run("LOCAL ALIAS"), fake::ScriptExhausted);
    const std::string text = "   THE SKARNVOLDEN CARD GAME    ";
    ExpectPieces({
        {10, 22, " " + std::string(34, static_cast<char>(220)) + " ", 0x5D},
        {11, 22, " " + Block, 0x5D},
        {11, 24, text, 0x0F},
        {11, 56, Block + " ", 0x5D},
        {12, 22, " " + std::string(34, static_cast<char>(223)) + " ", 0x5D},
        {14, 20, "This Game May Only Be Played Once A Day", 0x0F},
        {16, 18, "You've Played Today And Used All Extra Days", 0x0E},
    });
    // The rows above and below the title box must be blank, so nothing of the menu is left around
    // the notice.
    EXPECT_EQ(Row(9), "");
    EXPECT_EQ(Row(13), "");
}

// Keeps every frame drawn on the local terminal, whose colours it reports.
struct FrameRecorder : platform::Renderer {
    // A test may change this before Run: 2 makes the door take the terminal for a monochrome one.
    int colors = 16;
    std::vector<std::vector<std::string>> frames;
    // The rows are copied as text, because the console goes on changing after the call and a
    // reference would show only its last state.
    void Draw(const platform::Console& console) override {
        std::vector<std::string> rows(1);  // rows[n] is row n
        for (int row = 1; row <= 25; ++row) rows.push_back(console.RowText(row));
        frames.push_back(rows);
    }
    int Colors() const override { return colors; }
};

class DrawnSessionTest : public SessionTest {
protected:
    DrawnSessionTest() { platform::Host().renderer = &renderer; }
    // The renderer is a member and is destroyed after this body, so the host's pointer is cleared
    // while the object still exists.
    ~DrawnSessionTest() override { platform::Host().renderer = nullptr; }
    FrameRecorder renderer;
};

TEST_F(DrawnSessionTest, PlayScrollsTheMenuApartSevenTimes) {
    ToMenu();
    script.Console("1");
    EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted);  // at the card table
    const auto& f = renderer.frames;
    // The last frame of the whole menu, the one the key was read on.
    size_t menu = f.size();
    // The search does not stop at the first match, since the menu can be drawn in several frames
    // and the scroll is counted from the last one.
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i][11].substr(27, 24) == "[1] Play The Skarnvolden") menu = i;
    // The checks below index up to seven frames past the menu, so a shorter recording has to end
    // the test here.
    ASSERT_LT(menu + 7, f.size());
    // Takes columns 20 to 59, which contain the whole menu box.
    auto band = [&](size_t frame, int row) { return f[frame][static_cast<size_t>(row)].substr(19, 40); };
    const std::string blank(40, ' ');
    // First step: rows 5-11 one up, rows 12-17 one down.
    for (int row = 5; row <= 10; ++row) EXPECT_EQ(band(menu + 1, row), band(menu, row + 1)) << row;
    EXPECT_EQ(band(menu + 1, 11), blank);
    EXPECT_EQ(band(menu + 1, 12), blank);
    for (int row = 13; row <= 17; ++row) EXPECT_EQ(band(menu + 1, row), band(menu, row - 1)) << row;
    // The sixth step brings row 11 to the top; the seventh leaves nothing.
    EXPECT_EQ(band(menu + 6, 5), band(menu, 11));
    // The upper part has seven rows, 5 to 11, and loses one at each step, so seven steps are
    // needed. The six rows of the lower part are gone one step earlier.
    for (int row = 5; row <= 17; ++row) EXPECT_EQ(band(menu + 7, row), blank) << row;
}

TEST_F(DrawnSessionTest, MonochromeAdapterAsksAboutTheDisplay) {
    // Two colours make the door ask about the display, and the "x" below must leave that question
    // standing.
    renderer.colors = 2;
    script.Console("x");  // not an answer
    script.Console("a");
    Run("LOCAL");
    EXPECT_EQ(Session.ConsoleType, Display::Mono);
    EXPECT_EQ(Session.ExitReason, 5);
    // An empty script shows that both keys were read: the one that is no answer and the "a" that
    // aborts.
    EXPECT_TRUE(script.Empty());
    EXPECT_NE(dir.ReadFile("SKARNVLD.LOG")
                  .find("IN: ERIK THE RED 16:42 12-23-2026 Local Mono\r\nOUT: 16:42 None ANSI - Aborted Game\r\n"),
              std::string::npos);

    ResetSession();
    // The "m" answers the question, and one more key is enough to reach the menu, one fewer than
    // ToMenu has to send after an ordinary start.
    script.Console("m");
    script.Console(" ");  // the title screen
    EXPECT_THROW(Run("LOCAL"), fake::ScriptExhausted);
    EXPECT_EQ(Session.DisplayMode, Display::Mono);
    EXPECT_EQ(Row(11).substr(27, 24), "[1] Play The Skarnvolden");
}

}  // namespace
