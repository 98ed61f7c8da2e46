#include "platform/visible_text.h"

namespace platform {

std::string VisibleText(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const auto code = static_cast<unsigned char>(c);
        if (code == 0) c = ' ';
        else if (code < 32 || code == 127) c = '?';
    }
    return shown;
}

}  // namespace platform
