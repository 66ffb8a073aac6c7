// A decoded picture in linear light, and the rule that makes it while a
// decoder reads: pixels come as sRGB red, green, blue (and alpha) of 8 or
// 16 bits, row by row or pass by pass, each at most once; they are laid
// over black (the screen's background), and a picture much larger than its
// place on the screen is averaged in boxes of whole pixels as it comes, so
// that only a few times the screen's pixels are ever kept. The resizing to
// the screen does the real filtering afterwards. No file and no library
// here.
#pragma once
#include <cstdint>
#include <vector>

#include "pcx_rules.h"

namespace ecc16pcx {

// Source pixels averaged into one kept pixel, across and down.
struct Reduction {
    int columns = 1, rows = 1;
    bool operator==(const Reduction& other) const { return columns == other.columns && rows == other.rows; }
};

// The kept pixels cover at least this many screen pixels' worth of source
// in each direction, so that the box averaging blurs a quarter of a screen
// pixel at most before the resizing filter sees it.
constexpr int KEPT_PIXELS_PER_SCREEN_PIXEL = 4;

// The reduction for a picture of this size placed on the screen: the
// largest whole number of source pixels that still leaves
// KEPT_PIXELS_PER_SCREEN_PIXEL kept pixels for each screen pixel, 1 for a
// picture that is not much larger than its place.
Reduction reduction_for(int source_width, int source_height, Placement placement);

// The picture as kept: width x height pixels of linear red, green, blue,
// rows top first, each the mean of a box of reduction.columns x
// reduction.rows source pixels (fewer at the right and bottom edges) of a
// source_width x source_height picture.
struct LinearPicture {
    int width = 0, height = 0;
    int source_width = 0, source_height = 0;
    Reduction reduction;
    std::vector<float> rgb;
};

// Where a decoder sends its pixels: count pixels of source row y, from
// column x, every step columns, each of channels samples: grey (1), grey
// and alpha (2), red, green, blue (3), or those and alpha (4). Pixels
// outside the picture are a decoder's fault and are ignored.
class PixelRows {
public:
    virtual ~PixelRows() = default;
    virtual void add_pixels(int y, int x, int step, const uint8_t* pixels, int channels, int count) = 0;
    virtual void add_pixels(int y, int x, int step, const uint16_t* pixels, int channels, int count) = 0;
};

class LinearReducer : public PixelRows {
public:
    // Allocates the kept picture (std::bad_alloc if it cannot).
    LinearReducer(int source_width, int source_height, Reduction reduction);

    void add_pixels(int y, int x, int step, const uint8_t* pixels, int channels, int count) override;
    void add_pixels(int y, int x, int step, const uint16_t* pixels, int channels, int count) override;

    // The picture; pixels never added are black.
    LinearPicture finish();

private:
    template <typename Component>
    void add(int y, int x, int step, const Component* pixels, int channels, int count);

    LinearPicture picture_;
    std::vector<double> sums_;  // for a reduced picture, the sums of its boxes
};

}  // namespace ecc16pcx
