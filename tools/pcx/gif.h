// GIF (87a and 89a) as the converter reads it: the first frame, laid on the
// canvas the file declares, with its transparent colour and every pixel
// outside the frame transparent, as a browser shows the first frame. The
// file is refused when it ends early or when the frame's LZW data ends
// before its last pixel, when the frame reaches beyond the canvas, and on
// any code that no decoder could read. It leaves out every later frame,
// the background colour (transparent, as browsers take it) and the plain
// text extension. No file and no library here: the bytes are given whole.
#pragma once
#include <string>

#include "linear_picture.h"

namespace ecc16pcx {

bool looks_like_gif(const std::string& file);

// The canvas the logical screen descriptor declares; false if the file is
// too short to hold one.
bool read_gif_canvas(const std::string& file, int& width, int& height);

// Sends the first frame to the picture, made for the canvas. Returns
// an empty string, or why the file cannot be read.
std::string decode_gif(const std::string& file, PixelRows& picture);

}  // namespace ecc16pcx
