// The rules by which the window shows mode 13h: DAC levels as 8-bit
// colours, frames through the DAC, the 4:3 rectangle between black bars,
// the whole-number prescale and the window's first size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/linux/window_picture.h"

namespace {

using namespace window_display;

TEST(DacColour, EveryLevelExpandsAsTheDacOutputsIt) {
    // The top bits repeated below: 0 is black, 63 full, steps nearly even.
    const uint8_t expected[64] = {
        0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  48,  52,  56,  60,
        65,  69,  73,  77,  81,  85,  89,  93,  97,  101, 105, 109, 113, 117, 121, 125,
        130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170, 174, 178, 182, 186, 190,
        195, 199, 203, 207, 211, 215, 219, 223, 227, 231, 235, 239, 243, 247, 251, 255,
    };
    for (uint8_t level = 0; level < 64; ++level)
        EXPECT_EQ(dac_level_to_8bit(level), expected[level]) << "level " << int{level};
}

TEST(DacColour, FramePixelsTakeTheirEntrysColour) {
    uint8_t dac[DAC_ENTRIES * 3] = {};
    const uint8_t entries[][4] = {
        // index, red, green, blue
        {0, 0, 0, 0},
        {1, 63, 0, 0},
        {2, 0, 63, 0},
        {3, 0, 0, 63},
        {0x80, 32, 16, 1},
        {0xFF, 63, 63, 63},
    };
    const uint32_t shown[] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF824104, 0xFFFFFFFF};
    for (const auto& entry : entries)
        for (int c = 0; c < 3; ++c) dac[entry[0] * 3 + c] = entry[1 + c];

    std::vector<uint8_t> pixels(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    // One of each at the corners and the middle, the rest index 0.
    const unsigned places[] = {0, SCREEN_WIDTH - 1, 32'000, 32'159, SCREEN_WIDTH * (SCREEN_HEIGHT - 1),
                               SCREEN_WIDTH * SCREEN_HEIGHT - 1};
    for (unsigned k = 0; k < 6; ++k) pixels[places[k]] = entries[k][0];
    std::vector<uint32_t> argb(SCREEN_WIDTH * SCREEN_HEIGHT, 0x12345678);
    uint32_t colours[DAC_ENTRIES];
    dac_to_argb(dac, colours);
    pixels_to_argb(pixels.data(), SCREEN_WIDTH * SCREEN_HEIGHT, colours, argb.data());
    for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(argb[places[k]], shown[k]) << "place " << places[k];
    EXPECT_EQ(argb[1], 0xFF000000u);
}

TEST(PictureRect, LargestFourToThreeRectangleCentredBetweenBars) {
    struct Case {
        int output_width, output_height;
        PictureRect expected;
    };
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720}},       // exactly 4:3
        {1600, 1200, {0, 0, 1600, 1200}},   // 4:3, whole multiples on both axes
        {1920, 1080, {240, 0, 1440, 1080}}, // wider: bars left and right
        {1000, 600, {100, 0, 800, 600}},
        {1280, 1024, {0, 32, 1280, 960}},   // taller: bars above and below
        {640, 800, {0, 160, 640, 480}},
        {1001, 1000, {0, 124, 1001, 751}},  // 750.75 rounds up
        {1000, 1001, {0, 125, 1000, 750}},
        {1335, 1001, {0, 0, 1335, 1001}},   // 1334.67 rounds up to the full width
        {321, 200, {27, 0, 267, 200}},      // smaller than the picture
        {1, 1, {0, 0, 1, 1}},               // tiny: never less than a pixel
        {3, 1, {1, 0, 1, 1}},
        {0, 0, {0, 0, 0, 0}},               // minimised: nothing to draw
        {0, 480, {0, 0, 0, 0}},
        {-5, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PictureRect rect = picture_rect_in(c.output_width, c.output_height);
        EXPECT_EQ(rect.x, c.expected.x) << c.output_width << "x" << c.output_height;
        EXPECT_EQ(rect.y, c.expected.y) << c.output_width << "x" << c.output_height;
        EXPECT_EQ(rect.width, c.expected.width) << c.output_width << "x" << c.output_height;
        EXPECT_EQ(rect.height, c.expected.height) << c.output_width << "x" << c.output_height;
    }
}

