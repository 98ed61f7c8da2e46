#include "game/display_name.h"

std::string DisplayName(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        switch (static_cast<unsigned char>(c)) {
            case 0: c = ' '; break;
            // ESC would start a sequence in another caller's terminal; the
            // rest would ring, move the cursor or clear the screen there.
            case 7: case 8: case 9: case 10: case 12: case 13: case 27: case 127: c = '?'; break;
            default: break;
        }
    }
    return shown;
}
