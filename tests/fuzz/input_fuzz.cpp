// A caller's byte stream into the input loop, with fields of every shape.
#include <string>

#include "door/input.h"
#include "door/session.h"
#include "tests/fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    FuzzSession session;
    session.MakeRemote();
    int16_t row = static_cast<int16_t>(1 + data[0] % 23);
    int16_t col = static_cast<int16_t>(1 + data[1] % 80);
    int16_t maxLength = static_cast<int16_t>(data[2] % 40);
    // 4 is no kind at all: it must accept like "any".
    auto kind = static_cast<InputKind>(data[3] % 5);
    auto echo = static_cast<KeyEcho>(data[4] % 2);
    session.script.Caller(std::string(reinterpret_cast<const char*>(data + 5), size - 5));
    Contained([&] {
        while (!session.script.Empty()) {
            const Answer answer = InputField(row, col, 15, 1, maxLength, kind, echo, maxLength > 3 ? "250" : "");
            if (answer.text.size() > static_cast<size_t>(std::max<int16_t>(maxLength, 8))) abort();
        }
    });
    return 0;
}
