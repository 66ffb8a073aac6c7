// The screen of VGA mode 13h as pure rules, for the core, the modelled PC,
// the displays and the tools alike: 320x200 colour indexes through the
// DAC's 256 entries of red, green and blue, 6 bits each; the 8-bit sRGB
// value the DAC shows for a level, and the level it takes of an 8-bit
// palette component; the 4:3 shape of the monitor, on which each pixel is
// 1.2 times as tall as wide, and the fit of a shape into a box; sRGB and
// linear light. Freestanding, as the core is: the core uses the sizes and
// the DAC's rule, and the power function of the sRGB curve is the
// compiler's own, called by hosted code alone.
#pragma once
#include <stdint.h>

// Plain int constants, which mix with signed and unsigned counts alike.
enum : int {
    SCREEN_WIDTH = 320,
    SCREEN_HEIGHT = 200,
    SCREEN_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT,
    DAC_ENTRIES = 256,
    DAC_LEVELS = 64,
};

// The DAC's output for a 6-bit level as an 8-bit sRGB value: 0 gives 0, 63
// gives 255, and the levels between are spread evenly, as the top bits
// repeated below. The DAC keeps only the low 6 bits.
constexpr uint8_t dac_level_to_8bit(uint8_t level) {
    return static_cast<uint8_t>(((level & 0x3F) << 2) | ((level & 0x3F) >> 4));
}

// The 6-bit level that the DAC takes of an 8-bit palette component: its
// top 6 bits, so that dac_level_from_8bit(dac_level_to_8bit(level)) is the
// level again.
constexpr uint8_t dac_level_from_8bit(uint8_t component) { return static_cast<uint8_t>(component >> 2); }

// The monitor shows the 320x200 picture 4 units wide and 3 high.
enum : int { MONITOR_ASPECT_WIDTH = 4, MONITOR_ASPECT_HEIGHT = 3 };

struct ShapeSize {
    int width, height;
};

// The largest rectangle of the shape (shape_width : shape_height) inside a
// box, in the box's units: one side fills the box, the other is rounded to
// the nearest unit, and neither is less than 1. An empty box holds none.
constexpr ShapeSize fit_shape_in(int box_width, int box_height, int64_t shape_width, int64_t shape_height) {
    if (box_width <= 0 || box_height <= 0) return {0, 0};
    int width = box_width;
    int height = box_height;
    if (box_width * shape_height > box_height * shape_width) {
        const int64_t fitted = (box_height * shape_width * 2 + shape_height) / (shape_height * 2);
        if (fitted < width) width = static_cast<int>(fitted);
    } else {
        const int64_t fitted = (box_width * shape_height * 2 + shape_width) / (shape_width * 2);
        if (fitted < height) height = static_cast<int>(fitted);
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    return {width, height};
}

// The monitor's 4:3 picture inside a box of square pixels.
constexpr ShapeSize fit_screen_in(int box_width, int box_height) {
    return fit_shape_in(box_width, box_height, MONITOR_ASPECT_WIDTH, MONITOR_ASPECT_HEIGHT);
}

// The sRGB curve, for values from 0 to 1: linear light of an encoded value,
// and the encoded value of linear light.
inline float srgb_to_linear(float encoded) {
    return encoded <= 0.04045f ? encoded / 12.92f : __builtin_powf((encoded + 0.055f) / 1.055f, 2.4f);
}
inline float linear_to_srgb(float linear) {
    return linear <= 0.0031308f ? linear * 12.92f : 1.055f * __builtin_powf(linear, 1.0f / 2.4f) - 0.055f;
}
