/*
 * Reports a failed start: NoteStartFailure logs it and repeats on standard error the lines
 * WriteErrorLogNote hands back, while SayStartFailure builds its dated line itself and leaves the
 * log alone.
 */
#include "door/startfailure.h"

#include "door/session.h"
#include "door/sysopnote.h"
#include "platform/serial.h"
#include "platform/trace.h"

void NoteStartFailure(const std::string& reason, const std::string& cause) {
    if (platform::Tracing()) platform::Trace("start-up failure: " + reason);
    for (const std::string& line : WriteErrorLogNote("START-UP FAILURE", reason, cause))
        platform::SayOnStandardError(line);
}

void SayStartFailure(const std::string& reason) {
    platform::SayOnStandardError(Session.GameTitle + " START-UP FAILURE on " + DateText() + " at " + ClockText(true) +
                                 ": " + reason);
}
