// The modelled VGA as the rest of the Linux model sees it: its virtual
// clock, the display it presents to, and seams for the tests. The core
// reaches the VGA only through platform/vga_ports.h, machine.h and bios.h.
#pragma once
#include <stdint.h>

#include "platform/host/machine_timing.h"

class Display;

// The virtual clock: modelled time since the start of the run.
ModelTime vga_model_time();

// The video mode last set through the BIOS (03h at start).
uint8_t vga_model_video_mode();

// The DAC's 256 entries of red, green and blue, 6 bits each.
const uint8_t* vga_model_dac_rgb();

// The display open while mode 13h shows on a screen, or nullptr (headless).
Display* vga_model_display();

// Hands the open display the frame that video memory and the DAC show now.
void vga_model_present_now();

// After a wait outside the modelled machine (a key wait), real time and the
// virtual clock are paced from the present moment again.
void vga_model_restart_pacing();

// Tests: the display that SETMODE 13h uses instead of opening one (nullptr:
// open as usual). It is never paced and never deleted by the model.
void host_use_display_for_tests(Display* display);

// Tests: called for every port access, after it has taken effect; nullptr
// to stop. `value` is what was written or what the read returned.
typedef void (*PortObserver)(bool is_write, uint16_t port, uint8_t value);
void vga_model_observe_ports(PortObserver observer);

// The VGA BIOS's default DAC palette for the 256-colour mode: the 16 text
// colours, 16 greys, 9 hue wheels of 24 colours, then 8 black entries.
void vga_default_dac_entry(uint8_t index, uint8_t rgb[3]);
