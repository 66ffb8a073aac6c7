// The pixels a decoder sends, kept as they come so that a test can compare
// them: red, green, blue, alpha of 16 bits (8-bit samples widened by 257,
// grey spread to the three, alpha 65535 where none is sent), and how many
// times each pixel came.
#pragma once
#include <cstdint>
#include <vector>

#include "linear_picture.h"

namespace pcx_test {

class RecordedPixels : public ecc16pcx::PixelRows {
public:
    RecordedPixels(int width, int height)
        : width(width), height(height), rgba(static_cast<size_t>(width) * height * 4), times(static_cast<size_t>(width) * height) {}
    void add_pixels(int y, int x, int step, const uint8_t* pixels, int channels, int count) override {
        add(y, x, step, pixels, channels, count, 257);
    }
    void add_pixels(int y, int x, int step, const uint16_t* pixels, int channels, int count) override {
        add(y, x, step, pixels, channels, count, 1);
    }
    // Pixels that came more than once, or not at all, or outside the picture.
    int repeated = 0, outside = 0;
    int missing() const {
        int none = 0;
        for (int count : times) none += count == 0;
        return none;
    }
    const int width, height;
    std::vector<uint16_t> rgba;
    std::vector<int> times;

private:
    template <typename Component>
    void add(int y, int x, int step, const Component* pixels, int channels, int count, int widen) {
        for (int k = 0; k < count; ++k, x += step) {
            if (y < 0 || y >= height || x < 0 || x >= width) {
                ++outside;
                continue;
            }
            const size_t at = static_cast<size_t>(y) * width + x;
            if (times[at]++ > 0) ++repeated;
            const Component* pixel = pixels + k * channels;
            const bool grey = channels <= 2, with_alpha = channels == 2 || channels == 4;
            for (int c = 0; c < 3; ++c) rgba[at * 4 + c] = static_cast<uint16_t>(pixel[grey ? 0 : c] * widen);
            rgba[at * 4 + 3] = with_alpha ? static_cast<uint16_t>(pixel[channels - 1] * widen) : 65535;
        }
    }
};

}  // namespace pcx_test
