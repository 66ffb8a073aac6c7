// The converter's work on one picture: the one reader of input files and
// the decoding (read_picture.cpp), the resampling to the screen in linear light
// (stb_image_resize) and the reduction to 256 colours shown exactly by the
// 6-bit DAC (libimagequant) (convert.cpp). Command-line handling and the
// writing of the result (tools/common/whole_output.h) are in ecc16_pcx.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "linear_picture.h"
#include "pcx_rules.h"

namespace ecc16pcx {

// A failure with the message the user sees.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct IndexedPicture {
    std::vector<uint8_t> pixels;                  // 320x200 colour indices
    std::array<uint8_t, PALETTE_BYTES> palette{};  // each byte shows its DAC level exactly
};

// What the converter takes: files of at most MAX_INPUT_BYTES, pictures of
// at most MAX_PICTURE_PIXELS as their header declares them.
constexpr size_t MAX_INPUT_BYTES = size_t{256} << 20;
constexpr long long MAX_PICTURE_PIXELS = 100000000;
constexpr const char* READ_FORMATS = "png, jpg, bmp, gif, tga, pgm or ppm";

// The whole content of a file, or of standard input for "-"; the only way
// the converter reads input.
std::string read_input(const std::string& path);

// The width and height that the file's header declares, if it has one that
// a decoder here reads.
bool declared_size(const std::string& file_bytes, int& width, int& height);

// Sends the pixels of a png, jpg, bmp, gif (first frame), tga or binary
// pgm or ppm to the picture, whose size is the one declared_size gives;
// returns an empty string, or why the file cannot be read.
std::string decode_pixels(const std::string& file_bytes, int width, int height, PixelRows& pixels);

// The file decoded by decode_pixels into a picture reduced for its place
// on the screen, its declared size capped first; a failure is thrown with
// the message the user sees, which starts with name.
LinearPicture decode_picture(const std::string& file_bytes, const std::string& name, Placement placement);

// The 320x200 screen picture, black around the placed picture.
LinearPicture resize_to_screen(const LinearPicture& picture, Placement placement);

// 8-bit sRGB red, green, blue, alpha (opaque) of a linear picture.
std::vector<uint8_t> to_srgb_rgba(const LinearPicture& picture);

// 256 colours with the palette in 6-bit DAC levels, dithered or not, with
// the palette ordered so that the least-used colours take the indices that
// the demonstration's noise spares. keep_black puts pure black in the
// palette (for the bars around a fitted picture).
IndexedPicture quantise(const std::vector<uint8_t>& screen_rgba, bool dither, bool keep_black);

// A file's bytes decoded and placed on the screen, as to_srgb_rgba gives
// it, and whether black bars surround the picture.
struct ScreenPicture {
    std::vector<uint8_t> rgba;
    bool has_bars = false;
};
ScreenPicture screen_picture(const std::string& file_bytes, const std::string& name, Placement placement);

// The converter from a file's bytes to PCX bytes.
struct ConversionOptions {
    Placement placement = Placement::FIT;
    bool dither = true;
};
std::string convert_to_pcx(const std::string& file_bytes, const std::string& name, const ConversionOptions& options);

}  // namespace ecc16pcx
