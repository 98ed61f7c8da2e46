// What a node and the sysop's monitor program say to each other over the
// node's console socket.  Every message is a frame: one byte naming its kind,
// three bytes of payload length (little-endian), the payload.  Screens travel
// as runs of cells, so an attached monitor gets only what changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace monitor {

using platform::Cell;
using platform::Console;

enum class Kind : uint8_t {
    // monitor -> node
    List = 'L',    // "who are you": the node answers Info and is done
    Attach = 'A',  // watch: Info, a whole Screen, then Updates
    Key = 'K',     // one key in the local keyboard's form (1 or 2 bytes)
    // node -> monitor
    Info = 'I',
    Screen = 'S',  // every cell
    Update = 'U',  // the cells that changed
    End = 'E',     // the node is done with this monitor; the payload says why
};

// Anything larger is a broken or hostile peer (a whole screen is 4,004 bytes).
constexpr size_t kMaxPayload = 16 * 1024;

std::string Frame(Kind kind, std::string_view payload);

// Cuts a byte stream into frames.
class FrameReader {
public:
    void Feed(const char* bytes, size_t n) { buffer_.append(bytes, n); }
    // The next whole frame, false when none is complete yet or the stream is
    // broken (an unknown kind or a payload over kMaxPayload).
    bool Next(Kind& kind, std::string& payload);
    bool Broken() const { return broken_; }
    size_t Buffered() const { return buffer_.size() - start_; }

private:
    std::string buffer_;
    size_t start_ = 0;
    bool broken_ = false;
};

// What the monitor's list shows of a node.
struct NodeInfo {
    std::string node;      // the node's number as the board gave it
    std::string caller;    // CP437
    std::string activity;  // what the caller is doing
    int minutesLeft = 0;
    int watchers = 0;      // monitors attached
    long pid = 0;
};

std::string EncodeInfo(const NodeInfo& info);
bool DecodeInfo(std::string_view payload, NodeInfo& info);

// A copy of the console as a monitor last got it, so the next frame need
// only carry what changed.
struct ScreenShadow {
    Cell cells[Console::Rows][Console::Cols];
    int bells = 0;
};

// Every cell, the cursor, and no bells; the shadow becomes the console.
std::string EncodeScreen(const Console& console, ScreenShadow& shadow);
// The cells that differ from the shadow, the cursor and the bells rung since;
// "" when nothing at all changed.  The shadow is brought up to date.
std::string EncodeUpdate(const Console& console, ScreenShadow& shadow);
// Puts a Screen or Update payload into a console (bells rung as its own
// bells).  False for a malformed payload, which may have been partly applied.
bool ApplyScreen(std::string_view payload, Console& console);

}  // namespace monitor
