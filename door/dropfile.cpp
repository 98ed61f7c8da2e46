#include "door/dropfile.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "door/config.h"
#include "door/errortrap.h"
#include "door/filebounds.h"
#include "door/options.h"
#include "door/session.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "platform/visible_text.h"

DroppedLine DropLine;
int DropFileNode = 0;

namespace {

// The drop file is held as a table of this many lines; the rest of a longer
// file is of no use to any format and is ignored.
constexpr size_t MaxDropLines = 60;

// The line of a DOOR32.SYS that holds the time left: a shorter file is
// input past its end.
constexpr size_t Door32TimeLine = 9;

class DropLines {
public:
    explicit DropLines(std::vector<std::string> lines) : lines_(std::move(lines)) {
        if (lines_.size() > MaxDropLines) lines_.resize(MaxDropLines);
    }
    size_t Count() const { return lines_.size(); }
    // Line n (from 1); a line past the end of the file reads as empty.
    const std::string& operator()(size_t n) const {
        static const std::string empty;
        return n >= 1 && n <= lines_.size() ? lines_[n - 1] : empty;
    }

private:
    std::vector<std::string> lines_;
};

// The minutes a drop file gives, held to what a 16-bit count holds, as the
// boards write them.
int Minutes(int32_t value) {
    if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return value;
}

// The name, or with ALIAS the alias line when it holds more than blanks.
const std::string& NameOrAlias(const DropLines& line, size_t nameLine, size_t aliasLine) {
    if (Session.AliasWord && !TrimBlanks(line(aliasLine)).empty()) return line(aliasLine);
    return line(nameLine);
}

std::string CallInfoSpeed(const std::string& code) {
    static constexpr char speeds[][6] = {"2400", "300", "1200", "9600", "19200", "LOCAL", "38400", "57400"};
    int32_t n = NumericValue(code);
    return n >= 0 && n <= 7 ? speeds[n] : "";
}

// DORINFO's line 5 ("19200 BAUD,N,8,1") up to its first blank.
std::string DorInfoSpeed(const std::string& text) {
    size_t blank = text.find(' ');
    if (blank == std::string::npos) RaiseError(RunError::IllegalFunctionCall);
    return TrimBlanks(text.substr(0, blank));
}

// Lines 1 and 2: the comm type and the descriptor.  A file cut short of the
// time left, or a comm type that is no number of the three, is a bad drop file.
void TakeDoor32Line(const DropLines& line) {
    if (line.Count() < Door32TimeLine) RaiseError(RunError::InputPastEnd);
    const std::string type = TrimBlanks(line(1));
    if (type != "0" && type != "1" && type != "2") RaiseError(RunError::TypeMismatch);
    DropLine.door32 = true;
    DropLine.commType = type[0] - '0';
    const std::string handle = TrimBlanks(line(2));
    DropLine.handle = handle.empty() ? -1 : NumericValue(handle);
    DropLine.speed = TrimBlanks(line(3));
}

// A drop file's node line, read as its other numbers are.
int NodeField(const std::string& text) {
    const int32_t n = NumericValue(text);
    return n >= 1 && n <= MaxNodeNumber ? static_cast<int>(n) : 0;
}

// The number a DORINFOx.DEF name carries: its digit x, 1 to 9.  Boards
// disagree on what 0 and the letters stand for, so they name no node.
int DorInfoNode(const std::string& name) {
    return name.size() > 7 && name[7] >= '1' && name[7] <= '9' ? name[7] - '0' : 0;
}

struct Caller {
    std::string name;
    bool colour = false;
    bool local = false;
    std::string speed;
};

void Allow(int32_t minutes) {
    int m = Minutes(minutes);
    SetTimeLimit(m);
}

// Each format's lines, taken in the order name, minutes, colour, local test
// and speed: an error after the minutes reports the time-allowance stage.
Caller TakeCaller(DropFormat format, const DropLines& line) {
    Caller c;
    switch (format) {
        case DropFormat::CallInfo:
            c.name = line(1);
            Allow(NumericValue(line(5)));
            c.colour = line(6) == "COLOR";
            c.local = line(28) == "LOCAL";
            if (!c.local) c.speed = CallInfoSpeed(line(2));
            break;
        case DropFormat::SfDoors:
            c.name = line(2);
            Allow(NumericValue(line(7)));
            c.colour = UpperCase(TrimBlanks(line(10))) == "TRUE";
            c.local = NumericValue(line(5)) == 0;
            if (!c.local) c.speed = TrimBlanks(line(5));
            break;
        case DropFormat::DoorSys:
            c.name = NameOrAlias(line, 10, 36);
            Allow(NumericValue(line(19)));
            c.colour = line(20) == "GR" || line(20) == "RIP";
            Session.RipMode = line(20) == "RIP";
            c.local = line(1) == "COM0:";
            if (!c.local) c.speed = TrimBlanks(line(2));
            DropFileNode = NodeField(line(4));
            break;
        case DropFormat::ChainTxt:
            c.name = NameOrAlias(line, 3, 2);
            Allow(RoundedValue(line(16)) / 60);  // seconds left, which may carry decimals
            c.colour = NumericValue(line(14)) == 1;
            c.local = line(20) == "KB";
            if (!c.local) c.speed = TrimBlanks(line(20));
            break;
        case DropFormat::DorInfo:
            c.name = TrimBlanks(line(7)) + " " + TrimBlanks(line(8));
            Allow(NumericValue(line(12)));
            c.colour = line(10) != "0";
            c.local = line(4) == "COM0";
            if (!c.local) c.speed = DorInfoSpeed(line(5));
            DropFileNode = DorInfoNode(Session.DropFileName);
            break;
        case DropFormat::Door32:
            TakeDoor32Line(line);
            c.name = NameOrAlias(line, 6, 7);
            // WWIV writes the time left in seconds, where the format has minutes.
            Allow(NumericValue(line(9)) / (UpperCase(TrimBlanks(line(4))).rfind("WWIV", 0) == 0 ? 60 : 1));
            // Every emulation above plain ASCII draws ANSI colour; RIP is
            // announced as DOOR.SYS's RIP is.
            c.colour = NumericValue(line(10)) >= 1 && NumericValue(line(10)) <= 4;
            Session.RipMode = NumericValue(line(10)) == 3;
            c.local = DropLine.commType == 0;
            if (!c.local) c.speed = DropLine.speed;
            DropFileNode = NodeField(line(11));
            // The node a board names here is shown as the environment's is.
            if (Session.NodeText.empty() && DropFileNode > 0) Session.NodeText = std::to_string(DropFileNode);
            break;
        case DropFormat::Unknown:
            break;
    }
    return c;
}

// The fields as the door took them (never the file's lines: DOOR.SYS and
// CHAIN.TXT hold the caller's password).
void TraceDropFile(const Caller& caller) {
    std::string text = "drop file " + Session.DropFilePath + " read as " + Session.DropFileName + ": caller \"" +
                       caller.name + "\", " + std::to_string(Session.SecondsAllowed) + " s allowed, " +
                       (caller.colour ? "colour" : "no colour") + (Session.RipMode ? ", RIP" : "") +
                       (caller.local ? ", local (nobody on the line)" : ", speed \"" + caller.speed + "\"");
    if (!Session.NodeText.empty()) text += ", node " + Session.NodeText;
    if (DropLine.door32)
        text += ", comm type " + std::to_string(DropLine.commType) + ", handle " + std::to_string(DropLine.handle);
    platform::Trace(text);
}

}  // namespace

