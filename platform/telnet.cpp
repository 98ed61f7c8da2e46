#include "platform/telnet.h"

#include <libtelnet.h>
#include <zlib.h>

#include <string>

#include "platform/layered_line.h"

// The door speaks no compression, and a caller must not switch it on:
// libtelnet starts inflating what follows an IAC SB COMPRESS2 IAC SE
// whether the option was offered or not, so the caller's next keys would be
// read as a zlib stream.  The zlib calls libtelnet makes are answered here,
// always refused: libtelnet reports an error event (which the line ignores)
// and reads on as before.  Nothing else in the program uses zlib, so an
// idle node does not map the library at all (two of its own pages each).
extern "C" {
int deflateInit_(z_streamp, int, const char*, int) { return Z_STREAM_ERROR; }
int inflateInit_(z_streamp, const char*, int) { return Z_STREAM_ERROR; }
int deflate(z_streamp, int) { return Z_STREAM_ERROR; }
int inflate(z_streamp, int) { return Z_STREAM_ERROR; }
int deflateEnd(z_streamp) { return Z_STREAM_ERROR; }
int inflateEnd(z_streamp) { return Z_STREAM_ERROR; }
const char* zError(int) { return "compression is refused"; }
}

namespace platform {
namespace {

// What the door takes on when the other side asks: it echoes the caller's
// keys itself, needs no go-ahead, and keeps every byte's eighth bit.
// The longest subnegotiation taken (a terminal type, a window size, an
// environment are far shorter).  One left open past it is ended here: the
// keys after it are keys again, instead of libtelnet holding 16 KB of them.
constexpr size_t kMaxSubnegotiation = 1024;

constexpr unsigned char IAC = 255, SB = 250, SE = 240;

const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

class TelnetLine final : public LayeredLine {
public:
    explicit TelnetLine(std::unique_ptr<Line> inner)
        : LayeredLine(std::move(inner)), telnet_(telnet_init(kOptions, &TelnetLine::Event, 0, this)) {}
    ~TelnetLine() override {
        if (telnet_) telnet_free(telnet_);
    }
    TelnetLine(const TelnetLine&) = delete;
    TelnetLine& operator=(const TelnetLine&) = delete;

    void Transmit(std::string_view bytes) override {
        if (!telnet_) return Inner().Transmit(bytes);
        telnet_send(telnet_, bytes.data(), bytes.size());
    }

private:
    // Everything the socket holds goes through the protocol at once, so a
    // wait is never woken by bytes that turn out to hold no key.
    void Decode() override {
        std::string raw;
        while (KeysAhead() + raw.size() < kMaxDecodedAhead && Inner().CharsWaiting())
            raw += static_cast<char>(Inner().ReadChar());
        if (raw.empty()) return;
        if (telnet_) Receive(raw);
        else Keys(raw.data(), raw.size());
    }

    // Hands the bytes to libtelnet, following its subnegotiations alongside:
    // where one runs past the bound, libtelnet is given the IAC SE it lacks
    // and what else it held is dropped.
    void Receive(const std::string& raw) {
        size_t from = 0;
        for (size_t i = 0; i < raw.size(); ++i) {
            const auto c = static_cast<unsigned char>(raw[i]);
            switch (sb_) {
                case Sb::Outside: sb_ = c == IAC ? Sb::Iac : Sb::Outside; break;
                case Sb::Iac: sb_ = c == SB ? Sb::Inside : Sb::Outside; sbBytes_ = 0; break;
                case Sb::Inside:
                    if (c == IAC) sb_ = Sb::InsideIac;
                    else if (++sbBytes_ > kMaxSubnegotiation) {
                        static const char end[] = {static_cast<char>(IAC), static_cast<char>(SE)};
                        telnet_recv(telnet_, raw.data() + from, i - from);
                        telnet_recv(telnet_, end, sizeof end);
                        from = i;  // this byte and the rest are read as keys again
                        sb_ = Sb::Outside;
                        --i;
                    }
                    break;
                case Sb::InsideIac: sb_ = c == SE ? Sb::Outside : Sb::Inside; ++sbBytes_; break;
            }
        }
        telnet_recv(telnet_, raw.data() + from, raw.size() - from);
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
            AddKey(c);
        }
    }

    static void Event(telnet_t*, telnet_event_t* event, void* self) {
        auto* line = static_cast<TelnetLine*>(self);
        switch (event->type) {
            case TELNET_EV_DATA: line->Keys(event->data.buffer, event->data.size); break;
            case TELNET_EV_SEND: line->Inner().Transmit(std::string_view(event->data.buffer, event->data.size)); break;
            default: break;  // negotiation is answered inside libtelnet; the rest is dropped
        }
    }

    telnet_t* telnet_;
    bool afterCr_ = false;
    enum class Sb { Outside, Iac, Inside, InsideIac } sb_ = Sb::Outside;
    size_t sbBytes_ = 0;
};

}  // namespace

std::unique_ptr<Line> SpeakTelnet(std::unique_ptr<Line> line) {
    if (!line) return nullptr;
    return std::make_unique<TelnetLine>(std::move(line));
}

}  // namespace platform
