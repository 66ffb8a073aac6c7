// The monitor that shows the mode-13h screen, as pure rules for the
// displays and the tools: its 4:3 shape, on which each pixel is 1.2 times
// as tall as wide, and the fit of a shape into a box; the sRGB curve
// between encoded values and linear light. Hosted code's alone: the core
// and the modelled PC need none of it (their rules are platform/mode13h.h).
#pragma once
#include <math.h>
#include <stdint.h>

#include "platform/mode13h.h"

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
    return encoded <= 0.04045f ? encoded / 12.92f : powf((encoded + 0.055f) / 1.055f, 2.4f);
}
inline float linear_to_srgb(float linear) {
    return linear <= 0.0031308f ? linear * 12.92f : 1.055f * powf(linear, 1.0f / 2.4f) - 0.055f;
}