TEST(PictureRect, EverySizeFitsFillsOneSideAndKeepsTheShape) {
    for (int width = 1; width <= 700; width += 3)
        for (int height = 1; height <= 700; height += 7) {
            PictureRect rect = picture_rect_in(width, height);
            ASSERT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= width && rect.y + rect.height <= height)
                << width << "x" << height;
            ASSERT_TRUE(rect.width == width || rect.height == height) << width << "x" << height;
            // Bars on both sides differ by at most one pixel.
            ASSERT_LE(width - rect.width - 2 * rect.x, 1);
            ASSERT_LE(height - rect.height - 2 * rect.y, 1);
            // Within half a pixel of 4:3 (or the single pixel of a tiny one).
            if (rect.width > 1 && rect.height > 1)
                ASSERT_LE(std::abs(rect.width * 3 - rect.height * 4), 3) << width << "x" << height;
        }
}

TEST(Prescale, SmallestWholeMultipleThatCoversTheRectangle) {
    struct Case {
        PictureRect rect;
        int horizontal, vertical;
        bool fills;  // no second, smooth step
    };
    const Case cases[] = {
        {{0, 0, 320, 200}, 1, 1, true},
        {{0, 0, 640, 400}, 2, 2, true},
        {{0, 0, 1600, 1200}, 5, 6, true},
        {{0, 0, 960, 720}, 3, 4, false},     // exact across, 3.6 down
        {{240, 0, 1440, 1080}, 5, 6, false},
        {{0, 0, 321, 201}, 2, 2, false},
        {{0, 0, 320, 240}, 1, 2, false},
        {{27, 0, 267, 200}, 1, 1, false},    // smaller: one smooth step
        {{0, 0, 1, 1}, 1, 1, false},
        {{0, 0, 0, 0}, 1, 1, false},
    };
    for (const Case& c : cases) {
        Prescale prescale = prescale_for(c.rect);
        EXPECT_EQ(prescale.horizontal, c.horizontal) << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(prescale.vertical, c.vertical) << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(prescale_fills(prescale, c.rect), c.fills) << c.rect.width << "x" << c.rect.height;
        // Covering, so the smooth step only shrinks, by less than half.
        if (c.rect.width >= static_cast<int>(SCREEN_WIDTH)) {
            EXPECT_GE(prescale.horizontal * static_cast<int>(SCREEN_WIDTH), c.rect.width);
            EXPECT_LT((prescale.horizontal - 1) * static_cast<int>(SCREEN_WIDTH), c.rect.width);
        }
    }
}

TEST(FirstWindowSize, LargestMultipleOf320x240InThreeQuartersOfTheDesktop) {
    struct Case {
        int desktop_width, desktop_height;
        WindowSize expected;
    };
    const Case cases[] = {
        {1920, 1080, {960, 720}},    // 1440x810: 4 across, 3 down
        {1280, 1024, {960, 720}},
        {2560, 1440, {1280, 960}},
        {3840, 2160, {1920, 1440}},
        {1366, 768, {640, 480}},     // 1024x576: 2 down
        {640, 480, {320, 240}},
        {320, 200, {320, 240}},      // too small: still the smallest
        {0, 0, {320, 240}},
    };
    for (const Case& c : cases) {
        WindowSize size = first_window_size(c.desktop_width, c.desktop_height);
        EXPECT_EQ(size.width, c.expected.width) << c.desktop_width << "x" << c.desktop_height;
        EXPECT_EQ(size.height, c.expected.height) << c.desktop_width << "x" << c.desktop_height;
    }
}

}  // namespace
