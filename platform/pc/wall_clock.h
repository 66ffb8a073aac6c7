// Real time, as each platform that hosts the modelled PC supplies it: a
// monotonic count of nanoseconds and a sleep until a moment of that count.
// The machine clock paces the model with these two alone.
#pragma once
#include <stdint.h>

// Nanoseconds since an arbitrary moment; never goes back.
uint64_t wall_clock_ns();

// Returns once wall_clock_ns() has reached due_ns (at once if it has already).
void wall_clock_sleep_until(uint64_t due_ns);
