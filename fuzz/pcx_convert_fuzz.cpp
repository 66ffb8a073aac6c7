// Fuzz target: ecc16-pcx's read path, from a file's bytes to a PCX file in
// memory: the decoding of every format it takes, its caps, the placement
// and the resizing to the screen in linear light, then the PCX code. The
// first byte chooses the placement (bit 0: crop); the rest is the file. A
// file that cannot be read must give a ConversionError whose message names
// it; one that can must give 64,000 opaque pixels, black wherever the
// placement leaves bars, whose PCX file reads back by the format's rules to
// exactly them. Left out: the colour reduction between the two (libimagequant, not
// built here): its input always has the screen's one shape and it takes
// milliseconds; a fixed palette of 3-3-2 levels takes its place. Also left
// out: files whose header declares more than FUZZ_LARGEST_PIXELS but no
// more than the converter's cap. A jpg of a few hundred bytes can declare
// 100 megapixels, which libjpeg-turbo decodes whole before it finds its
// scan too short, and 4 KB of png or gif data can hold millions of pixels:
// the same code at a scale that would stop the fuzzing. Files beyond the
// cap are still fuzzed, as the converter refuses them before it
// allocates; the tests run the converter on files declaring 48 and 100
// megapixels.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "convert.h"

namespace {

using namespace ecc16pcx;

const char NAME[] = "fuzzed.picture";
constexpr long long FUZZ_LARGEST_PIXELS = 1 << 16;  // 256x256, or 1024x64: the size of the screen

void fail(const char* what) {
    fprintf(stderr, "ecc16-pcx read path: %s\n", what);
    abort();
}

// Each pixel to its 3-3-2 index, and the palette of those levels.
void index_332(const std::vector<uint8_t>& rgba, std::vector<uint8_t>& pixels,
               std::array<uint8_t, PALETTE_BYTES>& palette) {
    pixels.resize(SCREEN_PIXELS);
    for (size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<uint8_t>((rgba[4 * k] & 0xE0) | ((rgba[4 * k + 1] >> 3) & 0x1C) | (rgba[4 * k + 2] >> 6));
    for (int index = 0; index < PALETTE_ENTRIES; ++index) {
        palette[3 * index] = snap_to_dac(static_cast<uint8_t>(index & 0xE0));
        palette[3 * index + 1] = snap_to_dac(static_cast<uint8_t>((index & 0x1C) << 3));
        palette[3 * index + 2] = snap_to_dac(static_cast<uint8_t>((index & 0x03) << 6));
    }
}

// The PCX file read by the rules of the format: 320 pixels a row, no run
// across a row's end, then 0Ch and the palette, nothing after.
void check_pcx(const std::string& file, const std::vector<uint8_t>& pixels,
               const std::array<uint8_t, PALETTE_BYTES>& palette) {
    if (file.compare(0, PCX_HEADER_BYTES, pcx_header()) != 0) fail("header differs");
    size_t position = PCX_HEADER_BYTES, pixel = 0;
    auto byte_at = [&](size_t k) {
        if (k >= file.size()) fail("pixel data ends early");
        return static_cast<uint8_t>(file[k]);
    };
    for (int row = 0; row < SCREEN_HEIGHT; ++row) {
        for (int column = 0; column < SCREEN_WIDTH;) {
            uint8_t code = byte_at(position++), colour = code;
            int run = 1;
            if (code >= 0xC0) {
                run = code - 0xC0;
                colour = byte_at(position++);
                if (run == 0) fail("a run of none");
            }
            if (column + run > SCREEN_WIDTH) fail("a run crosses a row's end");
            for (int k = 0; k < run; ++k, ++column, ++pixel)
                if (pixels[pixel] != colour) fail("pixels differ");
        }
    }
    if (byte_at(position) != PCX_PALETTE_MARKER) fail("no palette marker");
    if (file.size() != position + 1 + PALETTE_BYTES) fail("palette size differs");
    if (memcmp(file.data() + position + 1, palette.data(), PALETTE_BYTES) != 0) fail("palette differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Placement placement = (data[0] & 1) ? Placement::CROP : Placement::FIT;
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    int width = 0, height = 0;
    if (declared_size(file, width, height)) {
        const long long pixels = static_cast<long long>(width) * height;
        if (pixels > FUZZ_LARGEST_PIXELS && pixels <= MAX_PICTURE_PIXELS) return 0;
    }
    ScreenPicture screen;
    try {
        screen = screen_picture(file, NAME, placement);
    } catch (const ConversionError& error) {
        if (strncmp(error.what(), NAME, strlen(NAME)) != 0 || error.what()[strlen(NAME)] != ':')
            fail("a failure that does not name the file");
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (screen.rgba.size() != 4u * SCREEN_PIXELS) fail("not the screen's size");
    for (size_t k = 3; k < screen.rgba.size(); k += 4)
        if (screen.rgba[k] != 255) fail("a pixel not opaque");
    // Every pixel outside the placed picture is a bar's, black (a bar may
    // be on one side only, one row or column wide).
    const ScreenGeometry placed = place_on_screen(width, height, placement);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const bool in_picture = x >= placed.screen_x && x < placed.screen_x + placed.screen_width &&
                                    y >= placed.screen_y && y < placed.screen_y + placed.screen_height;
            const uint8_t* pixel = &screen.rgba[4 * (static_cast<size_t>(y) * SCREEN_WIDTH + x)];
            if (!in_picture && (pixel[0] | pixel[1] | pixel[2]) != 0) fail("a bar not black");
        }
    std::vector<uint8_t> pixels;
    std::array<uint8_t, PALETTE_BYTES> palette;
    index_332(screen.rgba, pixels, palette);
    const std::array<uint8_t, PALETTE_ENTRIES> new_index_of = order_palette_by_use(pixels);
    std::vector<uint8_t> ordered(pixels.size());
    std::array<uint8_t, PALETTE_BYTES> ordered_palette{};
    for (size_t k = 0; k < pixels.size(); ++k) ordered[k] = new_index_of[pixels[k]];
    for (int index = 0; index < PALETTE_ENTRIES; ++index)
        memcpy(&ordered_palette[3 * new_index_of[index]], &palette[3 * index], 3);
    check_pcx(pcx_file(ordered, ordered_palette), ordered, ordered_palette);
    return 0;
}
