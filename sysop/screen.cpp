#include "sysop/screen.h"

#include <string>

#include "door/errortrap.h"
#include "door/filebounds.h"
#include "door/session.h"
#include "door/textlib.h"
#include "platform/files.h"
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

void ConsoleMessage(int16_t n) {
    std::string name = Session.BaseName + ".SLB";
    if (!platform::FileExists(name)) LibraryFailure("The text library " + name + " is missing", 53);
    std::string message;
    try {
        std::string library = Trapped([&] {
            return platform::ReadFileBytes(name, Session.MultiNode ? platform::Share::Shared : platform::Share::None,
                                           LibraryBytes);
        });
        Session.ShareRetries = 0;
        message = LibraryMessage(library, n);
    } catch (const LibraryFault& fault) {
        LibraryFailure(fault.what, 62);
    }
    auto& console = platform::Host().console;
    std::string plain;
    auto flush = [&] {
        console.Write(plain);
        plain.clear();
    };
    for (size_t i = 0; i < message.size();) {
        if (message[i] != '\x1b') {
            plain += message[i++];
            continue;
        }
        flush();
        if (i + 1 >= message.size()) break;
        char command = message[i + 1];
        auto arg = [&](size_t k) { return static_cast<uint8_t>(message[i + 1 + k]); };
        if ((command == 'F' || command == 'B' || command == 'J') && i + 2 < message.size()) {
            // As the door's colours: "0" is black (a move right takes its
            // byte as it is), 16 clears the window, other codes change nothing.
            int value = arg(1) == '0' ? 0 : arg(1);
            if (command == 'F') {
                if (value == 16) console.ClearWindow();
                else console.SetForeground(value);
            } else if (command == 'B') {
                if (value <= 7) console.SetBackground(value);
            } else {
                console.Write(std::string(arg(1), ' '));
            }
            i += 3;
        } else if (command == 'P' && i + 3 < message.size()) {
            console.Locate(arg(1), arg(2));
            i += 4;
        } else if (command == 'F' || command == 'B' || command == 'J' || command == 'P') {
            break;  // a command cut off by the end of the message
        } else {
            plain += command;  // ESC dropped; the character shows as it is
            i += 2;
        }
    }
    flush();
    console.ShowCursor(false);
}
