#include "door/message_walk.h"

#include <algorithm>
#include <cstdint>

namespace {

bool HasArgument(char command) { return command == 'F' || command == 'B' || command == 'J'; }

bool IsCommand(char command) { return HasArgument(command) || command == 'P'; }

int ColourByte(uint8_t byte) { return byte == '0' ? 0 : byte; }

}  // namespace

void WalkMessage(std::string_view message, MessageSteps& steps) {
    std::string run;
    auto flush = [&] {
        if (!run.empty()) steps.Text(run);
        run.clear();
    };
    size_t i = 0;
    while (i < message.size()) {
        char c = message[i];
        if (c == '\x1b') {
            flush();
            if (i + 1 >= message.size()) break;
            char command = message[i + 1];
            auto arg = [&](size_t k) { return static_cast<uint8_t>(message[i + 1 + k]); };
            if (HasArgument(command) && i + 2 < message.size()) {
                if (command == 'F') steps.Foreground(ColourByte(arg(1)));
                else if (command == 'B') steps.Background(ColourByte(arg(1)));
                else steps.MoveRight(arg(1));
                i += 3;
            } else if (command == 'P' && i + 3 < message.size()) {
                steps.Position(arg(1), arg(2));
                i += 4;
            } else if (IsCommand(command)) {
                break;  // a command cut off by the end of the message
            } else {
                run += command;  // ESC dropped; the next character shows as plain text
                i += 2;
            }
            continue;
        }
        size_t close = c == '@' ? message.find('@', i + 1) : std::string_view::npos;
        if (close != std::string_view::npos) {
            flush();
            steps.Field(message.substr(i, close - i + 1));
            i = close + 1;
        } else {
            run += c;
            ++i;
        }
    }
    flush();
}

const char* FieldKeyword(std::string_view field) {
    for (const char* k : FieldKeywords)
        if (field.find(k) != std::string_view::npos) return k;
    return nullptr;
}

std::string FillField(std::string_view field, const FieldValues& v) {
    const char* k = FieldKeyword(field);
    std::string_view key = k ? k : "";
    std::string value;
    if (key == "GAMENAME") value = v.GameTitle;
    else if (key == "VERSION") value = v.Version;
    else if (key == "COPYRIGHT") value = v.Notice;
    else if (key == "BBSTYPE") value = v.BbsType;
    else if (key == "COMMENT") value = v.Comment;
    else if (key == "ADJ") return v.Adj;
    else if (key == "BBS") value = v.BbsName;
    else if (key == "SYSOP") value = v.SysopName;
    else if (key == "FN") value = v.BaseName;
    std::size_t width = field.size();
    std::string out(width, ' ');
    // Centring starts at column (width - length + 1) div 2 of the field,
    // counted from 1; a value wider than its field starts at column 1.
    std::size_t start = 0;
    if (field.find('~') != std::string_view::npos && value.size() < width)
        start = std::max<std::size_t>((width - value.size() + 1) / 2, 1) - 1;
    for (std::size_t i = 0; i < value.size() && start + i < width; ++i) out[start + i] = value[i];
    return out;
}
