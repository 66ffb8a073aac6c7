// The rules of the picture converter that need no file and no library: where
// a picture goes on the 320x200 screen of mode 13h (whose 4:3 monitor shows
// each pixel 1.2 times taller than wide), the 6-bit levels of the VGA DAC,
// linear light to sRGB bytes, the order of the palette, and the bytes of a
// PCX file. Decoding,
// resampling and colour reduction live in convert.h.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ecc16pcx {

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr int SCREEN_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr int PALETTE_ENTRIES = 256;
constexpr int PALETTE_BYTES = PALETTE_ENTRIES * 3;
constexpr int PCX_HEADER_BYTES = 128;
constexpr uint8_t PCX_PALETTE_MARKER = 0x0C;
constexpr int PCX_LONGEST_RUN = 63;

enum class Placement { fit, crop };

// A rectangle of the source, in source pixels (fractions allowed), drawn
// into a rectangle of the screen, in screen pixels. The rest of the screen
// is black.
struct ScreenGeometry {
    int screen_x, screen_y, screen_width, screen_height;
    double source_x0, source_y0, source_x1, source_y1;
    bool operator==(const ScreenGeometry& other) const;
};

// Where a picture of square pixels goes so that it keeps its shape on the
// 4:3 screen: whole and centred between black bars (fit), or filling the
// screen with the excess cut evenly from both sides (crop). A picture of
// exactly 320x200 is taken as made for the screen and used pixel for pixel.
ScreenGeometry place_on_screen(int source_width, int source_height, Placement placement);

// The 6-bit level that the DAC shows for an 8-bit palette component, and
// the 8-bit component that shows a level exactly, (level << 2) | (level >> 4).
constexpr uint8_t dac_level_of(uint8_t component) { return static_cast<uint8_t>(component >> 2); }
constexpr uint8_t component_of_dac_level(uint8_t level) {
    return static_cast<uint8_t>((level << 2) | (level >> 4));
}
constexpr uint8_t snap_to_dac(uint8_t component) {
    return component_of_dac_level(dac_level_of(component));
}

// The 8-bit sRGB value of a linear-light component (0 below 0 and for NaN,
// 255 from 1), rounded to the nearest: by the formula, and the same values
// through a table, without a pow() a component.
uint8_t srgb_byte_of_linear_by_formula(float linear);
uint8_t srgb_byte_of_linear(float linear);

// Linear red, green, blue a pixel to sRGB red, green, blue and an opaque
// alpha, each component as srgb_byte_of_linear gives it.
std::vector<uint8_t> srgb_rgba_of_linear_rgb(const std::vector<float>& rgb);

// The demonstration's noise leaves alone every pixel whose colour index is
// a multiple of 16. The returned table moves each old index to its new one:
// the 16 least-used colours (fewest pixels first, ties in index order) take
// 0, 16, ..., 240, and the others keep their order in the remaining indices.
std::array<uint8_t, PALETTE_ENTRIES> order_palette_by_use(const std::vector<uint8_t>& pixels);

// The run-length code of one row, as PCX has it: a run of 2 to 63 equal
// bytes, or any byte C0h or above even alone, as C0h + length then the byte;
// any other byte alone as itself. No run crosses the row's end.
std::string encode_pcx_row(const uint8_t* row, size_t length);

// The 128-byte header of a 320x200 picture in one 8-bit plane.
std::string pcx_header();

// A whole file: header, the rows of 320 encoded one by one, marker 0Ch and
// the 768-byte palette.
std::string pcx_file(const std::vector<uint8_t>& pixels, const std::array<uint8_t, PALETTE_BYTES>& palette);

}  // namespace ecc16pcx
