// Preloaded into a node of the kill test: the SK_KILL_AT-th file-changing
// call of the process (counted from 1) is where the node dies by SIGKILL,
// before the call.  With SK_KILL_HALF set a write dies half done instead,
// having written the first half of its bytes, as a machine that loses its
// power might leave it.
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

long Countdown() {
    static long left = [] {
        const char* at = getenv("SK_KILL_AT");
        return at ? atol(at) : -1;
    }();
    return left < 0 ? -1 : --left;
}

void Die() { kill(getpid(), SIGKILL); }

bool Half() {
    static bool half = getenv("SK_KILL_HALF") != nullptr;
    return half;
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (fd > 2 && Countdown() == 0) {
        if (Half()) real(fd, buffer, count / 2);
        Die();
    }
    return real(fd, buffer, count);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (Countdown() == 0) {
        if (Half()) real(fd, buffer, count / 2, offset);
        Die();
    }
    return real(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    return pwrite64(fd, buffer, count, static_cast<off64_t>(offset));
}

int rename(const char* from, const char* to) {
    static auto real = Next<int (*)(const char*, const char*)>("rename");
    if (Countdown() == 0) Die();
    return real(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static auto real = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    if (Countdown() == 0) Die();
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
    static auto real = Next<int (*)(const char*)>("unlink");
    if (Countdown() == 0) Die();
    return real(path);
}

int ftruncate64(int fd, off64_t length) {
    static auto real = Next<int (*)(int, off64_t)>("ftruncate64");
    if (Countdown() == 0) Die();
    return real(fd, length);
}

int ftruncate(int fd, off_t length) { return ftruncate64(fd, static_cast<off64_t>(length)); }

}  // extern "C"
