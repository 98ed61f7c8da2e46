/*
 * Carries code page 437 bytes to web text in a fixed order: control characters are made visible
 * first, then the bytes become UTF-8, and escaping comes last.
 */
#include "platform/html_text.h"

#include "platform/cp437.h"
#include "platform/visible_text.h"

namespace platform {

std::string ShownUnicode(std::string_view cp437) { return Cp437ToUtf8(VisibleText(cp437)); }

std::string HtmlText(std::string_view cp437) { return HtmlEscape(ShownUnicode(cp437)); }

std::string HtmlEscape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Bytewise escaping works on UTF-8 because no byte of a multibyte character equals an ASCII
    // one.
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace platform
