// The program's icon, at any square size: a codeword of the demonstration
// as a 4×4 grid of bits on a rounded VGA-blue tile (the data byte's eight
// bits above in cyan, the parity byte's below in amber, a one lit, a zero
// dim), one bit struck by the noise in red inside a ring that marks its
// correction. Each pixel is the average of 8×8 samples in linear light, so
// every size is drawn for itself rather than shrunk from a large one; the
// outside of the tile is transparent. Only this one drawing.
#include <cmath>
#include <vector>

#include "canvas.h"
#include "codeword.h"
#include "stb_image_write.h"

namespace ecc16pictures {
namespace {

struct Sample {
    Colour colour;
    float coverage;  // 0 outside the tile, 1 inside
};

// Coordinates run from 0 to 1 across the icon.
float rounded_box_distance(float x, float y, float centre_x, float centre_y, float half_size, float radius) {
    const float dx = std::fabs(x - centre_x) - (half_size - radius);
    const float dy = std::fabs(y - centre_y) - (half_size - radius);
    const float outside = std::hypot(dx > 0 ? dx : 0, dy > 0 ? dy : 0);
    const float inside = dx > dy ? dx : dy;
    return (inside < 0 ? inside : outside) - radius;
}

constexpr uint8_t SHOWN_DATA = 'e';
constexpr int DAMAGED_BIT = 5;  // counted from the grid's top left, row by row
constexpr float TILE_HALF = 0.47f, CELL_PITCH = 0.17f, CELL_HALF = 0.066f;

Sample sample_at(float x, float y) {
    const Colour background_top{0.006f, 0.010f, 0.105f}, background_bottom{0.000f, 0.002f, 0.045f};
    const Colour data_one{0.10f, 0.78f, 0.95f}, parity_one{1.00f, 0.55f, 0.06f};
    const Colour damaged{1.00f, 0.05f, 0.04f}, ring{0.95f, 0.95f, 0.85f};
    const float tile = rounded_box_distance(x, y, 0.5f, 0.5f, TILE_HALF, 0.11f);
    if (tile > 0) return {{0, 0, 0}, 0};
    Colour colour = mix(background_top, background_bottom, y);
    // A thin light rim, as on a bevelled 1990s button.
    if (tile > -0.018f) colour = colour + Colour{0.05f, 0.07f, 0.25f} * (1.0f - y);

    const uint16_t codeword = codeword_of(SHOWN_DATA);
    const float grid_origin = 0.5f - 1.5f * CELL_PITCH;
    for (int bit = 0; bit < 16; ++bit) {
        const int row = bit / 4, column = bit % 4;
        const float centre_x = grid_origin + column * CELL_PITCH, centre_y = grid_origin + row * CELL_PITCH;
        // Data bits 7..0 fill the upper two rows, parity bits 7..0 the lower.
        const int bit_in_word = row < 2 ? 7 - bit : 15 - (bit - 8);
        const bool one = (codeword >> bit_in_word) & 1;
        if (bit == DAMAGED_BIT) {
            const float ring_distance = std::fabs(std::hypot(x - centre_x, y - centre_y) - CELL_HALF * 1.55f);
            if (ring_distance < 0.011f) return {ring, 1};
        }
        if (rounded_box_distance(x, y, centre_x, centre_y, CELL_HALF, 0.018f) > 0) continue;
        Colour lit = row < 2 ? data_one : parity_one;
        if (bit == DAMAGED_BIT) return {damaged * (1.1f - 0.4f * ((y - centre_y) / CELL_HALF + 1) / 2), 1};
        lit = one ? lit : lit * 0.16f;
        // Lit from above: each cell a little brighter at its top.
        return {lit * (1.05f - 0.25f * ((y - centre_y) / CELL_HALF + 1) / 2), 1};
    }
    return {colour, 1};
}

}  // namespace

bool write_icon_png(int size, const std::string& path) {
    constexpr int SAMPLES = 8;
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Colour sum{0, 0, 0};
            float coverage = 0;
            for (int sy = 0; sy < SAMPLES; ++sy)
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const Sample sample = sample_at((px + (sx + 0.5f) / SAMPLES) / size,
                                                    (py + (sy + 0.5f) / SAMPLES) / size);
                    sum = sum + sample.colour * sample.coverage;
                    coverage += sample.coverage;
                }
            unsigned char* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
            const float alpha = coverage / (SAMPLES * SAMPLES);
            const Colour colour = coverage > 0 ? sum * (1.0f / coverage) : Colour{0, 0, 0};
            const float components[3] = {colour.r, colour.g, colour.b};
            for (int c = 0; c < 3; ++c) out[c] = srgb_byte(components[c]);
            out[3] = static_cast<unsigned char>(std::lround(alpha * 255.0f));
        }
    return stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

}  // namespace ecc16pictures
