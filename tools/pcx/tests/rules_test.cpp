// The converter's pure rules, case by case: where a picture goes on the 4:3
// screen, the run-length code of a row, the palette order that spares the
// least-used colours from the noise, the header, the DAC levels, and the
// codewords that the title picture shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CODE/code.h"
#include "../../pictures/codeword.h"
#include "pcx_rules.h"

namespace {

using namespace ecc16pcx;

TEST(ScreenGeometry, KeepsTheShapeOfThePictureOnTheFourByThreeScreen) {
    const struct {
        const char* name;
        int width, height;
        Placement placement;
        ScreenGeometry expected;
    } cases[] = {
        {"made for the screen", 320, 200, Placement::fit, {0, 0, 320, 200, 0, 0, 320, 200}},
        {"made for the screen, crop", 320, 200, Placement::crop, {0, 0, 320, 200, 0, 0, 320, 200}},
        {"4:3 fills it", 640, 480, Placement::fit, {0, 0, 320, 200, 0, 0, 640, 480}},
        {"4:3 tiny", 4, 3, Placement::crop, {0, 0, 320, 200, 0, 0, 4, 3}},
        {"16:9 between bars", 1920, 1080, Placement::fit, {0, 25, 320, 150, 0, 0, 1920, 1080}},
        {"16:10 between bars", 1600, 1000, Placement::fit, {0, 16, 320, 167, 0, 0, 1600, 1000}},
        {"square between side bars", 500, 500, Placement::fit, {40, 0, 240, 200, 0, 0, 500, 500}},
        {"portrait", 300, 600, Placement::fit, {100, 0, 120, 200, 0, 0, 300, 600}},
        {"16:9 cropped at the sides", 1920, 1080, Placement::crop, {0, 0, 320, 200, 240, 0, 1680, 1080}},
        {"square cropped top and bottom", 500, 500, Placement::crop, {0, 0, 320, 200, 0, 62.5, 500, 437.5}},
        {"a line stays one row", 10000, 1, Placement::fit, {0, 99, 320, 1, 0, 0, 10000, 1}},
        {"a column stays one column", 1, 10000, Placement::fit, {159, 0, 1, 200, 0, 0, 1, 10000}},
    };
    for (const auto& c : cases) {
        const ScreenGeometry g = place_on_screen(c.width, c.height, c.placement);
        EXPECT_EQ(g, c.expected) << c.name << ": got " << g.screen_x << "," << g.screen_y << " " << g.screen_width
                                 << "x" << g.screen_height << " from " << g.source_x0 << "," << g.source_y0 << "-"
                                 << g.source_x1 << "," << g.source_y1;
    }
}

std::string bytes(std::initializer_list<int> values) {
    std::string result;
    for (int v : values) result += static_cast<char>(v);
    return result;
}

TEST(PcxRowCode, RunsLiteralsAndHighBytes) {
    const struct {
        const char* name;
        std::vector<uint8_t> row;
        std::string code;
    } cases[] = {
        {"one low byte is itself", {0x05}, bytes({0x05})},
        {"BFh is still a literal", {0xBF}, bytes({0xBF})},
        {"C0h alone is a run of one", {0xC0}, bytes({0xC1, 0xC0})},
        {"FFh alone is a run of one", {0xFF}, bytes({0xC1, 0xFF})},
        {"two equal bytes are a run", {7, 7}, bytes({0xC2, 7})},
        {"different bytes stay apart", {1, 2, 3}, bytes({1, 2, 3})},
        {"63 is the longest run", std::vector<uint8_t>(63, 9), bytes({0xFF, 9})},
        {"64 is a run and a literal", std::vector<uint8_t>(64, 9), bytes({0xFF, 9, 9})},
        {"65 is two runs", std::vector<uint8_t>(65, 0xD0), bytes({0xFF, 0xD0, 0xC2, 0xD0})},
        {"mixed", {0xC0, 0xC0, 4, 0xE1, 4}, bytes({0xC2, 0xC0, 4, 0xC1, 0xE1, 4})},
    };
    for (const auto& c : cases) EXPECT_EQ(encode_pcx_row(c.row.data(), c.row.size()), c.code) << c.name;
}

// Each row decodes on its own back to itself, whichever reading of C0h a
// decoder takes: the code never holds C0h except as a run's colour.
TEST(PcxRowCode, EveryRowDecodesToItselfAndNeverCarriesC0hAsACode) {
    std::vector<uint8_t> row(320);
    for (unsigned seed = 0; seed < 200; ++seed) {
        for (size_t k = 0; k < row.size(); ++k)
            row[k] = static_cast<uint8_t>(((k * 7 + seed) / (1 + seed % 9)) * 37 % 256);
        const std::string code = encode_pcx_row(row.data(), row.size());
        std::vector<uint8_t> decoded;
        for (size_t k = 0; k < code.size(); ++k) {
            const uint8_t byte = static_cast<uint8_t>(code[k]);
            ASSERT_NE(byte, 0xC0) << "seed " << seed << " at " << k;
            if (byte > 0xC0) {
                ASSERT_LT(k + 1, code.size());
                decoded.insert(decoded.end(), byte - 0xC0u, static_cast<uint8_t>(code[++k]));
            } else {
                decoded.push_back(byte);
            }
        }
        ASSERT_EQ(decoded, row) << "seed " << seed;
    }
}

TEST(PaletteOrder, TheLeastUsedColoursTakeTheIndicesTheNoiseSpares) {
    // Colour c used c + 1 times, except colours 100..115, used once each.
    std::vector<uint8_t> pixels;
    for (int colour = 0; colour < 256; ++colour)
        pixels.insert(pixels.end(), (colour >= 100 && colour < 116) ? 1 : colour + 20, static_cast<uint8_t>(colour));
    const auto new_index_of = order_palette_by_use(pixels);
    for (int colour = 100; colour < 116; ++colour)
        EXPECT_EQ(new_index_of[colour], 16 * (colour - 100)) << "colour " << colour;
    std::set<int> taken(new_index_of.begin(), new_index_of.end());
    EXPECT_EQ(taken.size(), 256u) << "a permutation";
    // The others keep their order.
    int previous = -1;
    for (int colour = 0; colour < 256; ++colour) {
        if (colour >= 100 && colour < 116) continue;
        EXPECT_NE(new_index_of[colour] % 16, 0) << "colour " << colour;
        EXPECT_GT(new_index_of[colour], previous) << "colour " << colour;
        previous = new_index_of[colour];
    }
}

TEST(PaletteOrder, UnusedEntriesGoFirstToTheSparedIndices) {
    const struct {
        const char* name;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"one colour", std::vector<uint8_t>(64000, 0)},
        {"two colours", {0, 1, 0, 1, 1}},
        {"240 colours", [] {
             std::vector<uint8_t> p;
             for (int c = 0; c < 240; ++c) p.push_back(static_cast<uint8_t>(c));
             return p;
         }()},
    };
    for (const auto& c : cases) {
        const auto new_index_of = order_palette_by_use(c.pixels);
        for (uint8_t used : c.pixels) EXPECT_NE(new_index_of[used] % 16, 0) << c.name << ", colour " << int(used);
    }
}

