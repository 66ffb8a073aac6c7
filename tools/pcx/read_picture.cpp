// Reading the input and decoding it to linear light, reduced as it is read
// (linear_picture.h): jpg through libjpeg-turbo, png through libpng
// (png_file.h), gif by our own reader (gif.h), binary pgm and ppm by our
// own (pnm.h), bmp and tga through stb_image, compiled here with those two
// formats alone and fed through its callbacks, so that a decoder that reads
// past the file's end is seen and the file refused as cut short. Input is
// capped in bytes and in declared pixels before anything large is
// allocated. What it leaves out: colour profiles (pictures are taken as
// sRGB), CMYK JPEGs, run-length coded BMPs (stb_image refuses them),
// animation, and every other format stb_image knows (psd, hdr, pic; its
// JPEG decoder, which writes past its tables on some corrupt files).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bmp_tga.h"
#include "convert.h"
#include "gif.h"
#include "png_file.h"
#include "pnm.h"
#include "turbojpeg.h"

// stb_image does not always give a reason when an allocation fails; its
// allocations are watched here instead.
namespace {
bool decoder_out_of_memory = false;
void* watched(void* allocated) {
    if (allocated == nullptr) decoder_out_of_memory = true;
    return allocated;
}
}  // namespace
#define STBI_MALLOC(size) watched(std::malloc(size))
#define STBI_REALLOC(pointer, size) watched(std::realloc(pointer, size))
#define STBI_FREE(pointer) std::free(pointer)

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace ecc16pcx {

std::string read_input(const std::string& path) {
    const bool standard_input = path == "-";
    const std::string name = standard_input ? "standard input" : path;
    const int descriptor = standard_input ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw ConversionError("cannot read " + name + ": " + std::strerror(errno));
    auto fail = [&](const std::string& cause) {
        if (!standard_input) close(descriptor);
        throw ConversionError("cannot read " + name + ": " + cause);
    };
    const std::string too_large = "more than " + std::to_string(MAX_INPUT_BYTES >> 20) + " MB, too large for a picture";
    struct stat status;
    if (fstat(descriptor, &status) != 0) fail(std::strerror(errno));
    if (S_ISDIR(status.st_mode)) fail("it is a folder, not a picture");
    if (S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) > MAX_INPUT_BYTES) fail(too_large);
    std::string bytes;
    char block[1 << 16];
    for (;;) {
        const ssize_t count = read(descriptor, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) fail(std::strerror(errno));
        if (count == 0) break;
        if (bytes.size() + static_cast<size_t>(count) > MAX_INPUT_BYTES) fail(too_large);
        bytes.append(block, static_cast<size_t>(count));
    }
    if (!standard_input) close(descriptor);
    if (bytes.empty()) throw ConversionError(name + ": the file is empty");
    return bytes;
}

namespace {

ConversionError unreadable(const std::string& name, const std::string& reason) {
    return ConversionError(name + ": not a " + READ_FORMATS + " picture that can be read" +
                           (reason.empty() ? "" : " (" + reason + ")"));
}

bool looks_like_jpeg(const std::string& file) { return file.compare(0, 3, "\xFF\xD8\xFF") == 0; }

using JpegDecoder = std::unique_ptr<void, int (*)(tjhandle)>;

JpegDecoder jpeg_decoder() {
    JpegDecoder decoder(tjInitDecompress(), tjDestroy);
    if (!decoder) throw std::bad_alloc();
    return decoder;
}

bool jpeg_size(tjhandle decoder, const std::string& file, int& width, int& height) {
    int subsampling = 0, colour_space = 0;
    return tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(file.data()),
                               static_cast<unsigned long>(file.size()), &width, &height, &subsampling,
                               &colour_space) == 0;
}

// stb_image reads through these, and at the file's end is given nothing:
// a decoder asking then for more than the file holds is cut short.
struct StbSource {
    const std::string& file;
    size_t position = 0;
    bool wanted_past_end = false;
};

int stb_read(void* user, char* data, int size) {
    StbSource& source = *static_cast<StbSource*>(user);
    const size_t count = std::min(static_cast<size_t>(size), source.file.size() - source.position);
    if (count == 0 && size > 0) source.wanted_past_end = true;
    std::memcpy(data, source.file.data() + source.position, count);
    source.position += count;
    return static_cast<int>(count);
}

void stb_skip(void* user, int count) {
    StbSource& source = *static_cast<StbSource*>(user);
    const size_t left = source.file.size() - source.position;
    if (count >= 0) source.position += std::min(static_cast<size_t>(count), left);
    else source.position -= std::min(static_cast<size_t>(-static_cast<long long>(count)), source.position);
}

int stb_at_end(void* user) {
    const StbSource& source = *static_cast<StbSource*>(user);
    return source.position >= source.file.size();
}

// Rows top first, of channels samples of 8 bits a pixel, into the picture.
void add_rows(PixelRows& picture, const uint8_t* pixels, int channels, int width, int height) {
    const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int y = 0; y < height; ++y) picture.add_pixels(y, 0, 1, pixels + static_cast<size_t>(y) * row_bytes, channels, width);
}

