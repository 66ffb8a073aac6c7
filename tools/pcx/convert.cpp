// Resampling to the screen and colour reduction for ecc16-pcx, from the
// decoded picture to the PCX bytes. Reading and decoding are in
// read_picture.cpp; ecc16_pcx.cpp writes the result (whole_output.h).
#include "convert.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "libimagequant.h"
#include "stb_image_resize.h"

namespace ecc16pcx {

// Resamples in linear light onto a full-size canvas that starts out black. Only the rectangle
// chosen by place_on_screen is written, so whatever the picture does not cover stays as black
// bars.
LinearPicture resize_to_screen(const LinearPicture& picture, Placement placement) {
    const ScreenGeometry geometry = place_on_screen(picture.source_width, picture.source_height, placement);
    LinearPicture screen;
    screen.width = screen.source_width = SCREEN_WIDTH;
    screen.height = screen.source_height = SCREEN_HEIGHT;
    screen.rgb.assign(static_cast<size_t>(SCREEN_PIXELS) * 3, 0.0f);
    // A picture of exactly the screen's size skips the filter, which would only risk softening it.
    // The test is on the source size while the samples are copied whole, so it relies on such a
    // picture having been decoded without reduction.
    if (picture.source_width == SCREEN_WIDTH && picture.source_height == SCREEN_HEIGHT) {
        screen.rgb = picture.rgb;
        return screen;
    }
    // The kept picture spans reduction x kept pixels of source, the last
    // box perhaps only partly full.
    const double kept_source_width = static_cast<double>(picture.reduction.columns) * picture.width;
    const double kept_source_height = static_cast<double>(picture.reduction.rows) * picture.height;
    // The stride is that of a whole screen row, not of the resized rectangle, so that each row of
    // a narrower picture lands directly beneath the one before.
    const int row_stride_bytes = SCREEN_WIDTH * 3 * static_cast<int>(sizeof(float));
    float* destination = screen.rgb.data() + (static_cast<size_t>(geometry.screen_y) * SCREEN_WIDTH +
                                              static_cast<size_t>(geometry.screen_x)) * 3;
    // The last four arguments are the source window as fractions of the kept picture. With boxes
    // of 3 columns, a source 1000 wide is kept as 334 columns spanning 1002, so a right edge at
    // 1000 becomes 1000 / 1002, about 0.998, and the unfilled part of the last box stays outside
    // the window.
    const int resized = stbir_resize_region(
        picture.rgb.data(), picture.width, picture.height, picture.width * 3 * static_cast<int>(sizeof(float)),
        destination, geometry.screen_width, geometry.screen_height, row_stride_bytes, STBIR_TYPE_FLOAT, 3,
        STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT,
        STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr,
        static_cast<float>(geometry.source_x0 / kept_source_width), static_cast<float>(geometry.source_y0 / kept_source_height),
        static_cast<float>(geometry.source_x1 / kept_source_width), static_cast<float>(geometry.source_y1 / kept_source_height));
    if (!resized) throw ConversionError("the picture could not be resized (out of memory?)");
    return screen;
}

std::vector<uint8_t> to_srgb_rgba(const LinearPicture& picture) { return srgb_rgba_of_linear_rgb(picture.rgb); }

// Expects four bytes for each screen pixel. The limits must be set before the image is quantised,
// and the dithering level before it is remapped. The owners are released in reverse order, also
// when a step throws.
IndexedPicture quantise(const std::vector<uint8_t>& screen_rgba, bool dither, bool keep_black) {
    // The DAC keeps the top 6 bits of each component; libimagequant, told
    // to drop 2 bits, picks colours of the form (level << 2) | (level >> 4),
    // the 8-bit values that show those levels exactly, and dithers against
    // them.
    constexpr int DAC_DROPPED_BITS = 2, SLOWEST_AND_BEST = 1;
    std::unique_ptr<liq_attr, void (*)(liq_attr*)> attributes(liq_attr_create(), liq_attr_destroy);
    if (!attributes) throw ConversionError("the colour reduction could not start (out of memory?)");
    liq_set_max_colors(attributes.get(), PALETTE_ENTRIES);
    // For example, level 32 gives 128 | 2 = 130 and level 63 gives 252 | 3 = 255, so full white
    // stays reachable.
    liq_set_min_posterization(attributes.get(), DAC_DROPPED_BITS);
    liq_set_speed(attributes.get(), SLOWEST_AND_BEST);
    std::unique_ptr<liq_image, void (*)(liq_image*)> image(
        liq_image_create_rgba(attributes.get(), screen_rgba.data(), SCREEN_WIDTH, SCREEN_HEIGHT, 0),
        liq_image_destroy);
    if (!image) throw ConversionError("the colour reduction could not start (out of memory?)");
    // Bars need an exact black in the palette; otherwise they could take a merely similar dark
    // colour.
    if (keep_black) liq_image_add_fixed_color(image.get(), liq_color{0, 0, 0, 255});
    liq_result* raw_result = nullptr;
    if (liq_image_quantize(image.get(), attributes.get(), &raw_result) != LIQ_OK)
        throw ConversionError("the colours could not be reduced to 256");
    std::unique_ptr<liq_result, void (*)(liq_result*)> result(raw_result, liq_result_destroy);
    liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);

    std::vector<uint8_t> pixels(SCREEN_PIXELS);
    if (liq_write_remapped_image(result.get(), image.get(), pixels.data(), pixels.size()) != LIQ_OK)
        throw ConversionError("the colours could not be reduced to 256");
    // Read only after remapping, which may still adjust the palette. The result owns it.
    const liq_palette* quantised = liq_get_palette(result.get());

    // Pixels and palette entries go through the same renumbering, so the picture looks unchanged:
    // if old index 7 becomes 0, its pixels become 0 and its colour moves to bytes 0 to 2.
    const std::array<uint8_t, PALETTE_ENTRIES> new_index_of = order_palette_by_use(pixels);
    IndexedPicture indexed;
    indexed.pixels.resize(pixels.size());
    for (size_t k = 0; k < pixels.size(); ++k) indexed.pixels[k] = new_index_of[pixels[k]];
    // The palette may hold fewer than 256 colours, so only the entries in use are copied.
    for (unsigned old_index = 0; old_index < quantised->count; ++old_index) {
        const liq_color colour = quantised->entries[old_index];
        uint8_t* entry = indexed.palette.data() + 3 * new_index_of[old_index];
        entry[0] = snap_to_dac(colour.r);
        entry[1] = snap_to_dac(colour.g);
        entry[2] = snap_to_dac(colour.b);
    }
    return indexed;
}

ScreenPicture screen_picture(const std::string& file_bytes, const std::string& name, Placement placement) {
    const LinearPicture decoded = decode_picture(file_bytes, name, placement);
    const ScreenGeometry geometry = place_on_screen(decoded.source_width, decoded.source_height, placement);
    ScreenPicture screen;
    screen.rgba = to_srgb_rgba(resize_to_screen(decoded, placement));
    // One short side is enough for bars. The flag later decides whether black is reserved.
    screen.has_bars = geometry.screen_width < SCREEN_WIDTH || geometry.screen_height < SCREEN_HEIGHT;
    return screen;
}

std::string convert_to_pcx(const std::string& file_bytes, const std::string& name, const ConversionOptions& options) {
    const ScreenPicture screen = screen_picture(file_bytes, name, options.placement);
    const IndexedPicture indexed = quantise(screen.rgba, options.dither, screen.has_bars);
    return pcx_file(indexed.pixels, indexed.palette);
}

}  // namespace ecc16pcx
