#include "platform/utf8_line.h"

#include "platform/cp437.h"
#include "platform/layered_line.h"

namespace platform {
namespace {

bool ActedOn(uint8_t code) {
    return code == 0 || code == 7 || code == 8 || code == 9 || code == 10 || code == 13 || code == 27;
}

class Utf8Line final : public LayeredLine {
public:
    explicit Utf8Line(std::unique_ptr<Line> inner) : LayeredLine(std::move(inner)) {}

    void Transmit(std::string_view bytes) override { Inner().Transmit(Cp437ToUtf8Screen(bytes)); }

private:
    void Decode() override {
        std::string keys;
        while (KeysAhead() + keys.size() < kMaxDecodedAhead && Inner().CharsWaiting())
            decoder_.Take(static_cast<uint8_t>(Inner().ReadChar()), keys);
        for (char key : keys) AddKey(key);
    }

    Utf8Keys decoder_;
};

}  // namespace

std::string Cp437ToUtf8Screen(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto code = static_cast<uint8_t>(c);
        if (code < 128 && (code >= 32 || ActedOn(code)) && code != 127) out += c;
        else AppendUtf8(out, Cp437ToUnicode(code));
    }
    return out;
}

void Utf8Keys::Take(uint8_t byte, std::string& keys) {
    if (missing_ > 0 && (byte & 0xC0) == 0x80) {
        pending_ += static_cast<char>(byte);
        code_ = (code_ << 6) | (byte & 0x3F);
        if (--missing_ == 0) {
            const int cp = UnicodeToCp437(code_);
            if (cp >= 0) keys += static_cast<char>(cp);
            pending_.clear();
        }
        return;
    }
    // A sequence cut short: its bytes were no UTF-8 after all.
    keys += pending_;
    pending_.clear();
    missing_ = 0;
    if (byte < 0x80) {
        keys += static_cast<char>(byte);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        missing_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        code_ = byte & (0x3F >> missing_);
        pending_ += static_cast<char>(byte);
    } else {
        keys += static_cast<char>(byte);
    }
}

std::unique_ptr<Line> SpeakUtf8(std::unique_ptr<Line> line) {
    if (!line) return nullptr;
    return std::make_unique<Utf8Line>(std::move(line));
}

}  // namespace platform
