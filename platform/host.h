// platform/: the machine, and the only code that touches it.  It holds the
// console model (80 x 25 cells, each a CP437 code and a PC attribute: fg +
// 16 * bg in the PC's colour order), the sysop's terminal that draws it
// (ncursesw), the local keyboard, the caller's line (a descriptor, telnet,
// UTF-8), the clock, and files with DOS semantics (names mapped onto the
// host tree, SHARE modes as locks, failures as DosError with the DOS
// run-time numbers).  Rows and columns count from 1; the door keeps rows
// 1-23 as the text window and 24-25 for the sysop's status line.  The
// monitor's socket, its frames and the node's offer of its console live here
// too, as do the helpers every file here shares (descriptor.h,
// monotonic.h).  Siblings: door/ is built on it; monitor/ (the sysop's
// monitor program) uses it alone.
//
// What the door gets from the machine it runs on: the console model and the
// devices around it.  Each device is a small interface so tests can replace
// it; the door reaches them only through Host().
#pragma once

#include <poll.h>
#include <time.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace platform {

// The local keyboard.  ReadKey never blocks: "" when no key is waiting, one
// character for an ordinary key (ESC alone is "\x1b"), or the two characters
// NUL + scan character for an extended key (F1 "\0;", Alt-K "\0%", up "\0H").
class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual std::string ReadKey() = 0;
    // Keys already decoded and held inside the reader (poll would not see them).
    virtual bool HasBuffered() const { return false; }
    // Descriptor to poll for new keys, -1 for none.
    virtual int PollFd() const { return -1; }
};

// The caller's line.  No operation waits: Transmit queues what the line
// cannot take at once, and the line goes on writing it whenever it is used
// (CarrierLost, every loop's check, included); PollFd then also wakes for
// room on the line.  A line that takes nothing for a long time reports its
// carrier lost.  Close alone gives pending output a bounded time.
class Line {
public:
    virtual ~Line() = default;
    virtual void Transmit(std::string_view bytes) = 0;
    virtual bool CharsWaiting() = 0;
    virtual int ReadChar() = 0;  // 0-255; only after CharsWaiting()
    // Bytes received and not yet read, as far as the line can tell (at
    // least 1 while CharsWaiting()): what a flush of type-ahead takes.
    virtual size_t Waiting() { return CharsWaiting() ? 1 : 0; }
    // Output queued and not yet taken by the line.
    virtual size_t PendingOutput() const { return 0; }
    virtual bool CarrierLost() = 0;
    // Asked once, as the line is opened: its input had already ended with
    // not one byte sent (/dev/null, a closed pipe), so nobody is on it.
    // What a look takes from the line stays there to be read.
    virtual bool EndedBeforeFirstByte() { return false; }
    virtual void Close() = 0;
    virtual int PollFd() const { return -1; }
    // What the idle wait found on PollFd() (poll's revents).  0 says nothing
    // came and nothing ended, which a line may take, for a moment, as the
    // answer of its next looks for bytes and for the carrier.
    virtual void Polled(short revents) { (void)revents; }
    // How soon the line needs a look even when nothing happens on it (output
    // held up is given up on after a while): the idle wait ends by then.
    virtual double SecondsToNextLook() { return std::numeric_limits<double>::infinity(); }
    // While off, PollFd wakes for the caller's going and for room on the
    // line but not for the caller's keys: a wait that reads no keys (a
    // pause) is neither woken again and again by them nor deaf to a hang-up.
    virtual void WatchKeys(bool watch) { (void)watch; }
};

// Time of day and date, and the one way the program waits.
class Clock {
public:
    virtual ~Clock() = default;
    // The wall clock: seconds since local midnight, with fractions, and
    // today as mm-dd-yyyy.  Setting the clock (NTP, the sysop's date, a
    // resumed machine) moves them, so they are only for what is shown or
    // stored, never for how long something has lasted.
    virtual double Now() = 0;
    virtual std::string Date() = 0;
    // Seconds on a clock that only ever runs forward at a steady pace,
    // whatever the wall clock does: the measure of every duration.  Its
    // readings compare only within one BootName.
    virtual double Monotonic() = 0;
    // Names the start of the machine the monotonic readings count from.
    virtual std::string BootName() = 0;
    // Blocks until one of fds is readable (or hung up) or seconds have passed.
    virtual void Wait(double seconds, const std::vector<int>& fds) = 0;
    // The same wait with poll()'s events to watch on each descriptor, and
    // what was found in their revents.  Unless a clock knows better, every
    // descriptor is reported as needing a look.
    virtual void Poll(double seconds, std::vector<pollfd>& fds);
};

// Draws the console model on the local terminal.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Draw(const Console& console) = 0;
    // Number of colours the terminal shows (fewer than 8 makes the console monochrome).
    virtual int Colors() const { return 16; }
    // Restores the terminal; what was last drawn stays on it.
    virtual void End() {}
};

struct HostDevices {
    Console console;
    Keyboard* keyboard = nullptr;  // nullptr: headless, no local keys
    Line* line = nullptr;          // nullptr: nobody on the line
    Clock* clock = nullptr;
    Renderer* renderer = nullptr;  // nullptr: headless
};

HostDevices& Host();

// The real clock of the machine (local time).
Clock& SystemClock();

// How much of a wait of `seconds` from the moment `from` passes before the
// local time's offset from UTC changes (a change of summer time, where the
// time of day jumps): all of it when the offset stays.
double SecondsBeforeOffsetChange(time_t from, double seconds);

// Draws the console on the renderer when the model has changed (and sounds
// any new bell).
void Present();

// What an idle wait saw of the keyboard: quiet, it had no key when the wait
// ended, so a look at it straight after the wait would only ask it for
// nothing.
struct WaitResult {
    bool keyboardQuiet = false;
};

// Idle wait for input: presents the console, then blocks in poll() on the
// keyboard and the line until a key may be there, the caller may have gone,
// or seconds have passed; tells the line what was found on it.
WaitResult WaitForInput(double seconds);

// The same wait for a wait that reads no keys: it wakes only when the caller
// may have gone (or the line has room for output held up), or seconds have
// passed.
void WaitForLine(double seconds);

// Plain sleep that reads no input.
void Sleep(double seconds);

// The colours the sysop's screen shows: the terminal's count, or the full 16
// of the console model where no terminal draws it (headless).
int ConsoleColours();

std::string GetEnvironment(const std::string& name);

}  // namespace platform
