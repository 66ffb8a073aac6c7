// Reading the input and decoding it to linear light: jpg through
// libjpeg-turbo, png, bmp, gif (its first frame) and tga through stb_image,
// compiled here with those formats alone, and binary pgm and ppm through
// pnm.h. Input is capped in bytes and in declared pixels before anything
// large is allocated. What it leaves out: colour profiles (pictures are
// taken as sRGB), CMYK JPEGs, animation, and every other format stb_image
// knows (psd, hdr, pic; its JPEG decoder, which writes past its tables on
// some corrupt files).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "convert.h"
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
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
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

// Red, green, blue, alpha of 8 or 16 bits each to linear light over black.
template <typename Component>
LinearPicture linear_over_black(const Component* decoded, int width, int height) {
    static constexpr size_t LEVELS = size_t{1} << (8 * sizeof(Component));
    static const std::vector<float> linear_of = [] {
        std::vector<float> table(LEVELS);
        for (size_t k = 0; k < LEVELS; ++k) table[k] = srgb_to_linear(static_cast<float>(k) / (LEVELS - 1));
        return table;
    }();
    LinearPicture picture;
    picture.width = width;
    picture.height = height;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    picture.rgb.resize(pixels * 3);
    for (size_t k = 0; k < pixels; ++k) {
        const Component* source = decoded + 4 * k;
        const float alpha = static_cast<float>(source[3]) / (LEVELS - 1);
        for (int c = 0; c < 3; ++c) picture.rgb[3 * k + c] = linear_of[source[c]] * alpha;
    }
    return picture;
}

// stb_image reserves the room an IDAT chunk declares before it reads the
// chunk, up to 4 GB for a file of a hundred bytes: such a chunk, longer
// than what is left of the file, is refused first. The walk through the
// chunks by their lengths is stb_image's own.
static bool png_chunks_fit(const std::string& file) {
    if (file.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return true;
    auto word_at = [&file](size_t k) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(file[k + i]);
        return value;
    };
    for (size_t k = 8; k + 8 <= file.size();) {
        const uint32_t length = word_at(k);
        const std::string type = file.substr(k + 4, 4);
        if (type == "IEND") break;
        if (type == "IDAT" && length > file.size() - (k + 8)) return false;
        k += 12 + static_cast<size_t>(length);
    }
    return true;
}

static bool looks_like_jpeg(const std::string& file) { return file.compare(0, 3, "\xFF\xD8\xFF") == 0; }

using JpegDecoder = std::unique_ptr<void, int (*)(tjhandle)>;

static JpegDecoder jpeg_decoder() {
    JpegDecoder decoder(tjInitDecompress(), tjDestroy);
    if (!decoder) throw std::bad_alloc();
    return decoder;
}

static bool jpeg_size(tjhandle decoder, const std::string& file, int& width, int& height) {
    int subsampling = 0, colour_space = 0;
    return tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(file.data()),
                               static_cast<unsigned long>(file.size()), &width, &height, &subsampling,
                               &colour_space) == 0;
}

bool declared_size(const std::string& file_bytes, int& width, int& height) {
    if (looks_like_jpeg(file_bytes)) return jpeg_size(jpeg_decoder().get(), file_bytes, width, height);
    if (looks_like_pnm(file_bytes)) {
        PnmHeader header;
        if (!read_pnm_header(file_bytes, header).empty()) return false;
        width = header.width;
        height = header.height;
        return true;
    }
    int channels_in_file = 0;
    if (file_bytes.size() > static_cast<size_t>(INT32_MAX) ||
        !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(file_bytes.data()), static_cast<int>(file_bytes.size()),
                               &width, &height, &channels_in_file))
        return false;
    // stb_image gives a bmp stored top row first its height as the file has
    // it, negative, and decodes all of its rows.
    for (int* size : {&width, &height})
        if (*size < 0) *size = *size == INT32_MIN ? INT32_MAX : -*size;
    return true;
}

static void refuse_beyond_pixel_cap(int width, int height, const std::string& name) {
    if (static_cast<long long>(width) * height > MAX_PICTURE_PIXELS)
        throw ConversionError(name + ": " + std::to_string(width) + "x" + std::to_string(height) +
                              " pixels, more than the " + std::to_string(MAX_PICTURE_PIXELS / 1000000) +
                              " megapixels this converter takes");
}

