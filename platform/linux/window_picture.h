// How the window shows the 320x200 mode-13h picture: the DAC's 6-bit levels
// as 8-bit colours, the 4:3 rectangle of a VGA monitor inside the window,
// the whole-number prescale that keeps pixels sharp, and the window's first
// size. Pure rules, kept apart from SDL so that they can be checked alone.
#pragma once
#include <stdint.h>

#include "platform/pc/monitor.h"

namespace window_display {

// The window's first size is a multiple of the monitor's 4:3 picture at
// the screen's width, 320x240.
enum : int {
    FIRST_WINDOW_UNIT_WIDTH = SCREEN_WIDTH,
    FIRST_WINDOW_UNIT_HEIGHT = SCREEN_WIDTH * MONITOR_ASPECT_HEIGHT / MONITOR_ASPECT_WIDTH,
};

// The 256 DAC entries (red, green, blue, 0-63 each) as 0xAARRGGBB colours.
inline void dac_to_argb(const uint8_t* dac_rgb, uint32_t* argb) {
    for (unsigned entry = 0; entry < DAC_ENTRIES; ++entry) {
        const uint8_t* rgb = dac_rgb + 3 * entry;
        argb[entry] = 0xFF000000u | uint32_t{dac_level_to_8bit(rgb[0])} << 16 |
                      uint32_t{dac_level_to_8bit(rgb[1])} << 8 | dac_level_to_8bit(rgb[2]);
    }
}

// `count` colour indexes through the DAC's colours (dac_to_argb), one
// 0xAARRGGBB colour a pixel.
inline void pixels_to_argb(const uint8_t* pixels, unsigned count, const uint32_t* colours, uint32_t* argb) {
    for (unsigned k = 0; k < count; ++k) argb[k] = colours[pixels[k]];
}

struct PictureRect {
    int x, y, width, height;
};

// The largest 4:3 rectangle inside an output of the given size in pixels
// (fit_screen_in), centred; the rest of the output is the black bars.
constexpr PictureRect picture_rect_in(int output_width, int output_height) {
    const ShapeSize size = fit_screen_in(output_width, output_height);
    if (size.width == 0) return {0, 0, 0, 0};
    return {(output_width - size.width) / 2, (output_height - size.height) / 2, size.width, size.height};
}

// The picture is first enlarged by whole numbers with nearest-neighbour
// sampling, to the smallest multiple of 320x200 that covers the rectangle,
// then smoothly scaled down by what remains (to no less than half) to the
// rectangle: every pixel stays a sharp block, and an edge between two
// pixels blends at most one output line. Where the rectangle is a whole
// multiple of 320x200 on an axis, that axis needs no second step.
struct Prescale {
    int horizontal, vertical;
};

constexpr int whole_steps_covering(int length, int picture_length) {
    int steps = (length + picture_length - 1) / picture_length;
    return steps < 1 ? 1 : steps;
}

constexpr Prescale prescale_for(const PictureRect& rect) {
    return {whole_steps_covering(rect.width, static_cast<int>(SCREEN_WIDTH)),
            whole_steps_covering(rect.height, static_cast<int>(SCREEN_HEIGHT))};
}

constexpr bool prescale_fills(const Prescale& prescale, const PictureRect& rect) {
    return prescale.horizontal * static_cast<int>(SCREEN_WIDTH) == rect.width &&
           prescale.vertical * static_cast<int>(SCREEN_HEIGHT) == rect.height;
}

struct WindowSize {
    int width, height;
};

// The window opens at the largest whole multiple of 320x240 that fits in
// three quarters of the usable desktop, at least 320x240.
constexpr WindowSize first_window_size(int desktop_width, int desktop_height) {
    int across = desktop_width * 3 / 4 / FIRST_WINDOW_UNIT_WIDTH;
    int down = desktop_height * 3 / 4 / FIRST_WINDOW_UNIT_HEIGHT;
    int multiple = across < down ? across : down;
    if (multiple < 1) multiple = 1;
    return {FIRST_WINDOW_UNIT_WIDTH * multiple, FIRST_WINDOW_UNIT_HEIGHT * multiple};
}

}  // namespace window_display
