#include "monitor/node/monitor_protocol.h"

#include <algorithm>

#include "platform/visible_text.h"

namespace monitor {

using platform::VisibleText;
namespace {

// Changed cells closer together than this travel as one run: a run header
// costs as much as a cell and a half.
constexpr int kJoinGap = 2;
// Bells carried by one frame at most.
constexpr int kMaxBells = 8;

bool KnownKind(uint8_t k) {
    switch (static_cast<Kind>(k)) {
        case Kind::List: case Kind::Attach: case Kind::Key: case Kind::Info:
        case Kind::Screen: case Kind::Update: case Kind::End: return true;
    }
    return false;
}

void PutByte(std::string& out, int value) { out.push_back(static_cast<char>(static_cast<uint8_t>(value))); }

void PutCursor(std::string& out, const Console& console, int bells) {
    PutByte(out, console.CursorRow());
    PutByte(out, console.CursorCol());
    PutByte(out, console.CursorVisible() ? 1 : 0);
    PutByte(out, bells);
}

void PutRun(std::string& out, const Console& console, int row, int col, int count, ScreenShadow& shadow) {
    PutByte(out, row);
    PutByte(out, col);
    PutByte(out, count);
    for (int c = col; c < col + count; ++c) {
        const Cell cell = console.Read(row, c);
        PutByte(out, cell.ch);
        PutByte(out, cell.attr);
        shadow.cells[row - 1][c - 1] = cell;
    }
}

bool Same(Cell a, Cell b) { return a.ch == b.ch && a.attr == b.attr; }

int NewBells(const Console& console, ScreenShadow& shadow) {
    const int rung = std::clamp(console.BellCount() - shadow.bells, 0, kMaxBells);
    shadow.bells = console.BellCount();
    return rung;
}

// Lines of "key=value" are easy to extend; values never hold a line end.
// A node's texts reach the sysop's terminal (the list is printed as it
// stands): no control byte of a caller's name may act on it.
std::string Clean(std::string_view text) { return VisibleText(text.substr(0, 80)); }

long Number(std::string_view text) {
    long n = 0;
    for (char c : text.substr(0, 9)) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

std::string Frame(Kind kind, std::string_view payload) {
    const size_t n = std::min(payload.size(), kMaxPayload);
    std::string out;
    out.reserve(4 + n);
    PutByte(out, static_cast<int>(kind));
    PutByte(out, static_cast<int>(n & 0xFF));
    PutByte(out, static_cast<int>((n >> 8) & 0xFF));
    PutByte(out, static_cast<int>((n >> 16) & 0xFF));
    out.append(payload.substr(0, n));
    return out;
}

bool FrameReader::Next(Kind& kind, std::string& payload) {
    if (broken_) return false;
    if (Buffered() < 4) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data() + start_);
    if (!KnownKind(p[0])) {
        broken_ = true;
        return false;
    }
    const size_t n = p[1] | (size_t{p[2]} << 8) | (size_t{p[3]} << 16);
    if (n > kMaxPayload) {
        broken_ = true;
        return false;
    }
    if (Buffered() < 4 + n) return false;
    kind = static_cast<Kind>(p[0]);
    payload.assign(buffer_, start_ + 4, n);
    start_ += 4 + n;
    // Keeps the buffer from growing with a long conversation.
    if (start_ == buffer_.size() || start_ > 64 * 1024) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return true;
}

std::string EncodeInfo(const NodeInfo& info) {
    return "node=" + Clean(info.node) + "\ncaller=" + Clean(info.caller) + "\nactivity=" + Clean(info.activity) +
           "\nminutes=" + std::to_string(std::max(info.minutesLeft, 0)) +
           "\nwatchers=" + std::to_string(std::max(info.watchers, 0)) + "\npid=" + std::to_string(info.pid) + "\n";
}

bool DecodeInfo(std::string_view payload, NodeInfo& info) {
    info = NodeInfo{};
    bool named = false;
    while (!payload.empty()) {
        const size_t end = payload.find('\n');
        if (end == std::string_view::npos) return false;
        const std::string_view line = payload.substr(0, end);
        payload.remove_prefix(end + 1);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return false;
        const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "node") {
            info.node = Clean(value);
            named = true;
        } else if (key == "caller") {
            info.caller = Clean(value);
        } else if (key == "activity") {
            info.activity = Clean(value);
        } else if (key == "minutes") {
            info.minutesLeft = static_cast<int>(Number(value));
        } else if (key == "watchers") {
            info.watchers = static_cast<int>(Number(value));
        } else if (key == "pid") {
            info.pid = Number(value);
        }  // keys of a newer node are skipped
    }
    return named;
}

std::string EncodeScreen(const Console& console, ScreenShadow& shadow) {
    std::string out;
    out.reserve(4 + Console::Rows * (3 + 2 * Console::Cols));
    shadow.bells = console.BellCount();
    PutCursor(out, console, 0);
    for (int r = 1; r <= Console::Rows; ++r) PutRun(out, console, r, 1, Console::Cols, shadow);
    return out;
}

std::string EncodeUpdate(const Console& console, ScreenShadow& shadow) {
    std::string out;
    PutCursor(out, console, NewBells(console, shadow));
    bool changed = false;
    for (int r = 1; r <= Console::Rows; ++r) {
        int c = 1;
        while (c <= Console::Cols) {
            if (Same(console.Read(r, c), shadow.cells[r - 1][c - 1])) {
                ++c;
                continue;
            }
            int last = c;  // last changed column of this run
            for (int k = c + 1; k <= Console::Cols && k <= last + kJoinGap + 1; ++k)
                if (!Same(console.Read(r, k), shadow.cells[r - 1][k - 1])) last = k;
            PutRun(out, console, r, c, last - c + 1, shadow);
            changed = true;
            c = last + 1;
        }
    }
    return changed || out[3] != 0 ? out : std::string();
}

bool ApplyScreen(std::string_view payload, Console& console) {
    if (payload.size() < 4) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(payload.data());
    const int row = p[0], col = p[1], bells = p[3];
    if (row < 1 || row > Console::Rows || col < 1 || col > Console::Cols || bells > kMaxBells) return false;
    size_t at = 4;
    while (at < payload.size()) {
        if (payload.size() - at < 3) return false;
        const int r = p[at], c = p[at + 1], n = p[at + 2];
        at += 3;
        if (r < 1 || r > Console::Rows || c < 1 || n < 1 || c + n - 1 > Console::Cols) return false;
        if (payload.size() - at < static_cast<size_t>(2 * n)) return false;
        for (int k = 0; k < n; ++k, at += 2) console.Put(r, c + k, Cell{p[at], p[at + 1]});
    }
    for (int i = 0; i < bells; ++i) console.Write("\a");
    console.Locate(row, col);
    console.ShowCursor(p[2] != 0);
    return true;
}

}  // namespace monitor
