#include "monitor/node/monitor_node.h"

#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <map>
#include <vector>

#include "monitor/node/monitor_socket.h"

namespace monitor {

using platform::Host;
using platform::HostDevices;
namespace {

using monitor::Kind;

// Monitors connected at once, counting those only asking for the list.
constexpr size_t kMaxClients = 8;
// Output held for one monitor beyond what its socket takes.  A monitor that
// stops reading for longer than this lasts is dropped.
constexpr size_t kMaxPending = 256 * 1024;
// Bytes read from one monitor per look (keys are a few bytes each).
constexpr size_t kReadChunk = 4096;
// Keys held for the door at most; beyond that a monitor types into the void.
constexpr size_t kMaxKeys = 64;

constexpr uint64_t kLocalTag = 0, kListenerTag = 1;

const char* const kFellBehind = "This monitor fell behind the node and was dropped.";
const char* const kSessionOver = "The node's session has ended.";
const char* const kFull = "This node already has as many monitors as it takes.";
const char* const kTakenOver = "A newer monitor of this node's own user took this place.";

}  // namespace

struct ConsoleOffer::State {
    struct Client {
        Fd fd;
        monitor::FrameReader reader;
        // A list, not a deque: a deque allocates even while empty, and every
        // node starting in the folder opens (and drops) a connection to each
        // node already there, so these come and go by the hundred, and what
        // they leave behind in the heap's caches would stay with an idle node.
        std::list<std::string> frames;  // the front one may be partly sent
        size_t sentOfFront = 0;
        size_t pending = 0;
        bool watching = false;
        bool closing = false;  // closed once its frames are out
        bool wantsOut = false;  // registered for EPOLLOUT
        uid_t uid = 0;          // who connected
    };

    ConsoleOffer* self = nullptr;
    Keyboard* localKeys;
    Renderer* localScreen;
    Hooks hooks;
    std::string folderPath;

    bool tried = false;
    std::string failure;
    monitor::Folder folder;
    monitor::Listener listener;
    Fd epoll;
    std::map<uint64_t, Client> clients;
    uint64_t nextTag = 2;
    int watchers = 0;
    std::unique_ptr<monitor::ScreenShadow> shadow;  // only while someone watches
    std::list<std::string> keys;
    bool ended = false;

    bool Open();
    void TryOpen();
    void Service();
    void Accept();
    void MakeRoom(uid_t newcomer);
    void Receive(uint64_t tag);
    void Handle(uint64_t tag, Client& client, Kind kind, const std::string& payload);
    void Send(uint64_t tag, Client& client, std::string frame);
    void Flush(uint64_t tag, Client& client);
    void Drop(uint64_t tag, Client& client, const char* why);
    void Remove(uint64_t tag);
    void Watch(uint64_t tag, Client& client, bool out);
    std::string InfoFrame();
    void Broadcast(const Console& console);
    void Close(const char* why);
};

void ConsoleOffer::State::TryOpen() {
    if (tried || ended || !hooks.info) return;
    const std::optional<monitor::NodeInfo> info = hooks.info();
    if (!info) return;
    tried = true;
    if (!Open()) {
        listener.fd.Reset();
        epoll.Reset();
        folder.fd.Reset();
        return;
    }
    // A headless node has had no keyboard (so the sysop tools refuse to run
    // on it); from now on the monitors' keys are its keyboard.
    if (Host().keyboard == nullptr) Host().keyboard = self;
}

bool ConsoleOffer::State::Open() {
    const std::optional<monitor::NodeInfo> info = hooks.info();
    if (!monitor::OpenFolder(folderPath, true, folder, failure)) return false;
    epoll.Reset(epoll_create1(EPOLL_CLOEXEC));
    if (!epoll.Valid()) {
        failure = "epoll_create1 failed";
        return false;
    }
    const int localFd = localKeys ? localKeys->PollFd() : -1;
    if (localFd >= 0) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kLocalTag;
        if (epoll_ctl(epoll.Get(), EPOLL_CTL_ADD, localFd, &ev) != 0) {
            failure = "cannot watch the local keyboard";
            return false;
        }
    }
    if (!monitor::Listen(folder, info->node, listener, failure)) return false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenerTag;
    if (epoll_ctl(epoll.Get(), EPOLL_CTL_ADD, listener.fd.Get(), &ev) != 0) {
        failure = "cannot watch the socket";
        monitor::Unlisten(folder, listener);
        return false;
    }
    return true;
}

