// The options a Linux board passes beside the command words.  They begin
// with "--" and are taken out of the command tail before the command words
// are searched for, so a path or a number in them is never read as a word.
#pragma once

#include <string>
#include <vector>

struct LaunchOptions {
    // --port=N, --port=ADDR:N or --port=/PATH: where the board's bridge to
    // the caller waits for the door to connect: a loopback TCP port, or a
    // Unix-domain socket named by its absolute path.  port 0 and no path: none.
    std::string portAddress;
    int port = 0;
    std::string portPath;
    // --telnet: the board speaks telnet on that connection (the default is
    // raw bytes, the board's bridge having the telnet).
    bool telnet = false;
    // --dropfile=PATH: the drop file, instead of configuration line 6's folder
    // and line 5's name.
    std::string dropFile;
    // --node=N: the board's own number for this node; 0 when not given.
    int node = 0;
    // --utf8: the caller's terminal shows UTF-8, not code page 437.
    bool utf8 = false;
    // --trace=FILE: the sysop's trace goes to FILE.
    std::string traceFile;
    // --dir=PATH: the game directory, entered before anything else, for a
    // board that cannot start a door in a folder of its own.  After
    // EnterGameFolder: its absolute name.
    std::string gameFolder;
    // --help, --version: the program says what it is and ends.
    bool help = false;
    bool version = false;
};

extern LaunchOptions Launch;
// Why the options could not be taken ("" when they could); start-up reports it.
extern std::string LaunchFailure;

// Takes the options out of the arguments into Launch; the rest, joined by
// blanks, is the command tail.  A word beginning with "-" that is no option
// leaves failure saying why (and the tail without it): a mistyped option
// must not start a caller's session on a serial port.
std::string TakeOptions(const std::vector<std::string>& arguments, std::string& failure);

// --dir's step, the first the door takes: makes the game directory the
// current one, and a relative --dropfile absolute from the folder the board
// started the door in (the board's own path to the file it wrote).  False
// when there is no --dir or it cannot be entered; then why says why, or
// stays "" when none was given.
bool EnterGameFolder(std::string& why);

// What --help prints: the command words and the options.
std::string UsageText(const std::string& program);

// The highest node number the door takes from a board.
constexpr int MaxNodeNumber = 65535;
// A node number written as digits alone, 1 to MaxNodeNumber; 0 for anything else.
int NodeNumberOf(const std::string& text);