TEST(PcxHeader, HasTheFieldsOfAVersionFivePictureOf320By200In256Colours) {
    const std::string header = pcx_header();
    ASSERT_EQ(header.size(), 128u);
    auto byte = [&](size_t k) { return static_cast<uint8_t>(header[k]); };
    auto word = [&](size_t k) { return byte(k) | (byte(k + 1) << 8); };
    const struct {
        const char* field;
        int value, expected;
    } fields[] = {
        {"manufacturer", byte(0), 0x0A}, {"version", byte(1), 5},       {"encoding", byte(2), 1},
        {"bits a pixel", byte(3), 8},    {"x min", word(4), 0},         {"y min", word(6), 0},
        {"x max", word(8), 319},         {"y max", word(10), 199},      {"horizontal dpi", word(12), 72},
        {"vertical dpi", word(14), 60},  {"reserved", byte(64), 0},     {"planes", byte(65), 1},
        {"bytes a line", word(66), 320}, {"palette info", word(68), 1},
    };
    for (const auto& f : fields) EXPECT_EQ(f.value, f.expected) << f.field;
    EXPECT_TRUE(std::all_of(header.begin() + 74, header.end(), [](char c) { return c == 0; })) << "filler";
}

TEST(DacLevels, EachSnappedComponentShowsItsLevelExactly) {
    for (int component = 0; component < 256; ++component) {
        const uint8_t snapped = snap_to_dac(static_cast<uint8_t>(component));
        EXPECT_EQ(dac_level_of(snapped), component >> 2) << component;
        EXPECT_EQ(snapped, ((component >> 2) << 2) | (component >> 6)) << component;
    }
    EXPECT_EQ(component_of_dac_level(0), 0);
    EXPECT_EQ(component_of_dac_level(63), 255);
}

// The title picture prints codewords; they must be the program's own.
TEST(TitleCodewords, AreThoseTheProgramEncodes) {
    for (int data = 0; data < 256; ++data)
        EXPECT_EQ(ecc16pictures::codeword_of(static_cast<uint8_t>(data)), ENCODEBYTE(0xE8, static_cast<uint8_t>(data)))
            << data;
}

}  // namespace
