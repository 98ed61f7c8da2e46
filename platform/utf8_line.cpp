#include "platform/utf8_line.h"

#include "platform/cp437.h"

namespace platform {
namespace {

// Keys decoded ahead of the door before it stops reading the line.
constexpr size_t kMaxDecodedAhead = 64 * 1024;
constexpr size_t kCompactAt = 4096;

bool ActedOn(uint8_t code) {
    return code == 0 || code == 7 || code == 8 || code == 9 || code == 10 || code == 13 || code == 27;
}

class Utf8Line final : public Line {
public:
    explicit Utf8Line(std::unique_ptr<Line> inner) : inner_(std::move(inner)) {}

    void Transmit(std::string_view bytes) override { inner_->Transmit(Cp437ToUtf8Screen(bytes)); }
    bool CharsWaiting() override {
        // Keys read are dropped as they go, not only once all are read: a
        // caller who keeps typing must not grow the buffer.
        if (next_ > 0 && (next_ >= keys_.size() || next_ >= kCompactAt)) {
            keys_.erase(0, next_);
            next_ = 0;
        }
        // Bounded as the line below is, so a flood can neither hold the
        // door here nor grow the keys without end.
        while (keys_.size() - next_ < kMaxDecodedAhead && inner_->CharsWaiting())
            decoder_.Take(static_cast<uint8_t>(inner_->ReadChar()), keys_);
        return next_ < keys_.size();
    }
    int ReadChar() override {
        if (next_ >= keys_.size()) return 0;
        return static_cast<unsigned char>(keys_[next_++]);
    }
    size_t Waiting() override { return keys_.size() - next_ + inner_->Waiting(); }
    size_t PendingOutput() const override { return inner_->PendingOutput(); }
    void Polled(short revents) override { inner_->Polled(revents); }
    double SecondsToNextLook() override { return inner_->SecondsToNextLook(); }
    bool CarrierLost() override { return inner_->CarrierLost(); }
    void Close() override { inner_->Close(); }
    int PollFd() const override { return inner_->PollFd(); }

private:
    std::unique_ptr<Line> inner_;
    Utf8Keys decoder_;
    std::string keys_;
    size_t next_ = 0;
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
