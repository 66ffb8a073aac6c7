// The reduction of a large picture while it is read: which boxes it takes,
// what a box holds, and that the screen made from the reduced picture is
// the screen made from the whole one, on the pictures where a box filter
// differs most from a real one (single bright pixels on black, fine
// stripes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "convert.h"
#include "linear_picture.h"

namespace {

using namespace ecc16pcx;

TEST(Reduction, KeepsFourPixelsForEachScreenPixel) {
    const struct {
        const char* name;
        int width, height;
        Placement placement;
        Reduction expected;
    } cases[] = {
        {"made for the screen", 320, 200, Placement::FIT, {1, 1}},
        {"4:3 at four times the screen", 1280, 960, Placement::FIT, {1, 1}},
        {"4:3 at eight times", 2560, 1920, Placement::FIT, {2, 2}},
        {"a little under eight times across", 2559, 1919, Placement::FIT, {1, 2}},
        {"100 megapixels, square, fitted into 240x200", 10000, 10000, Placement::FIT, {10, 12}},
        {"100 megapixels, square, cropped to its middle 10000x7500", 10000, 10000, Placement::CROP, {7, 9}},
        {"a long line", 100000000, 1, Placement::FIT, {78125, 1}},
        {"a tall column", 1, 100000000, Placement::FIT, {1, 125000}},
        {"tiny", 4, 3, Placement::CROP, {1, 1}},
    };
    for (const auto& c : cases) {
        const Reduction got = reduction_for(c.width, c.height, c.placement);
        EXPECT_EQ(got, c.expected) << c.name << ": " << got.columns << "x" << got.rows;
    }
}

// A box is the mean in linear light of the pixels it covers, laid over
// black; the boxes at the right and bottom edges cover fewer; a pixel
// never sent is black; one outside the picture is ignored.
TEST(Reduction, ABoxIsTheMeanOfItsPixelsInLinearLight) {
    LinearReducer reducer(5, 3, Reduction{2, 2});
    const uint8_t white[] = {255, 255, 255, 255}, half_transparent_white[] = {255, 255, 255, 128};
    const uint16_t white16[] = {65535, 65535, 65535};
    reducer.add_pixels(0, 0, 1, white, 4, 1);                   // box (0, 0): 1 of 4
    reducer.add_pixels(0, 2, 1, half_transparent_white, 4, 1);  // box (1, 0): half of 1 of 4
    reducer.add_pixels(2, 4, 1, white16, 3, 1);                 // box (2, 1): the corner, 1 of 1
    reducer.add_pixels(3, 0, 1, white, 4, 1);                   // outside
    reducer.add_pixels(1, 5, 1, white, 4, 1);                   // outside
    const LinearPicture picture = reducer.finish();
    ASSERT_EQ(picture.width, 3);
    ASSERT_EQ(picture.height, 2);
    EXPECT_EQ(picture.source_width, 5);
    EXPECT_EQ(picture.source_height, 3);
    const float expected[3][2] = {{0.25f, 0.0f}, {128.0f / 255 / 4, 0.0f}, {0.0f, 1.0f}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            for (int c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(picture.rgb[(row * 3 + column) * 3 + c], expected[column][row]) << column << "," << row;
}

// The 8-bit screen of a picture sent whole and of the same picture reduced.
struct Screens {
    std::vector<uint8_t> whole, reduced;
};

template <typename PixelAt>
Screens screens_of(int width, int height, Placement placement, PixelAt pixel_at) {
    const Reduction reduction = reduction_for(width, height, placement);
    EXPECT_GT(reduction.columns * reduction.rows, 1) << "the case must be one that is reduced";
    LinearReducer whole(width, height, Reduction{}), reduced(width, height, reduction);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixel_at(x, y, &row[static_cast<size_t>(x) * 3]);
        whole.add_pixels(y, 0, 1, row.data(), 3, width);
        reduced.add_pixels(y, 0, 1, row.data(), 3, width);
    }
    return {to_srgb_rgba(resize_to_screen(whole.finish(), placement)),
            to_srgb_rgba(resize_to_screen(reduced.finish(), placement))};
}

void expect_alike(const Screens& screens, const char* name) {
    ASSERT_EQ(screens.whole.size(), screens.reduced.size());
    double total = 0;
    int largest = 0;
    for (size_t k = 0; k < screens.whole.size(); ++k) {
        const int difference = std::abs(screens.whole[k] - screens.reduced[k]);
        total += difference;
        largest = std::max(largest, difference);
    }
    const double mean = total / (screens.whole.size() * 3 / 4);
    // Near black sRGB is steep: a difference of 0.004 in linear light there
    // is 10 steps of 255.
    EXPECT_LT(mean, 0.5) << name;
    EXPECT_LE(largest, 12) << name;
    std::printf("%s: mean difference %.3f, largest %d (8-bit sRGB)\n", name, mean, largest);
}

TEST(Reduction, GivesTheScreenThatThePictureKeptWholeGives) {
    // Stars: single pixels of every brightness on black, one in 97.
    expect_alike(screens_of(2600, 1950, Placement::FIT,
                            [](int x, int y, uint8_t* rgb) {
                                const uint32_t hash = (static_cast<uint32_t>(x) * 2654435761u) ^
                                                      (static_cast<uint32_t>(y) * 40503u);
                                const uint8_t level = hash % 97 == 0 ? static_cast<uint8_t>(hash >> 24) : 0;
                                rgb[0] = level;
                                rgb[1] = static_cast<uint8_t>(level * 3 / 4);
                                rgb[2] = static_cast<uint8_t>(255 - (255 - level) / 2 * (level > 0));
                            }),
                 "stars, fitted, reduced 2x2");
    // Stripes 20 pixels wide (1.6 screen pixels) at an angle, and a
    // gradient, cropped.
    expect_alike(screens_of(6000, 3000, Placement::CROP,
                            [](int x, int y, uint8_t* rgb) {
                                rgb[0] = ((x + y / 3) / 20) % 2 ? 255 : 0;
                                rgb[1] = static_cast<uint8_t>(y * 255 / 2999);
                                rgb[2] = static_cast<uint8_t>(x * 255 / 5999);
                            }),
                 "stripes and a gradient, cropped, reduced 3x3");
}

}  // namespace
