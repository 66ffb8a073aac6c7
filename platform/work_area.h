// The work area: 192,000 bytes of conventional memory that START places 64
// KB above the program segment prefix, past the program's image. Its
// layout is shared by the core, which uses it, and by the platform, which
// checks that there is memory for it.
#pragma once
#include <stdint.h>

// Linear address of the work area, set by START: the picture buffer, then
// the two code blocks, each 64,000 bytes on a 16-byte boundary.
extern uint32_t CONVMEM;
enum : uint32_t {
    WORK_AREA_PARAGRAPHS_ABOVE_PSP = 0x1000,
    PICTURE_BUFFER_OFFSET = 0,
    CODE_BLOCK_A_OFFSET = 64000,
    CODE_BLOCK_B_OFFSET = 128000,
    WORK_AREA_SIZE = 192000,
};
