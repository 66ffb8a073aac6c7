// Sleeps of the modelled clock in the browser: clock_nanosleep at an
// absolute CLOCK_MONOTONIC time becomes a sleep that gives the browser the
// time (emscripten's own takes the time as relative and busy-waits).
#include <time.h>

#include "platform/web/browser.h"

extern "C" int __wrap_clock_nanosleep(clockid_t, int, const timespec* due, timespec*) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    double left_ms = (due->tv_sec - now.tv_sec) * 1e3 + (due->tv_nsec - now.tv_nsec) / 1e6;
    if (left_ms >= 1) web::browser_sleep_ms(static_cast<uint32_t>(left_ms));
    return 0;
}
