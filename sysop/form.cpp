#include "sysop/form.h"

#include "sysop/fieldedit.h"
#include "sysop/screen.h"

std::string Padded(const std::string& text, int width) {
    std::string out = text.substr(0, static_cast<size_t>(width));
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

void DrawFieldValue(int row, int col, int width, int attribute, const std::string& text) {
    ConsoleText(row, col, attribute, Padded(text, width));
}

void ShowFieldHelp(const HelpArea& area, int attribute, const std::vector<HelpLine>& lines) {
    for (int row = area.fromRow; row <= area.toRow; ++row)
        ConsoleText(row, area.col, attribute, std::string(static_cast<size_t>(area.width), ' '));
    for (const HelpLine& help : lines) ConsoleText(help.row, help.col, attribute, help.text);
}

int NextField(int n, int key, int count) {
    if (key == Key::Enter || key == ExtendedCode(Scan::Down)) return n % count + 1;
    if (key == ExtendedCode(Scan::Up)) return n == 1 ? count : n - 1;
    return n;
}
