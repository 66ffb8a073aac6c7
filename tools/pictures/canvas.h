// What the picture renderers share: a canvas of linear-light colour, a
// seeded random source whose sequence is the same on every machine, and
// the writing of a canvas as an 8-bit sRGB PNG. No drawing beyond plain
// adding and blending: each renderer draws its own shapes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ecc16pictures {

struct Colour {
    float r, g, b;
};
inline Colour operator*(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour mix(Colour a, Colour b, float t) { return a * (1.0f - t) + b * t; }

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), rgb_(static_cast<size_t>(width) * height * 3, 0.0f) {}
    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Colour at(int x, int y) const {
        const float* p = pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    void set(int x, int y, Colour c) {
        float* p = pixel(x, y);
        p[0] = c.r; p[1] = c.g; p[2] = c.b;
    }
    void add(int x, int y, Colour c) {
        if (!contains(x, y)) return;
        float* p = pixel(x, y);
        p[0] += c.r; p[1] += c.g; p[2] += c.b;
    }
    // Lays colour c over the pixel with the given opacity.
    void blend(int x, int y, Colour c, float opacity) {
        if (!contains(x, y)) return;
        set(x, y, mix(at(x, y), c, opacity));
    }
    const std::vector<float>& linear_rgb() const { return rgb_; }

private:
    float* pixel(int x, int y) { return rgb_.data() + (static_cast<size_t>(y) * width_ + x) * 3; }
    const float* pixel(int x, int y) const { return rgb_.data() + (static_cast<size_t>(y) * width_ + x) * 3; }
    int width_, height_;
    std::vector<float> rgb_;
};

// SplitMix64: a fixed, portable sequence for a seed.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24); }
    float uniform(float low, float high) { return low + (high - low) * uniform(); }

private:
    uint64_t state_;
};

// A linear value clipped to [0, 1] as an 8-bit sRGB component.
unsigned char srgb_byte(float linear);

// Writes the canvas as an 8-bit sRGB PNG, linear values clipped to [0, 1];
// returns false when the file cannot be written.
bool write_png(const Canvas& canvas, const std::string& path);

// Draws the program's icon at size×size pixels into an sRGB PNG with alpha;
// returns false when the file cannot be written.
bool write_icon_png(int size, const std::string& path);

void render_deep_sky(Canvas& canvas);
void render_title(Canvas& canvas);

}  // namespace ecc16pictures
