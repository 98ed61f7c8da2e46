// Text from outside (a caller's name above all) as it may be written where a
// terminal or a reader of a log will see it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text with every control character made harmless, one byte for one so
// that columns stay where they are: NUL shows as a blank (as the PC screen
// shows it anyway), the other C0 controls and DEL as "?".  A CR would forge a
// line of a log; ESC, SO, SI, XOFF or ENQ would act on the terminal that shows
// it.  Bytes 128-255, the code page's letters and lines, stay.
std::string VisibleText(std::string_view text);

}  // namespace platform
