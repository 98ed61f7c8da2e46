/*
 * Ties each run-time error number to its headline and a report flag in one constant table, which
 * both public lookups search through the same helper.
 */
#include "platform/run_errors.h"

namespace RunError {
namespace {

struct Entry {
    int number;
    // Views a string literal, so what Headline hands out stays valid for the whole run.
    std::string_view headline;
    bool reportedByName;
};

// Rows may stand in any order, but a number must not appear twice: the search stops at its first
// match.
constexpr Entry kErrors[] = {
    {IllegalFunctionCall, "Illegal function call", false},
    {Overflow, "Overflow", false},
    {OutOfMemory, "Out of memory", false},
    {TypeMismatch, "Type mismatch", false},
    {InternalError, "Internal error", false},
    {BadFileNumber, "Bad file name or number", false},
    {FileNotFound, "File not found", true},
    {DeviceIo, "Comm Port I/O Error", true},
    {FileExists, "File already exists", false},
    {DiskFull, "Disk full", false},
    {InputPastEnd, "Input past end of file", false},
    {BadRecordNumber, "Bad record number", false},
    {BadFileName, "Bad file name specified", true},
    {PermissionDenied, "Permission denied", true},
    {PathFileAccess, "Path/File access error", false},
    {PathNotFound, "Path Not Found", true},
    {ProgramCheck, "Failed a check of the door's own", false},
};

const Entry* Find(int number) {
    for (const Entry& e : kErrors)
        if (e.number == number) return &e;
    return nullptr;
}

}  // namespace

std::string_view Headline(int number) {
    const Entry* e = Find(number);
    return e ? e->headline : std::string_view();
}

bool ReportedByName(int number) {
    const Entry* e = Find(number);
    // The null test must come first: 54, say, has no row, so Find gives nullptr and the answer is
    // false.
    return e && e->reportedByName;
}

}  // namespace RunError
