// Picture files of every form the converter reads, written by our own code
// for its tests and its fuzz target's seeds: png with its rows stored
// uncompressed (any colour type, depth and interlacing), bmp of every depth
// and header, tga of every image type, and gif with our own LZW coder. Each
// writer takes the samples as the format stores them and does nothing
// clever: the tests check the files against a second decoder.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace picture_files {

inline std::string bytes_of(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) bytes += static_cast<char>(value);
    return bytes;
}

inline std::string big_endian(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

inline std::string little_endian(uint32_t value, int bytes) {
    std::string result;
    for (int k = 0; k < bytes; ++k) result += static_cast<char>(value >> (8 * k));
    return result;
}

inline uint32_t crc32_of(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string png_chunk(const char* type, const std::string& data) {
    const std::string typed = type + data;
    return big_endian(static_cast<uint32_t>(data.size())) + typed + big_endian(crc32_of(typed));
}

// A png of the given header fields whose filtered rows (raw: each row's
// filter byte, then its bytes; pass by pass if interlaced) are stored in
// uncompressed deflate blocks; extra chunks go before the IDAT.
inline std::string stored_png(uint32_t width, uint32_t height, int depth, int colour_type, bool interlaced,
                              const std::string& raw, const std::string& extra_chunks = "") {
    std::string header = big_endian(width) + big_endian(height);
    header += static_cast<char>(depth);
    header += static_cast<char>(colour_type);
    header += std::string(2, '\0');
    header += static_cast<char>(interlaced);
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::string zlib = "\x78\x01";
    for (size_t start = 0; start == 0 || start < raw.size(); start += 65535) {
        const uint16_t length = static_cast<uint16_t>(std::min<size_t>(raw.size() - start, 65535));
        zlib += static_cast<char>(start + length >= raw.size());
        zlib += little_endian(length, 2) + little_endian(static_cast<uint16_t>(~length), 2);
        zlib += raw.substr(start, length);
    }
    zlib += big_endian((b << 16) | a);
    return std::string("\x89PNG\r\n\x1A\n", 8) + png_chunk("IHDR", header) + extra_chunks +
           png_chunk("IDAT", zlib) + png_chunk("IEND", "");
}

// A bmp: the header of header_bytes (12 for the old core header, 40, 108
// or 124), bits a pixel, the palette (blue, green, red a colour), the
// masks of red, green, blue and alpha for bitfields (compression 3, or
// written in a 108- or 124-byte header), and the rows bottom first (top
// first if top_first) as stored, each padded to four bytes here.
struct Bmp {
    int width, height, bits;
    uint32_t header_bytes = 40;
    bool top_first = false;
    std::string palette;              // 3 bytes an entry in the core header, 4 in the others
    std::vector<uint32_t> masks;      // empty, or red, green, blue (and alpha)
    std::vector<std::string> rows;    // unpadded, in the order stored
};

inline std::string bmp_file(const Bmp& bmp) {
    const bool core = bmp.header_bytes == 12;
    const bool masks_after_header = !bmp.masks.empty() && bmp.header_bytes == 40;
    std::string header = little_endian(bmp.header_bytes, 4);
    if (core) {
        header += little_endian(bmp.width, 2) + little_endian(bmp.height, 2) + little_endian(1, 2) +
                  little_endian(bmp.bits, 2);
    } else {
        const uint32_t height = bmp.top_first ? static_cast<uint32_t>(-bmp.height) : bmp.height;
        header += little_endian(bmp.width, 4) + little_endian(height, 4) + little_endian(1, 2) +
                  little_endian(bmp.bits, 2) + little_endian(bmp.masks.empty() ? 0 : 3, 4) +
                  std::string(12, '\0') + little_endian(static_cast<uint32_t>(bmp.palette.size() / 4), 4) +
                  std::string(4, '\0');
        if (bmp.header_bytes >= 108) {
            for (size_t k = 0; k < 4; ++k) header += little_endian(k < bmp.masks.size() ? bmp.masks[k] : 0, 4);
            header += "BGRs";
            header += std::string(bmp.header_bytes - 60, '\0');
        }
    }
    if (masks_after_header)
        for (size_t k = 0; k < 3; ++k) header += little_endian(bmp.masks[k], 4);
    std::string pixels;
    for (const std::string& row : bmp.rows) pixels += row + std::string((4 - row.size() % 4) % 4, '\0');
    const uint32_t offset = static_cast<uint32_t>(14 + header.size() + bmp.palette.size());
    return "BM" + little_endian(static_cast<uint32_t>(offset + pixels.size()), 4) + std::string(4, '\0') +
           little_endian(offset, 4) + header + bmp.palette + pixels;
}

// A tga of image type 1, 2 or 3 (colour-mapped, true colour, grey), plus 8
// for run-length coding; pixels as stored, bytes_per_pixel each, rows
// bottom first unless top_first. Runs are cut at each row's end unless
// runs_cross_rows (as older writers do).
struct Tga {
    int image_type, width, height, bits;
    bool top_first = false, runs_cross_rows = false;
    int alpha_bits = 0;
    int map_entry_bits = 0;
    std::string map;     // the colour map's entries as stored
    std::string pixels;  // width x height pixels, rows in the order stored
};

inline std::string tga_run_length_code(const std::string& pixels, int bytes_per_pixel, int pixels_per_stretch) {
    std::string code;
    const int count = static_cast<int>(pixels.size()) / bytes_per_pixel;
    auto pixel = [&](int k) { return pixels.substr(static_cast<size_t>(k) * bytes_per_pixel, bytes_per_pixel); };
    for (int stretch = 0; stretch < count; stretch += pixels_per_stretch) {
        const int end = std::min(count, stretch + pixels_per_stretch);
        for (int k = stretch; k < end;) {
            int run = 1;
            while (k + run < end && run < 128 && pixel(k + run) == pixel(k)) ++run;
            if (run > 1) {
                code += static_cast<char>(0x80 | (run - 1));
                code += pixel(k);
                k += run;
                continue;
            }
            int literal = 1;
            while (k + literal < end && literal < 128 &&
                   (k + literal + 1 >= end || pixel(k + literal + 1) != pixel(k + literal)))
                ++literal;
            code += static_cast<char>(literal - 1);
            code += pixels.substr(static_cast<size_t>(k) * bytes_per_pixel, static_cast<size_t>(literal) * bytes_per_pixel);
            k += literal;
        }
    }
    return code;
}

inline std::string tga_file(const Tga& tga) {
    const bool mapped = (tga.image_type & 7) == 1;
    const int bytes_per_pixel = (tga.bits + 7) / 8;
    const int entry_bytes = (tga.map_entry_bits + 7) / 8;
    std::string file = bytes_of({0, mapped ? 1 : 0, tga.image_type});
    file += little_endian(0, 2) + little_endian(mapped ? static_cast<uint32_t>(tga.map.size() / entry_bytes) : 0, 2);
    file += static_cast<char>(mapped ? tga.map_entry_bits : 0);
    file += little_endian(0, 4) + little_endian(tga.width, 2) + little_endian(tga.height, 2);
    file += static_cast<char>(tga.bits);
    file += static_cast<char>(tga.alpha_bits | (tga.top_first ? 0x20 : 0));
    file += tga.map;
    file += tga.image_type >= 8
                ? tga_run_length_code(tga.pixels, bytes_per_pixel, tga.runs_cross_rows ? tga.width * tga.height : tga.width)
                : tga.pixels;
    return file;
}

// The LZW code of a gif image's colour indices, in sub-blocks of up to 255
// bytes and their terminator, after the smallest code size: a clear code
// first, codes growing to 12 bits, then a clear code each time the table
// is full, or never again (clear_when_full false: the table stays as it
// is), and the end code last.
inline std::string gif_lzw(const std::vector<uint8_t>& indices, int smallest_code_size, bool clear_when_full = true) {
    const int clear = 1 << smallest_code_size;
    std::string data;
    uint32_t buffer = 0;
    int bits = 0, width = smallest_code_size + 1, next = clear + 2;
    std::map<std::pair<int, int>, int> table;
    auto write = [&](int code) {
        buffer |= static_cast<uint32_t>(code) << bits;
        bits += width;
        for (; bits >= 8; bits -= 8, buffer >>= 8) data += static_cast<char>(buffer & 0xFF);
        if (next >= 1 << width && width < 12) ++width;  // as the decoder widens after it
    };
    auto clear_table = [&] {
        write(clear);
        table.clear();
        width = smallest_code_size + 1;
        next = clear + 2;
    };
    clear_table();
    int prefix = indices.empty() ? -1 : indices[0];
    for (size_t k = 1; k < indices.size(); ++k) {
        const auto found = table.find({prefix, indices[k]});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        write(prefix);
        if (next < 4096) table[{prefix, indices[k]}] = next++;
        if (next == 4096 && clear_when_full) clear_table();
        prefix = indices[k];
    }
    if (prefix >= 0) write(prefix);
    write(clear + 1);
    if (bits > 0) data += static_cast<char>(buffer & 0xFF);
    std::string blocks(1, static_cast<char>(smallest_code_size));
    for (size_t start = 0; start < data.size(); start += 255) {
        const std::string block = data.substr(start, 255);
        blocks += static_cast<char>(block.size()) + block;
    }
    return blocks + '\0';
}

// A gif: canvas, global colour table (red, green, blue an entry, a power
// of two of entries, or none), then one image, its indices given row by
// row (written in interlaced order if interlaced), with a local table if
// given and a transparent index if not -1, then perhaps a second image.
struct Gif {
    int canvas_width, canvas_height;
    std::string global_table;
    int left = 0, top = 0, width, height;
    bool interlaced = false;
    std::string local_table;
    int transparent = -1;
    std::vector<uint8_t> indices;
    int smallest_code_size = 8;
    bool clear_when_full = true;
    bool second_image = false;
    const char* version = "GIF89a";
};

inline int gif_table_size_bits(const std::string& table) {
    int bits = 0;
    while ((6 << bits) < static_cast<int>(table.size())) ++bits;
    return bits;
}

inline std::string gif_file(const Gif& gif) {
    std::string file = gif.version + little_endian(gif.canvas_width, 2) + little_endian(gif.canvas_height, 2);
    file += static_cast<char>(gif.global_table.empty() ? 0 : 0x80 | gif_table_size_bits(gif.global_table));
    file += bytes_of({0, 0}) + gif.global_table;
    file += bytes_of({0x21, 0xFE, 5}) + "ecc16" + '\0';  // a comment, skipped
    if (gif.transparent >= 0) file += bytes_of({0x21, 0xF9, 4, 1, 0, 0, gif.transparent, 0});
    std::vector<uint8_t> stored;
    if (gif.interlaced) {
        static constexpr int START[] = {0, 4, 2, 1}, STEP[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = START[pass]; y < gif.height; y += STEP[pass])
                stored.insert(stored.end(), gif.indices.begin() + y * gif.width, gif.indices.begin() + (y + 1) * gif.width);
    } else {
        stored = gif.indices;
    }
    std::string image = "\x2C" + little_endian(gif.left, 2) + little_endian(gif.top, 2) + little_endian(gif.width, 2) +
                        little_endian(gif.height, 2);
    image += static_cast<char>((gif.local_table.empty() ? 0 : 0x80 | gif_table_size_bits(gif.local_table)) |
                               (gif.interlaced ? 0x40 : 0));
    image += gif.local_table + gif_lzw(stored, gif.smallest_code_size, gif.clear_when_full);
    file += image;
    if (gif.second_image) file += image;
    return file + ";";
}

}  // namespace picture_files
