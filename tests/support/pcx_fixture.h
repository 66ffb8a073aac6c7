// Small PCX files made by the tests: a 128-byte header, pixel data encoded
// row by row as a PCX encoder writes it, the marker 0Ch and a 768-byte
// palette. Also the raw pieces, so a test can build malformed files.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/mode13h.h"

namespace pcx_fixture {

constexpr unsigned WIDTH = SCREEN_WIDTH, HEIGHT = SCREEN_HEIGHT, PIXELS = SCREEN_PIXELS, PALETTE_BYTES = DAC_ENTRIES * 3;

// A header as an encoder writes it for 320x200 in one 8-bit plane, or all
// zeros.
inline std::string header(bool filled = true) {
    std::string bytes(128, '\0');
    if (!filled) return bytes;
    bytes[0] = 0x0A; bytes[1] = 5; bytes[2] = 1; bytes[3] = 8;
    bytes[8] = static_cast<char>((WIDTH - 1) & 0xFF); bytes[9] = static_cast<char>((WIDTH - 1) >> 8);
    bytes[10] = static_cast<char>((HEIGHT - 1) & 0xFF); bytes[11] = 0;
    bytes[65] = 1; bytes[66] = static_cast<char>(WIDTH & 0xFF); bytes[67] = static_cast<char>(WIDTH >> 8);
    bytes[68] = 1;
    return bytes;
}

// Run-length encoding of each row: runs of up to 63, a single byte as a
// literal when it is C0h or below.
inline std::string encode_rows(const std::vector<uint8_t>& pixels, unsigned width = WIDTH) {
    std::string data;
    for (size_t row = 0; row * width < pixels.size(); ++row) {
        size_t start = row * width, end = start + width < pixels.size() ? start + width : pixels.size();
        for (size_t k = start; k < end;) {
            size_t run = 1;
            while (k + run < end && run < 63 && pixels[k + run] == pixels[k]) ++run;
            if (run > 1 || pixels[k] > 0xC0) data += static_cast<char>(0xC0 + run);
            data += static_cast<char>(pixels[k]);
            k += run;
        }
    }
    return data;
}

inline std::string palette_bytes(const std::vector<uint8_t>& palette) {
    return std::string(palette.begin(), palette.end());
}

inline std::string file(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette) {
    return header() + encode_rows(pixels) + '\x0C' + palette_bytes(palette);
}

// A picture with every colour index, most with non-zero low four bits.
inline std::vector<uint8_t> test_pixels(unsigned seed = 0) {
    std::vector<uint8_t> pixels(PIXELS);
    for (unsigned y = 0; y < HEIGHT; ++y)
        for (unsigned x = 0; x < WIDTH; ++x)
            pixels[y * WIDTH + x] = static_cast<uint8_t>((x / 4 + y * 3 + seed) & 0xFF);
    return pixels;
}

inline std::vector<uint8_t> test_palette(unsigned seed = 0) {
    std::vector<uint8_t> palette(PALETTE_BYTES);
    for (unsigned k = 0; k < PALETTE_BYTES; ++k) palette[k] = static_cast<uint8_t>(k * 7 + seed);
    return palette;
}

}  // namespace pcx_fixture
