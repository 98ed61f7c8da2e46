/*
 * Traces the reason start-up failed, then has WriteErrorLogNote log it and echoes the returned
 * lines to standard error.
 */
#include "door/startfailure.h"

#include "door/sysopnote.h"
#include "platform/serial.h"
#include "platform/trace.h"

void NoteStartFailure(const std::string& reason, const std::string& cause) {
    if (platform::Tracing()) platform::Trace("start-up failure: " + reason);
    for (const std::string& line : WriteErrorLogNote("START-UP FAILURE", reason, cause))
        platform::SayOnStandardError(line);
}
