// Seconds on the monotonic clock, from an arbitrary start: for durations and
// deadlines, which a step of the wall clock must neither stretch nor cut.
#pragma once

#include <time.h>

namespace platform {

inline double MonotonicSeconds() {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace platform
