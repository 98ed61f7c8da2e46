// Files with POSIX names and POSIX errors, for the programs beside the door
// that work on folders other programs share (a mailer's inbound and
// outbound).  Every failure throws FileError with the path and errno.
// Replacing a file never shows half of it: the new bytes are written to a
// temporary in the same folder, made durable, and renamed over.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FileError : std::runtime_error {
    FileError(const std::string& what, const std::string& path, int error);
    int error;  // errno
};

// The whole of a regular file of at most maxBytes.  A link at the last
// component is not followed; a larger file is FileError with EFBIG.
std::string ReadRegularFile(const std::string& path, size_t maxBytes);

// When the new contents reach the disk: before ReplaceFile returns, or at
// the next SyncFiles of that file system (many files made durable by one
// call; until then a crash may leave the old file, never half of the new).
enum class Durable { Now, AtSync };

// Replaces (or creates) path with bytes, mode applied to a new file.
void ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode = 0644, Durable durable = Durable::Now);
// As ReplaceFile, for contents made piece by piece: `make` is handed a
// function that writes a piece, so a large file is never whole in memory.
void ReplaceFileFrom(const std::string& path, const std::function<void(const std::function<void(std::string_view)>&)>& make,
                     mode_t mode = 0644);
// Makes everything written on the file system that holds path durable.
void SyncFiles(const std::string& path);

// Creates path with bytes, failing (EEXIST) when it is there already.
void CreateNewFile(const std::string& path, std::string_view bytes, mode_t mode);

// The folder and its missing parents (mode for the ones made).
void MakeFolders(const std::string& path, mode_t mode = 0755);

struct FolderEntry {
    std::string name;
    bool regular = false;
    uint64_t bytes = 0;
    int64_t modified = 0;  // seconds of the real-time clock
};
// The entries of a folder (no "." or ".."), sorted by name; a missing
// folder has none.
std::vector<FolderEntry> ListFolder(const std::string& path);

bool PathExists(const std::string& path);
// Removes a file; one already gone is no error.
void RemovePath(const std::string& path);
// Renames within a file system (durable at the next SyncFiles); across file
// systems copies (durably) and removes.
void MovePath(const std::string& from, const std::string& to);
// Renames within a file system; false (and nothing done) when the two are
// on different ones, where a move would have to copy.
bool RenameWithin(const std::string& from, const std::string& to);
// A second name for a file (both on one file system).
void LinkPath(const std::string& from, const std::string& to);

// Makes the lock file `path` (O_EXCL), holding our pid; false when another
// holds it.  Such busy flags are how the mailers share an outbound.
bool TakeBusyFlag(const std::string& path);
// Whether the busy flag names, as its first word, the pid of a process
// that is gone: a mailer killed in a session leaves its flags behind.  A
// flag without a pid, or whose process lives (or cannot be asked), is not.
bool FlagOfDeadProcess(const std::string& path);
// Removes such a flag; true when it did.  The flag is first moved aside and
// judged again there, so a flag a new mailer made meanwhile is put back.
bool RemoveFlagOfDeadProcess(const std::string& path);

}  // namespace platform
