// What the converter checks of a BMP or TGA file before stb_image decodes
// it: that the file holds at least the pixel data its header declares, so
// that a file cut short is refused at once rather than decoded (stb_image
// reads zeros past a file's end, and allocates the whole picture first).
// The rule follows the reader: the pixel data starts where stb_image starts
// to read it. A run-length coded TGA is checked for the fewest bytes its
// pixels can take; where its runs end is found as it is decoded. No file
// and no library here.
#pragma once
#include <string>

namespace ecc16pcx {

bool looks_like_bmp(const std::string& file);

// An empty string, or "bmp cut short" when the file ends before the last
// row's pixels (the padding after them may be missing). A header of a kind
// stb_image refuses gives an empty string: stb_image names the fault.
std::string check_bmp_pixel_data(const std::string& file);

// An OS/2 bitmap of a palette (the 12-byte header of 1988) rewritten with
// the 40-byte header of Windows and its palette's entries widened to four
// bytes: stb_image reads four entries too few from the old form (and the
// colours of the indices it misses from memory it never set); an empty
// string for any other file.
std::string bmp_with_windows_header(const std::string& file);

// The same for a TGA header: "tga cut short".
std::string check_tga_pixel_data(const std::string& file);

}  // namespace ecc16pcx
