// The title picture behind splash.pcx, in the style of a 1990s PC demo: a
// dusk gradient with a starfield, a wall of bits that are the real
// codewords of the subtitle, copper bars, a chrome "ecc16" in a chunky
// pixel font of its own, the subtitle, and the codewords of the title's
// characters with their parity bytes. Laid out in pixels of the 320x200
// screen (each drawn 4 wide and 4.8 high on the 1280x960 canvas), so the
// font's pixels fall on screen pixels. Only the characters it shows are in
// the font.
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "canvas.h"
#include "codeword.h"
#include "platform/mode13h.h"

namespace ecc16pictures {
namespace {

constexpr float PI = 3.14159265358979f;
constexpr int GLYPH_COLUMNS = 5, GLYPH_ROWS = 7, GLYPH_ADVANCE = 6;

struct Glyph {
    char character;
    const char* rows[GLYPH_ROWS];
    bool filled(int row, int column) const {
        return row >= 0 && row < GLYPH_ROWS && column >= 0 && column < GLYPH_COLUMNS && rows[row][column] == '#';
    }
};
const Glyph FONT[] = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {':', {".....", "..#..", ".....", ".....", ".....", "..#..", "....."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'b', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####."}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
    {'d', {"....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#"}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
};

// One pixel of a glyph, with its place in it.
struct FontPixel {
    const Glyph& glyph;
    int row, column;
};

const Glyph& glyph_of(char character) {
    for (const Glyph& glyph : FONT)
        if (glyph.character == character) return glyph;
    throw std::logic_error(std::string("no glyph for '") + character + "'");
}

// Drawing in screen pixels onto the finer canvas, with exact coverage of
// the canvas pixels that a rectangle's edges cut.
class ScreenPainter {
public:
    explicit ScreenPainter(Canvas& canvas)
        : canvas_(canvas),
          x_scale_(static_cast<float>(canvas.width()) / SCREEN_WIDTH),
          y_scale_(static_cast<float>(canvas.height()) / SCREEN_HEIGHT) {}

    void rectangle(float x0, float y0, float x1, float y1, Colour colour, float opacity = 1.0f) {
        const float left = x0 * x_scale_, right = x1 * x_scale_, top = y0 * y_scale_, bottom = y1 * y_scale_;
        for (int y = static_cast<int>(std::floor(top)); y < static_cast<int>(std::ceil(bottom)); ++y) {
            const float cover_y = std::fmin(bottom, y + 1.0f) - std::fmax(top, static_cast<float>(y));
            for (int x = static_cast<int>(std::floor(left)); x < static_cast<int>(std::ceil(right)); ++x) {
                const float cover_x = std::fmin(right, x + 1.0f) - std::fmax(left, static_cast<float>(x));
                canvas_.blend(x, y, colour, opacity * cover_x * cover_y);
            }
        }
    }

    // Each canvas pixel painted with the colour of its centre, in screen
    // coordinates.
    template <typename ColourAt>
    void every_pixel(ColourAt colour_at) {
        for (int y = 0; y < canvas_.height(); ++y)
            for (int x = 0; x < canvas_.width(); ++x)
                canvas_.set(x, y, colour_at((x + 0.5f) / x_scale_, (y + 0.5f) / y_scale_));
    }

    // Text with its top-left corner at (x, y), each font pixel `size` screen
    // pixels; paint(x0, y0, x1, y1, pixel) draws one font pixel.
    template <typename PaintPixel>
    void text(const std::string& line, float x, float y, float size, PaintPixel paint) {
        for (size_t k = 0; k < line.size(); ++k) {
            const Glyph& glyph = glyph_of(line[k]);
            const float left = x + static_cast<float>(k * GLYPH_ADVANCE) * size;
            for (int row = 0; row < GLYPH_ROWS; ++row)
                for (int column = 0; column < GLYPH_COLUMNS; ++column)
                    if (glyph.filled(row, column))
                        paint(left + column * size, y + row * size, left + (column + 1) * size,
                              y + (row + 1) * size, FontPixel{glyph, row, column});
        }
    }

private:
    Canvas& canvas_;
    float x_scale_, y_scale_;
};

float text_width(const std::string& line, float size) {
    return (static_cast<float>(line.size() * GLYPH_ADVANCE) - 1.0f) * size;
}

std::string bits_of(unsigned value, int count) {
    std::string bits;
    for (int bit = count - 1; bit >= 0; --bit) bits += ((value >> bit) & 1) ? '1' : '0';
    return bits;
}

const char TITLE[] = "ecc16";
const char SUBTITLE[] = "code correcteur d'erreurs 16 bits";
const char DISTANCE[] = "distance minimale 5";

void draw_background(ScreenPainter& painter) {
    const Colour zenith{0.004f, 0.002f, 0.03f}, dusk{0.10f, 0.015f, 0.16f}, horizon{0.55f, 0.10f, 0.22f};
    painter.every_pixel([&](float x, float y) {
        const float t = y / SCREEN_HEIGHT;
        Colour sky = t < 0.7f ? mix(zenith, dusk, t / 0.7f) : mix(dusk, horizon, (t - 0.7f) / 0.3f);
        // A soft glow behind the title.
        const float dx = (x - 160.0f) / 150.0f, dy = (y - 62.0f) / 45.0f;
        return sky + Colour{0.10f, 0.04f, 0.22f} * std::exp(-(dx * dx + dy * dy));
    });
    // A starfield of single screen pixels.
    Random random(0x5EED16u);
    for (int k = 0; k < 140; ++k) {
        const float x = std::floor(random.uniform(0.0f, SCREEN_WIDTH)), y = std::floor(random.uniform(0.0f, 150.0f));
        const float brightness = random.uniform(0.15f, 0.9f);
        painter.rectangle(x, y, x + 1.0f, y + 1.0f, Colour{0.8f, 0.85f, 1.0f} * brightness, 0.9f);
    }
}

// The subtitle's codewords, parity and data, as a wall of dim bits that
// scrolls away in waves of brightness.
void draw_wall_of_bits(ScreenPainter& painter) {
    std::string stream;
    for (const char* c = SUBTITLE; *c != '\0'; ++c) stream += bits_of(codeword_of(static_cast<uint8_t>(*c)), 16);
    const Colour bit_colour{0.05f, 0.55f, 0.45f};
    size_t next = 0;
    for (int row = 0; row < 22; ++row) {
        const float y = 2.0f + row * 9.0f;
        std::string line;
        for (int k = 0; k < 53; ++k) line += stream[next++ % stream.size()];
        const float wave = 0.5f + 0.5f * std::sin(row * 0.7f);
        painter.text(line, 1.0f, y, 1.0f, [&](float x0, float y0, float x1, float y1, const FontPixel&) {
            const float shimmer = 0.5f + 0.5f * std::sin(x0 * 0.045f + row * 0.9f);
            painter.rectangle(x0, y0, x1, y1, bit_colour, 0.10f + 0.22f * wave * shimmer);
        });
    }
}

// Horizontal bars shaded like a tube, each a hue of its own.
void draw_copper_bars(ScreenPainter& painter) {
    const struct { float centre; Colour colour; } bars[] = {
        {21.0f, {1.0f, 0.25f, 0.05f}}, {104.0f, {0.2f, 0.45f, 1.0f}}, {112.0f, {0.9f, 0.2f, 0.8f}}};
    constexpr float HALF_HEIGHT = 4.0f;
    for (const auto& bar : bars)
        for (float y = bar.centre - HALF_HEIGHT; y < bar.centre + HALF_HEIGHT; y += 1.0f) {
            const float shade = std::cos((y + 0.5f - bar.centre) / HALF_HEIGHT * PI / 2.0f);
            painter.rectangle(0.0f, y, SCREEN_WIDTH, y + 1.0f, bar.colour * (shade * shade), 0.85f);
        }
}

void draw_title(ScreenPainter& painter) {
    constexpr float PIXEL = 10.0f, TOP = 28.0f, SHADOW = 3.0f;
    const std::string title = TITLE;
    const float left = std::floor((SCREEN_WIDTH - text_width(title, PIXEL)) / 2.0f);
    painter.text(title, left + SHADOW, TOP + SHADOW, PIXEL, [&](float x0, float y0, float x1, float y1, const FontPixel&) {
        painter.rectangle(x0, y0, x1, y1, Colour{0.0f, 0.0f, 0.01f}, 0.75f);
    });
    // Chrome: sky above a bright horizon, dark ground below it, a rosy rim.
    const Colour sky_top{0.20f, 0.45f, 1.0f}, sky_low{0.85f, 0.95f, 1.0f}, ground_high{0.03f, 0.03f, 0.18f},
        ground_low{0.95f, 0.35f, 0.75f};
    const float height = GLYPH_ROWS * PIXEL;
    painter.text(title, left, TOP, PIXEL, [&](float x0, float y0, float x1, float y1, const FontPixel& pixel) {
        for (float y = y0; y < y1; y += 1.0f) {
            const float t = (y + 0.5f - TOP) / height;
            const Colour chrome = t < 0.52f ? mix(sky_top, sky_low, t / 0.52f)
                                            : mix(ground_high, ground_low, (t - 0.52f) / 0.48f);
            painter.rectangle(x0, y, x1, y + 1.0f, chrome);
        }
        // Bevel on the glyph's outline: light above and left, shade below
        // and right.
        const Glyph& glyph = pixel.glyph;
        const int row = pixel.row, column = pixel.column;
        const Colour light{1.0f, 1.0f, 1.0f}, shade{0.0f, 0.0f, 0.05f};
        if (!glyph.filled(row - 1, column)) painter.rectangle(x0, y0, x1, y0 + 1.0f, light, 0.6f);
        if (!glyph.filled(row, column - 1)) painter.rectangle(x0, y0, x0 + 1.0f, y1, light, 0.4f);
        if (!glyph.filled(row + 1, column)) painter.rectangle(x0, y1 - 1.0f, x1, y1, shade, 0.55f);
        if (!glyph.filled(row, column + 1)) painter.rectangle(x1 - 1.0f, y0, x1, y1, shade, 0.4f);
    });
}

void draw_centred_line(ScreenPainter& painter, const std::string& line, float top, Colour upper, Colour lower) {
    const float left = std::floor((SCREEN_WIDTH - text_width(line, 1.0f)) / 2.0f);
    painter.text(line, left + 1.0f, top + 1.0f, 1.0f, [&](float x0, float y0, float x1, float y1, const FontPixel&) {
        painter.rectangle(x0, y0, x1, y1, Colour{0.0f, 0.0f, 0.0f}, 0.8f);
    });
    painter.text(line, left, top, 1.0f, [&](float x0, float y0, float x1, float y1, const FontPixel& pixel) {
        painter.rectangle(x0, y0, x1, y1, mix(upper, lower, pixel.row / static_cast<float>(GLYPH_ROWS - 1)));
    });
}

// "e : PPPPPPPP DDDDDDDD" for each character of the title, the parity byte
// in amber and the data byte in cyan, on a dark panel.
void draw_codewords(ScreenPainter& painter) {
    const std::string title = TITLE;
    constexpr float LINE = 9.0f, TOP = 143.0f;
    const std::string sample = "e : 00000000 00000000";
    const float left = std::floor((SCREEN_WIDTH - text_width(sample, 1.0f)) / 2.0f);
    painter.rectangle(left - 6.0f, TOP - 5.0f, left + text_width(sample, 1.0f) + 6.0f,
                      TOP + title.size() * LINE + 3.0f, Colour{0.0f, 0.0f, 0.04f}, 0.7f);
    painter.rectangle(left - 6.0f, TOP - 5.0f, left + text_width(sample, 1.0f) + 6.0f, TOP - 4.0f,
                      Colour{0.3f, 0.5f, 1.0f}, 0.8f);
    const Colour label{0.85f, 0.85f, 0.95f}, parity{1.0f, 0.62f, 0.08f}, data{0.15f, 0.9f, 1.0f};
    for (size_t k = 0; k < title.size(); ++k) {
        const uint16_t word = codeword_of(static_cast<uint8_t>(title[k]));
        const std::string line = std::string(1, title[k]) + " : " + bits_of(word >> 8, 8) + " " + bits_of(word & 0xFF, 8);
        const float y = TOP + k * LINE;
        painter.text(line, left, y, 1.0f, [&](float x0, float y0, float x1, float y1, const FontPixel&) {
            const float column = (x0 - left) / GLYPH_ADVANCE;
            const Colour colour = column < 4.0f ? label : column < 12.0f ? parity : data;
            painter.rectangle(x0, y0, x1, y1, colour);
        });
    }
}

}  // namespace

void render_title(Canvas& canvas) {
    ScreenPainter painter(canvas);
    draw_background(painter);
    draw_wall_of_bits(painter);
    draw_copper_bars(painter);
    draw_title(painter);
    draw_centred_line(painter, SUBTITLE, 117.0f, Colour{1.0f, 0.95f, 0.45f}, Colour{1.0f, 0.45f, 0.08f});
    draw_centred_line(painter, DISTANCE, 128.0f, Colour{0.7f, 0.8f, 1.0f}, Colour{0.45f, 0.55f, 1.0f});
    draw_codewords(painter);
}

}  // namespace ecc16pictures
