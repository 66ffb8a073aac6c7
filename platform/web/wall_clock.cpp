// Real time in the browser: its monotonic clock, and a sleep that hands the
// browser the time (ASYNCIFY), so that nothing spins between frames.
#include "platform/pc/wall_clock.h"

#include "platform/web/browser.h"

uint64_t wall_clock_ns() { return static_cast<uint64_t>(web::browser_now_ms() * 1e6); }

void wall_clock_sleep_until(uint64_t due_ns) {
    uint64_t now_ns = wall_clock_ns();
    if (now_ns >= due_ns) return;
    // The browser's timers count whole milliseconds; the last fraction is
    // made up at the next frame, as pacing is reckoned from its start.
    web::browser_sleep_ms(static_cast<uint32_t>((due_ns - now_ns + 500'000) / 1'000'000));
}
