// The real-mode memory of the modelled PC: 1 MB plus the 64 KB that a
// segment of FFFFh reaches above it, one flat array addressed linearly,
// and where DOS has loaded the program in it. The program's work area lies
// at 18000h (its PSP at 0800h plus 64 KB) and mode 13h's video memory at
// A0000h. No memory map is modelled: every byte reads back what was
// written.
#include "platform/dos.h"
#include "platform/machine.h"

enum : uint32_t { REAL_MODE_MEMORY_BYTES = 0x110000 };

alignas(16) static uint8_t real_mode_memory[REAL_MODE_MEMORY_BYTES];

// Addresses past the end wrap round instead of reaching outside the array.
uint8_t* linear_memory(uint32_t linear_address) {
    return real_mode_memory + linear_address % REAL_MODE_MEMORY_BYTES;
}

// Where DOS would load the program in the modelled PC.
static const uint16_t MODELLED_PSP_SEGMENT = 0x0800;

uint16_t dos_psp_segment() { return MODELLED_PSP_SEGMENT; }
