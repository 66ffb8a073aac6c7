// The window's picture scaled by the processor, for a window system that
// has no graphics hardware to do it (a software rasteriser, a remote X
// display, Xvfb). It gives what the hardware path gives: the picture
// enlarged by whole numbers with nearest-neighbour sampling to the
// smallest multiple that covers the rectangle, then shrunk linearly to it,
// so that only the one output line at each pixel edge is blended. Rows and
// columns that fall wholly inside one picture pixel are copied, not
// computed, which keeps the cost near that of a copy.
#pragma once
#include <stdint.h>

#include <vector>

#include "platform/linux/window_picture.h"

namespace window_display {

// Whether an OpenGL renderer name (GL_RENDERER) is that of a software
// rasteriser (Mesa's llvmpipe, softpipe, swrast), which draws with the
// processor anyway, and more slowly than the scaler here.
bool is_software_rasteriser(const char* gl_renderer);

// Where one output pixel of an axis samples the picture: a blend of two
// picture pixels, `weight` 256ths of the second (0: the first alone).
struct AxisSample {
    uint16_t first, second;
    uint16_t weight;
};

// The samples of an output axis of `output_length` pixels over a picture
// axis of `picture_length` pixels.
void sample_axis(int output_length, int picture_length, AxisSample* samples);

// Output rows from `first` to `last`; none when first > last.
struct RowSpan {
    int first, last;
};

class WindowPictureScaler {
public:
    // Scales a 320x200 frame of 0xAARRGGBB colours to width x height
    // pixels at `output`, rows `output_pitch` pixels apart. With
    // `changed_rows` (one flag a picture row), the output already holds an
    // earlier frame at this size, and only the rows that show a changed
    // picture row are written again. Returns the span of rows written.
    RowSpan scale(const uint32_t* frame, int width, int height, uint32_t* output, int output_pitch,
                  const uint8_t* changed_rows = nullptr);

private:
    void resize(int width, int height);
    // A row of 320 colours at the output width; with `stream`, past the caches.
    void widen(const uint32_t* source, uint32_t* out, bool stream) const;

    // Runs of output columns that take the same sample.
    struct ColumnRun {
        AxisSample sample;
        int count;
    };

    int width_ = 0, height_ = 0;
    int whole_steps_across_ = 0;  // output pixels a picture pixel across, if whole and up to 8
    std::vector<ColumnRun> column_runs_;
    std::vector<AxisSample> rows_;
};

}  // namespace window_display
