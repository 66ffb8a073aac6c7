// The terminal's colours of 256: OKLab against published values, the
// nearest palette colour, and the dithered choice for a picture (the mean
// of each block of a tile near the colours it stands for, hues kept, a
// still picture the same each time, a change kept to its tile).
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

#include "platform/linux/oklab.h"
#include "platform/linux/terminal_colours.h"
#include "platform/pc/monitor.h"

namespace {

using namespace terminal_display;
using colour_space::Oklab;
using colour_space::oklab_of_linear_srgb;

struct Linear {
    float red, green, blue;
};

float linear_of(uint8_t value) { return srgb_to_linear(value / 255.0f); }

Oklab oklab_of(const Rgb& colour) {
    return oklab_of_linear_srgb(linear_of(colour.red), linear_of(colour.green), linear_of(colour.blue));
}

void expect_oklab_near(const Oklab& got, const Oklab& wanted, float tolerance, const char* what) {
    EXPECT_NEAR(got.lightness, wanted.lightness, tolerance) << what;
    EXPECT_NEAR(got.a, wanted.a, tolerance) << what;
    EXPECT_NEAR(got.b, wanted.b, tolerance) << what;
}

// The sRGB primaries and white in OKLab as CSS Color 4 gives them (red is
// oklch(62.8% 0.2577 29.23deg), and so on).
TEST(Oklab, SrgbPrimariesAsPublished) {
    struct Case { const char* name; Linear colour; Oklab oklab; };
    const Case cases[] = {
        {"white", {1, 1, 1}, {1.0f, 0.0f, 0.0f}},
        {"red", {1, 0, 0}, {0.627955f, 0.224863f, 0.125846f}},
        {"green", {0, 1, 0}, {0.866440f, -0.233888f, 0.179498f}},
        {"blue", {0, 0, 1}, {0.452014f, -0.032457f, -0.311528f}},
        {"black", {0, 0, 0}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
        expect_oklab_near(oklab_of_linear_srgb(c.colour.red, c.colour.green, c.colour.blue), c.oklab, 2e-4f, c.name);
}

// The space's own table of test values, given from CIE XYZ (D65), reached
// here through the sRGB standard's matrix from XYZ to linear sRGB: a path
// of its own, to the table's three decimals.
TEST(Oklab, ThePublishedTableFromXyz) {
    struct Case { float x, y, z; Oklab oklab; };
    const Case cases[] = {
        {0.950f, 1.000f, 1.089f, {1.000f, 0.000f, 0.000f}},
        {1.000f, 0.000f, 0.000f, {0.450f, 1.236f, -0.019f}},
        {0.000f, 1.000f, 0.000f, {0.922f, -0.671f, 0.263f}},
        {0.000f, 0.000f, 1.000f, {0.153f, -1.415f, -0.449f}},
    };
    for (const Case& c : cases) {
        const float red = 3.2404542f * c.x - 1.5371385f * c.y - 0.4985314f * c.z;
        const float green = -0.9692660f * c.x + 1.8760108f * c.y + 0.0415560f * c.z;
        const float blue = 0.0556434f * c.x - 0.2040259f * c.y + 1.0572252f * c.z;
        expect_oklab_near(oklab_of_linear_srgb(red, green, blue), c.oklab, 2e-3f, "XYZ");
    }
}

// The Jacobian against OKLab's own differences, taken numerically.
TEST(Oklab, HowItChangesNearAColour) {
    const Linear colours[] = {{0.5f, 0.5f, 0.5f}, {0.02f, 0.05f, 0.01f}, {0.9f, 0.1f, 0.3f}, {0.1f, 0.2f, 0.8f}};
    for (const Linear& colour : colours) {
        float jacobian[3][3];
        colour_space::oklab_jacobian_of_linear_srgb(colour.red, colour.green, colour.blue, jacobian);
        for (unsigned column = 0; column < 3; ++column) {
            const float step = 1e-3f * (column == 0 ? colour.red : column == 1 ? colour.green : colour.blue);
            float up[3] = {colour.red, colour.green, colour.blue}, down[3] = {colour.red, colour.green, colour.blue};
            up[column] += step, down[column] -= step;
            const Oklab above = oklab_of_linear_srgb(up[0], up[1], up[2]);
            const Oklab below = oklab_of_linear_srgb(down[0], down[1], down[2]);
            const float slopes[3] = {(above.lightness - below.lightness) / (2 * step), (above.a - below.a) / (2 * step),
                                     (above.b - below.b) / (2 * step)};
            for (unsigned row = 0; row < 3; ++row)
                EXPECT_NEAR(jacobian[row][column], slopes[row], 0.01f * fabsf(slopes[row]) + 0.01f)
                    << colour.red << "," << colour.green << "," << colour.blue << " [" << row << "][" << column << "]";
        }
    }
}

TEST(Palette256, EachColourIsItsOwnNearestAndItsIndex) {
    for (unsigned index = 16; index < 256; ++index) {
        const Rgb colour = palette_256_colour(static_cast<uint8_t>(index));
        EXPECT_EQ(nearest_palette_256(colour), index);
        EXPECT_EQ(palette_256_index(colour), index);
    }
    struct Case { Rgb colour; uint8_t index; };
    const Case cases[] = {
        {{0, 0, 0}, 16}, {{255, 255, 255}, 231}, {{255, 0, 0}, 196}, {{0, 255, 0}, 46}, {{0, 0, 255}, 21},
        {{128, 128, 128}, 244}, {{8, 8, 8}, 232}, {{238, 238, 238}, 255},
    };
    for (const Case& c : cases) EXPECT_EQ(palette_256_colour(c.index), c.colour) << int(c.index);
}

// What the chosen colours of a block of pixels show, in linear light.
struct Block {
    unsigned left, top, width, height;
};
Oklab shown_mean(const std::vector<uint8_t>& indexes, unsigned width, const Block& block) {
    float sum[3] = {0, 0, 0};
    for (unsigned y = block.top; y < block.top + block.height; ++y)
        for (unsigned x = block.left; x < block.left + block.width; ++x) {
            const Rgb colour = palette_256_colour(indexes[y * width + x]);
            sum[0] += linear_of(colour.red), sum[1] += linear_of(colour.green), sum[2] += linear_of(colour.blue);
        }
    const float count = static_cast<float>(block.width * block.height);
    return oklab_of_linear_srgb(sum[0] / count, sum[1] / count, sum[2] / count);
}

std::vector<uint8_t> dithered(const std::vector<Rgb>& picture, unsigned width, unsigned height) {
    PaletteDither dither;
    std::vector<uint8_t> indexes(picture.size(), 0);
    dither.choose(picture.data(), width, height, indexes.data());
    return indexes;
}

TEST(PaletteDither, PaletteColoursStayThemselves) {
    for (unsigned index = 16; index < 256; ++index) {
        const std::vector<Rgb> picture(8 * 8, palette_256_colour(static_cast<uint8_t>(index)));
        for (uint8_t chosen : dithered(picture, 8, 8)) ASSERT_EQ(chosen, index);
    }
}

float hue_degrees(const Oklab& colour) { return atan2f(colour.b, colour.a) * 180 / static_cast<float>(M_PI); }

// Colours far from any of the palette, light and dark: each tile shows the
// colour's mean closely, with its hue and most of its chroma, where the
// nearest colour alone turns dark hues grey or black. Of light colours,
// each half (2x4, 4x2) and each quarter (2x2) of a tile too; dark ones lie
// where the palette holds only black, greys and colours of the cube's first
// level of 95, too far apart for 8 pixels to mix them closely.
TEST(PaletteDither, EachTileShowsTheColourAndItsHue) {
    struct Case { Rgb colour; bool dark; };
    const Case cases[] = {
        {{115, 0, 0}, false},     {{200, 150, 100}, false}, {{240, 200, 170}, false}, {{100, 110, 180}, false},
        {{123, 123, 123}, false}, {{250, 250, 245}, false}, {{13, 13, 13}, false},
        {{30, 10, 60}, true},     {{60, 20, 90}, true},     {{20, 40, 30}, true},     {{40, 0, 40}, true},
        {{5, 8, 20}, true},
    };
    const Block blocks[] = {{0, 0, 4, 4}, {0, 0, 2, 4}, {2, 0, 2, 4}, {0, 0, 4, 2}, {0, 2, 4, 2},
                            {0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 2, 2}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> indexes = dithered(std::vector<Rgb>(8 * 8, c.colour), 8, 8);
        const Oklab wanted = oklab_of(c.colour);
        for (unsigned tile = 0; tile < 4; ++tile)
            for (const Block& part : blocks) {
                const unsigned pixels = part.width * part.height;
                if (c.dark && pixels < 16) continue;
                const Block block = {tile % 2 * 4 + part.left, tile / 2 * 4 + part.top, part.width, part.height};
                const Oklab shown = shown_mean(indexes, 8, block);
                const float most = pixels == 16 ? (c.dark ? 0.015f : 0.005f) : pixels == 8 ? 0.015f : 0.03f;
                EXPECT_LT(sqrtf(colour_space::oklab_distance_squared(shown, wanted)), most)
                    << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue) << ": block "
                    << block.width << "x" << block.height << " at " << block.left << "," << block.top;
                if (pixels < 16 || colour_space::oklab_chroma(wanted) < 0.02f) continue;
                EXPECT_GT(colour_space::oklab_chroma(shown), 0.6f * colour_space::oklab_chroma(wanted))
                    << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
                EXPECT_LT(fabsf(remainderf(hue_degrees(shown) - hue_degrees(wanted), 360)), 20)
                    << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
            }
    }
}

// A still picture dithers the same each time; a pixel changed changes
// nothing outside its tile, and the tiles worked out again give what a
// fresh choice gives. Sizes that are no multiple of the tile too.
TEST(PaletteDither, StillPicturesStayAndChangesKeepToTheirTile) {
    std::mt19937 random(7);
    for (unsigned size : {1u, 5u, 37u, 133u}) {
        const unsigned width = size, height = size * 3 / 4 + 1;
        std::vector<Rgb> picture(width * height);
        for (Rgb& colour : picture) colour = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
        PaletteDither dither;
        std::vector<uint8_t> first(picture.size(), 0), again(picture.size(), 0), changed(picture.size(), 0);
        dither.choose(picture.data(), width, height, first.data());
        for (uint8_t index : first) ASSERT_GE(index, 16) << "every pixel chosen";
        dither.choose(picture.data(), width, height, again.data());
        EXPECT_EQ(again, first);
        const unsigned x = width / 2, y = height / 2;
        const Rgb before = picture[y * width + x];
        picture[y * width + x] = {uint8_t(before.red ^ 0x80), uint8_t(before.green ^ 0x80), uint8_t(before.blue ^ 0x80)};
        dither.choose(picture.data(), width, height, changed.data());
        EXPECT_EQ(changed, dithered(picture, width, height)) << size;
        EXPECT_NE(changed[y * width + x], first[y * width + x]) << size;
        for (unsigned k = 0; k < changed.size(); ++k) {
            const bool same_tile = k % width / 4 == x / 4 && k / width / 4 == y / 4;
            if (!same_tile) ASSERT_EQ(changed[k], first[k]) << "pixel " << k % width << "," << k / width;
        }
    }
}

}  // namespace
