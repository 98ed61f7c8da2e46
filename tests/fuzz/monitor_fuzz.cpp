// What a node and a monitor read from each other: any bytes cut into frames,
// screens applied to a console, node descriptions decoded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "monitor/node/monitor_protocol.h"

using namespace platform;
using namespace monitor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte cuts the stream into pieces of that many bytes, as
    // reads of a socket would.
    const size_t piece = size > 0 ? data[0] % 64 + 1 : 1;
    FrameReader reader;
    Console console;
    ScreenShadow shadow;
    for (size_t at = size > 0 ? 1 : 0; at < size; at += piece) {
        reader.Feed(reinterpret_cast<const char*>(data + at), std::min(piece, size - at));
        Kind kind;
        std::string payload;
        while (reader.Next(kind, payload)) {
            NodeInfo info;
            if (kind == Kind::Info && DecodeInfo(payload, info)) EncodeInfo(info);
            if (kind == Kind::Screen || kind == Kind::Update) {
                ApplyScreen(payload, console);
                // What was applied goes out again as a node would send it.
                EncodeUpdate(console, shadow);
            }
        }
        if (reader.Broken()) break;
    }
    return 0;
}
