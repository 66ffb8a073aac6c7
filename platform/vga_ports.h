// The VGA registers the program touches, as I/O ports:
//   3C8h  DAC write index: the next three writes to 3C9h set that entry
//   3C9h  DAC data: red, green, blue in turn, 6 bits each, then the next index
//   3DAh  input status 1: bit 0 is 1 while the display is blanked
//         (horizontal or vertical retrace), 0 while a line is being drawn
#pragma once
#include <stdint.h>

enum : uint16_t {
    VGA_PORT_DAC_WRITE_INDEX = 0x3C8,
    VGA_PORT_DAC_DATA = 0x3C9,
    VGA_PORT_INPUT_STATUS_1 = 0x3DA,
};
enum : uint8_t { VGA_STATUS_DISPLAY_BLANKED = 0x01 };

void port_write8(uint16_t port, uint8_t value);
uint8_t port_read8(uint16_t port);
