// The setup program: the sysop's form for the configuration file.
#include <array>
#include <string>
#include <vector>

#include "door/config.h"
#include "door/errortrap.h"
#include "door/filebounds.h"
#include "door/session.h"
#include "door/startfailure.h"
#include "door/textlib.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/screen_codes.h"
#include "sysop/fieldedit.h"
#include "sysop/form.h"
#include "sysop/screen.h"
#include "sysop/tools.h"

namespace {

constexpr int FieldCount = 13;
constexpr int ValueAttr = Colour::Attribute(Colour::Black, Colour::Magenta);
constexpr int EditAttr = Colour::Attribute(Colour::Black, Colour::Grey);
constexpr int PromptAttr = Colour::Attribute(Colour::White, Colour::Magenta);
constexpr int HelpAttr = Colour::Attribute(Colour::Grey, Colour::Black);

struct FormField {
    int row, col, width;
    int line;    // its line of the configuration file
    bool upper;  // upper-cased when the field is left
};

// Indexed by field number; entry 0 is unused.
constexpr std::array<FormField, FieldCount + 1> Fields{{
    {},
    {2, 21, 40, 3, false},   // BBS name
    {3, 21, 40, 4, false},   // sysop name
    {4, 21, 1, 2, true},     // multi-node Y/N
    {4, 38, 16, 1, true},    // port
    {4, 70, 1, 7, true},     // keep the log Y/N
    {5, 30, 15, 10, false},  // BBS type (or its number in the table)
    {5, 62, 12, 5, true},    // drop file name
    {6, 32, 40, 6, true},    // drop file directory
    {7, 32, 40, 8, true},    // ASCII bulletin
    {8, 32, 40, 9, true},    // ANSI bulletin
    {9, 36, 2, 12, false},   // extra days per day
    {10, 36, 2, 13, false},  // play-ahead start day
    {11, 22, 50, 11, false}, // comment line
}};

const std::vector<HelpLine> BulletinHelp = {
    {16, 12, "This game creates ANSI (Color) and ASCII (Mono) Bulletins."},
    {18, 18, "Enter Drive, Path and Name for each bulletin."},
    {19, 25, "ie. C:\\BBS\\BULLETIN\\BULL99.ASC"},
    {20, 25, "ie. C:\\BBS\\BULLETIN\\BULL99.ANS"},
};

const std::array<std::vector<HelpLine>, FieldCount + 1> Help = {{
    {},
    {
        {16, 19, "Enter the name of your Bulletin Board System."},
        {18, 27, "ie. TRV Software Support BBS"},
    },
    {
        {16, 22, "Enter the name of the System Operator."},
        {18, 32, "ie. Dale Brennick"},
    },
    {
        {15, 10, "This Door Game fully supports file sharing and record locking"},
        {16, 10, "capabilities for Multi-Node Systems. Please enter 'Y' for yes"},
        {17, 10, "or 'N' for no for Multi-Node Operation."},
    },
    {
        {15, 8, "If your using COM 1, 2, 3 or 4 with standard settings then simply"},
        {16, 8, "select 1, 2, 3, or 4, which in most cases will be correct."},
        {18, 8, "If you are running a non standard COM PORT then enter Hex Address"},
        {19, 8, "for port to use along with IRQ to use in this format."},
        {20, 16, "( ie. &H3F8/4 ). This is the Hex Address / IRQ."},
        {22, 8, "Use %TRVPORTID% to read port from TRVPORTID environment variable."},
    },
    {
        {16, 9, "This door game can keep an independent activity log for it's use."},
        {18, 17, "Enter 'Y' to keep log or 'N' to not keep a log."},
    },
    {
        {15, 21, "Select Number Of BBS Software Your Using:"},
        {17, 5, " [1] Wildcat 3+ [2] Wildcat 2+    [3] PCBoard  [4] GAP     [5] SpitFire"},
        {18, 5, " [6] QuickBBS   [7] RemoteAccess  [8] RBBS     [9] T.A.G. [10] WWIV"},
        {19, 5, "[11] Telegard  [12] Synchronet   [13] TriBBS  [14] VBBS   [15] Ultra"},
        {20, 5, "[16] PowerBBS  [17] Powerboard   [18] Renegade"},
        {22, 22, "If not listed then please type in name."},
    },
    {
        {15, 4, "Below is a list of Drop Files that each BBS system creates. If you selected"},
        {16, 4, "a listed BBS then the default filename in the box should be correct."},
        {17, 4, "Otherwise you must use a converter to convert to one of these five formats."},
        {18, 7, "[1] DOORS.SYS (Wildcat 3+, PCBoard, GAP, TAG, Telegard, Synchronet"},
        {19, 7, "               TriBBS, VBBS, Ultra, PowerBBS, Powerboard, Renegrad)"},
        {20, 7, "[2] CALLINFO.BBS (Wildcat 2.x)          [3] SFDOORS.DAT (Spitfire)"},
        {21, 7, "[4] DORINFOx.DEF (QBBS, RA, RBBS)       [5] CHAIN.TST (WWIV)      "},
        {22, 17, "Select File Type to use or use default if present:"},
    },
    {
        {15, 11, "Enter Drive & Path where the Callers Info File is located."},
        {16, 11, "This file would be one of the following files which your BBS"},
        {17, 11, "Software creates when exiting to a Door:"},
        {19, 11, "DOOR.SYS  CALLINFO.BBS  SFDOORS.DAT  DORINFOx.DEF  CHAIN.TXT"},
        {21, 20, "ie. C:\\BBS\\     (DO NOT include filename)"},
        {22, 8, "ie. C:\\BBS\\NODE%TRVNODEID%\\ to use TRVNODEID environment variable."},
    },
    BulletinHelp,
    BulletinHelp,
    {
        {16, 9, "Select number 1 to 31 for number of Extra Days allowed per day."},
        {17, 12, "This option effects both Missed Days and Play Ahead Days."},
        {19, 31, "Two (2) Recommended:"},
    },
    {
        {16, 12, "Select number 1 to 31 for Start Day for Play Ahead Feature."},
        {18, 11, "The day entered here is the day you want this feature enabled."},
        {20, 18, "NOTE: Entering Thirty (31) will disable feature."},
    },
    {
        {16, 27, "50 Character Comment Line"},
        {18, 18, "This line is designed for a dedication comment."},
        {20, 20, "i.e. This door dedicated by (User's name)"},
    },
}};

struct BbsEntry {  // letters, not pointers: nothing to relocate in every node
    char type[16];
    char dropFile[16];
};

// Field 6 given as a number 1 to 18.
constexpr std::array<BbsEntry, 18> BbsTable{{
    {"Wildcat", "DOOR.SYS"},      {"Wildcat", "CALLINFO.BBS"},  {"PCBoard", "DOOR.SYS"},
    {"GAP", "DOOR.SYS"},          {"Spitfire", "SFDOORS.DAT"},  {"QuickBBS", "DORINFO1.DEF"},
    {"Remote Access", "DORINFO1.DEF"}, {"RBBS", "DORINFO1.DEF"}, {"T.A.G.", "DORINFO1.DEF"},
    {"WWIV", "CHAIN.TXT"},        {"Telegard", "DOOR.SYS"},     {"Synchronet", "DOOR.SYS"},
    {"TriBBS", "DOOR.SYS"},       {"VBBS", "DOOR.SYS"},         {"Ultra", "DOOR.SYS"},
    {"PowerBBS", "DOOR.SYS"},     {"Powerboard", "DOOR.SYS"},   {"Renegade", "DOOR.SYS"},
}};
constexpr const char* WildcatNodeDirectory = "C:\\WC30\\WCWORK\\NODE1\\";

const char* const NoteRule = "  ===---===---===---===---===---===---===---===---===---===---===---===---===";

using Texts = std::array<std::string, FieldCount + 1>;

constexpr HelpArea HelpRows{15, 22, 3, 76};

void DrawValue(const Texts& field, int n) {
    const FormField& f = Fields[static_cast<size_t>(n)];
    DrawFieldValue(f.row, f.col, f.width, ValueAttr, field[static_cast<size_t>(n)]);
}

// SETUP and a file name after it edit that file; without a name, or when the
// setup runs because the door found no configuration, it is the door's own.
std::string SetupFileName(const std::string& commandTail) {
    // The word itself, not the letters inside a path before it.
    const std::string tail = " " + UpperCase(commandTail) + " ";
    size_t word = tail.find(" SETUP ");
    if (word == std::string::npos) return Session.ConfigPath;
    std::string name = TrimBlanks(tail.substr(0, word) + tail.substr(word + 6));
    return name.empty() ? Session.ConfigPath : name;
}

void Load(const std::string& name, Texts& field) {
    auto lines = Trapped([&] { return platform::ReadTextLines(name, platform::Share::None, ConfigLines); });
    // A short file leaves its missing lines empty.
    lines.resize(std::max<size_t>(lines.size(), FieldCount));
    for (int n = 1; n <= FieldCount; ++n)
        field[static_cast<size_t>(n)] = lines[static_cast<size_t>(Fields[static_cast<size_t>(n)].line - 1)];
    // Blanks around LOG are ignored, as the door ignores them: otherwise
    // saving the file unchanged would turn the log off.
    field[5] = UpperCase(TrimBlanks(field[5])) == "LOG" ? "Y" : "N";
}

// The drop file's folder ends with a separator: the door puts the file's
// name straight after it.  A Linux path ends with "/" already, or gets one.
std::string EndedFolder(const std::string& folder) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder;
    const bool slashes = folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos;
    return folder + (slashes ? '/' : '\\');
}

