#include "convert/convert.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/champion_record.h"

namespace {

const std::string BaseName = "SKARNVLD";
const std::string Title = "The Skarnvolden Card Game";

// The release-4.0 record: the current one without the 16-bit field after
// the month stamp.
namespace oldlayout {
constexpr size_t Size = 88;
constexpr size_t AllTimeName = 48;
constexpr size_t AllTimeScore = 78;
constexpr size_t CheckDay = 86;
}  // namespace oldlayout

struct Failure {
    std::string what;
    int error;
};

bool Exists(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A release-4.0 champion file holds one 88-byte record (a short one is the
// rest of it zeros); one that holds more is in the current layout already,
// or is none of the 4.0 program's, and converting it would shift its fields.
bool LongerThanOldRecord(const std::string& name, off_t& size) {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return false;
    size = st.st_size;
    return st.st_size > static_cast<off_t>(oldlayout::Size);
}

// The game finds its files whatever their letter case (they may have come
// from a DOS machine), so the converter does too.
std::string Resolve(const std::string& name) {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) return name;
    std::string found = name;
    if (DIR* dir = ::opendir(".")) {
        while (dirent* entry = ::readdir(dir)) {
            if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
                found = entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

// rename() that never replaces a file, also where the file system cannot
// say so in one step.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return -1;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

std::string ReadOldRecord(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Failure{"cannot open " + name, errno};
    std::string record(oldlayout::Size, '\0');
    size_t got = 0;
    // Read through an array the fortified read() can check the size of.
    char chunk[oldlayout::Size];
    while (got < record.size()) {
        ssize_t n = ::read(fd, chunk, record.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            throw Failure{"cannot read " + name, error};
        }
        if (n == 0) break;  // a short file: the rest reads as zeros
        record.replace(got, static_cast<size_t>(n), chunk, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return record;
}

std::string NewRecord(const std::string& old) {
    namespace at = championlayout;
    std::string record(at::Size, '\0');
    // Up to the month stamp the two layouts agree.
    record.replace(0, at::Reserved, old, 0, at::Reserved);
    layout::PutInt16(record, at::Reserved, NewChampionReserved);
    record.replace(at::AllTimeName, at::NameWidth, old, oldlayout::AllTimeName, at::NameWidth);
    record.replace(at::AllTimeScore, 8, old, oldlayout::AllTimeScore, 8);
    record.replace(at::CheckDay, 2, old, oldlayout::CheckDay, 2);
    return record;
}

// The new file is written under a temporary name and renamed into place,
// so a failure never leaves a part record for the game to read.
void WriteNewFile(const std::string& name, const std::string& record) {
    std::string temp = "." + name + ".~sk40to41";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw Failure{"cannot create " + name, errno};
    size_t done = 0;
    int error = 0;
    while (done < record.size() && error == 0) {
        ssize_t n = ::write(fd, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = n < 0 ? errno : ENOSPC;
        else done += static_cast<size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && RenameNoReplace(temp, name) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        throw Failure{"cannot write " + name, error};
    }
    if (int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

int RunConverter(std::ostream& console, std::ostream& errors, bool terminal) {
    if (terminal) console << "\x1b[0;37;40m\x1b[2J\x1b[H";
    console << Title << " v4.0 to 4.1 update utility.\n\n";

    const std::string champion = Resolve(BaseName + ".CHP");
    const std::string kept = Resolve(BaseName + ".OLD");
    if (!Exists(champion)) {
        console << BaseName << ".CHP file not found.\n"
                << "Program Aborted...\n";
        return 0;
    }
    struct stat st;
    if (::lstat(kept.c_str(), &st) == 0) {
        console << BaseName << ".OLD already exists.\n\n"
                << "Remove or Rename file and try again...\n"
                << "Program Aborting...\n";
        return 0;
    }
    if (off_t size = 0; LongerThanOldRecord(champion, size)) {
        console << BaseName << ".CHP holds " << size << " bytes, more than the " << oldlayout::Size
                << " of a v4.0 file:\n"
                << "it is in the v4.1 layout already (" << championlayout::Size << " bytes) and is left as it is.\n"
                << "Nothing was changed.\n";
        return 0;
    }
    try {
        console << "Renaming " << BaseName << ".CHP to " << BaseName << ".OLD\n\n" << std::flush;
        if (RenameNoReplace(champion, kept) != 0)
            throw Failure{"cannot rename " + champion + " to " + kept, errno};
        std::string old = ReadOldRecord(kept);
        console << "Updating " << BaseName << ".CHP v4.0 to v4.1\n\n" << std::flush;
        WriteNewFile(champion, NewRecord(old));
    } catch (const Failure& failure) {
        console << std::flush;
        errors << "sk40to41: " << failure.what << ": " << std::strerror(failure.error) << "\n";
        return 1;
    }
    console << "File conversion complete...\n";
    return 0;
}
