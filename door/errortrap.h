// The program-wide error trap, the fatal-error report, the sysop's forced
// return, and the activity log.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "door/session.h"
#include "platform/files.h"
#include "platform/run_errors.h"

// The time one share retry is given.  In multi-node operation an open
// whose file another node holds sleeps until that node lets go, for at most
// this long; the error trap then counts one retry, so a file held past the
// 25 retries' worth of time still ends in the fatal report.
constexpr double ShareRetrySeconds = 1.0;

// Makes the opens wait for locks held by other nodes (multi-node
// operation) or fail at once (a single node, where nobody else should hold
// them).  Called once MultiNode is known.
void UseShareWaits();

// Waits out what is left of a share retry after an open that failed with
// 70 (the open itself has usually slept the whole of it).
void ShareRetryPause();

// Runs for every run-time error.  Returns only when the failed operation is
// to be tried again (a share violation in multi-node operation); otherwise it
// ends the program.  The cause ("SKARNVLD.LOG: No space left on device")
// goes to the error log and standard error under the report, never to the
// caller.
void ErrorTrap(int number, const std::string& cause = "");

// Runs f, and when it fails with a run-time error hands the error to the
// trap and runs f again for as long as the trap returns.
template <class F>
decltype(auto) Trapped(F&& f) {
    for (;;) {
        try {
            return f();
        } catch (const platform::DosError& error) {
            ErrorTrap(error.number, error.cause);
        }
    }
}

// Trapped, for one whole use of a file (closed again when f returns): the
// share retries it counted are forgotten after it, so the next file starts
// with all of its own.
template <class F>
decltype(auto) TrappedUse(F&& f) {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
        Trapped(f);
        Session.ShareRetries = 0;
    } else {
        auto result = Trapped(f);
        Session.ShareRetries = 0;
        return result;
    }
}

// Raises a run-time error through the trap; when the trap returns (it only
// does for share violations) the error is fatal all the same, as there is
// nothing to repeat.
[[noreturn]] void RaiseError(int number, const std::string& cause = "");

[[noreturn]] void FatalReport(int number);
[[noreturn]] void ForceBack();

// A failure the door cannot go on from that is no file operation's
// run-time error: a text library that is missing, lacks a message or is
// damaged; a line or port that cannot be opened; a command line it cannot
// follow; an internal fault.  Says what on the console and ends the program
// through the fatal-error report with that number.
[[noreturn]] void LibraryFailure(const std::string& what, int number);

// The fatal error text for a run-time error number.
std::string ErrorText(int number);

// Notes a file refused for what stood at its name (a link, a second name,
// a FIFO), in the error log and on standard error.
void NoteRefusedFile(const std::string& cause);

// Runs a write that a planted file may refuse (platform::RefusedFile): the
// file is noted for the sysop and the session goes on without it.
template <class F>
void UnlessRefused(F&& write) {
    try {
        write();
    } catch (const platform::RefusedFile& refused) {
        NoteRefusedFile(refused.cause);
    }
}

void WriteLog(Exit::Reason reason);
// The log's text for an exit reason ("" for none).
std::string ExitReasonText(Exit::Reason reason);

// Back to the state of a new program (the tests run many sessions).
void ResetErrorTrap();
