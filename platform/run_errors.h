// The run-time error numbers of the program, each with its headline: what a
// failing operation raises (platform::DosError) and what the error trap,
// its report and the error log tell the sysop.  The numbers are BASIC's,
// which the error log and the text library's start-up messages are keyed
// to.
#pragma once

#include <string_view>

namespace RunError {
enum Number : int {
    IllegalFunctionCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    TypeMismatch = 13,
    InternalError = 51,
    BadFileNumber = 52,
    FileNotFound = 53,
    DeviceIo = 57,  // the comm port, or anything else the host reports
    FileExists = 58,
    DiskFull = 61,
    InputPastEnd = 62,
    BadRecordNumber = 63,
    BadFileName = 64,
    PermissionDenied = 70,  // a share conflict: the lock is held elsewhere
    PathFileAccess = 75,    // no permission, read-only, not a regular file
    PathNotFound = 76,
    ProgramCheck = 255,  // raised by the program itself where a check of its own fails
};

// The error's headline ("Input past end of file"); "" for a number the
// program never raises.
std::string_view Headline(int number);
// Whether the fatal report shows the headline as its own text; the others
// it reports as "Unexplainable Error", with the headline under it.
bool ReportedByName(int number);
}  // namespace RunError
