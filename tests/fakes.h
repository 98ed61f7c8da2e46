// The fake platform the tests, benchmarks and fuzz targets run the door on:
// a clock that moves only when the door waits, scripted keys from the console
// and the caller, and a temporary game directory.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace fake {

// The door waited with nothing left to read: the script is over.
struct ScriptExhausted {};

enum class From { Console, Caller };

struct Event {
    From from;
    std::string key;  // console: one key as the keyboard gives it; caller: bytes, one per read
    double delay;     // seconds after the previous key was read
};

class Clock;

// Keys reach the door only while it waits for input, one per wait, so
// console type-ahead that the door throws away never eats a scripted key.
class Script {
public:
    void Console(const std::string& key, double delay = 0) { events_.push_back({From::Console, key, delay}); }
    void Caller(const std::string& bytes, double delay = 0);
    bool Ready(From from) const { return available_ && !events_.empty() && events_.front().from == from; }
    std::string Take();
    bool Empty() const { return events_.empty(); }
    // While off, the caller's keys do not end a wait (one that reads none).
    void WatchKeys(bool watch) { keysWatched_ = watch; }
    size_t Left() const { return events_.size(); }

private:
    friend class Clock;
    std::deque<Event> events_;
    bool available_ = false, keysWatched_ = true;
    double lastTaken_ = 0;  // monotonic
    Clock* clock_ = nullptr;
};

class Clock : public platform::Clock {
public:
    Clock(Script& script, double now, std::string date)
        : script_(script), now_(now), monotonic_(now), date_(std::move(date)) {
        script_.clock_ = this;
        script_.lastTaken_ = monotonic_;
    }
    double Now() override { return now_; }
    std::string Date() override { return date_; }
    double Monotonic() override { return monotonic_; }
    std::string BootName() override { return bootName; }
    void Wait(double seconds, const std::vector<int>& fds) override;
    // Sets the time of day, as if the clock had run on to it (into the next
    // day when it is earlier; the date stays); the next scripted key's delay
    // counts from here.
    void Set(double now) {
        monotonic_ += now >= now_ ? now - now_ : now - now_ + 86400;
        now_ = now;
        script_.lastTaken_ = monotonic_;
    }
    // Sets the wall clock forward or back (NTP, a sysop's date), the date
    // with it; the monotonic clock does not move.
    void Step(double seconds);
    // Sets the monotonic clock's reading, as on another start of the machine.
    void SetMonotonic(double seconds) { monotonic_ = seconds; }
    std::string bootName = "boot 1";
    // Idle time after which an empty script ends the test.
    double idleLimit = 20;

private:
    void Advance(double seconds);
    void MoveWall(double seconds);
    Script& script_;
    double now_, monotonic_;
    std::string date_;
    double idle_ = 0;
};

class Keyboard : public platform::Keyboard {
public:
    explicit Keyboard(Script& script) : script_(script) {}
    std::string ReadKey() override { return script_.Ready(From::Console) ? script_.Take() : ""; }
    int PollFd() const override { return 1000; }  // never polled: the fake clock decides

private:
    Script& script_;
};

class Line : public platform::Line {
public:
    explicit Line(Script& script) : script_(script) {}
    void Transmit(std::string_view bytes) override {
        received.append(bytes);
        ++transmissions;
    }
    bool CharsWaiting() override { return script_.Ready(From::Caller); }
    int ReadChar() override { return static_cast<unsigned char>(script_.Take()[0]); }
    bool CarrierLost() override { return carrierLost; }
    void Close() override { closed = true; }
    int PollFd() const override { return 1001; }
    void WatchKeys(bool watch) override { script_.WatchKeys(watch); }

    std::string received;
    int transmissions = 0;
    bool carrierLost = false;
    bool closed = false;

private:
    Script& script_;
};

}  // namespace fake

// A game directory in a fresh temporary folder, holding the installed data
// files, made the current directory for the test.
class GameDirectory {
public:
    GameDirectory();
    ~GameDirectory();
    const std::string& Path() const { return path_; }
    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::string ReadFile(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // The default configuration with some of its 13 lines replaced (1-based).
    void WriteConfig(const std::vector<std::pair<int, std::string>>& changes) const { Configure(path_, changes); }
    // The same for the game directory at dir.
    static void Configure(const std::string& dir, const std::vector<std::pair<int, std::string>>& changes);

private:
    std::string path_;
    std::string previous_;
};

// A DOOR.SYS of 52 lines holding these lines (number -> text), the rest empty.
std::string DoorSys(const std::vector<std::pair<int, std::string>>& lines);
// A remote caller's DOOR.SYS: COM1, 38400 baud, colour, the name and minutes.
std::string CallerDoorSys(const std::string& name, int minutes);

// As root, becomes the unprivileged user 65534 for the rest of the process
// (a forked child's), so that file modes bind it as they bind a sysop's
// user; an ordinary user stays as it is.  False when root could not give up.
bool DropRoot();

// A text library file holding just these messages (number -> bytes).
std::string BuildLibrary(const std::vector<std::pair<int, std::string>>& messages);
