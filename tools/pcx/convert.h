// The converter's work on one picture: the one reader of input files, the
// decoding (stb_image), the resampling to the screen in linear light
// (stb_image_resize), the reduction to 256 colours shown exactly by the
// 6-bit DAC (libimagequant), and the writing of the result under its name
// only once it is whole. Command-line handling is in ecc16_pcx.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "pcx_rules.h"

namespace ecc16pcx {

// A failure with the message the user sees.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A decoded picture: linear-light red, green, blue a pixel, rows top first,
// its transparent parts laid over black (the screen's background).
struct LinearPicture {
    int width = 0, height = 0;
    std::vector<float> rgb;
};

struct IndexedPicture {
    std::vector<uint8_t> pixels;                  // 320x200 colour indices
    std::array<uint8_t, PALETTE_BYTES> palette{};  // each byte shows its DAC level exactly
};

// The whole content of a file; the only way the converter reads input.
std::string read_whole_file(const std::string& path);

// Decodes png, jpg, bmp, gif (first frame) or tga; name is for messages.
LinearPicture decode_picture(const std::string& file_bytes, const std::string& name);

// The 320x200 screen picture, black around the placed picture.
LinearPicture resize_to_screen(const LinearPicture& picture, Placement placement);

// 8-bit sRGB red, green, blue, alpha (opaque) of a linear picture.
std::vector<uint8_t> to_srgb_rgba(const LinearPicture& picture);

// 256 colours with the palette in 6-bit DAC levels, dithered or not, with
// the palette ordered so that the least-used colours take the indices that
// the demonstration's noise spares. keep_black puts pure black in the
// palette (for the bars around a fitted picture).
IndexedPicture quantise(const std::vector<uint8_t>& screen_rgba, bool dither, bool keep_black);

// The converter from input file to PCX bytes.
struct ConversionOptions {
    Placement placement = Placement::fit;
    bool dither = true;
};
std::string convert_to_pcx(const std::string& input_path, const ConversionOptions& options);

// Writes a temporary file beside the destination, then renames it; on any
// failure nothing is left behind.
void write_file_whole(const std::string& path, const std::string& bytes);

}  // namespace ecc16pcx
