// A node's console offered to the sysop's monitor programs.  It stands in
// for the local keyboard and the local renderer (either may be absent): the
// door draws and reads keys as before, and whatever monitors are attached
// see the console and type on it.  With nobody attached it costs nothing:
// the listening socket sits in one epoll set with the local keyboard and no
// screen is copied or sent anywhere.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"
#include "monitor/node/monitor_protocol.h"
#include "monitor/node/monitor_socket.h"

namespace monitor {

using platform::Keyboard;
using platform::Renderer;

class ConsoleOffer final : public Keyboard, public Renderer {
public:
    struct Hooks {
        // The node as the list shows it; nullopt while the session has not
        // started (the socket is named by the node, so it waits for that).
        std::function<std::optional<monitor::NodeInfo>()> info;
        // Whether a monitor's ordinary keys count as typed (the keyboard
        // marker, or a chat); the function keys always do.
        std::function<bool()> sysopTyping;
    };

    // folder: the folder of node sockets, in the current directory.
    ConsoleOffer(Keyboard* localKeys, Renderer* localScreen, Hooks hooks,
                 std::string folder = monitor::kFolderName);
    ~ConsoleOffer() override;
    ConsoleOffer(const ConsoleOffer&) = delete;
    ConsoleOffer& operator=(const ConsoleOffer&) = delete;

    std::string ReadKey() override;
    // Also takes in what the monitors sent and writes what they wait for, so
    // a wake-up meant for them is dealt with before the next wait.
    bool HasBuffered() const override;
    int PollFd() const override;

    void Draw(const Console& console) override;
    int Colors() const override;
    // Tells the monitors the session is over, removes the socket and ends
    // the local terminal.
    void End() override;

    // The socket's entry in the folder, "" while none is offered.
    std::string Entry() const;
    // Why the console could not be offered, "" when it is or may still be.
    std::string Failure() const;
    // Monitors attached now.
    int Watchers() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace monitor
