// The caller's line on Linux, in the two ways a board hands it to a door:
//   - the FOSSIL word: the door's own standard input and output, as a Linux
//     board gives them to a native door (a pty, a socket or pipes);
//   - ports 1-4 (or the four standard base addresses): the host's first four
//     serial devices, opened here with termios.
// Either way the caller has gone when input reaches its end (EOF, EIO,
// POLLHUP), output fails (EPIPE, EIO), the modem drops DCD, or the board
// sends SIGHUP or SIGTERM.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"

namespace platform {

// What a FOSSIL driver answers when it is there.
constexpr int16_t FossilSignature = 0x1954;

// The line on inFd (the caller's keys) and outFd (to the caller): the
// process's standard input and output unless told otherwise.  result is
// FossilSignature when both descriptors are usable, else 0 (and no line).  A
// terminal among them is put in raw mode until Close.
std::unique_ptr<Line> OpenStdioLine(int16_t& result, int inFd = 0, int outFd = 1);

// An inherited socket (a descriptor the board left open) as the line, its
// bytes moved as they are; the telnet layer goes on top.  ownsDescriptor:
// closed with the line.
std::unique_ptr<Line> OpenSocketLine(int fd, bool ownsDescriptor);

// A serial device the board left open under this number (DOOR32.SYS comm
// type 1): made raw with both flow controls, as OpenSerialLine does, and put
// back as it was on Close.  nullptr when it is no terminal.
std::unique_ptr<Line> OpenInheritedSerialLine(int fd);

// What an inherited descriptor is.
bool IsSocketDescriptor(int fd);
// Standard input and output can carry a caller: each a terminal, a socket or
// a pipe, open the right way.  /dev/null and a log file cannot.
bool StandardStreamsAreLine();

// The serial device (1-4) a port number stands for: 1 to 4 themselves, or
// the standard base addresses 0x3F8, 0x2F8, 0x3E8 and 0x2E8; 0 for none.
int SerialDeviceNumber(int port);

// The device path of serial device 1-4: the environment variable
// SKARNVLD_COM1 ... SKARNVLD_COM4 when set and not empty, else /dev/ttyS0 to
// /dev/ttyS3.
std::string SerialDevicePath(int device);

// Opens a serial device as the caller's line: raw, the speed and line format
// left as the board set them, RTS/CTS and XON/XOFF flow control, carrier from
// DCD.  nullptr with failure saying why when it is no usable terminal device.
std::unique_ptr<Line> OpenSerialLine(const std::string& path, std::string& failure);

// From now on (each call installs it afresh) SIGHUP and SIGTERM only note that the caller has gone (every
// open line then reports its carrier lost) and wake any idle wait; SIGPIPE,
// SIGTTIN and SIGTTOU are ignored, so a dead or background line shows as a
// failed call instead of killing or stopping the door.
void WatchHangupSignals();
// A hang-up signal has come.
bool HangupSignalled();
// Forgets a hang-up signal (a new session inside the same process: the tests).
void ClearHangupSignal();

// The two descriptors refer to the same terminal device.
bool SameTerminal(int fdA, int fdB);
// The descriptor is this process's controlling terminal (a board that
// starts the door on a pty with forkpty hands it over as 0, 1 and 2).
bool IsControllingTerminal(int fd);
// The descriptor is one of the four serial devices above.
bool IsSerialDevice(int fd);

// Writes a line to standard error for the board's log, unless standard
// error is a terminal (the caller's pty, or the sysop's console, which shows
// the report itself) or the same file as standard input or output (a
// caller's socket or pipe).
void TellBoard(const std::string& text);

// Writes a line to standard error whatever it is joined to (the board's
// log, the sysop's terminal, the caller's line, or all three at once):
// for a door that cannot start, one plain line is the only clue anyone
// gets.  While the local terminal draws on the same terminal, the line is
// held until it ends, so that it comes below the last picture instead of
// inside it.
void SayOnStandardError(const std::string& text);
// The local terminal draws on descriptor fd from now on (-1: no longer);
// ending it writes the lines held meanwhile.
void DrawingOnTerminal(int fd);

// Puts /dev/null on any of descriptors 0-2 that the board left closed,
// opened the wrong way round for a line (0 write-only, 1 and 2 read-only):
// otherwise the next file the program opens would take the number and pass
// for the caller's line.
void ReserveStandardDescriptors();

// The process's controlling terminal, opened for the sysop's console, or -1
// when there is none or this process is not in its foreground (drawing on it
// would stop the door).
int OpenControllingTerminal();

}  // namespace platform
