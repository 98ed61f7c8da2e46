#include "platform/telnet.h"

#include <libtelnet.h>

#include <string>

namespace platform {
namespace {

// What the door takes on when the other side asks: it echoes the caller's
// keys itself, needs no go-ahead, and keeps every byte's eighth bit.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// Keys decoded ahead of the door before it stops reading the socket.
constexpr size_t kMaxDecodedAhead = 64 * 1024;
// Keys read are dropped from the buffer once this many have gone.
constexpr size_t kCompactAt = 4096;

class TelnetLine final : public Line {
public:
    explicit TelnetLine(std::unique_ptr<Line> inner)
        : inner_(std::move(inner)), telnet_(telnet_init(kOptions, &TelnetLine::Event, 0, this)) {}
    ~TelnetLine() override {
        if (telnet_) telnet_free(telnet_);
    }
    TelnetLine(const TelnetLine&) = delete;
    TelnetLine& operator=(const TelnetLine&) = delete;

    void Transmit(std::string_view bytes) override {
        if (!telnet_) return inner_->Transmit(bytes);
        telnet_send(telnet_, bytes.data(), bytes.size());
    }
    bool CharsWaiting() override {
        // Keys read are dropped as they go, not only once all are read: a
        // caller who keeps typing must not grow the buffer.
        if (next_ > 0 && (next_ >= keys_.size() || next_ >= kCompactAt)) {
            keys_.erase(0, next_);
            next_ = 0;
        }
        Decode();
        return next_ < keys_.size();
    }
    int ReadChar() override {
        if (next_ >= keys_.size()) return 0;
        return static_cast<unsigned char>(keys_[next_++]);
    }
    size_t Waiting() override { return keys_.size() - next_ + inner_->Waiting(); }
    size_t PendingOutput() const override { return inner_->PendingOutput(); }
    bool CarrierLost() override { return inner_->CarrierLost(); }
    void Close() override { inner_->Close(); }
    int PollFd() const override { return inner_->PollFd(); }
    void Polled(short revents) override { inner_->Polled(revents); }
    double SecondsToNextLook() override { return inner_->SecondsToNextLook(); }

private:
    // Everything the socket holds goes through the protocol at once, so a
    // wait is never woken by bytes that turn out to hold no key.
    void Decode() {
        std::string raw;
        while (keys_.size() - next_ + raw.size() < kMaxDecodedAhead && inner_->CharsWaiting())
            raw += static_cast<char>(inner_->ReadChar());
        if (raw.empty()) return;
        if (telnet_) telnet_recv(telnet_, raw.data(), raw.size());
        else Keys(raw.data(), raw.size());
    }

    // A telnet client ends a line with CR LF or CR NUL: one Enter.
    void Keys(const char* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            const char c = bytes[i];
            if (afterCr_ && (c == '\n' || c == '\0')) {
                afterCr_ = false;
                continue;
            }
            afterCr_ = c == '\r';
            keys_ += c;
        }
    }

    static void Event(telnet_t*, telnet_event_t* event, void* self) {
        auto* line = static_cast<TelnetLine*>(self);
        switch (event->type) {
            case TELNET_EV_DATA: line->Keys(event->data.buffer, event->data.size); break;
            case TELNET_EV_SEND: line->inner_->Transmit(std::string_view(event->data.buffer, event->data.size)); break;
            default: break;  // negotiation is answered inside libtelnet; the rest is dropped
        }
    }

    std::unique_ptr<Line> inner_;
    telnet_t* telnet_;
    std::string keys_;
    size_t next_ = 0;
    bool afterCr_ = false;
};

}  // namespace

std::unique_ptr<Line> SpeakTelnet(std::unique_ptr<Line> line) {
    if (!line) return nullptr;
    return std::make_unique<TelnetLine>(std::move(line));
}

}  // namespace platform
