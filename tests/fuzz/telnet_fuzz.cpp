// Any bytes from a caller's socket through the telnet layer and the UTF-8
// decoding: keys come out, answers go back, nothing else happens.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/telnet.h"
#include "platform/utf8_line.h"

namespace {

// The socket's far side: the fuzzer's bytes in, the door's answers out.
class BytesLine : public platform::Line {
public:
    BytesLine(const uint8_t* data, size_t size) : in_(reinterpret_cast<const char*>(data), size) {}
    void Transmit(std::string_view bytes) override { sent_ += bytes.size(); }
    bool CharsWaiting() override { return next_ < in_.size(); }
    int ReadChar() override { return static_cast<unsigned char>(in_[next_++]); }
    bool CarrierLost() override { return false; }
    void Close() override {}

private:
    std::string in_;
    size_t next_ = 0;
    size_t sent_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto line = platform::SpeakUtf8(platform::SpeakTelnet(std::make_unique<BytesLine>(data, size)));
    size_t keys = 0;
    while (line->CharsWaiting()) {
        line->ReadChar();
        ++keys;
    }
    if (keys > size) __builtin_trap();  // a key from nothing
    line->Transmit(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
