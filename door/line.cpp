#include "door/line.h"

#include <memory>
#include <string>

#include "door/config.h"
#include "door/errortrap.h"
#include "door/hooks.h"
#include "door/output.h"
#include "door/session.h"
#include "door/textlib.h"
#include "platform/host.h"
#include "platform/serial.h"

namespace {

// The line this program opened; Host().line points at it while it lives.
std::unique_ptr<platform::Line> openedLine;

void ConsoleLine(const std::string& text) {
    auto& console = platform::Host().console;
    console.Write(text);
    console.NewLine();
}

// The line this program opened is in use from here on.  A hang-up signal
// must then end the session through the carrier check, so that the caller's
// record is saved before the board kills the door.
void Opened(std::unique_ptr<platform::Line> line) {
    openedLine = std::move(line);
    platform::Host().line = openedLine.get();
    platform::WatchHangupSignals();
}

// A port that cannot be used is reported as such, not as whatever start-up
// stage happens to be in force.
[[noreturn]] void PortFailure(const std::string& detail) {
    Session.ErrorStage = 0;
    LibraryFailure(detail, 57);
}

void OpenFossil() {
    auto& host = platform::Host();
    int16_t result = Session.UseFossil;
    if (host.line) result = platform::FossilSignature;
    else if (auto line = platform::OpenStdioLine(result)) Opened(std::move(line));
    Session.UseFossil = result;
    if (result == platform::FossilSignature) {
        ConsoleLine("Using Dectected Fossil...");
        Pause(1, True);
        return;
    }
    ConsoleLine("Fossil Error #" + std::to_string(result) + " / ");
    ConsoleLine("Shutting Down Door...");
    ConsoleLine("Try Door Using Standard COM Port Addressing...");
    Pause(5, True);
    Session.ErrorStage = 0;
    RaiseError(255);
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
    auto line = platform::OpenSerialLine(platform::SerialDevicePath(device), failure);
    if (!line) PortFailure("COM" + std::to_string(device) + ": " + failure);
    Opened(std::move(line));
}

}  // namespace

void OpenLine() {
    // The interrupt line of a base-address port (IrqText) needs no setting:
    // the host's serial driver knows its devices' interrupts.
    if (Session.UseFossil) OpenFossil();
    else OpenSerialPort();
    Session.PortOpen = True;
}

void CheckCarrier() {
    if (Session.PortOpen == False || Session.LocalMode != False) return;
    auto* line = platform::Host().line;
    if (line && !line->CarrierLost()) return;
    // From here on nobody is on the line: output goes to the console only.
    Session.LocalMode = True;
    platform::Host().console.SetWindow(1, 25);
    ShowMessage(21, True);
    Session.ExitReason = Exit::CarrierDropped;
    CloseSession();
}

void CloseLine() {
    if (auto* line = platform::Host().line) line->Close();
    Session.PortOpen = False;
}