void ConsoleOffer::State::Service() {
    TryOpen();
    if (!epoll.Valid() || ended) return;
    epoll_event events[16];
    for (int round = 0; round < 8; ++round) {
        const int n = epoll_wait(epoll.Get(), events, 16, 0);
        if (n <= 0) return;
        for (int i = 0; i < n; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kLocalTag) continue;  // the local keyboard reads its own keys
            if (tag == kListenerTag) {
                Accept();
                continue;
            }
            auto it = clients.find(tag);
            if (it == clients.end()) continue;
            if (events[i].events & EPOLLOUT) Flush(tag, it->second);
            if (clients.count(tag) && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) Receive(tag);
        }
    }
}

void ConsoleOffer::State::Accept() {
    for (;;) {
        Fd fd(accept4(listener.fd.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.Valid()) return;
        monitor::Peer peer;
        if (!monitor::PeerOf(fd.Get(), peer) || !monitor::PeerAllowed(peer, geteuid(), folder)) continue;
        if (clients.size() >= kMaxClients) MakeRoom(peer.uid);
        if (clients.size() >= kMaxClients) {
            const std::string full = monitor::Frame(Kind::End, kFull);
            send(fd.Get(), full.data(), full.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            continue;
        }
        const uint64_t tag = nextTag++;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = tag;
        if (epoll_ctl(epoll.Get(), EPOLL_CTL_ADD, fd.Get(), &ev) != 0) continue;
        Client& client = clients[tag];
        client.fd = std::move(fd);
        client.uid = peer.uid;
    }
}

// A monitor dropped for falling behind that has not read its last message
// yet gives its place to a new one.  So does, for a newcomer of the node's
// own user, the oldest monitor of a user sharing the folder, else its own
// user's oldest one that only sits there, else its own user's oldest: idle
// connections (a script's, a forgotten terminal's) never lock the sysop out.
void ConsoleOffer::State::MakeRoom(uid_t newcomer) {
    for (auto& [tag, client] : clients)
        if (client.closing) {
            Remove(tag);
            return;
        }
    if (newcomer != geteuid() || clients.empty()) return;
    auto pick = clients.end();
    for (auto it = clients.begin(); it != clients.end() && pick == clients.end(); ++it)
        if (it->second.uid != newcomer) pick = it;
    for (auto it = clients.begin(); it != clients.end() && pick == clients.end(); ++it)
        if (!it->second.watching) pick = it;
    if (pick == clients.end()) pick = clients.begin();
    const std::string end = monitor::Frame(Kind::End, kTakenOver);
    send(pick->second.fd.Get(), end.data(), end.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    Remove(pick->first);
}

void ConsoleOffer::State::Receive(uint64_t tag) {
    Client& client = clients[tag];
    // What is waiting, read into the heap: a read buffer on the stack would
    // keep its pages in every node (another node's look at a taken socket
    // name reaches here too).
    int waiting = 0;
    if (ioctl(client.fd.Get(), FIONREAD, &waiting) != 0 || waiting < 1) waiting = 1;
    std::string buffer(std::min(static_cast<size_t>(waiting), kReadChunk), '\0');
    const ssize_t n = read(client.fd.Get(), buffer.data(), buffer.size());
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        Remove(tag);
        return;
    }
    if (n < 0) return;
    if (client.closing) return;  // what it says no longer matters
    client.reader.Feed(buffer.data(), static_cast<size_t>(n));
    Kind kind;
    std::string payload;
    while (clients.count(tag) && !client.closing && client.reader.Next(kind, payload))
        Handle(tag, client, kind, payload);
    if (clients.count(tag) && client.reader.Broken()) Remove(tag);
}

void ConsoleOffer::State::Handle(uint64_t tag, Client& client, Kind kind, const std::string& payload) {
    switch (kind) {
        case Kind::List:
            Send(tag, client, InfoFrame());
            if (clients.count(tag)) {
                client.closing = true;
                Flush(tag, client);
            }
            return;
        case Kind::Attach: {
            if (client.watching) return;
            const Console& console = Host().console;
            if (!shadow) {
                shadow = std::make_unique<monitor::ScreenShadow>();
                monitor::EncodeScreen(console, *shadow);
            }
            client.watching = true;
            ++watchers;
            monitor::ScreenShadow own;
            Send(tag, client, InfoFrame());
            if (clients.count(tag)) Send(tag, client, monitor::Frame(Kind::Screen, monitor::EncodeScreen(console, own)));
            return;
        }
        case Kind::Key: {
            if (!client.watching || payload.empty() || payload.size() > 2) return;
            const bool extended = payload.size() == 2 && payload[0] == '\0';
            if (!extended && (payload.size() != 1 || payload[0] == '\0')) return;
            if (!extended && !(hooks.sysopTyping && hooks.sysopTyping())) return;
            if (keys.size() < kMaxKeys) keys.push_back(payload);
            return;
        }
        default:
            Remove(tag);  // a monitor has nothing else to say
    }
}

std::string ConsoleOffer::State::InfoFrame() {
    monitor::NodeInfo info;
    if (hooks.info)
        if (auto now = hooks.info()) info = *now;
    info.watchers = watchers;
    info.pid = getpid();
    return monitor::Frame(Kind::Info, monitor::EncodeInfo(info));
}

void ConsoleOffer::State::Send(uint64_t tag, Client& client, std::string frame) {
    if (client.closing) return;
    if (client.pending + frame.size() > kMaxPending) {
        Drop(tag, client, kFellBehind);
        return;
    }
    client.pending += frame.size();
    client.frames.push_back(std::move(frame));
    Flush(tag, client);
}

void ConsoleOffer::State::Flush(uint64_t tag, Client& client) {
    while (!client.frames.empty()) {
        const std::string& front = client.frames.front();
        const ssize_t n = send(client.fd.Get(), front.data() + client.sentOfFront, front.size() - client.sentOfFront,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) break;
            Remove(tag);
            return;
        }
        client.sentOfFront += static_cast<size_t>(n);
        client.pending -= static_cast<size_t>(n);
        if (client.sentOfFront == front.size()) {
            client.frames.pop_front();
            client.sentOfFront = 0;
        }
    }
    if (client.frames.empty() && client.closing) {
        Remove(tag);
        return;
    }
    Watch(tag, client, !client.frames.empty());
}

// The rest of the partly sent frame still goes, so the monitor can read the
// message that follows it; everything else it was to get is thrown away.
void ConsoleOffer::State::Drop(uint64_t tag, Client& client, const char* why) {
    while (client.frames.size() > (client.sentOfFront > 0 ? 1u : 0u)) {
        client.pending -= client.frames.back().size();
        client.frames.pop_back();
    }
    if (client.watching) {
        client.watching = false;
        if (--watchers == 0) shadow.reset();
    }
    std::string end = monitor::Frame(Kind::End, why);
    client.pending += end.size();
    client.frames.push_back(std::move(end));
    client.closing = true;
    Flush(tag, client);
}

void ConsoleOffer::State::Watch(uint64_t tag, Client& client, bool out) {
    if (out == client.wantsOut) return;
    epoll_event ev{};
    ev.events = out ? EPOLLIN | EPOLLOUT : EPOLLIN;
    ev.data.u64 = tag;
    epoll_ctl(epoll.Get(), EPOLL_CTL_MOD, client.fd.Get(), &ev);
    client.wantsOut = out;
}

void ConsoleOffer::State::Remove(uint64_t tag) {
    auto it = clients.find(tag);
    if (it == clients.end()) return;
    if (it->second.watching && --watchers == 0) shadow.reset();
    epoll_ctl(epoll.Get(), EPOLL_CTL_DEL, it->second.fd.Get(), nullptr);
    clients.erase(it);
}

void ConsoleOffer::State::Broadcast(const Console& console) {
    if (watchers == 0 || !shadow) return;
    const std::string update = monitor::EncodeUpdate(console, *shadow);
    if (update.empty()) return;
    const std::string frame = monitor::Frame(Kind::Update, update);
    std::vector<uint64_t> tags;
    for (auto& [tag, client] : clients)
        if (client.watching) tags.push_back(tag);
    for (uint64_t tag : tags) {
        auto it = clients.find(tag);
        if (it != clients.end()) Send(tag, it->second, frame);
    }
}

void ConsoleOffer::State::Close(const char* why) {
    if (ended) return;
    ended = true;
    for (auto& [tag, client] : clients) {
        if (!client.watching || client.closing) continue;
        client.frames.push_back(monitor::Frame(Kind::End, why));
        // One last try, without waiting: a monitor that is not reading
        // learns the news from the closed socket instead.
        while (!client.frames.empty()) {
            const std::string& front = client.frames.front();
            const ssize_t n = send(client.fd.Get(), front.data() + client.sentOfFront,
                                   front.size() - client.sentOfFront, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) break;
            client.sentOfFront += static_cast<size_t>(n);
            if (client.sentOfFront < front.size()) break;
            client.frames.pop_front();
            client.sentOfFront = 0;
        }
    }
    clients.clear();
    watchers = 0;
    shadow.reset();
    monitor::Unlisten(folder, listener);
    epoll.Reset();
    folder.fd.Reset();
}

ConsoleOffer::ConsoleOffer(Keyboard* localKeys, Renderer* localScreen, Hooks hooks, std::string folder)
    : state_(std::make_unique<State>()) {
    state_->self = this;
    state_->localKeys = localKeys;
    state_->localScreen = localScreen;
    state_->hooks = std::move(hooks);
    state_->folderPath = std::move(folder);
}

ConsoleOffer::~ConsoleOffer() {
    state_->Close(kSessionOver);
    HostDevices& host = Host();
    if (host.keyboard == this) host.keyboard = nullptr;
    if (host.renderer == this) host.renderer = nullptr;
}

std::string ConsoleOffer::ReadKey() {
    state_->Service();
    if (state_->localKeys) {
        std::string key = state_->localKeys->ReadKey();
        if (!key.empty()) return key;
    }
    if (state_->keys.empty()) return {};
    std::string key = std::move(state_->keys.front());
    state_->keys.pop_front();
    return key;
}

bool ConsoleOffer::HasBuffered() const {
    state_->Service();
    return !state_->keys.empty() || (state_->localKeys && state_->localKeys->HasBuffered());
}

int ConsoleOffer::PollFd() const {
    if (state_->epoll.Valid()) return state_->epoll.Get();
    return state_->localKeys ? state_->localKeys->PollFd() : -1;
}

void ConsoleOffer::Draw(const Console& console) {
    if (state_->localScreen) state_->localScreen->Draw(console);
    state_->TryOpen();
    state_->Broadcast(console);
}

int ConsoleOffer::Colors() const { return state_->localScreen ? state_->localScreen->Colors() : 16; }

void ConsoleOffer::End() {
    state_->Close(kSessionOver);
    if (state_->localScreen) state_->localScreen->End();
}

std::string ConsoleOffer::Entry() const { return state_->listener.fd.Valid() ? state_->listener.entry : ""; }

std::string ConsoleOffer::Failure() const { return state_->failure; }

int ConsoleOffer::Watchers() const { return state_->watchers; }

}  // namespace monitor
