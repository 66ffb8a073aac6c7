// BIOS services the program calls: video mode (interrupt 10h), key wait
// (interrupt 16h) and the clocks (interrupt 1Ah).
#pragma once
#include <stdint.h>

// 10h, function 00h: sets the video mode and clears the screen. 13h is
// 320x200 in 256 colours with video memory at A0000h; 03h is 80-column text.
enum : uint8_t { VIDEO_MODE_TEXT_03H = 0x03, VIDEO_MODE_GRAPHICS_13H = 0x13 };
void bios_set_video_mode(uint8_t mode);

// 16h, function 00h: waits for a key and takes it out of the keyboard
// buffer. Returns scan code << 8 | character code.
uint16_t bios_read_key();

// 1Ah, function 00h: timer ticks since midnight (about 18.2 a second).
uint32_t bios_tick_count();

// 1Ah, function 02h: the real-time clock, each field in packed BCD.
struct BiosClockTime {
    uint8_t hours_bcd;
    uint8_t minutes_bcd;
    uint8_t seconds_bcd;
    uint8_t daylight_saving;
};
void bios_read_clock(BiosClockTime* time);