// Below the help box while a field is edited whose loaded line is longer
// than the field shows: the sysop must know that the line is more than
// what is seen, and what typing in the field does to it.
constexpr int LongLineRow = 24;
constexpr int LongLineAttr = 0x0E;  // yellow on black

void ShowLongLineNote(const FormField& f, const std::string& text) {
    ConsoleText(LongLineRow, 1, HelpAttr, std::string(80, ' '));
    ConsoleText(LongLineRow + 1, 1, HelpAttr, std::string(80, ' '));
    if (text.size() <= static_cast<size_t>(f.width)) return;
    ConsoleText(LongLineRow, 3, LongLineAttr,
                "Line " + std::to_string(f.line) + " holds " + std::to_string(text.size()) +
                    " characters; the field shows its first " + std::to_string(f.width) + ".");
    ConsoleText(LongLineRow + 1, 3, LongLineAttr,
                "Left as it is, the line is kept whole; edited here, it is cut to " + std::to_string(f.width) + ".");
}

void Save(const std::string& name, Texts field) {
    ConsoleText(13, 18, PromptAttr, std::string(41, ' '));
    std::string note = "Writing " + name + " configuration file for " + Session.GameTitle + "...";
    ConsoleText(18, std::max(1, 40 - static_cast<int>(note.size() / 2)), HelpAttr, note);
    for (auto& text : field) text = TrimBlanks(text);
    field[8] = EndedFolder(field[8]);
    field[5] = field[5] == "Y" ? "LOG" : "NOLOG";
    std::vector<std::string> lines(FieldCount);
    for (int n = 1; n <= FieldCount; ++n)
        lines[static_cast<size_t>(Fields[static_cast<size_t>(n)].line - 1)] = field[static_cast<size_t>(n)];
    Trapped([&] { platform::WriteTextLines(name, lines, platform::Share::None); });
    ConsoleText(19, 26, HelpAttr, "Configuration file written.");
    Pause(3, false);

    auto& console = platform::Host().console;
    ConsoleClear(HelpAttr);
    for (const char* line : {NoteRule,
                             "    NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE! NOTE!",
                             NoteRule,
                             "       The Configuration file just created is in standard ASCII format",
                             "       and may be edited with any word processer or text editor.",
                             "       If your running Multi-Node then copy the configuration file just",
                             "       created to a new name and edit the 6th line (path to caller file)",
                             "       for each node, or rename it and run setup again.",
                             NoteRule}) {
        console.Write(line);
        console.NewLine();
    }
}

