// The sysop's trace: what the door saw and did, one dated record a line, for
// finding out why a board and the door do not get on.  Written only when
// asked for (--trace=FILE, or SKARNVLD_TRACE=FILE for a board that cannot
// add an argument); off, a trace call costs one test of a flag, and a caller
// that would build a record at some cost asks Tracing() first.  The trace
// never changes what the caller sees or what the game's files hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Most bytes one record shows of what went over the line; the rest is
// counted, not shown.
constexpr size_t kTraceBytesShown = 64;
// Most the trace file grows by in one process: a trace left on at a busy
// board must not fill its disk.
constexpr size_t kTraceMostBytes = 64u << 20;

// Opens path for the trace: appended to (several nodes may share one file;
// each record is one write), made owner-only when it is new, never through
// a link at its last component, and only a regular file of the door's own
// user with one name.  false with failure saying why.
bool StartTrace(const std::string& path, std::string& failure);
// Closes the trace; later records are dropped.
void StopTrace();

namespace trace_detail {
extern int fd;
}
inline bool Tracing() { return trace_detail::fd >= 0; }

// One record: the date and time to the microsecond, the process id, then
// the text with control characters shown as \xNN (so a caller's name cannot
// make a record of its own).
void Trace(std::string_view text);
// One record of bytes: what, how many, and the first kTraceBytesShown of
// them in hex and as text.
void TraceBytes(std::string_view what, std::string_view bytes);

// The bytes as hex pairs and as text (dots for the unprintable), at most
// `shown` of them, with a count of the rest: what TraceBytes writes.
std::string HexRecord(std::string_view bytes, size_t shown);

}  // namespace platform
