// Text from the game's files, which are code page 437 bytes (a caller's
// name above all, which is hostile input), as it may stand in a web page.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text as the door shows it (control characters made harmless as
// VisibleText makes them), each byte through the code page to Unicode, as
// UTF-8.  For writers whose own library escapes what they write (JSON).
std::string ShownUnicode(std::string_view cp437);

// ShownUnicode with "&", "<", ">", '"' and "'" as character references, so
// that it stays text both between tags and inside a quoted attribute.
std::string HtmlText(std::string_view cp437);

// The same escape for text that is UTF-8 already.
std::string HtmlEscape(std::string_view utf8);

}  // namespace platform