DropFormat DropFileFormat(std::string_view name) {
    std::string upper = UpperCase(name);
    if (upper == "CALLINFO.BBS") return DropFormat::CallInfo;
    if (upper == "SFDOORS.DAT") return DropFormat::SfDoors;
    if (upper == "DOOR.SYS") return DropFormat::DoorSys;
    if (upper == "CHAIN.TXT") return DropFormat::ChainTxt;
    if (upper == "DOOR32.SYS") return DropFormat::Door32;
    if (name.substr(0, 7) == "DORINFO") return DropFormat::DorInfo;
    return DropFormat::Unknown;
}

void ReadDropFile() {
    Session.RipMode = false;
    DropLine = DroppedLine();
    DropFileNode = 0;
    // Boards on Linux write the name in lower case; that spelling is looked
    // for first, then the configured one in any letter case.
    if (DropFileFormat(Session.DropFileName) == DropFormat::Door32) {
        const std::string& path = Session.DropFilePath;
        const std::string& name = Session.DropFileName;
        if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) {
            const std::string lower = path.substr(0, path.size() - name.size()) + "door32.sys";
            if (platform::FileExists(lower)) Session.DropFilePath = lower;
        }
    }
    // Something else under the name (a directory, a FIFO, a link loop) is
    // an unreadable drop file, whose report says what stands there.
    if (!platform::FileExists(Session.DropFilePath) && !platform::NameTaken(Session.DropFilePath)) {
        Session.ErrorStage = Stage::FindingDropFile;
        RaiseError(RunError::FileNotFound);
    }
    // The stage is set before the open: a file that is there but cannot be
    // opened is an unreadable drop file, not a missing one.
    Session.ErrorStage = Stage::ReadingDropFile;
    auto share = Session.MultiNode ? platform::Share::Shared : platform::Share::None;
    DropLines lines(TrappedUse([&] {
        try {
            return platform::ReadTextLines(Session.DropFilePath, share, DropFileLines);
        } catch (const platform::UnfitFile& unfit) {
            throw platform::DosError{RunError::PathFileAccess, unfit.what()};
        }
    }));

    DropFormat format = DropFileFormat(Session.DropFileName);
    if (format == DropFormat::Unknown) {
        Session.ErrorStage = Stage::CheckingDropFileKind;
        RaiseError(RunError::ProgramCheck);
    }
    Caller caller = TakeCaller(format, lines);
    // A drop file without a name is as unreadable as one cut short: a
    // session under no name would share one record with every other.  A
    // name of NULs is blank as shown (and as the records trim it).
    if (TrimBlanks(platform::VisibleText(caller.name)).empty()) {
        Session.ErrorStage = Stage::ReadingDropFile;
        RaiseError(RunError::InputPastEnd, Session.DropFilePath + ": holds no caller's name");
    }
    Session.CallerName = UpperCase(TrimBlanks(caller.name));
    Session.DisplayMode = caller.colour ? Display::Colour : Display::None;
    if (caller.local) {
        Session.LocalMode = true;
        Session.ConnectText = "Local";
    } else {
        Session.LocalMode = false;
        Session.ConnectText = caller.speed;
    }
    if (platform::Tracing()) TraceDropFile(caller);
}