enum class Answer { Saved, Quit, Back };

Answer SaveQuestion(const std::string& name, const Texts& field) {
    ConsoleText(13, 18, PromptAttr, "   Save configuration file [Y]es / [N]o ?    ");
    ShowFieldHelp(HelpRows, HelpAttr);
    for (;;) {
        int key = WaitKey();
        if (key == 'Y' || key == 'y') {
            Save(name, field);
            return Answer::Saved;
        }
        if (key == 'N' || key == 'n') {
            ConsoleClear(HelpAttr);
            return Answer::Quit;
        }
        if (key == Key::Escape) {
            ConsoleText(13, 18, PromptAttr,
                        std::string("[") + '\x18' + "] Up   [" + '\x19' + "] Down   [DEL] Delete   [ESC] Quit");
            return Answer::Back;
        }
    }
}

// What leaving field n does to the texts.  Returns the cursor position the
// bulletin's second field starts at, or 0.  Only a text that is not the
// loaded line's is upper-cased: a line left alone is saved as it was (a
// Linux path in its own letter case).
int FinishField(Texts& field, int n, const Texts& loaded) {
    std::string& text = field[static_cast<size_t>(n)];
    int start = 0;
    if (n == 6) {
        std::string typed = TrimBlanks(text);
        int32_t number = NumericValue(typed);
        if (!typed.empty() && number >= 1 && number <= 18) {
            const BbsEntry& bbs = BbsTable[static_cast<size_t>(number - 1)];
            text = bbs.type;
            field[7] = bbs.dropFile;
            DrawValue(field, 7);
            if (number == 1) {
                field[8] = WildcatNodeDirectory;
                DrawValue(field, 8);
            }
        }
    }
    if (n == 9) {
        // The second bulletin takes the first one's text as typed; it is
        // upper-cased when its own field is left.
        size_t dot = text.find('.');
        if (dot != std::string::npos && TrimBlanks(field[10]).empty()) {
            field[10] = text.substr(0, dot + 1);
            DrawValue(field, 10);
            start = static_cast<int>(dot) + 2;
        }
    }
    if (Fields[static_cast<size_t>(n)].upper && TrimBlanks(text) != TrimBlanks(loaded[static_cast<size_t>(n)]))
        text = UpperCase(text);
    return start;
}

}  // namespace

