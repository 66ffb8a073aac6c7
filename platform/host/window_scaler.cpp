// The window's picture scaled by the processor: each axis sampled once per
// size (columns as runs that take the same sample), each picture row
// widened once per frame straight into the output, and every other output
// row copied or blended from those.
#include "platform/host/window_scaler.h"

#include <stddef.h>
#include <string.h>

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

void PictureScaler::resize(int width, int height) {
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
    rows_.resize(static_cast<size_t>(height));
    sample_axis(height, SCREEN_HEIGHT, rows_.data());
    aside_first_.resize(static_cast<size_t>(width));
    aside_second_.resize(static_cast<size_t>(width));
}

void PictureScaler::widen(const uint32_t* frame, int picture_row, uint32_t* out) const {
    const uint32_t* source = frame + picture_row * static_cast<int>(SCREEN_WIDTH);
    for (const ColumnRun& run : column_runs_) {
        const AxisSample& column = run.sample;
        uint32_t colour = column.weight == 0 ? source[column.first]
                                             : blend(source[column.first], source[column.second], column.weight);
        for (int k = 0; k < run.count; ++k) *out++ = colour;
    }
}

// First the rows that show one picture row alone, each widened once and
// copied down; then the blended rows, from the widened rows above and
// below them (or, where a picture row has no row of its own, widened aside).
RowSpan PictureScaler::scale(const uint32_t* frame, int width, int height, uint32_t* output, int output_pitch,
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
    size_t row_bytes = static_cast<size_t>(width) * sizeof(uint32_t);
    auto row_at = [&](int y) { return output + static_cast<ptrdiff_t>(y) * output_pitch; };
    for (int& y : own_row_) y = -1;
    for (int y = 0; y < height; ++y) {
        const AxisSample& sample = rows_[static_cast<size_t>(y)];
        if (sample.weight != 0) continue;
        int& own = own_row_[sample.first];
        bool first_of_its_row = own < 0;
        if (first_of_its_row) own = y;
        if (!changed(sample.first)) continue;
        if (first_of_its_row) widen(frame, sample.first, row_at(y));
        else memcpy(row_at(y), row_at(own), row_bytes);
        note(y);
    }
    for (int y = 0; y < height; ++y) {
        const AxisSample& sample = rows_[static_cast<size_t>(y)];
        if (sample.weight == 0 || !(changed(sample.first) || changed(sample.second))) continue;
        const uint32_t* first = own_row_[sample.first] >= 0 ? row_at(own_row_[sample.first]) : nullptr;
        const uint32_t* second = own_row_[sample.second] >= 0 ? row_at(own_row_[sample.second]) : nullptr;
        if (first == nullptr) {
            widen(frame, sample.first, aside_first_.data());
            first = aside_first_.data();
        }
        if (second == nullptr) {
            widen(frame, sample.second, aside_second_.data());
            second = aside_second_.data();
        }
        uint32_t* out = row_at(y);
        for (int x = 0; x < width; ++x) out[x] = blend(first[x], second[x], sample.weight);
        note(y);
    }
    return written;
}
