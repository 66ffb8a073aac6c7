// The window's picture scaled by the processor: each axis sampled once per
// size (columns as runs that take the same sample); each picture row
// widened once per frame straight into the output and copied to the rows
// that show it too; each blended row mixed from two picture rows at the
// picture's width, then widened. A width of a whole number of steps (up to
// 8) widens through a loop of its own, four colours at a time, and where
// the output is aligned for it stores them straight to memory, past the
// caches: the output is the window's surface, which the X server reads at
// once, and each line of it the processor fetched before writing would
// have to come back from the server's core. Those rows are then widened
// again rather than copied from the output. The rows are mixed a byte at a
// time, which the compiler does in vectors.
#include "platform/linux/window_scaler.h"

#include <stddef.h>
#include <string.h>

#include <array>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
constexpr bool STREAMING_STORES = true;
#else
constexpr bool STREAMING_STORES = false;
#endif

namespace window_display {

namespace {

// a and b mixed, weight 256ths of b; each colour component on its own.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t keep = 256 - weight;
    uint32_t red_blue = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8 & 0x00FF00FFu;
    uint32_t green = ((a & 0x0000FF00u) * keep + (b & 0x0000FF00u) * weight) >> 8 & 0x0000FF00u;
    return 0xFF000000u | red_blue | green;
}

// Two rows of colours mixed as blend() mixes each pair: each byte on its
// own (every sum fits in 16 bits), then the alpha byte set.
void mix_rows(const uint32_t* first, const uint32_t* second, uint32_t weight, uint32_t* out) {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(first);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(second);
    uint8_t* mixed = reinterpret_cast<uint8_t*>(out);
    const uint16_t keep = static_cast<uint16_t>(256 - weight), take = static_cast<uint16_t>(weight);
    for (unsigned k = 0; k < SCREEN_WIDTH * sizeof(uint32_t); ++k)
        mixed[k] = static_cast<uint8_t>(static_cast<uint16_t>(a[k] * keep + b[k] * take) >> 8);
    for (unsigned x = 0; x < SCREEN_WIDTH; ++x) out[x] |= 0xFF000000u;
}

// Widening by a whole number of steps, four colours at a time: of the
// STEPS vectors of four that they become, lane L of vector J repeats
// colour (4 J + L) / STEPS.
typedef uint32_t FourColours __attribute__((vector_size(16)));

template <int STEPS, size_t J, size_t... LANE>
inline FourColours spread(FourColours four, std::index_sequence<LANE...>) {
    return __builtin_shufflevector(four, four, static_cast<int>((4 * J + LANE) / STEPS)...);
}

// Stores four colours at `out`: with STREAM, 16-byte aligned, past the caches.
template <bool STREAM>
inline void store_four(uint32_t* out, FourColours four) {
#if defined(__SSE2__)
    if (STREAM) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), (__m128i)four);
        return;
    }
#endif
    memcpy(out, &four, sizeof four);
}

template <int STEPS, bool STREAM, size_t... J>
inline void widen_four(const uint32_t* source, uint32_t* out, std::index_sequence<J...>) {
    FourColours four;
    memcpy(&four, source, sizeof four);
    (store_four<STREAM>(out + 4 * J, spread<STEPS, J>(four, std::make_index_sequence<4>())), ...);
}

template <int STEPS, bool STREAM>
void widen_by(const uint32_t* source, uint32_t* out) {
    static_assert(SCREEN_WIDTH % 4 == 0, "whole vectors a row");
    for (int x = 0; x < SCREEN_WIDTH; x += 4, out += 4 * STEPS)
        widen_four<STEPS, STREAM>(source + x, out, std::make_index_sequence<STEPS>());
}

// By the number of whole steps (the first is no loop of its own).
typedef void (*Widen)(const uint32_t* source, uint32_t* out);
template <bool STREAM, size_t... STEPS>
constexpr auto widen_table(std::index_sequence<STEPS...>) {
    return std::array<Widen, sizeof...(STEPS) + 1>{nullptr, widen_by<static_cast<int>(STEPS) + 1, STREAM>...};
}
constexpr int MOST_WHOLE_STEPS = 8;
constexpr auto WIDEN_BY_WHOLE_STEPS = widen_table<false>(std::make_index_sequence<MOST_WHOLE_STEPS>());
constexpr auto STREAM_BY_WHOLE_STEPS = widen_table<true>(std::make_index_sequence<MOST_WHOLE_STEPS>());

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
    const int whole_steps = width % SCREEN_WIDTH == 0 ? width / SCREEN_WIDTH : 0;
    whole_steps_across_ = whole_steps <= MOST_WHOLE_STEPS ? whole_steps : 0;
    rows_.resize(static_cast<size_t>(height));
    sample_axis(height, SCREEN_HEIGHT, rows_.data());
}

void WindowPictureScaler::widen(const uint32_t* source, uint32_t* out, bool stream) const {
    if (whole_steps_across_ > 0) {
        (stream ? STREAM_BY_WHOLE_STEPS : WIDEN_BY_WHOLE_STEPS)[static_cast<size_t>(whole_steps_across_)](source, out);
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
    const bool stream = STREAMING_STORES && whole_steps_across_ > 0 && reinterpret_cast<uintptr_t>(output) % 16 == 0 &&
                        output_pitch % 4 == 0;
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
        if (first_of_its_row || stream) widen(picture_row(sample.first), row_at(y), stream);
        else memcpy(row_at(y), row_at(own), row_bytes);
        note(y);
    }
    uint32_t mixed[SCREEN_WIDTH];
    for (int y = 0; y < height; ++y) {
        const AxisSample& sample = rows_[static_cast<size_t>(y)];
        if (sample.weight == 0 || !(changed(sample.first) || changed(sample.second))) continue;
        mix_rows(picture_row(sample.first), picture_row(sample.second), sample.weight, mixed);
        widen(mixed, row_at(y), stream);
        note(y);
    }
#if defined(__SSE2__)
    if (stream) _mm_sfence();  // the streamed colours are in memory before the server reads them
#endif
    return written;
}

}  // namespace window_display
