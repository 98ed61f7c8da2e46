#include "sysop/fieldedit.h"

#include <algorithm>

#include "door/input.h"
#include "platform/host.h"

namespace {

int editStart = 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The typed character as the field takes it, or 0 when it is refused.
char Filtered(int key, FieldKind kind) {
    if (key < ' ' || key == Key::Delete || key > 255) return 0;
    char c = static_cast<char>(key);
    if (kind == FieldKind::Digits) return IsDigit(c) ? c : 0;
    if (kind == FieldKind::Upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return c;
}

void Draw(const std::string& text, int row, int col, int attribute, int cursor) {
    auto& console = platform::Host().console;
    for (size_t i = 0; i < text.size(); ++i)
        console.Put(row, col + static_cast<int>(i), {static_cast<uint8_t>(text[i]), static_cast<uint8_t>(attribute)});
    console.Locate(row, col + cursor);
    console.ShowCursor(true);
}

}  // namespace

int WaitKey() {
    for (;;) {
        std::string key = ReadConsoleKey();
        if (key.size() == 2 && key[0] == '\0') return ExtendedCode(key[1]);
        if (!key.empty()) return static_cast<unsigned char>(key[0]);
        IdleWait();
    }
}

void SetEditStart(int position) { editStart = position; }

int FieldEdit(std::string& text, int row, int col, int attribute, FieldKind kind) {
    const int width = static_cast<int>(text.size());
    const int lastPlace = std::max(width - 1, 0);
    int cursor = std::clamp(editStart - 1, 0, lastPlace);
    editStart = 1;
    bool inserting = false;
    auto removeAt = [&](int at) {
        text.erase(static_cast<size_t>(at), 1);
        text.push_back(' ');
    };
    for (;;) {
        Draw(text, row, col, attribute, cursor);
        int key = WaitKey();
        if (key == Key::Enter || key == Key::Escape) {
            platform::Host().console.ShowCursor(false);
            return key;
        }
        if (key > 255) {
            char scan = static_cast<char>(key - ExtendedCode(0));
            if (scan == Scan::Left) cursor = std::max(cursor - 1, 0);
            else if (scan == Scan::Right) cursor = std::min(cursor + 1, lastPlace);
            else if (scan == Scan::Home) cursor = 0;
            else if (scan == Scan::End) {
                size_t last = text.find_last_not_of(' ');
                cursor = last == std::string::npos ? 0 : std::min(static_cast<int>(last) + 1, lastPlace);
            } else if (scan == Scan::Insert) inserting = !inserting;
            else if (scan == Scan::Delete) {
                if (width > 0) removeAt(cursor);
            } else {
                platform::Host().console.ShowCursor(false);
                return key;
            }
            continue;
        }
        if (key == Key::Backspace) {
            if (cursor > 0) removeAt(--cursor);
            continue;
        }
        char c = Filtered(key, kind);
        if (c == 0 || width == 0) continue;
        if (inserting) {
            // Nothing may fall off the end of a full field.
            if (text.back() != ' ') continue;
            text.pop_back();
            text.insert(text.begin() + cursor, c);
        } else {
            if (kind == FieldKind::Digits) {
                int at = cursor;
                while (at < width && text[static_cast<size_t>(at)] != ' ' && !IsDigit(text[static_cast<size_t>(at)])) ++at;
                if (at == width) continue;
                cursor = at;
            }
            text[static_cast<size_t>(cursor)] = c;
        }
        cursor = std::min(cursor + 1, lastPlace);
    }
}
