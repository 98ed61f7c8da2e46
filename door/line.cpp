#include "door/line.h"

#include <memory>
#include <string>
#include <vector>

#include "door/config.h"
#include "door/dropfile.h"
#include "door/errortrap.h"
#include "door/hooks.h"
#include "door/options.h"
#include "door/output.h"
#include "door/session.h"
#include "door/textlib.h"
#include "platform/caller_watch.h"
#include "platform/connect.h"
#include "platform/host.h"
#include "platform/launch_facts.h"
#include "platform/serial.h"
#include "platform/telnet.h"
#include "platform/trace.h"
#include "platform/utf8_line.h"

namespace {

// The line this program opened; Host().line points at it while it lives.
std::unique_ptr<platform::Line> openedLine;

void ConsoleLine(const std::string& text) {
    auto& console = platform::Host().console;
    console.Write(text);
    console.NewLine();
}

// A port that cannot be used is reported as such, not as whatever start-up
// stage happens to be in force.
[[noreturn]] void PortFailure(const std::string& detail) {
    Session.ErrorStage = Stage::None;
    LibraryFailure(detail, RunError::DeviceIo);
}

// The line this program opened is in use from here on.  A hang-up signal
// must then end the session through the carrier check, so that the caller's
// record is saved before the board kills the door.  A line that had ended
// before it sent a byte (a board that left /dev/null or a closed pipe where
// the caller should be) has nobody on it: a session there would only log a
// dropped carrier and say nothing of why.
void Opened(std::unique_ptr<platform::Line> line, const std::string& what) {
    if (line->EndedBeforeFirstByte())
        PortFailure("the caller's line (" + what +
                    ") had ended before its first byte: nobody is on it; the board must hand the door the"
                    " caller's connection");
    if (Launch.utf8) line = platform::SpeakUtf8(std::move(line));
    openedLine = std::move(line);
    platform::Host().line = openedLine.get();
    platform::WatchHangupSignals();
}

// The board's standard input and output; a socket there speaks telnet.
// what: standard input as the board left it (before the line changes its
// modes), for the trace and for a failure's reason.
std::unique_ptr<platform::Line> StandardStreams(int16_t& result, std::string& what) {
    const std::string input = platform::DescribeDescriptor(0);
    what = "standard input: " + input;
    auto line = platform::OpenStdioLine(result);
    const bool socket = line && platform::IsSocketDescriptor(0) && platform::IsSocketDescriptor(1);
    if (socket) line = platform::SpeakTelnet(std::move(line));
    if (platform::Tracing())
        platform::Trace(!line    ? "line: standard input and output are no usable line"
                        : socket ? "line: standard input and output, a socket: telnet"
                                 : "line: standard input and output, raw (" + input + ")");
    return line;
}

void OpenFossil() {
    auto& host = platform::Host();
    int16_t result = -1;  // the driver's answer: its signature, or an error number
    if (host.line) result = platform::FossilSignature;
    else if (std::string what; auto line = StandardStreams(result, what)) Opened(std::move(line), what);
    if (platform::Tracing()) platform::Trace("line: the FOSSIL word: the driver answers " + std::to_string(result));
    const bool open = result == platform::FossilSignature;
    Session.Fossil = open ? FossilLine::Open : FossilLine::Failed;
    if (open) {
        ConsoleLine("Using Dectected Fossil...");
        Pause(1, true);
        return;
    }
    const std::string lines[] = {"Fossil Error #" + std::to_string(result) + " / ", "Shutting Down Door...",
                                 "Try Door Using Standard COM Port Addressing..."};
    for (const auto& text : lines) ConsoleLine(text);
    Pause(5, true);
    Session.ErrorStage = Stage::None;
    // The fatal report scrolls the three lines away: they stay under it,
    // in the error log and in the board's log.
    LibraryFailure(lines[0] + lines[1] + " " + lines[2], RunError::ProgramCheck);
}

void OpenSerialPort() {
    auto& host = platform::Host();
    if (host.line) return;
    int port = NumericValue(Session.PortText);
    int device = platform::SerialDeviceNumber(port);
    if (device == 0)
        PortFailure("Port \"" + Session.PortText + "\" in " + Session.ConfigPath +
                    " is none of the serial ports 1 to 4");
    std::string failure;
    if (platform::Tracing())
        platform::Trace("line: configuration line 1 names port " + Session.PortText + ", without the FOSSIL word: COM" +
                        std::to_string(device) + ", " + platform::SerialDevicePath(device));
    auto line = platform::OpenSerialLine(platform::SerialDevicePath(device), failure);
    if (!line) PortFailure("COM" + std::to_string(device) + ": " + failure);
    Opened(std::move(line), platform::SerialDevicePath(device));
}

// The caller's own connection, where a bridging board left it open to the
// door: the one DOOR32.SYS names, or else every connection inherited (WWIV
// leaves the caller's whatever drop file it writes; a board leaves no
// other connection to a door it bridges).
std::vector<int> CallersOwnConnections() {
    if (DropLine.door32 && DropLine.handle >= 0 && platform::IsInheritedConnection(DropLine.handle))
        return {DropLine.handle};
    return platform::InheritedConnections();
}

// The board's bridge listens on a loopback port or a Unix socket for the
// door to connect to.
void OpenConnection() {
    if (platform::Host().line) return;
    std::string failure;
    const std::string bridge = Launch.portPath.empty() ? Launch.portAddress + ":" + std::to_string(Launch.port)
                                                       : Launch.portPath;
    if (platform::Tracing())
        platform::Trace("line: --port given: connecting to " + bridge +
                        (Launch.telnet ? ", telnet (--telnet)" : ", raw"));
    auto line = Launch.portPath.empty() ? platform::ConnectLine(Launch.portAddress, Launch.port, Launch.telnet, failure)
                                        : platform::ConnectUnixLine(Launch.portPath, Launch.telnet, failure);
    if (!line) PortFailure(failure);
    line = platform::WatchCallerConnections(std::move(line), CallersOwnConnections());
    Opened(std::move(line), bridge);
}

// DOOR32.SYS names the line: a serial device or a telnet socket the board
// left open under the number it gives.  Without a usable one (-1, or a
// number that is no such descriptor) the caller is on standard input and
// output.
void OpenDroppedLine() {
    if (platform::Host().line) return;
    const int fd = DropLine.handle;
    if (platform::Tracing())
        platform::Trace("line: DOOR32.SYS names comm type " + std::to_string(DropLine.commType) + ", handle " +
                        std::to_string(fd) + (fd >= 0 ? ": " + platform::DescribeDescriptor(fd) : std::string()));
    if (DropLine.commType == 2 && fd >= 0 && platform::IsSocketDescriptor(fd)) {
        const std::string what = "the inherited socket " + std::to_string(fd);
        if (platform::Tracing()) platform::Trace("line: " + what + ": telnet");
        Opened(platform::SpeakTelnet(platform::OpenSocketLine(fd, false)), what);
        return;
    }
    // A telnet line named by no open socket is a board's bridge the door was
    // not told of: its pty (ENiGMA's) is no caller's line.  Only a board that
    // hands the socket over as standard input and output is left.
    if (DropLine.commType == 2 && !(platform::IsSocketDescriptor(0) && platform::IsSocketDescriptor(1)))
        PortFailure("DOOR32.SYS says the caller is on a telnet socket, and handle " + std::to_string(fd) +
                    " is no open socket: a board that bridges the caller on a port needs --port=N");
    int16_t result = 0;
    std::unique_ptr<platform::Line> line;
    std::string what = "the inherited serial device " + std::to_string(fd);
    if (DropLine.commType == 1 && fd >= 0) line = platform::OpenInheritedSerialLine(fd);
    if (line && platform::Tracing()) platform::Trace("line: " + what);
    if (!line) line = StandardStreams(result, what);
    if (!line)
        PortFailure("DOOR32.SYS names no open line (comm type " + std::to_string(DropLine.commType) + ", handle " +
                    std::to_string(fd) + ") and standard input and output are no line either");
    Opened(std::move(line), what);
}

}  // namespace

