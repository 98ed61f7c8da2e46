// The program-wide error trap, the fatal-error report, the sysop's forced
// return, and the activity log.
#pragma once

#include <cstdint>
#include <string>

#include "door/session.h"
#include "platform/files.h"

// Runs for every run-time error.  Returns only when the failed operation is
// to be tried again (a share violation in multi-node operation); otherwise it
// ends the program.
void ErrorTrap(int number);

// Runs f, and when it fails with a run-time error hands the error to the
// trap and runs f again for as long as the trap returns.
template <class F>
decltype(auto) Trapped(F&& f) {
    for (;;) {
        try {
            return f();
        } catch (const platform::DosError& error) {
            ErrorTrap(error.number);
        }
    }
}

// Raises a run-time error through the trap; when the trap returns (it only
// does for share violations) the error is fatal all the same, as there is
// nothing to repeat.
[[noreturn]] void RaiseError(int number);

[[noreturn]] void FatalReport(int number);
[[noreturn]] void ForceBack();

// A text library that lacks a message or is damaged: says which on the
// console and ends the program through the fatal-error report.
[[noreturn]] void LibraryFailure(const std::string& what, int number);

// The fatal error text for a run-time error number.
std::string ErrorText(int number);

void WriteLog(Exit::Reason reason);
// The log's text for an exit reason ("" for none).
std::string ExitReasonText(Exit::Reason reason);

// Back to the state of a new program (the tests run many sessions).
void ResetErrorTrap();
