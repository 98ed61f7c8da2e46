#include "monitor/watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "monitor/list_screen.h"
#include "monitor/node/monitor_protocol.h"
#include "monitor/node/monitor_socket.h"

namespace {

using namespace monitor;
using platform::Fd;

constexpr uint8_t kHintAttr = 0x1F;

std::string Hint(const NodeInfo& info) {
    return " Node " + info.node + "  " + info.caller + "  \xB3  [" + kDetachName +
           "] detaches  \xB3  letters need KeyBrd (Alt-K)";
}

// One watch: the connection, the picture and what the node last said.
struct Watch {
    Fd fd;
    FrameReader reader;
    platform::Console screen;
    std::string hint = std::string(" Connecting...  [") + kDetachName + "] detaches";
    bool over = false;
    std::string why;

    // Takes in everything the node has sent so far.
    void Receive() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
            if (n <= 0) {
                Finish("The node has gone (its connection closed).");
                return;
            }
            reader.Feed(buffer, static_cast<size_t>(n));
            Kind kind;
            std::string payload;
            while (!over && reader.Next(kind, payload)) Take(kind, payload);
            if (reader.Broken()) Finish("The node sent something this monitor cannot read.");
            if (over) return;
        }
    }

    void Take(Kind kind, const std::string& payload) {
        NodeInfo info;
        switch (kind) {
            case Kind::Info:
                if (DecodeInfo(payload, info)) hint = Hint(info);
                return;
            case Kind::Screen:
            case Kind::Update:
                if (!ApplyScreen(payload, screen)) Finish("The node sent a broken picture.");
                return;
            case Kind::End: Finish(payload); return;
            default: return;
        }
    }

    void Finish(const std::string& text) {
        if (over) return;
        over = true;
        why = text;
    }

    void SendKey(const std::string& key) {
        const std::string frame = Frame(Kind::Key, key);
        // Never waits: a node whose socket is too full to take a key is not
        // reading its monitors, and this key is lost with the others.
        send(fd.Get(), frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
};

void Show(platform::NcursesTerminal& terminal, const Watch& watch) {
    terminal.SetLineBelow(watch.hint, kHintAttr);
    terminal.Draw(watch.screen);
}

// The watch has ended: say why over the last picture until a key.
std::string Farewell(platform::NcursesTerminal& terminal, Watch& watch, const volatile std::sig_atomic_t& quit) {
    DrawNotice(watch.screen, watch.why, "Press a key to go back to the list.");
    watch.screen.ShowCursor(false);
    Show(terminal, watch);
    while (!quit) {
        if (!terminal.ReadKey().empty()) break;
        pollfd p{terminal.PollFd(), POLLIN, 0};
        poll(&p, 1, -1);
    }
    return watch.why;
}

}  // namespace

std::string WatchNode(platform::NcursesTerminal& terminal, const std::string& folderPath, const std::string& entry,
                      const volatile std::sig_atomic_t& quit) {
    Folder folder;
    std::string error;
    if (!OpenFolder(folderPath, false, folder, error)) return error;
    Watch watch;
    watch.fd.Reset(ConnectNode(folder, entry, error));
    if (!watch.fd.Valid()) return error;
    fcntl(watch.fd.Get(), F_SETFL, fcntl(watch.fd.Get(), F_GETFL) | O_NONBLOCK);
    const std::string attach = Frame(Kind::Attach, "");
    if (send(watch.fd.Get(), attach.data(), attach.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(attach.size()))
        return "The node did not take the request to watch.";

    while (!quit) {
        Show(terminal, watch);
        pollfd p[2] = {{terminal.PollFd(), POLLIN, 0}, {watch.fd.Get(), POLLIN, 0}};
        poll(p, 2, terminal.HasBuffered() ? 0 : -1);
        if (p[1].revents) watch.Receive();
        if (watch.over) return Farewell(terminal, watch, quit);
        for (std::string key = terminal.ReadKey(); !key.empty(); key = terminal.ReadKey()) {
            if (key.size() == 1 && key[0] == kDetachKey) return "";
            watch.SendKey(key);
        }
    }
    return "";
}
