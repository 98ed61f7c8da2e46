#include "tests/fakes.h"

#include <grp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "door/session.h"
#include "game/entry.h"

namespace fs = std::filesystem;

namespace fake {

void Script::Caller(const std::string& bytes, double delay) {
    for (size_t i = 0; i < bytes.size(); ++i) events_.push_back({From::Caller, bytes.substr(i, 1), i == 0 ? delay : 0});
}

std::string Script::Take() {
    std::string key = events_.front().key;
    events_.pop_front();
    available_ = false;
    lastTaken_ = clock_ ? clock_->Monotonic() : 0;
    return key;
}

void Clock::Advance(double seconds) {
    // Time passes however short the wait: a door that waits for a moment
    // reaches it.
    const double before = monotonic_;
    monotonic_ += seconds;
    if (seconds > 0 && monotonic_ == before) monotonic_ = std::nextafter(before, before + 1);
    MoveWall(seconds);
}

void Clock::Step(double seconds) { MoveWall(seconds); }

void Clock::MoveWall(double seconds) {
    now_ += seconds;
    int days = 0;
    for (; now_ >= 86400; now_ -= 86400) ++days;
    for (; now_ < 0; now_ += 86400) --days;
    if (days == 0) return;
    // The calendar's arithmetic, in UTC so that no time zone counts.
    tm date{};
    date.tm_mon = std::stoi(date_.substr(0, 2)) - 1;
    date.tm_mday = std::stoi(date_.substr(3, 2)) + days;
    date.tm_year = std::stoi(date_.substr(6, 4)) - 1900;
    date.tm_hour = 12;
    const time_t at = timegm(&date);
    gmtime_r(&at, &date);
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.tm_mon + 1, date.tm_mday, date.tm_year + 1900);
    date_ = text;
}

void Clock::Wait(double seconds, const std::vector<int>& fds) {
    // A wait that reads no keys is a sleep for the script.
    if (!script_.keysWatched_) {
        Advance(seconds);
        return;
    }
    if (fds.empty() || script_.events_.empty()) {
        // A plain sleep, or nothing left to type.
        if (!fds.empty()) {
            idle_ += seconds;
            if (idle_ > idleLimit) throw ScriptExhausted{};
        }
        Advance(seconds);
        return;
    }
    double due = script_.lastTaken_ + script_.events_.front().delay;
    if (due <= monotonic_ + seconds) {
        if (due > monotonic_) Advance(due - monotonic_);
        script_.available_ = true;
        idle_ = 0;
        return;
    }
    Advance(seconds);
}

}  // namespace fake

GameDirectory::GameDirectory() {
    char pattern[] = "/tmp/skarnvld-test-XXXXXX";
    path_ = mkdtemp(pattern);
    for (const auto& entry : fs::directory_iterator(GAME_DATA_DIR)) fs::copy(entry.path(), path_);
    // The drop file is looked for here, not in the default configuration's
    // C:\BBS\ (/BBS on this machine, whatever it may hold).
    if (Exists("SKARNVLD.CFG")) WriteConfig({{6, path_ + "/"}});
    previous_ = fs::current_path();
    fs::current_path(path_);
}

GameDirectory::~GameDirectory() {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void GameDirectory::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}

std::string GameDirectory::ReadFile(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool GameDirectory::Exists(const std::string& name) const { return fs::exists(path_ + "/" + name); }

void GameDirectory::Configure(const std::string& dir, const std::vector<std::pair<int, std::string>>& changes) {
    std::ifstream file(dir + "/SKARNVLD.CFG", std::ios::binary);
    std::stringstream in;
    in << file.rdbuf();
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    lines.resize(std::max<size_t>(lines.size(), 13));
    for (const auto& [number, value] : changes) lines[static_cast<size_t>(number - 1)] = value;
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    std::ofstream(dir + "/SKARNVLD.CFG", std::ios::binary) << out;
}

std::string BuildLibrary(const std::vector<std::pair<int, std::string>>& messages) {
    int highest = 0;
    for (const auto& m : messages) highest = std::max(highest, m.first);
    std::string index(static_cast<size_t>(highest) * 28, '\0');
    std::string bodies;
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) index[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    for (const auto& [number, text] : messages) {
        size_t entry = static_cast<size_t>(number - 1) * 28;
        put32(entry, static_cast<uint32_t>(index.size() + bodies.size() + 1));
        put32(entry + 4, static_cast<uint32_t>(text.size()));
        bodies += text;
    }
    return index + bodies;
}

std::string DoorSys(const std::vector<std::pair<int, std::string>>& lines) {
    std::vector<std::string> text(52);
    for (const auto& [number, value] : lines) text[static_cast<size_t>(number - 1)] = value;
    std::string out;
    for (const auto& line : text) out += line + "\r\n";
    return out;
}

std::string CallerDoorSys(const std::string& name, int minutes) {
    return DoorSys({{1, "COM1:"}, {2, "38400"}, {10, name}, {19, std::to_string(minutes)}, {20, "GR"}});
}

bool DropRoot() { return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0); }
