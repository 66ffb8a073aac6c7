// Binary PGM (P5) and PPM (P6) pictures, as netpbm defines them and as
// ImageMagick writes them: any maximum value from 1 to 65535, one byte a
// sample up to 255, two bytes (most significant first) above. It leaves out
// the plain (text) forms P1 to P3, the bitmap P4 and PAM (P7). No file and
// no library here: the bytes are given whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "linear_picture.h"

namespace ecc16pcx {

struct PnmHeader {
    int width = 0, height = 0;
    int channels = 0;  // 1 grey, 3 red, green, blue
    int maxval = 0;
    size_t raster_offset = 0;  // first byte after the header
};

// Whether the bytes start as a binary PGM or PPM does ("P5" or "P6" then
// whitespace or a comment), so that no other decoder is tried on them.
bool looks_like_pnm(const std::string& file);

// Reads the header; returns an empty string, or why it cannot be read.
std::string read_pnm_header(const std::string& file, PnmHeader& header);

// The samples sent to the picture, made for its size, row by
// row as red, green, blue of 16 bits (grey spread to the three), each
// scaled from 0..maxval to 0..65535 and a sample above maxval taken as
// maxval. Returns an empty string, or why the raster cannot be read (it
// ends too early).
std::string decode_pnm(const std::string& file, const PnmHeader& header, PixelRows& picture);

}  // namespace ecc16pcx
