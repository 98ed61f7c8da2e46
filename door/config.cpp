#include "door/config.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

#include "door/errortrap.h"
#include "door/filebounds.h"
#include "door/session.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/visible_text.h"

std::string PortLine;

int32_t NumericValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    int64_t value = 0;
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    if (i + 1 < text.size() && text[i] == '&' && (text[i + 1] == 'H' || text[i + 1] == 'h')) {
        for (i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
            int digit = std::isdigit(static_cast<unsigned char>(text[i]))
                            ? text[i] - '0'
                            : std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 10;
            value = std::min(value * 16 + digit, limit);
        }
        return static_cast<int32_t>(value);
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(value * 10 + (text[i] - '0'), limit + 1);
    if (negative) return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min(value, limit));
}

int16_t NumericValue16(std::string_view text) {
    int32_t value = RoundedValue(text);
    if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(value);
}

int32_t RoundedValue(std::string_view text) {
    int32_t whole = NumericValue(text);
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return whole;
    bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    auto digit = [&] { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
    while (digit()) ++i;
    if (i >= text.size() || text[i] != '.') return whole;
    ++i;
    if (!digit()) return whole;
    // Only whether the fraction is below, at or above one half matters.
    char first = text[i++];
    bool beyondHalf = false;
    for (; digit(); ++i) beyondHalf = beyondHalf || text[i] != '0';
    bool away = first > '5' || (first == '5' && (beyondHalf || whole % 2 != 0));
    if (!away) return whole;
    int64_t rounded = static_cast<int64_t>(whole) + (negative ? -1 : 1);
    return static_cast<int32_t>(std::clamp<int64_t>(rounded, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

std::string TrimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void ReadConfiguration() {
    Session.ErrorStage = Stage::ReadingConfiguration;
    auto lines = Trapped([] { return platform::ReadTextLines(Session.ConfigPath, platform::Share::None, ConfigLines); });
    if (lines.size() < ConfigurationLines) RaiseError(RunError::InputPastEnd);
    std::vector<std::string> line;
    for (size_t i = 0; i < ConfigurationLines; ++i) line.push_back(TrimBlanks(lines[i]));
    PortLine = line[0];
    Session.MultiNode = UpperCase(line[1]) == "Y";
    UseShareWaits();
    // The texts the caller is shown (the board, the sysop, the board's
    // software, the comment) are shown as text: a control byte in the file
    // would act on the caller's terminal (ESC[6n has it type an answer back
    // into the door).
    Session.BbsName = platform::VisibleText(line[2]);
    Session.SysopName = platform::VisibleText(line[3]);
    Session.DropFileName = line[4];
    Session.DropFilePath = line[5] + line[4];
    Session.LogSetting = line[6];
    Session.AsciiBulletinPath = line[7];
    Session.AnsiBulletinPath = line[8];
    Session.BbsType = platform::VisibleText(line[9]);
    Session.CommentLine = platform::VisibleText(line[10].substr(0, 50));
}

namespace {

// The first "%NAME%" of text: false when there is none.  A lone "%" is a
// read error of the configuration file.
bool FindReference(const std::string& text, size_t& open, size_t& close) {
    open = text.find('%');
    if (open == std::string::npos) return false;
    close = text.find('%', open + 1);
    if (close == std::string::npos) RaiseError(RunError::ProgramCheck);
    return true;
}

}  // namespace

void ExpandEnvironment() {
    size_t open, close;
    if (FindReference(PortLine, open, close)) {
        std::string value = platform::GetEnvironment(PortLine.substr(open + 1, close - open - 1));
        if (!TrimBlanks(value).empty()) PortLine = value;
    }
    std::string& path = Session.DropFilePath;
    if (FindReference(path, open, close)) {
        std::string value = platform::GetEnvironment(path.substr(open + 1, close - open - 1));
        if (!TrimBlanks(value).empty()) {
            path = path.substr(0, open) + value + path.substr(close + 1);
            Session.NodeText = value;
        }
    }
}

void SplitPortLine() {
    size_t slash = PortLine.find('/');
    Session.PortText = PortLine.substr(0, slash);
    Session.IrqText = slash == std::string::npos ? "" : PortLine.substr(slash + 1);
}