void SettleLocalDoor32() {
    auto& host = platform::Host();
    if (!DropLine.door32 || DropLine.commType != 0 || host.keyboard) return;
    const int fd = DropLine.handle;
    if (host.line || Launch.port != 0 || !Launch.portPath.empty() || platform::StandardStreamsAreLine()) {
        // The board's bridge, pty or pipes: line 1's 0 stands for no serial port.
    } else if (fd >= 0 && platform::IsSocketDescriptor(fd)) {
        DropLine.commType = 2;
    } else {
        PortFailure("DOOR32.SYS says the call is local (comm type 0, handle " + std::to_string(fd) +
                    "), and there is no terminal to play on: standard input and output are no caller's line"
                    " and line 2 names no open socket");
    }
    Session.LocalMode = false;
    Session.ConnectText = DropLine.speed;
}

void RequireLocalKeyboard() {
    if (!Session.LocalMode || platform::Host().keyboard) return;
    Session.ErrorStage = Stage::None;
    LibraryFailure("the session is local, and there is no terminal to play on (standard input is no terminal)",
                   RunError::DeviceIo);
}

void OpenLine() {
    // The interrupt line of a base-address port (IrqText) needs no setting:
    // the host's serial driver knows its devices' interrupts.
    const bool connect = Launch.port != 0 || !Launch.portPath.empty();
    platform::Trace(connect           ? "line kind: a connection to the board's bridge, for --port was given"
                    : DropLine.door32 ? "line kind: the one DOOR32.SYS names, for the drop file is DOOR32.SYS"
                    : Session.Fossil != FossilLine::NotAsked
                        ? "line kind: standard input and output, for the FOSSIL word was given"
                        : "line kind: a serial port, for neither FOSSIL, --port nor DOOR32.SYS was given");
    if (connect) OpenConnection();
    else if (DropLine.door32) OpenDroppedLine();
    else if (Session.Fossil != FossilLine::NotAsked) OpenFossil();
    else OpenSerialPort();
    Session.PortOpen = true;
}

void CheckCarrier() {
    if (!Session.PortOpen || Session.LocalMode) return;
    auto* line = platform::Host().line;
    if (line && !line->CarrierLost()) return;
    platform::Trace(platform::HangupSignalled() ? "the caller has gone: a hang-up signal (SIGHUP or SIGTERM)"
                                                : "the caller has gone: the line says so");
    // From here on nobody is on the line: output goes to the console only.
    Session.LocalMode = true;
    platform::Host().console.SetWindow(1, 25);
    ShowMessage(Message::CarrierLost, true);
    Session.ExitReason = Exit::CarrierDropped;
    CloseSession();
}

void CloseLine() {
    if (auto* line = platform::Host().line) line->Close();
    Session.PortOpen = false;
}
