// BIOS clock services (interrupt 1Ah, functions 00h and 02h) from the local
// time of day: the tick count runs at 1,193,180 / 65,536 ticks a second
// from midnight, and the real-time clock gives hours, minutes and seconds
// in packed BCD.
#include <time.h>

#include "platform/bios.h"

// Through the C library alone; the program asks from one thread.
static tm local_time_now(long* nanoseconds) {
    timespec now;
    timespec_get(&now, TIME_UTC);
    const tm local = *localtime(&now.tv_sec);
    if (nanoseconds) *nanoseconds = now.tv_nsec;
    return local;
}

uint32_t bios_tick_count() {
    long nanoseconds;
    tm local = local_time_now(&nanoseconds);
    double seconds_since_midnight =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + nanoseconds / 1e9;
    return static_cast<uint32_t>(seconds_since_midnight * 1193180.0 / 65536.0);
}

static uint8_t packed_bcd(int value) {
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

void bios_read_clock(BiosClockTime* time) {
    tm local = local_time_now(nullptr);
    time->hours_bcd = packed_bcd(local.tm_hour);
    time->minutes_bcd = packed_bcd(local.tm_min);
    time->seconds_bcd = packed_bcd(local.tm_sec > 59 ? 59 : local.tm_sec);
    time->daylight_saving = local.tm_isdst > 0 ? 1 : 0;
}
