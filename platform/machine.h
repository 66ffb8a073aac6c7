// The processor and its memory, as far as the program needs them: real-mode
// memory reached by linear address, and a busy pause of a fixed number of
// empty loop iterations.
#pragma once
#include <stdint.h>

enum : uint32_t { VIDEO_MEMORY_LINEAR = 0xA0000 };

// A pointer through which the byte at a real-mode linear address (below
// 1 MB plus 64 KB) is read and written. Consecutive addresses map to
// consecutive bytes.
uint8_t* linear_memory(uint32_t linear_address);

// Counts down an empty loop of the given length: a fixed amount of
// processor work whose duration depends on the processor.
void busy_pause(uint16_t loop_iterations);
