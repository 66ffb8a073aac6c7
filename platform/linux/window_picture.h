// How the window shows the 320x200 mode-13h picture: the DAC's 6-bit levels
// as 8-bit colours, the 4:3 rectangle of a VGA monitor inside the window,
// the whole-number prescale that keeps pixels sharp, and the window's first
// size. Pure rules, kept apart from SDL so that they can be checked alone.
#pragma once
#include <stdint.h>

#include "platform/pc/display.h"

namespace window_display {

// A VGA monitor shows the 320x200 picture at 4:3, each pixel 1.2 times as
// high as wide; the window's first size is a multiple of this shape.
enum : int { PICTURE_ASPECT_WIDTH = 4, PICTURE_ASPECT_HEIGHT = 3 };
enum : int { FIRST_WINDOW_UNIT_WIDTH = 320, FIRST_WINDOW_UNIT_HEIGHT = 240 };

// The 256 DAC entries (red, green, blue, 0-63 each) as 0xAARRGGBB colours.
inline void dac_to_argb(const uint8_t* dac_rgb, uint32_t* argb) {
    for (unsigned entry = 0; entry < DAC_ENTRIES; ++entry) {
        const uint8_t* rgb = dac_rgb + 3 * entry;
        argb[entry] = 0xFF000000u | uint32_t{dac_level_to_8bit(rgb[0])} << 16 |
                      uint32_t{dac_level_to_8bit(rgb[1])} << 8 | dac_level_to_8bit(rgb[2]);
    }
}

// A frame's colour indexes through the DAC, one 0xAARRGGBB colour a pixel.
inline void frame_to_argb(const uint8_t* pixels, const uint8_t* dac_rgb, uint32_t* argb) {
    uint32_t colours[DAC_ENTRIES];
    dac_to_argb(dac_rgb, colours);
    for (unsigned k = 0; k < SCREEN_WIDTH * SCREEN_HEIGHT; ++k) argb[k] = colours[pixels[k]];
}

struct PictureRect {
    int x, y, width, height;
};

// The largest 4:3 rectangle inside an output of the given size in pixels,
// centred; the rest of the output is the black bars. The side that does
// not fill the output is rounded to the nearest pixel.
constexpr PictureRect picture_rect_in(int output_width, int output_height) {
    if (output_width <= 0 || output_height <= 0) return {0, 0, 0, 0};
    int width = output_width;
    int height = output_height;
    if (int64_t{output_width} * PICTURE_ASPECT_HEIGHT > int64_t{output_height} * PICTURE_ASPECT_WIDTH) {
        width = static_cast<int>((int64_t{output_height} * PICTURE_ASPECT_WIDTH * 2 + PICTURE_ASPECT_HEIGHT) /
                                 (PICTURE_ASPECT_HEIGHT * 2));
        if (width > output_width) width = output_width;
    } else {
        height = static_cast<int>((int64_t{output_width} * PICTURE_ASPECT_HEIGHT * 2 + PICTURE_ASPECT_WIDTH) /
                                  (PICTURE_ASPECT_WIDTH * 2));
        if (height > output_height) height = output_height;
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    return {(output_width - width) / 2, (output_height - height) / 2, width, height};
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
