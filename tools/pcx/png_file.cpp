// The PNG reader through libpng. libpng reports an error by a long jump:
// each step that may make one sets its own jump point and keeps nothing
// that needs destroying in its frame; what does is held by decode_png.
#include "png_file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace ecc16pcx {

namespace {

const char CUT_SHORT[] = "png cut short";

struct Source {
    const std::string& file;
    size_t position = 0;
    char problem[200] = "";
};

void read_from_file(png_structp png, png_bytep data, size_t length) {
    Source& source = *static_cast<Source*>(png_get_io_ptr(png));
    if (source.file.size() - source.position < length) png_error(png, CUT_SHORT);
    std::memcpy(data, source.file.data() + source.position, length);
    source.position += length;
}

void keep_problem(png_structp png, png_const_charp message) {
    Source& source = *static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source.problem, sizeof source.problem, message == CUT_SHORT ? "%s" : "png: %s", message);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

bool little_endian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

struct Layout {
    int width, height, channels, bit_depth;
    bool interlaced;
    size_t row_bytes;
};

// Reads the chunks up to the image data and asks for red, green, blue and
// perhaps alpha, of 8 or 16 bits in the machine's order.
bool start(png_structp png, png_infop info, Layout& layout) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // the converter's own cap decides
    png_set_benign_errors(png, 1);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    if (png_get_bit_depth(png, info) == 16 && little_endian()) png_set_swap(png);
    png_read_update_info(png, info);
    layout.width = static_cast<int>(png_get_image_width(png, info));
    layout.height = static_cast<int>(png_get_image_height(png, info));
    layout.channels = png_get_channels(png, info);
    layout.bit_depth = png_get_bit_depth(png, info);
    layout.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    layout.row_bytes = png_get_rowbytes(png, info);
    return true;
}

void add_row(PixelRows& picture, const Layout& layout, const uint16_t* row, int y, int x, int step, int count) {
    if (layout.bit_depth == 16) picture.add_pixels(y, x, step, row, layout.channels, count);
    else picture.add_pixels(y, x, step, reinterpret_cast<const uint8_t*>(row), layout.channels, count);
}

// Every row of the image, or of each of the seven passes of an interlaced
// one (libpng skips the empty passes of a small picture, as here), then
// the chunks to IEND, as strict readers want them.
bool read_rows(png_structp png, const Layout& layout, uint16_t* row, PixelRows& picture) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_bytep bytes = reinterpret_cast<png_bytep>(row);
    for (int pass = 0; pass < (layout.interlaced ? 7 : 1); ++pass) {
        const int columns = layout.interlaced ? static_cast<int>(PNG_PASS_COLS(layout.width, pass)) : layout.width;
        const int rows = layout.interlaced ? static_cast<int>(PNG_PASS_ROWS(layout.height, pass)) : layout.height;
        if (columns == 0 || rows == 0) continue;
        const int first_column = layout.interlaced ? static_cast<int>(PNG_PASS_START_COL(pass)) : 0;
        const int step = layout.interlaced ? PNG_PASS_COL_OFFSET(pass) : 1;
        for (int pass_row = 0; pass_row < rows; ++pass_row) {
            png_read_row(png, bytes, nullptr);
            const int y = layout.interlaced ? static_cast<int>(PNG_ROW_FROM_PASS_ROW(pass_row, pass)) : pass_row;
            add_row(picture, layout, row, y, first_column, step, columns);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

class ReadStruct {
public:
    explicit ReadStruct(Source& source) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, keep_problem, ignore_warning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw std::bad_alloc();
        }
        png_set_read_fn(png_, &source, read_from_file);
    }
    ~ReadStruct() { png_destroy_read_struct(&png_, &info_, nullptr); }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

uint32_t big_endian_at(const std::string& file, size_t k) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(file[k + i]);
    return value;
}

}  // namespace

bool looks_like_png(const std::string& file) { return file.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0; }

bool read_png_size(const std::string& file, int& width, int& height) {
    if (!looks_like_png(file) || file.size() < 24 || file.compare(12, 4, "IHDR") != 0) return false;
    const uint32_t declared_width = big_endian_at(file, 16), declared_height = big_endian_at(file, 20);
    width = static_cast<int>(std::min<uint32_t>(declared_width, PNG_UINT_31_MAX));
    height = static_cast<int>(std::min<uint32_t>(declared_height, PNG_UINT_31_MAX));
    return true;
}

std::string decode_png(const std::string& file, PixelRows& picture) {
    Source source{file};
    ReadStruct reading(source);
    Layout layout{};
    if (!start(reading.png(), reading.info(), layout)) return source.problem;
    std::vector<uint16_t> row(layout.row_bytes / 2 + 1);
    if (!read_rows(reading.png(), layout, row.data(), picture)) return source.problem;
    return "";
}

}  // namespace ecc16pcx
