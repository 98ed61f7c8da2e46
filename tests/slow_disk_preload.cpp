// Preloaded into a door to give it the disk of a busy board: every fsync
// and fdatasync takes 60 ms before it does its work, as a spinning disk
// under load can.  What the door writes before such a wait is in the
// kernel's hands already; what comes after it is lost to a SIGKILL then.
#include <dlfcn.h>
#include <time.h>

namespace {

constexpr long kFlushNanoseconds = 60'000'000;

void Flushing() {
    timespec left{0, kFlushNanoseconds};
    while (nanosleep(&left, &left) != 0) {
    }
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
    static auto real = Next<int (*)(int)>("fsync");
    Flushing();
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = Next<int (*)(int)>("fdatasync");
    Flushing();
    return real(fd);
}

}  // extern "C"
