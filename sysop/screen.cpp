#include "sysop/screen.h"

#include <string>

#include "door/message_walk.h"
#include "door/textlib.h"
#include "platform/host.h"

void ConsoleText(int row, int col, int attribute, std::string_view text) {
    auto& console = platform::Host().console;
    for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= platform::Console::Cols; ++i)
        console.Put(row, col + static_cast<int>(i), {static_cast<uint8_t>(text[i]), static_cast<uint8_t>(attribute)});
}

void ConsoleClear(int attribute) {
    auto& console = platform::Host().console;
    console.SetAttr(static_cast<uint8_t>(attribute));
    console.ClearScreen();
}

namespace {

// A message drawn on the local console alone, fields as they are written.
struct ConsoleSteps : MessageSteps {
    platform::Console& console = platform::Host().console;
    void Text(std::string_view text) override { console.Write(text); }
    // As the door's colours: 16 clears the window, other codes change nothing.
    void Foreground(int colour) override {
        if (colour == 16) console.ClearWindow();
        else console.SetForeground(colour);
    }
    void Background(int colour) override {
        if (colour <= 7) console.SetBackground(colour);
    }
    void MoveRight(int cells) override { console.Write(std::string(static_cast<size_t>(cells), ' ')); }
    void Position(int row, int col) override { console.Locate(row, col); }
    void Field(std::string_view field) override { console.Write(field); }
};

}  // namespace

void ConsoleMessage(int n) {
    ConsoleSteps steps;
    WalkMessage(LibraryMessageFile(n), steps);
    steps.console.ShowCursor(false);
}
