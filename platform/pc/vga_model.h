// The modelled VGA as the rest of the hosted platform sees it: the video mode, the
// DAC and video memory that a display shows, and a seam for the tests. The
// core reaches the VGA only through platform/vga_ports.h, machine.h and
// bios.h. Free of any system interface, so that every hosted platform
// shares it.
#pragma once
#include <stdint.h>

#include "platform/bios.h"
#include "platform/pc/display.h"

// What BIOS function 00h of interrupt 10h does to the VGA itself.
void vga_model_set_mode(uint8_t mode);

// The video mode last set (03h at start).
uint8_t vga_model_video_mode();

// The DAC's 256 entries of red, green and blue, 6 bits each.
const uint8_t* vga_model_dac_rgb();

// Mode 13h's SCREEN_WIDTH * SCREEN_HEIGHT colour indexes at A0000h.
const uint8_t* vga_model_video_memory();

// Tests: called for every port access, after it has taken effect; nullptr
// to stop. `value` is what was written or what the read returned.
typedef void (*PortObserver)(bool is_write, uint16_t port, uint8_t value);
void vga_model_observe_ports(PortObserver observer);

// The VGA BIOS's default DAC palette for the 256-colour mode: the 16 text
// colours, 16 greys, 9 hue wheels of 24 colours, then 8 black entries.
void vga_default_dac_entry(uint8_t index, uint8_t rgb[3]);
