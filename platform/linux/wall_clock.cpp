// Real time on Linux: CLOCK_MONOTONIC, and a sleep to an absolute moment of
// it that a signal does not cut short.
#include <errno.h>
#include <time.h>

#include "platform/pc/wall_clock.h"

uint64_t wall_clock_ns() {
    timespec moment;
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return static_cast<uint64_t>(moment.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(moment.tv_nsec);
}

void wall_clock_sleep_until(uint64_t due_ns) {
    timespec due = {static_cast<time_t>(due_ns / 1'000'000'000u),
                    static_cast<long>(due_ns % 1'000'000'000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}
