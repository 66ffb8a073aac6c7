// SETMODE, WAITCRT and the memory blocks: CLEARBUFFER, FILLBUFFER, MEMCPY
// and CLEARSCREEN13. Counts are taken as given; nothing is checked.
#include "VGA/vga.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/vga_ports.h"

void SETMODE(uint8_t mode) { bios_set_video_mode(mode); }

static bool display_blanked() {
    return (port_read8(VGA_PORT_INPUT_STATUS_1) & VGA_STATUS_DISPLAY_BLANKED) != 0;
}

// Waits out a blanking interval already under way, then for the next one
// to begin.
void WAITCRT() {
    while (display_blanked()) {
    }
    while (!display_blanked()) {
    }
}

// Whole 16-bit words only: an odd count leaves its last byte alone.
void CLEARBUFFER(uint8_t* block, uint16_t count) {
    uint16_t words = count / 2;
    for (uint16_t word = 0; word < words; ++word) {
        block[2 * word] = 0;
        block[2 * word + 1] = 0;
    }
}

void FILLBUFFER(uint8_t* block, uint16_t count, uint8_t value) {
    for (uint16_t k = 0; k < count; ++k) block[k] = value;
}

// Each address is taken as a segment (its low four bits dropped) with
// offset 0; whole words are copied upwards from the first.
void MEMCPY(uint32_t source_linear, uint32_t destination_linear, uint16_t count) {
    const uint8_t* source = linear_memory(source_linear & ~uint32_t{15});
    uint8_t* destination = linear_memory(destination_linear & ~uint32_t{15});
    uint16_t words = count / 2;
    for (uint16_t word = 0; word < words; ++word) {
        destination[2 * word] = source[2 * word];
        destination[2 * word + 1] = source[2 * word + 1];
    }
}

void CLEARSCREEN13() { CLEARBUFFER(linear_memory(VIDEO_MEMORY_LINEAR), PICTURE_BYTES); }
