// The rules of the picture converter that need no file and no library: where
// a picture goes on the 320x200 screen of mode 13h (whose 4:3 monitor shows
// each pixel 1.2 times taller than wide), the palette's components that the
// VGA DAC shows exactly, linear light to sRGB bytes, the order of the
// palette, and the bytes of a PCX file; the screen's own rules are
// platform/mode13h.h's. Decoding, resampling and colour reduction live in
// convert.h.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/monitor.h"

namespace ecc16pcx {

constexpr int PALETTE_ENTRIES = DAC_ENTRIES;
constexpr int PALETTE_BYTES = PALETTE_ENTRIES * 3;
constexpr int PCX_HEADER_BYTES = 128;
constexpr uint8_t PCX_PALETTE_MARKER = 0x0C;
constexpr int PCX_LONGEST_RUN = 63;

enum class Placement { FIT, CROP };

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

// The 8-bit component nearest below that the DAC shows exactly: that of
// the level it takes of the component.
constexpr uint8_t snap_to_dac(uint8_t component) { return dac_level_to_8bit(dac_level_from_8bit(component)); }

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
