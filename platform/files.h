// Files with the semantics of DOS and SHARE.  Every operation opens, does its
// work and closes; there are no long-lived handles except RecordFile, which
// lives for one operation of its caller.  Failures throw DosError with the
// run-time error number the program's error trap expects
// (platform/run_errors.h): file not found, path not found, bad file name,
// permission denied (a share conflict: the lock is held elsewhere), path/file
// access error (no permission, read-only), disk full, and device I/O error
// for anything else the host reports.
// Names are DOS names: "\" and "/" both separate, a leading drive letter is
// dropped, and a name that does not exist exactly is matched without regard
// to letter case, component by component.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_errors.h"

namespace platform {

struct DosError {
    int number;
    // The file and the host's reason, for the sysop ("SKARNVLD.LOG: No
    // space left on device"); empty when no file is to blame.
    std::string cause = {};
};

// A name the door will not write or read through, as another user could
// have planted it there to turn what the door does: a symbolic link at a
// file it creates or replaces, or one another user made at a file it reads;
// a second name (hard link) of a file it appends to or writes in place, or
// of one it reads from a folder others can write; a FIFO or a device where
// a file belongs.  Error 75 for the trap; the cause names the file and why.
struct RefusedFile : DosError {};

// How an open shares the file with other processes.  Locks are advisory
// (flock) and die with the process that holds them.
enum class Share {
    None,       // no lock (a single-node installation)
    Shared,     // shared lock: readers together
    Exclusive,  // exclusive lock: nobody else while open
};

// How long an open whose lock is held elsewhere waits for it: the open
// sleeps in the kernel's queue for the lock and goes on the moment the
// holder lets go; when the time passes first it fails with 70.  0, the
// start, fails at once.
void SetLockWait(double seconds);
// How long the last open that failed with 70 waited for its lock (0 when it
// did not wait).
double LastLockWait();

// A moment of the host's real-time clock in nanoseconds, as ReplaceUnlessNewer
// stamps a file with it.
int64_t StampNow();

// Whether the door runs as root, to whom a link or a file planted by any
// user is a way to change what root writes.
bool RunningAsRoot();
// Removes the temporary files that replaces in `folder` (a DOS name) left
// when their process was killed: only those whose writer is no longer
// running.  Returns how many went; never throws.
int RemoveDeadTemporaries(std::string_view folder);

// Host path for a DOS name (see above); never throws.
std::string HostPath(std::string_view dosName);

bool FileExists(std::string_view name);
// Whether anything at all is there under the name: a directory, a FIFO, a
// dangling link too.
bool NameTaken(std::string_view name);

// A file that is to be read whole but is no regular file (a FIFO, a device:
// reading it could hang or never end), or is larger than its reader takes.
// No retry mends it, so it is no DosError; the text names the file.
struct UnfitFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr size_t NoLimit = std::numeric_limits<size_t>::max();

// Whole file as bytes: a regular file (or a link to one) of at most maxBytes,
// else UnfitFile.  A link is followed only when the door's own user or root
// made it (RefusedFile otherwise): a link planted by another user in a
// folder others can write must not hand the door that user's choice of file.
// Nor is a file with a second name read from a folder others can write:
// who made that name cannot be told, and it may be any file of the disk.
std::string ReadFileBytes(std::string_view name, Share share, size_t maxBytes = NoLimit);

// The last `bytes` bytes of a file (all of a shorter one), read as
// ReadFileBytes reads: for a look at what a log said last.
std::string ReadFileTail(std::string_view name, size_t bytes);

// How much of a text file its reader takes: the first `lines` lines, each
// cut to `length` bytes.
struct LineBounds {
    size_t lines;
    size_t length;
};
constexpr LineBounds SmallText{4096, 4096};

// Text lines, ended by CR LF or LF (a last line without an ending counts);
// the line ends are not part of the lines.  Only what the bounds take is
// read; a file that is no regular file is UnfitFile.
std::vector<std::string> ReadTextLines(std::string_view name, Share share, LineBounds bounds = SmallText);

// Replaces the file with these lines, each ended by CR LF.  The new contents
// are complete on disk before they replace the old: a crash or a full disk
// leaves the old file, never half of the new.  A symbolic link under the
// name is refused (RefusedFile), never written through: what it points at
// may belong to anyone.
void WriteTextLines(std::string_view name, const std::vector<std::string>& lines, Share share);

// As WriteTextLines, for a file that holds what was read at `stamp` (taken
// with StampNow before the reading): the file is stamped with it (its
// modification time), and left alone when the file there now carries a
// newer stamp, from a writer who read later (a newer stamp well ahead of
// ours is taken for a clock that was set back, and replaced).  The new file
// is made complete outside the lock; the lock covers only the look at the
// stamp and the rename.  False when left alone.
bool ReplaceTextLinesUnlessNewer(std::string_view name, const std::vector<std::string>& lines, int64_t stamp,
                                 Share share);
// The same for a file of bytes as they stand (a web page, its JSON).
bool ReplaceBytesUnlessNewer(std::string_view name, std::string_view bytes, int64_t stamp, Share share);

// Appends lines, each ended by CR LF, creating the file when missing.  The
// lines go out in one write to a file opened for appending, so they stay
// together; the lock is held for that write only, and the lines are made
// durable after it is let go.  A link under the name is refused, as for a
// replace, and so is a file of more than one name (appending would change
// the other name's file too) and one that is no regular file (the open
// never waits for a FIFO's reader); a file this call created and could not
// write is removed again.
void AppendTextLines(std::string_view name, const std::vector<std::string>& lines, Share share);

// Replaces the whole file with bytes, as WriteTextLines does.
void WriteFileBytes(std::string_view name, std::string_view bytes, Share share);

// A symbolic link under the name is refused (RefusedFile) and left: it is
// none of the door's files, and the sysop is to find it.
void RemoveFile(std::string_view name);
void RenameFile(std::string_view from, std::string_view to);

// A headerless file of fixed-size records, numbered from 1.
class RecordFile {
public:
    enum class Mode { Read, ReadWrite };
    // ReadWrite creates a missing file.  A link under the name is refused, as
    // is no regular file and, for ReadWrite, a file of more than one name
    // (written in place, the other name would change too).
    RecordFile(std::string_view name, size_t recordSize, Mode mode, Share share);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Length in bytes and in whole records.
    uint64_t Bytes() const;
    uint64_t Count() const { return Bytes() / recordSize_; }
    // A record read past the end comes back zero-filled.
    std::string Read(uint64_t number) const;
    // Writes one whole record (bytes is padded with zeros or cut to size).
    void Write(uint64_t number, std::string_view bytes);
    // Makes the writes so far durable.
    void Sync();
    void Close();

private:
    [[noreturn]] void Fail(int err) const;
    int fd_ = -1;
    size_t recordSize_;
    std::string host_;
};

}  // namespace platform
