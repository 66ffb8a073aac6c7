// Decoding, resampling, colour reduction and safe writing for ecc16-pcx.
// What it leaves out: animation (a gif gives its first frame), colour
// profiles (pictures are taken as sRGB) and any picture format beyond those
// stb_image reads.
#include "convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "libimagequant.h"
#include "stb_image.h"
#include "stb_image_resize.h"

namespace ecc16pcx {

std::string read_whole_file(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw ConversionError("cannot read " + path + ": " + std::strerror(errno));
    auto fail = [&](const std::string& cause) {
        close(descriptor);
        throw ConversionError("cannot read " + path + ": " + cause);
    };
    struct stat status;
    if (fstat(descriptor, &status) != 0) fail(std::strerror(errno));
    if (S_ISDIR(status.st_mode)) fail("it is a folder, not a picture");
    std::string bytes;
    char block[1 << 16];
    for (;;) {
        const ssize_t count = read(descriptor, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) fail(std::strerror(errno));
        if (count == 0) break;
        bytes.append(block, static_cast<size_t>(count));
    }
    close(descriptor);
    if (bytes.empty()) throw ConversionError(path + ": the file is empty");
    return bytes;
}

static float linear_of_srgb(float encoded) {
    return encoded <= 0.04045f ? encoded / 12.92f : std::pow((encoded + 0.055f) / 1.055f, 2.4f);
}

static float srgb_of_linear(float linear) {
    linear = std::clamp(linear, 0.0f, 1.0f);
    return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

// Red, green, blue, alpha of 8 or 16 bits each to linear light over black.
template <typename Component>
LinearPicture linear_over_black(const Component* decoded, int width, int height) {
    constexpr size_t LEVELS = size_t{1} << (8 * sizeof(Component));
    static const std::vector<float> linear_of = [] {
        std::vector<float> table(LEVELS);
        for (size_t k = 0; k < LEVELS; ++k) table[k] = linear_of_srgb(static_cast<float>(k) / (LEVELS - 1));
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

LinearPicture decode_picture(const std::string& file_bytes, const std::string& name) {
    if (file_bytes.size() > static_cast<size_t>(INT32_MAX))
        throw ConversionError(name + ": the file is too large to be a picture this converter reads");
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file_bytes.data());
    const int size = static_cast<int>(file_bytes.size());
    int width = 0, height = 0, channels_in_file = 0;
    // 16-bit pictures keep their precision; others take half the memory.
    const bool sixteen_bits = stbi_is_16_bit_from_memory(bytes, size);
    std::unique_ptr<void, void (*)(void*)> decoded(
        sixteen_bits ? static_cast<void*>(stbi_load_16_from_memory(bytes, size, &width, &height, &channels_in_file, 4))
                     : static_cast<void*>(stbi_load_from_memory(bytes, size, &width, &height, &channels_in_file, 4)),
        stbi_image_free);
    if (!decoded)
        throw ConversionError(name + ": not a png, jpg, bmp, gif or tga picture that can be read (" +
                              stbi_failure_reason() + ")");
    return sixteen_bits ? linear_over_black(static_cast<const stbi_us*>(decoded.get()), width, height)
                        : linear_over_black(static_cast<const stbi_uc*>(decoded.get()), width, height);
}

LinearPicture resize_to_screen(const LinearPicture& picture, Placement placement) {
    const ScreenGeometry geometry = place_on_screen(picture.width, picture.height, placement);
    LinearPicture screen;
    screen.width = SCREEN_WIDTH;
    screen.height = SCREEN_HEIGHT;
    screen.rgb.assign(static_cast<size_t>(SCREEN_PIXELS) * 3, 0.0f);
    if (picture.width == SCREEN_WIDTH && picture.height == SCREEN_HEIGHT) {
        screen.rgb = picture.rgb;
        return screen;
    }
    const int row_stride_bytes = SCREEN_WIDTH * 3 * static_cast<int>(sizeof(float));
    float* destination = screen.rgb.data() + (static_cast<size_t>(geometry.screen_y) * SCREEN_WIDTH +
                                              static_cast<size_t>(geometry.screen_x)) * 3;
    const int resized = stbir_resize_region(
        picture.rgb.data(), picture.width, picture.height, picture.width * 3 * static_cast<int>(sizeof(float)),
        destination, geometry.screen_width, geometry.screen_height, row_stride_bytes, STBIR_TYPE_FLOAT, 3,
        STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT,
        STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr,
        static_cast<float>(geometry.source_x0 / picture.width), static_cast<float>(geometry.source_y0 / picture.height),
        static_cast<float>(geometry.source_x1 / picture.width), static_cast<float>(geometry.source_y1 / picture.height));
    if (!resized) throw ConversionError("the picture could not be resized (out of memory?)");
    return screen;
}

std::vector<uint8_t> to_srgb_rgba(const LinearPicture& picture) {
    const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    std::vector<uint8_t> rgba(pixels * 4);
    for (size_t k = 0; k < pixels; ++k) {
        for (int c = 0; c < 3; ++c)
            rgba[4 * k + c] = static_cast<uint8_t>(std::lround(srgb_of_linear(picture.rgb[3 * k + c]) * 255.0f));
        rgba[4 * k + 3] = 255;
    }
    return rgba;
}

IndexedPicture quantise(const std::vector<uint8_t>& screen_rgba, bool dither, bool keep_black) {
    // The DAC keeps the top 6 bits of each component; libimagequant, told
    // to drop 2 bits, picks colours of the form (level << 2) | (level >> 4),
    // the 8-bit values that show those levels exactly, and dithers against
    // them.
    constexpr int DAC_DROPPED_BITS = 2, SLOWEST_AND_BEST = 1;
    std::unique_ptr<liq_attr, void (*)(liq_attr*)> attributes(liq_attr_create(), liq_attr_destroy);
    if (!attributes) throw ConversionError("the colour reduction could not start (out of memory?)");
    liq_set_max_colors(attributes.get(), PALETTE_ENTRIES);
    liq_set_min_posterization(attributes.get(), DAC_DROPPED_BITS);
    liq_set_speed(attributes.get(), SLOWEST_AND_BEST);
    std::unique_ptr<liq_image, void (*)(liq_image*)> image(
        liq_image_create_rgba(attributes.get(), screen_rgba.data(), SCREEN_WIDTH, SCREEN_HEIGHT, 0),
        liq_image_destroy);
    if (!image) throw ConversionError("the colour reduction could not start (out of memory?)");
    if (keep_black) liq_image_add_fixed_color(image.get(), liq_color{0, 0, 0, 255});
    liq_result* raw_result = nullptr;
    if (liq_image_quantize(image.get(), attributes.get(), &raw_result) != LIQ_OK)
        throw ConversionError("the colours could not be reduced to 256");
    std::unique_ptr<liq_result, void (*)(liq_result*)> result(raw_result, liq_result_destroy);
    liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);

    std::vector<uint8_t> pixels(SCREEN_PIXELS);
    if (liq_write_remapped_image(result.get(), image.get(), pixels.data(), pixels.size()) != LIQ_OK)
        throw ConversionError("the colours could not be reduced to 256");
    const liq_palette* quantised = liq_get_palette(result.get());

    const std::array<uint8_t, PALETTE_ENTRIES> new_index_of = order_palette_by_use(pixels);
    IndexedPicture indexed;
    indexed.pixels.resize(pixels.size());
    for (size_t k = 0; k < pixels.size(); ++k) indexed.pixels[k] = new_index_of[pixels[k]];
    for (unsigned old_index = 0; old_index < quantised->count; ++old_index) {
        const liq_color colour = quantised->entries[old_index];
        uint8_t* entry = indexed.palette.data() + 3 * new_index_of[old_index];
        entry[0] = snap_to_dac(colour.r);
        entry[1] = snap_to_dac(colour.g);
        entry[2] = snap_to_dac(colour.b);
    }
    return indexed;
}

std::string convert_to_pcx(const std::string& input_path, const ConversionOptions& options) {
    const LinearPicture decoded = decode_picture(read_whole_file(input_path), input_path);
    const ScreenGeometry geometry = place_on_screen(decoded.width, decoded.height, options.placement);
    const bool has_bars = geometry.screen_width < SCREEN_WIDTH || geometry.screen_height < SCREEN_HEIGHT;
    const IndexedPicture indexed =
        quantise(to_srgb_rgba(resize_to_screen(decoded, options.placement)), options.dither, has_bars);
    return pcx_file(indexed.pixels, indexed.palette);
}

void write_file_whole(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) throw ConversionError("cannot create " + path + ": " + std::strerror(errno));
    auto fail = [&](const std::string& what) {
        const int cause = errno;
        close(descriptor);
        unlink(temporary.c_str());
        throw ConversionError(what + " " + path + ": " + std::strerror(cause));
    };
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) fail("cannot write");
        written += static_cast<size_t>(count);
    }
    // mkstemp makes the file private; give it the permissions of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(descriptor, 0666 & ~mask) != 0) fail("cannot write");
    if (close(descriptor) != 0) {
        const int cause = errno;
        unlink(temporary.c_str());
        throw ConversionError("cannot write " + path + ": " + std::strerror(cause));
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int cause = errno;
        unlink(temporary.c_str());
        throw ConversionError("cannot write " + path + ": " + std::strerror(cause));
    }
}

}  // namespace ecc16pcx