static LinearPicture decode_pnm(const std::string& file_bytes, const std::string& name) {
    PnmHeader header;
    std::string problem = read_pnm_header(file_bytes, header);
    if (problem.empty()) {
        refuse_beyond_pixel_cap(header.width, header.height, name);
        std::vector<uint16_t> rgba;
        problem = decode_pnm_rgba16(file_bytes, header, rgba);
        if (problem.empty()) return linear_over_black(rgba.data(), header.width, header.height);
    }
    throw ConversionError(name + ": not a picture that can be read (" + problem + ")");
}

// A corrupt or cut JPEG is refused, not shown in part; the warnings that
// cameras' files often give (extraneous bytes before a marker) are not.
static LinearPicture decode_jpeg(const std::string& file_bytes, const std::string& name) {
    const JpegDecoder decoder = jpeg_decoder();
    auto unreadable = [&] {
        return ConversionError(name + ": not a " + READ_FORMATS + " picture that can be read (" +
                               tjGetErrorStr2(decoder.get()) + ")");
    };
    int width = 0, height = 0;
    if (!jpeg_size(decoder.get(), file_bytes, width, height)) throw unreadable();
    refuse_beyond_pixel_cap(width, height, name);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (tjDecompress2(decoder.get(), reinterpret_cast<const unsigned char*>(file_bytes.data()),
                      static_cast<unsigned long>(file_bytes.size()), rgba.data(), width, 0, height, TJPF_RGBA,
                      TJFLAG_ACCURATEDCT) != 0 &&
        (tjGetErrorCode(decoder.get()) == TJERR_FATAL ||
         std::strstr(tjGetErrorStr2(decoder.get()), "Premature end") != nullptr))
        throw unreadable();
    return linear_over_black(rgba.data(), width, height);
}

LinearPicture decode_picture(const std::string& file_bytes, const std::string& name) {
    if (looks_like_jpeg(file_bytes)) return decode_jpeg(file_bytes, name);
    if (looks_like_pnm(file_bytes)) return decode_pnm(file_bytes, name);
    if (file_bytes.size() > static_cast<size_t>(INT32_MAX))
        throw ConversionError(name + ": the file is too large to be a picture this converter reads");
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file_bytes.data());
    const int size = static_cast<int>(file_bytes.size());
    // stb_image keeps its last reason until another failure replaces it.
    auto unreadable = [&name] {
        const char* reason = stbi_failure_reason();
        if (decoder_out_of_memory || (reason != nullptr && std::strcmp(reason, "outofmem") == 0))
            return ConversionError(name + ": not enough memory to decode this picture");
        return ConversionError(name + ": not a " + READ_FORMATS + " picture that can be read" +
                               (reason != nullptr && *reason != '\0' ? std::string(" (") + reason + ")" : ""));
    };
    if (!png_chunks_fit(file_bytes))
        throw ConversionError(name + ": not a " + READ_FORMATS + " picture that can be read (cut short)");
    int width = 0, height = 0, channels_in_file = 0;
    stbi__g_failure_reason = nullptr;
    decoder_out_of_memory = false;
    if (!declared_size(file_bytes, width, height)) throw unreadable();
    refuse_beyond_pixel_cap(width, height, name);
    // 16-bit pictures keep their precision; others take half the memory.
    // stb_image gives 16 bits a component when asked for them, whatever
    // the file holds.
    const bool sixteen_bits = stbi_is_16_bit_from_memory(bytes, size);
    stbi__g_failure_reason = nullptr;
    std::unique_ptr<void, void (*)(void*)> decoded(
        sixteen_bits ? static_cast<void*>(stbi_load_16_from_memory(bytes, size, &width, &height, &channels_in_file, 4))
                     : static_cast<void*>(stbi_load_from_memory(bytes, size, &width, &height, &channels_in_file, 4)),
        stbi_image_free);
    if (!decoded) throw unreadable();
    // stb_image takes a bmp of no columns.
    if (width < 1 || height < 1) throw ConversionError(name + ": a picture of no pixels");
    return sixteen_bits ? linear_over_black(static_cast<const stbi_us*>(decoded.get()), width, height)
                        : linear_over_black(static_cast<const stbi_uc*>(decoded.get()), width, height);
}

}  // namespace ecc16pcx
