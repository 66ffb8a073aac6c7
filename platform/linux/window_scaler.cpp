// The window's picture scaled by the processor: each axis sampled once per
// size (columns as runs that take the same sample); each picture row
// widened once per frame straight into the output and copied to the rows
// that show it too; each blended row mixed from two picture rows at the
// picture's width, then widened.
#include "platform/linux/window_scaler.h"

#include <stddef.h>
#include <string.h>

namespace window_display {

namespace {

// a and b mixed, weight 256ths of b; each colour component on its own.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t keep = 256 - weight;
    uint32_t red_blue = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8 & 0x00FF00FFu;
    uint32_t green = ((a & 0x0000FF00u) * keep + (b & 0x0000FF00u) * weight) >> 8 & 0x0000FF00u;
    return 0xFF000000u | red_blue | green;
}

}  // namespace

bool is_software_rasteriser(const char* gl_renderer) {
    if (gl_renderer == nullptr) return true;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (strstr(gl_renderer, software) != nullptr) return true;
    return false;
}

void sample_axis(int output_length, int picture_length, AxisSample* samples) {
    // Enlarged by whole steps to `enlarged` texels, then sampled linearly at
    // each output pixel's centre, in 256ths of a texel.
    int steps = whole_steps_covering(output_length, picture_length);
    int64_t enlarged = int64_t{steps} * picture_length;
    for (int i = 0; i < output_length; ++i) {
        int64_t position = (int64_t{2 * i + 1} * enlarged * 256) / (int64_t{2} * output_length) - 128;
        if (position < 0) position = 0;
        int64_t texel = position >> 8;
        int64_t next = texel + 1 < enlarged ? texel + 1 : enlarged - 1;
        AxisSample sample;
        sample.first = static_cast<uint16_t>(texel / steps);
        sample.second = static_cast<uint16_t>(next / steps);
        sample.weight = sample.first == sample.second ? 0 : static_cast<uint16_t>(position & 255);
        if (sample.weight == 0) sample.second = sample.first;
        samples[i] = sample;
    }
}

void WindowPictureScaler::resize(int width, int height) {
    width_ = width;
    height_ = height;
    std::vector<AxisSample> columns(static_cast<size_t>(width));
    sample_axis(width, SCREEN_WIDTH, columns.data());
    column_runs_.clear();
    for (const AxisSample& column : columns) {
        if (!column_runs_.empty()) {
            const AxisSample& last = column_runs_.back().sample;
            if (last.first == column.first && last.second == column.second && last.weight == column.weight) {
                ++column_runs_.back().count;
                continue;
            }
        }
        column_runs_.push_back({column, 1});
    }
    whole_steps_across_ = width % static_cast<int>(SCREEN_WIDTH) == 0 ? width / static_cast<int>(SCREEN_WIDTH) : 0;
    rows_.resize(static_cast<size_t>(height));
    sample_axis(height, SCREEN_HEIGHT, rows_.data());
}

void WindowPictureScaler::widen(const uint32_t* source, uint32_t* out) const {
    if (whole_steps_across_ > 0) {
        for (unsigned x = 0; x < SCREEN_WIDTH; ++x)
            for (int k = 0; k < whole_steps_across_; ++k) *out++ = source[x];
        return;
    }
    for (const ColumnRun& run : column_runs_) {
        const AxisSample& column = run.sample;
        uint32_t colour = column.weight == 0 ? source[column.first]
                                             : blend(source[column.first], source[column.second], column.weight);
        for (int k = 0; k < run.count; ++k) *out++ = colour;
    }
}

// First the rows that show one picture row alone, each widened once and
// copied down; then the blended rows, each a blend of two picture rows,
// widened.
RowSpan WindowPictureScaler::scale(const uint32_t* frame, int width, int height, uint32_t* output, int output_pitch,
                                   const uint8_t* changed_rows) {
    RowSpan written = {height, -1};
    if (width <= 0 || height <= 0) return written;
    if (width != width_ || height != height_) {
        resize(width, height);
        changed_rows = nullptr;
    }
    auto changed = [&](int picture_row) { return changed_rows == nullptr || changed_rows[picture_row] != 0; };
    auto note = [&](int y) {
        if (y < written.first) written.first = y;
        if (y > written.last) written.last = y;
    };
    auto picture_row = [&](int row) { return frame + row * static_cast<int>(SCREEN_WIDTH); };
    size_t row_bytes = static_cast<size_t>(width) * sizeof(uint32_t);
    auto row_at = [&](int y) { return output + static_cast<ptrdiff_t>(y) * output_pitch; };
    int own_row[SCREEN_HEIGHT];  // the output row that shows a picture row alone, or -1
    for (int& y : own_row) y = -1;
    for (int y = 0; y < height; ++y) {
        const AxisSample& sample = rows_[static_cast<size_t>(y)];
        if (sample.weight != 0) continue;
        int& own = own_row[sample.first];
        bool first_of_its_row = own < 0;
        if (first_of_its_row) own = y;
        if (!changed(sample.first)) continue;
        if (first_of_its_row) widen(picture_row(sample.first), row_at(y));
        else memcpy(row_at(y), row_at(own), row_bytes);
        note(y);
    }
    uint32_t mixed[SCREEN_WIDTH];
    for (int y = 0; y < height; ++y) {
        const AxisSample& sample = rows_[static_cast<size_t>(y)];
        if (sample.weight == 0 || !(changed(sample.first) || changed(sample.second))) continue;
        const uint32_t* first = picture_row(sample.first);
        const uint32_t* second = picture_row(sample.second);
        for (unsigned x = 0; x < SCREEN_WIDTH; ++x) mixed[x] = blend(first[x], second[x], sample.weight);
        widen(mixed, row_at(y));
        note(y);
    }
    return written;
}

}  // namespace window_display