void RunSetup(const std::string& commandTail) {
    // The form is the sysop's: nothing of it goes to a caller's line.
    Session.LocalMode = true;
    auto& console = platform::Host().console;
    if (!platform::Host().keyboard) {
        console.SetAttr(HelpAttr);
        console.Write("The setup program needs the local keyboard: run it from the console.");
        console.NewLine();
        // Started by a board for want of a configuration, the door would
        // otherwise end without a word to anyone.
        NoteStartFailure((platform::FileExists(Session.ConfigPath) ? std::string()
                                                                    : "no configuration file " + Session.ConfigPath + "; ") +
                         "the setup program needs the local keyboard: run it from the console");
        DoorShutdown();
    }
    const std::string name = SetupFileName(commandTail);
    ShowMessage(Message::SetupForm, false);

    Texts field;
    if (platform::FileExists(name)) {
        Load(name, field);
        for (int n = 1; n <= FieldCount; ++n) DrawValue(field, n);
    } else {
        ConsoleText(18, 17, HelpAttr, "Configuration File Not Found, Editing New File");
        Pause(3, true);
    }

    const Texts loaded = field;
    int n = 1;
    // Where the second bulletin's edit starts when it has just been pre-filled.
    // Only that edit: after Up, or ESC and back, the next edit is of another
    // field (or the first bulletin again) and starts at its beginning.
    int bulletinStart = 0;
    for (;;) {
        const FormField& f = Fields[static_cast<size_t>(n)];
        ShowFieldHelp(HelpRows, HelpAttr, Help[static_cast<size_t>(n)]);

        std::string& text = field[static_cast<size_t>(n)];
        ShowLongLineNote(f, text);
        const std::string shown = Padded(text, f.width);
        std::string edited = shown;
        if (n == 10 && bulletinStart > 0) SetEditStart(bulletinStart);
        bulletinStart = 0;
        int key = FieldEdit(edited, f.row, f.col, EditAttr, FieldKind::Any);
        // A loaded line longer than its field stays whole unless it is edited.
        if (edited != shown || text.size() <= static_cast<size_t>(f.width)) text = edited;

        if (key == Key::Enter || key == Key::Escape || key == ExtendedCode(Scan::Up) ||
            key == ExtendedCode(Scan::Down)) {
            int start = FinishField(field, n, loaded);
            if (start > 0 && (key == Key::Enter || key == ExtendedCode(Scan::Down))) bulletinStart = start;
        }
        DrawValue(field, n);

        n = NextField(n, key, FieldCount);
        if (key == Key::Escape) {
            ShowLongLineNote(f, "");
            Answer answer = SaveQuestion(name, field);
            if (answer != Answer::Back) DoorShutdown();
        }
    }
}
