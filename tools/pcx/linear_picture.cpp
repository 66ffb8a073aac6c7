// The decoded picture in linear light and its reduction while it is read.
#include "linear_picture.h"

#include <algorithm>

namespace ecc16pcx {

namespace {

// The linear value of each 8- or 16-bit component.
template <typename Component>
const std::vector<float>& linear_table() {
    // Each component type gets its own table, 256 entries for 8 bits and 65536 for 16, built on
    // the first call and shared from then on.
    static constexpr size_t LEVELS = size_t{1} << (8 * sizeof(Component));
    static const std::vector<float> table = [] {
        std::vector<float> values(LEVELS);
        for (size_t k = 0; k < LEVELS; ++k) values[k] = srgb_to_linear(static_cast<float>(k) / (LEVELS - 1));
        return values;
    }();
    return table;
}

// Truncation keeps the reduction on the fine side: 3000 source pixels on 320 screen pixels give
// 3000 / 1280 = 2.34, so 2. A smaller picture would give 0, which is raised to 1 because the
// result is used as a divisor.
int reduction_along(double source_extent, int screen_extent) {
    return std::max(1, static_cast<int>(source_extent / (screen_extent * KEPT_PIXELS_PER_SCREEN_PIXEL)));
}

int ceiling_of_ratio(int dividend, int divisor) { return dividend / divisor + (dividend % divisor != 0); }

}  // namespace

// The extents are those of the source part that is shown, so a cropped picture is reduced by what
// remains visible. The two directions may get different reductions.
Reduction reduction_for(int source_width, int source_height, Placement placement) {
    const ScreenGeometry geometry = place_on_screen(source_width, source_height, placement);
    return {reduction_along(geometry.source_x1 - geometry.source_x0, geometry.screen_width),
            reduction_along(geometry.source_y1 - geometry.source_y0, geometry.screen_height)};
}

LinearReducer::LinearReducer(int source_width, int source_height, Reduction reduction) {
    picture_.source_width = source_width;
    picture_.source_height = source_height;
    picture_.reduction = reduction;
    picture_.width = ceiling_of_ratio(source_width, reduction.columns);
    picture_.height = ceiling_of_ratio(source_height, reduction.rows);
    const size_t values = static_cast<size_t>(picture_.width) * static_cast<size_t>(picture_.height) * 3;
    // Just one of the two vectors is filled, and an empty sums_ is what later tells add() and
    // finish() that the picture is kept whole.
    if (reduction == Reduction{}) picture_.rgb.assign(values, 0.0f);
    else sums_.assign(values, 0.0);
}

void LinearReducer::add_pixels(int y, int x, int step, const uint8_t* pixels, int channels, int count) {
    add(y, x, step, pixels, channels, count);
}

void LinearReducer::add_pixels(int y, int x, int step, const uint16_t* pixels, int channels, int count) {
    add(y, x, step, pixels, channels, count);
}

// Each pixel's linear value is computed in float, as a picture kept whole
// holds it; a box sums its pixels in double, so that a box of many
// thousands of pixels (a long thin picture) loses nothing.
template <typename Component>
void LinearReducer::add(int y, int x, int step, const Component* pixels, int channels, int count) {
    if (y < 0 || y >= picture_.source_height || x < 0 || step < 1 || count < 1) return;
    count = std::min<long long>(count, (static_cast<long long>(picture_.source_width) - 1 - x) / step + 1);
    if (count < 1) return;
    const std::vector<float>& linear_of = linear_table<Component>();
    constexpr float MAXIMUM = static_cast<float>((size_t{1} << (8 * sizeof(Component))) - 1);
    const Reduction reduction = picture_.reduction;
    const size_t row_start = static_cast<size_t>(y / reduction.rows) * static_cast<size_t>(picture_.width);
    for (int k = 0; k < count; ++k, x += step) {
        const Component* source = pixels + static_cast<size_t>(k) * channels;
        const bool grey = channels <= 2, with_alpha = channels == 2 || channels == 4;
        const float alpha = with_alpha ? static_cast<float>(source[channels - 1]) / MAXIMUM : 1.0f;
        const size_t at = (row_start + static_cast<size_t>(x / reduction.columns)) * 3;
        for (int c = 0; c < 3; ++c) {
            // Over black, blending is just a product with alpha. It must follow the conversion to
            // linear light, and alpha itself is a plain fraction that does not go through the
            // table.
            const float value = linear_of[source[grey ? 0 : c]] * alpha;
            // A repeated pixel would merely overwrite here, but in a box it would be counted
            // twice.
            if (sums_.empty()) picture_.rgb[at + c] = value;
            else sums_[at + c] += value;
        }
    }
}

// Call it once, after the last add_pixels: it moves the picture out and leaves the reducer without
// storage.
LinearPicture LinearReducer::finish() {
    if (!sums_.empty()) {
        const Reduction reduction = picture_.reduction;
        picture_.rgb.resize(sums_.size());
        for (int row = 0; row < picture_.height; ++row) {
            // The last box may be cut short: with 1001 rows reduced by 2, row 500 covers min(2,
            // 1001 - 1000) = 1 source row.
            const int rows_in_box = std::min(reduction.rows, picture_.source_height - row * reduction.rows);
            for (int column = 0; column < picture_.width; ++column) {
                const int columns_in_box =
                    std::min(reduction.columns, picture_.source_width - column * reduction.columns);
                // The divisor is the box's full area, whether or not all its pixels came, so
                // missing ones darken the mean as black.
                const double pixels_in_box = static_cast<double>(rows_in_box) * columns_in_box;
                const size_t at = (static_cast<size_t>(row) * picture_.width + column) * 3;
                for (int c = 0; c < 3; ++c) picture_.rgb[at + c] = static_cast<float>(sums_[at + c] / pixels_in_box);
            }
        }
        // Assigning a new vector releases the memory, which clear() would keep.
        sums_ = std::vector<double>();
    }
    return std::move(picture_);
}

}  // namespace ecc16pcx
