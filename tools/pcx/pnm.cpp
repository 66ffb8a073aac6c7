// The binary PGM and PPM reader. Only the bytes given; nothing else.
#include "pnm.h"

#include <algorithm>

namespace ecc16pcx {

namespace {

// Bounds every number in the header, which also keeps decode_pnm's size product in range: 2^24 x
// 2^24 x 3 channels x 2 bytes is 6 x 2^48, well inside a 64-bit size_t.
constexpr int LARGEST_DIMENSION = 1 << 24;

bool is_pnm_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips whitespace and comments (from '#' to the end of the line).
void skip_space(const std::string& file, size_t& position) {
    // A comment ends before its line break, which the next turn of the loop then skips as
    // whitespace, so comments and blanks may alternate freely.
    while (position < file.size()) {
        if (is_pnm_space(file[position])) {
            ++position;
        } else if (file[position] == '#') {
            while (position < file.size() && file[position] != '\n' && file[position] != '\r') ++position;
        } else {
            return;
        }
    }
}

// A decimal number of at most LARGEST_DIMENSION; false if there is none.
bool read_number(const std::string& file, size_t& position, int& value) {
    skip_space(file, position);
    const size_t start = position;
    long long number = 0;
    while (position < file.size() && file[position] >= '0' && file[position] <= '9') {
        number = number * 10 + (file[position] - '0');
        // Tested after each digit, so the number cannot overflow however many digits follow. On
        // this failure value keeps what it had.
        if (number > LARGEST_DIMENSION) return false;
        ++position;
    }
    value = static_cast<int>(number);
    // No digit at all, as in "-5", gives false, though value has been set to 0.
    return position > start;
}

}  // namespace

bool looks_like_pnm(const std::string& file) {
    return file.size() >= 3 && file[0] == 'P' && (file[1] == '5' || file[1] == '6') &&
           (is_pnm_space(file[2]) || file[2] == '#');
}

std::string read_pnm_header(const std::string& file, PnmHeader& header) {
    if (!looks_like_pnm(file)) return "not a binary pgm or ppm";
    header.channels = file[1] == '5' ? 1 : 3;
    size_t position = 2;
    if (!read_number(file, position, header.width) || !read_number(file, position, header.height) ||
        !read_number(file, position, header.maxval))
        return "pgm or ppm header not readable";
    if (header.width == 0 || header.height == 0) return "pgm or ppm of no pixels";
    if (header.maxval == 0 || header.maxval > 65535) return "pgm or ppm maximum value not from 1 to 65535";
    // One whitespace character ends the header.
    if (position >= file.size() || !is_pnm_space(file[position])) return "pgm or ppm header not readable";
    // Exactly one character is skipped, since the first sample may itself have the value of a
    // space or '#'. For "P5 64 48 65535\n" the break is at 14 and the raster starts at 15.
    header.raster_offset = position + 1;
    return "";
}

std::string decode_pnm(const std::string& file, const PnmHeader& header, PixelRows& picture) {
    const size_t sample_bytes = header.maxval > 255 ? 2 : 1;
    const size_t raster_bytes = static_cast<size_t>(header.width) * static_cast<size_t>(header.height) *
                                static_cast<size_t>(header.channels) * sample_bytes;
    // The subtraction cannot wrap if the header came from read_pnm_header on this same file, which
    // leaves raster_offset no greater than the size.
    if (file.size() - header.raster_offset < raster_bytes) return "pgm or ppm cut short";
    const auto* sample = reinterpret_cast<const uint8_t*>(file.data()) + header.raster_offset;
    const uint32_t maxval = static_cast<uint32_t>(header.maxval);
    // Each call moves the shared pointer on, so the calls must follow the raster's order.
    auto next_sample = [&] {
        uint32_t value = *sample++;
        if (sample_bytes == 2) value = (value << 8) | *sample++;
        value = std::min(value, maxval);
        // Adding half of maxval rounds to the nearest: with maxval 255, 1 becomes 257 and 255
        // becomes 65535. The largest sum, 65535 x 65535 + 32767, still fits 32 bits because of the
        // clamp above.
        return static_cast<uint16_t>((value * 65535u + maxval / 2) / maxval);
    };
    std::vector<uint16_t> row(static_cast<size_t>(header.width) * 3);
    for (int y = 0; y < header.height; ++y) {
        for (size_t k = 0; k < row.size(); k += 3) {
            if (header.channels == 1) {
                // One sample is read and copied to all three.
                row[k] = row[k + 1] = row[k + 2] = next_sample();
            } else {
                for (int c = 0; c < 3; ++c) row[k + c] = next_sample();
            }
        }
        picture.add_pixels(y, 0, 1, row.data(), 3, header.width);
    }
    return "";
}

}  // namespace ecc16pcx
