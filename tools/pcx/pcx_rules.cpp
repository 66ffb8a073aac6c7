// The converter's pure rules: screen geometry, palette order and the PCX
// bytes. No input or output here.
#include "pcx_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace ecc16pcx {

bool ScreenGeometry::operator==(const ScreenGeometry& other) const {
    return screen_x == other.screen_x && screen_y == other.screen_y &&
           screen_width == other.screen_width && screen_height == other.screen_height &&
           source_x0 == other.source_x0 && source_y0 == other.source_y0 &&
           source_x1 == other.source_x1 && source_y1 == other.source_y1;
}

uint8_t srgb_byte_of_linear_by_formula(float linear) {
    if (!(linear > 0.0f)) return 0;
    linear = std::min(linear, 1.0f);
    return static_cast<uint8_t>(std::lround(linear_to_srgb(linear) * 255.0f));
}

namespace {

// For each byte the lowest linear value that gives it, found by bisection
// on the bit patterns of the floats from 0 to 1 (they order as integers),
// and for each of 4096 equal steps of linear light the byte at its start.
class SrgbTable {
public:
    SrgbTable() {
        lowest_[0] = -INFINITY;
        for (int byte = 1; byte < 256; ++byte) {
            uint32_t below = bits_of(0.0f), at = bits_of(1.0f);  // by formula: below < byte <= at
            while (at - below > 1) {
                const uint32_t middle = below + (at - below) / 2;
                (srgb_byte_of_linear_by_formula(float_of(middle)) < byte ? below : at) = middle;
            }
            lowest_[byte] = float_of(at);
        }
        lowest_[256] = INFINITY;
        int byte = 0;
        for (int step = 0; step < STEPS; ++step) {
            while (lowest_[byte + 1] <= static_cast<float>(step) / STEPS) ++byte;
            byte_at_step_[step] = static_cast<uint8_t>(byte);
        }
    }
    uint8_t operator()(float linear) const {
        if (!(linear > 0.0f)) return 0;
        if (linear >= 1.0f) return 255;
        int byte = byte_at_step_[static_cast<int>(linear * STEPS)];
        while (lowest_[byte + 1] <= linear) ++byte;
        return static_cast<uint8_t>(byte);
    }

private:
    static constexpr int STEPS = 4096;
    static uint32_t bits_of(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    static float float_of(uint32_t bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    float lowest_[257];
    uint8_t byte_at_step_[STEPS];
};

const SrgbTable srgb_table;

}  // namespace

uint8_t srgb_byte_of_linear(float linear) { return srgb_table(linear); }

std::vector<uint8_t> srgb_rgba_of_linear_rgb(const std::vector<float>& rgb) {
    const size_t pixels = rgb.size() / 3;
    std::vector<uint8_t> rgba(pixels * 4);
    for (size_t k = 0; k < pixels; ++k) {
        for (size_t c = 0; c < 3; ++c) rgba[4 * k + c] = srgb_table(rgb[3 * k + c]);
        rgba[4 * k + 3] = 255;
    }
    return rgba;
}

ScreenGeometry place_on_screen(int source_width, int source_height, Placement placement) {
    const double width = source_width, height = source_height;
    ScreenGeometry whole{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0.0, 0.0, width, height};
    if (source_width == SCREEN_WIDTH && source_height == SCREEN_HEIGHT) return whole;
    // The monitor is 4 units wide and 3 high; compare 3w with 4h in integers.
    const long long wide_measure = 1LL * MONITOR_ASPECT_HEIGHT * source_width,
                    tall_measure = 1LL * MONITOR_ASPECT_WIDTH * source_height;
    if (wide_measure == tall_measure) return whole;
    const bool wider_than_screen = wide_measure > tall_measure;
    if (placement == Placement::FIT) {
        // On the screen, whose pixels are 4/320 units wide and 3/200 high,
        // the picture's shape is (3 * 320) w : (4 * 200) h, that is 6w : 5h.
        constexpr int across = MONITOR_ASPECT_HEIGHT * SCREEN_WIDTH, down = MONITOR_ASPECT_WIDTH * SCREEN_HEIGHT;
        constexpr int common = std::gcd(across, down);
        const ShapeSize size = fit_shape_in(SCREEN_WIDTH, SCREEN_HEIGHT, int64_t{across / common} * source_width,
                                            int64_t{down / common} * source_height);
        whole.screen_x = (SCREEN_WIDTH - size.width) / 2;
        whole.screen_width = size.width;
        whole.screen_y = (SCREEN_HEIGHT - size.height) / 2;
        whole.screen_height = size.height;
        return whole;
    }
    if (wider_than_screen) {
        const double used_width = height * MONITOR_ASPECT_WIDTH / MONITOR_ASPECT_HEIGHT;
        whole.source_x0 = (width - used_width) / 2.0;
        whole.source_x1 = whole.source_x0 + used_width;
    } else {
        const double used_height = width * MONITOR_ASPECT_HEIGHT / MONITOR_ASPECT_WIDTH;
        whole.source_y0 = (height - used_height) / 2.0;
        whole.source_y1 = whole.source_y0 + used_height;
    }
    return whole;
}

std::array<uint8_t, PALETTE_ENTRIES> order_palette_by_use(const std::vector<uint8_t>& pixels) {
    std::array<size_t, PALETTE_ENTRIES> use{};
    for (uint8_t index : pixels) ++use[index];
    std::array<int, PALETTE_ENTRIES> by_use;
    std::iota(by_use.begin(), by_use.end(), 0);
    std::stable_sort(by_use.begin(), by_use.end(), [&](int a, int b) { return use[a] < use[b]; });

    constexpr int UNDAMAGED_INDICES = PALETTE_ENTRIES / 16;
    std::array<bool, PALETTE_ENTRIES> spared{};
    std::array<uint8_t, PALETTE_ENTRIES> new_index_of{};
    for (int k = 0; k < UNDAMAGED_INDICES; ++k) {
        spared[by_use[k]] = true;
        new_index_of[by_use[k]] = static_cast<uint8_t>(16 * k);
    }
    int next_damaged = 1;
    for (int old_index = 0; old_index < PALETTE_ENTRIES; ++old_index) {
        if (spared[old_index]) continue;
        new_index_of[old_index] = static_cast<uint8_t>(next_damaged);
        next_damaged += (next_damaged % 16 == 15) ? 2 : 1;
    }
    return new_index_of;
}

std::string encode_pcx_row(const uint8_t* row, size_t length) {
    std::string code;
    code.reserve(length + length / 4);
    for (size_t k = 0; k < length;) {
        size_t run = 1;
        while (k + run < length && run < PCX_LONGEST_RUN && row[k + run] == row[k]) ++run;
        if (run > 1 || row[k] >= 0xC0) code += static_cast<char>(0xC0 + run);
        code += static_cast<char>(row[k]);
        k += run;
    }
    return code;
}

static void put_word(std::string& bytes, size_t offset, unsigned value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

std::string pcx_header() {
    // Resolution in dots per inch in the ratio 1.2 : 1, the shape of a
    // mode-13h pixel on a 4:3 monitor.
    constexpr unsigned HORIZONTAL_DPI = 72, VERTICAL_DPI = 60;
    std::string header(PCX_HEADER_BYTES, '\0');
    header[0] = 0x0A;  // manufacturer
    header[1] = 5;     // version 3.0 and later, with a 256-colour palette
    header[2] = 1;     // run-length encoding
    header[3] = 8;     // bits a pixel in each plane
    put_word(header, 4, 0);
    put_word(header, 6, 0);
    put_word(header, 8, SCREEN_WIDTH - 1);
    put_word(header, 10, SCREEN_HEIGHT - 1);
    put_word(header, 12, HORIZONTAL_DPI);
    put_word(header, 14, VERTICAL_DPI);
    // 16..63: the 16-colour palette, unused at 8 bits; 64: reserved.
    header[65] = 1;    // planes
    put_word(header, 66, SCREEN_WIDTH);  // bytes a line, even as required
    put_word(header, 68, 1);             // palette of colours, not greys
    put_word(header, 70, SCREEN_WIDTH);  // screen size in pixels
    put_word(header, 72, SCREEN_HEIGHT);
    return header;
}

std::string pcx_file(const std::vector<uint8_t>& pixels, const std::array<uint8_t, PALETTE_BYTES>& palette) {
    std::string file = pcx_header();
    for (int row = 0; row < SCREEN_HEIGHT; ++row)
        file += encode_pcx_row(pixels.data() + static_cast<size_t>(row) * SCREEN_WIDTH, SCREEN_WIDTH);
    file += static_cast<char>(PCX_PALETTE_MARKER);
    file.append(palette.begin(), palette.end());
    return file;
}

}  // namespace ecc16pcx
