// PNG as the converter reads it, through libpng, one row at a time (one
// row of a pass at a time for an interlaced file), so that a picture of a
// hundred megapixels takes no more memory than one of its rows: every
// colour type and bit depth, 16-bit samples kept whole, palette and tRNS
// transparency. A file whose image data ends early, or a chunk whose CRC
// is wrong, is refused, as libpng refuses them. It leaves out gamma and
// colour profiles (pictures are taken as sRGB) and everything after the
// last row.
#pragma once
#include <string>

#include "linear_picture.h"

namespace ecc16pcx {

bool looks_like_png(const std::string& file);

// The size its IHDR chunk declares; false if it has none first.
bool read_png_size(const std::string& file, int& width, int& height);

// Sends the file's rows to the picture, made for its size. Returns an empty
// string, or why the file cannot be read. std::bad_alloc when a row
// cannot be held.
std::string decode_png(const std::string& file, PixelRows& picture);

}  // namespace ecc16pcx
