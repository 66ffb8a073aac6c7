// The pixel data that BMP and TGA headers declare.
#include "bmp_tga.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace ecc16pcx {

namespace {

// Reads from the highest byte down, so the bytes 36 04 (hex) give 0x0436 = 1078. The cast to
// uint8_t stops a char above 127 from being sign-extended over the higher bytes. There is no
// bounds check: callers compare the file's size first.
uint64_t little_endian_at(const std::string& file, size_t k, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(file[k + i]);
    return value;
}

constexpr size_t BMP_FILE_HEADER_BYTES = 14, BMP_CORE_HEADER_BYTES = 12, TGA_HEADER_BYTES = 18;
constexpr uint64_t BMP_UNCOMPRESSED = 0, BMP_BITFIELDS = 3;
constexpr uint64_t TGA_LONGEST_RUN = 128;

}  // namespace

bool looks_like_bmp(const std::string& file) { return file.compare(0, 2, "BM") == 0; }

// Returns a message if the file is shorter than its header demands. An empty string means either
// that it is long enough or that this check does not judge its kind.
std::string check_bmp_pixel_data(const std::string& file) {
    const std::string cut_short = "bmp cut short";
    if (file.size() < BMP_FILE_HEADER_BYTES + BMP_CORE_HEADER_BYTES) return cut_short;
    const uint64_t pixel_data_offset = little_endian_at(file, 10, 4);
    const uint64_t header_bytes = little_endian_at(file, 14, 4);
    uint64_t width, height, bits_per_pixel, compression = BMP_UNCOMPRESSED;
    if (header_bytes == BMP_CORE_HEADER_BYTES) {
        width = little_endian_at(file, 18, 2);
        height = little_endian_at(file, 20, 2);
        bits_per_pixel = little_endian_at(file, 24, 2);
    } else {
        // The fields read below end with the compression at bytes 30 to 33.
        if (file.size() < 34) return cut_short;
        width = little_endian_at(file, 18, 4);
        // Negative for rows stored top first.
        height = static_cast<uint64_t>(std::llabs(static_cast<int32_t>(little_endian_at(file, 22, 4))));
        bits_per_pixel = little_endian_at(file, 28, 2);
        compression = little_endian_at(file, 30, 4);
    }
    // Other compressions have no size that follows from width and height, so they are left
    // unjudged. The limits on width and depth also keep the sum below within 64 bits, even for the
    // largest height.
    if ((compression != BMP_UNCOMPRESSED && compression != BMP_BITFIELDS) || width == 0 || height == 0 ||
        width > INT32_MAX || bits_per_pixel > 32)
        return "";
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and a stride of
    // 12. The last row counts without its padding, so a file that omits it still passes.
    const uint64_t row_bytes = (width * bits_per_pixel + 7) / 8;
    const uint64_t row_stride = (row_bytes + 3) / 4 * 4;
    const uint64_t needed = pixel_data_offset + row_stride * (height - 1) + row_bytes;
    return file.size() < needed ? cut_short : "";
}

// Rebuilds a palette BMP with the 12-byte header as one with the 40-byte header, whose palette
// entries take 4 bytes instead of 3. Returns an empty string for any other file.
std::string bmp_with_windows_header(const std::string& file) {
    constexpr size_t OLD_PALETTE_START = BMP_FILE_HEADER_BYTES + BMP_CORE_HEADER_BYTES, WINDOWS_HEADER_BYTES = 40;
    if (!looks_like_bmp(file) || file.size() < OLD_PALETTE_START ||
        little_endian_at(file, 14, 4) != BMP_CORE_HEADER_BYTES)
        return "";
    const uint64_t bits_per_pixel = little_endian_at(file, 24, 2), pixel_data_offset = little_endian_at(file, 10, 4);
    // These bounds keep the unsigned subtractions below from wrapping and the palette and pixel
    // reads inside the file.
    if (bits_per_pixel > 8 || pixel_data_offset < OLD_PALETTE_START || pixel_data_offset > file.size()) return "";
    // The palette may be shorter than the depth allows, so the room before the pixels also limits
    // it. At 8 bits an offset of 794 gives 768 / 3 = 256 entries, and the new offset is 54 + 1024
    // = 1078.
    const uint64_t entries = std::min<uint64_t>((pixel_data_offset - OLD_PALETTE_START) / 3, 1u << bits_per_pixel);
    auto little_endian = [](uint64_t value, int bytes) {
        std::string result;
        for (int k = 0; k < bytes; ++k) result += static_cast<char>(value >> (8 * k));
        return result;
    };
    const uint64_t new_offset = BMP_FILE_HEADER_BYTES + WINDOWS_HEADER_BYTES + 4 * entries;
    std::string rewritten = "BM" + little_endian(file.size() - pixel_data_offset + new_offset, 4) + std::string(4, '\0') +
                            little_endian(new_offset, 4) + little_endian(WINDOWS_HEADER_BYTES, 4);
    rewritten += little_endian(little_endian_at(file, 18, 2), 4) + little_endian(little_endian_at(file, 20, 2), 4);
    // The four bytes from 22 on, planes and bits per pixel, have the same layout in both headers.
    // The zeros after them include the compression field, where 0 means uncompressed.
    rewritten += file.substr(22, 4) + std::string(16, '\0') + little_endian(entries, 4) + std::string(4, '\0');
    for (uint64_t k = 0; k < entries; ++k) rewritten += file.substr(OLD_PALETTE_START + 3 * k, 3) + '\0';
    return rewritten + file.substr(pixel_data_offset);
}

std::string check_tga_pixel_data(const std::string& file) {
    const std::string cut_short = "tga cut short";
    if (file.size() < TGA_HEADER_BYTES) return cut_short;
    auto byte_at = [&file](size_t k) { return static_cast<uint64_t>(static_cast<uint8_t>(file[k])); };
    const uint64_t id_bytes = byte_at(0), image_type = byte_at(2);
    const bool colour_mapped = byte_at(1) == 1, run_length_coded = image_type >= 8;
    const uint64_t first_entry = little_endian_at(file, 3, 2), entries = little_endian_at(file, 5, 2);
    const uint64_t entry_bits = byte_at(7);
    const uint64_t width = little_endian_at(file, 12, 2), height = little_endian_at(file, 14, 2);
    // Rounded up to whole bytes, so 15-bit pixels count as 2.
    const uint64_t pixel_bytes = (byte_at(16) + 7) / 8;
    // stb_image skips as many bytes as the first entry's index before the
    // colour map, and reads 15- and 16-bit entries as two bytes.
    const uint64_t entry_bytes = entry_bits == 15 ? 2 : (entry_bits + 7) / 8;
    const uint64_t pixel_data_offset = TGA_HEADER_BYTES + id_bytes + (colour_mapped ? first_entry + entries * entry_bytes : 0);
    const uint64_t pixels = width * height;
    // For run-length coding this is the least possible size: each packet covers 128 pixels with
    // one count byte and one pixel. At 640 by 480 and 24 bits that is 2400 * 4 = 9600 bytes,
    // against 921600 uncoded.
    const uint64_t needed = run_length_coded ? (pixels + TGA_LONGEST_RUN - 1) / TGA_LONGEST_RUN * (1 + pixel_bytes)
                                             : pixels * pixel_bytes;
    return file.size() < pixel_data_offset + needed ? cut_short : "";
}

}  // namespace ecc16pcx