std::string decode_with_stb(const std::string& original, int width, int height, PixelRows& picture) {
    const std::string cut_short = looks_like_bmp(original) ? check_bmp_pixel_data(original) : check_tga_pixel_data(original);
    if (!cut_short.empty()) return cut_short;
    const std::string rewritten = bmp_with_windows_header(original);
    const std::string& file = rewritten.empty() ? original : rewritten;
    StbSource source{file};
    const stbi_io_callbacks callbacks{stb_read, stb_skip, stb_at_end};
    int decoded_width = 0, decoded_height = 0, channels_in_file = 0;
    stbi__g_failure_reason = nullptr;
    decoder_out_of_memory = false;
    const std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
        stbi_load_from_callbacks(&callbacks, &source, &decoded_width, &decoded_height, &channels_in_file, 0),
        stbi_image_free);
    if (!decoded) {
        const char* reason = stbi_failure_reason();
        if (decoder_out_of_memory || (reason != nullptr && std::strcmp(reason, "outofmem") == 0))
            throw std::bad_alloc();
        return reason != nullptr ? reason : "";
    }
    if (source.wanted_past_end) return looks_like_bmp(file) ? "bmp cut short" : "tga cut short";
    if (decoded_width != width || decoded_height != height) return "its size is not the one its header declares";
    add_rows(picture, decoded.get(), channels_in_file, width, height);
    return "";
}

// A corrupt or cut JPEG is refused, not shown in part: the file ends early
// ("Premature end of JPEG file"), or its scan does before the picture the
// frame header declares ("premature end of data segment"). The warnings
// that cameras' files often give (extraneous bytes before a marker) are
// not.
std::string decode_jpeg(const std::string& file, int width, int height, PixelRows& picture) {
    const JpegDecoder decoder = jpeg_decoder();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    if (tjDecompress2(decoder.get(), reinterpret_cast<const unsigned char*>(file.data()),
                      static_cast<unsigned long>(file.size()), rgb.data(), width, 0, height, TJPF_RGB,
                      TJFLAG_ACCURATEDCT) != 0 &&
        (tjGetErrorCode(decoder.get()) == TJERR_FATAL ||
         strcasestr(tjGetErrorStr2(decoder.get()), "premature end") != nullptr))
        return tjGetErrorStr2(decoder.get());
    add_rows(picture, rgb.data(), 3, width, height);
    return "";
}

std::string decode_pnm_file(const std::string& file, PixelRows& picture) {
    PnmHeader header;
    const std::string problem = read_pnm_header(file, header);
    return problem.empty() ? decode_pnm(file, header, picture) : problem;
}

void refuse_beyond_pixel_cap(int width, int height, const std::string& name) {
    if (static_cast<long long>(width) * height > MAX_PICTURE_PIXELS)
        throw ConversionError(name + ": " + std::to_string(width) + "x" + std::to_string(height) +
                              " pixels, more than the " + std::to_string(MAX_PICTURE_PIXELS / 1000000) +
                              " megapixels this converter takes");
}

}  // namespace

// The size the file's header declares, or why it cannot be read.
static std::string read_declared_size(const std::string& file, int& width, int& height) {
    if (looks_like_jpeg(file)) {
        const JpegDecoder decoder = jpeg_decoder();
        return jpeg_size(decoder.get(), file, width, height) ? "" : tjGetErrorStr2(decoder.get());
    }
    if (looks_like_png(file))
        return read_png_size(file, width, height) ? "" : file.size() < 24 ? "png cut short" : "png without its header";
    if (looks_like_gif(file)) return read_gif_canvas(file, width, height) ? "" : "gif cut short";
    if (looks_like_pnm(file)) {
        PnmHeader header;
        const std::string problem = read_pnm_header(file, header);
        width = header.width;
        height = header.height;
        return problem;
    }
    int channels_in_file = 0;
    stbi__g_failure_reason = nullptr;
    if (file.size() > static_cast<size_t>(INT32_MAX) ||
        !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), static_cast<int>(file.size()), &width,
                               &height, &channels_in_file)) {
        const char* reason = stbi_failure_reason();
        const std::string cut_short = looks_like_bmp(file) ? check_bmp_pixel_data(file) : "";
        return !cut_short.empty() ? cut_short : reason != nullptr ? reason : "not a picture";
    }
    // stb_image gives a bmp stored top row first its height as the file has
    // it, negative, and decodes all of its rows.
    for (int* size : {&width, &height})
        if (*size < 0) *size = *size == INT32_MIN ? INT32_MAX : -*size;
    return "";
}

bool declared_size(const std::string& file_bytes, int& width, int& height) {
    return read_declared_size(file_bytes, width, height).empty();
}

std::string decode_pixels(const std::string& file_bytes, int width, int height, PixelRows& pixels) {
    return looks_like_jpeg(file_bytes)  ? decode_jpeg(file_bytes, width, height, pixels)
           : looks_like_png(file_bytes) ? decode_png(file_bytes, pixels)
           : looks_like_gif(file_bytes) ? decode_gif(file_bytes, pixels)
           : looks_like_pnm(file_bytes) ? decode_pnm_file(file_bytes, pixels)
                                        : decode_with_stb(file_bytes, width, height, pixels);
}

LinearPicture decode_picture(const std::string& file_bytes, const std::string& name, Placement placement) {
    int width = 0, height = 0;
    const std::string header_problem = read_declared_size(file_bytes, width, height);
    if (!header_problem.empty()) throw unreadable(name, header_problem);
    refuse_beyond_pixel_cap(width, height, name);
    if (width < 1 || height < 1) throw ConversionError(name + ": a picture of no pixels");
    try {
        LinearReducer picture(width, height, reduction_for(width, height, placement));
        const std::string problem = decode_pixels(file_bytes, width, height, picture);
        if (!problem.empty()) throw unreadable(name, problem);
        return picture.finish();
    } catch (const std::bad_alloc&) {
        throw ConversionError(name + ": not enough memory to decode this picture");
    }
}

}  // namespace ecc16pcx
