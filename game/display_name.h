// Names that came from outside (the BBS's drop file, and so the player and
// champion files) as they may be shown to other callers.
#pragma once

#include <string>
#include <string_view>

// The name with every byte a terminal acts on made harmless, one byte for
// one so that columns stay where they are: NUL shows as a blank (as the PC
// screen shows it anyway); BEL, BS, TAB, LF, FF, CR, ESC and DEL show as
// "?".  Every other byte, the code page's symbols 1 to 31 among them, stays
// as it is.  The stored name is not changed.
std::string DisplayName(std::string_view name);
