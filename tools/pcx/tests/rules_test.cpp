// The converter's pure rules, case by case: where a picture goes on the 4:3
// screen, the run-length code of a row, the palette order that spares the
// least-used colours from the noise, the header, the DAC levels, the
// codewords that the title picture shows, and the binary pgm and ppm reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "CODE/code.h"
#include "../../pictures/codeword.h"
#include "pcx_rules.h"
#include "pnm.h"
#include "recorded_pixels.h"

namespace {

using namespace ecc16pcx;

// The 320 by 200 dots fill a 4:3 screen, so a dot is not square and sizes follow from proportions.
// A 1920 by 1080 picture fitted to the full width needs 200 * (4/3) / (16/9) = 150 rows, and the
// 50 left over become 25 above and 25 below. A source of exactly 320 by 200 is a case of its own:
// it fills the screen, while 1600 by 1000, of the same proportions, gets bars.
TEST(ScreenGeometry, KeepsTheShapeOfThePictureOnTheFourByThreeScreen) {
    const struct {
        const char* name;
        int width, height;
        Placement placement;
        // Corner and size on the screen, then two opposite corners in the source. Cropping 1920 by
        // 1080 keeps 1080 * 4/3 = 1440 columns, from (1920 - 1440) / 2 = 240 to 1680. Source edges
        // may be fractions: the square keeps 375 of its 500 rows, which leaves 62.5 at either end.
        ScreenGeometry expected;
    } cases[] = {
        {"made for the screen", 320, 200, Placement::FIT, {0, 0, 320, 200, 0, 0, 320, 200}},
        {"made for the screen, crop", 320, 200, Placement::CROP, {0, 0, 320, 200, 0, 0, 320, 200}},
        {"4:3 fills it", 640, 480, Placement::FIT, {0, 0, 320, 200, 0, 0, 640, 480}},
        {"4:3 tiny", 4, 3, Placement::CROP, {0, 0, 320, 200, 0, 0, 4, 3}},
        {"16:9 between bars", 1920, 1080, Placement::FIT, {0, 25, 320, 150, 0, 0, 1920, 1080}},
        {"16:10 between bars", 1600, 1000, Placement::FIT, {0, 16, 320, 167, 0, 0, 1600, 1000}},
        {"square between side bars", 500, 500, Placement::FIT, {40, 0, 240, 200, 0, 0, 500, 500}},
        {"portrait", 300, 600, Placement::FIT, {100, 0, 120, 200, 0, 0, 300, 600}},
        {"16:9 cropped at the sides", 1920, 1080, Placement::CROP, {0, 0, 320, 200, 240, 0, 1680, 1080}},
        {"square cropped top and bottom", 500, 500, Placement::CROP, {0, 0, 320, 200, 0, 62.5, 500, 437.5}},
        {"a line stays one row", 10000, 1, Placement::FIT, {0, 99, 320, 1, 0, 0, 10000, 1}},
        {"a column stays one column", 1, 10000, Placement::FIT, {159, 0, 1, 200, 0, 0, 1, 10000}},
    };
    for (const auto& c : cases) {
        // Places on the screen are whole dots. The 166.7 rows of the 16:10 picture become 167,
        // with 16 rows above and 17 below, and a side that would round to 0 is held at 1.
        const ScreenGeometry g = place_on_screen(c.width, c.height, c.placement);
        EXPECT_EQ(g, c.expected) << c.name << ": got " << g.screen_x << "," << g.screen_y << " " << g.screen_width
                                 << "x" << g.screen_height << " from " << g.source_x0 << "," << g.source_y0 << "-"
                                 << g.source_x1 << "," << g.source_y1;
    }
}

// Appends byte by byte, so a zero byte stays in the string, where a C string literal would end at
// it.
std::string bytes(std::initializer_list<int> values) {
    std::string result;
    for (int v : values) result += static_cast<char>(v);
    return result;
}

// A code byte above C0h means a run of (byte - C0h) copies of the byte after it, so FFh, a run of
// 63, is the longest. A colour of C0h or more cannot stand for itself and costs two bytes even
// when alone. 65 pixels of D0h therefore split into 63 + 2, or FFh D0h C2h D0h, while the 64th
// pixel of colour 9 is small enough to be a plain literal.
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
        // The divisor 1 + seed % 9 sets how fast the colour changes. With divisors up to 7
        // neighbouring pixels always differ; with 8 and 9 some quotients come twice in a row. For
        // seed 8, pixels 4 and 5 both give 36 / 9 = 43 / 9 = 4 and so the same colour, 4 * 37 =
        // 148.
        for (size_t k = 0; k < row.size(); ++k)
            row[k] = static_cast<uint8_t>(((k * 7 + seed) / (1 + seed % 9)) * 37 % 256);
        const std::string code = encode_pcx_row(row.data(), row.size());
        std::vector<uint8_t> decoded;
        for (size_t k = 0; k < code.size(); ++k) {
            const uint8_t byte = static_cast<uint8_t>(code[k]);
            // Only bytes in code position reach this check, since the run branch below steps over
            // its colour byte, which may well be C0h.
            ASSERT_NE(byte, 0xC0) << "seed " << seed << " at " << k;
            if (byte > 0xC0) {
                // A run needs its colour byte; without this check a code that ends on a run byte
                // would be read past its end.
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
    // Colour c gets c + 20 pixels, so even colour 0 has 20, and the sixteen colours with a single
    // pixel are clearly the least used.
    for (int colour = 0; colour < 256; ++colour)
        pixels.insert(pixels.end(), (colour >= 100 && colour < 116) ? 1 : colour + 20, static_cast<uint8_t>(colour));
    const auto new_index_of = order_palette_by_use(pixels);
    // The spared indices are the multiples of 16, handed out in colour order: 100 goes to 0, 101
    // to 16, and 115 to 240.
    for (int colour = 100; colour < 116; ++colour)
        EXPECT_EQ(new_index_of[colour], 16 * (colour - 100)) << "colour " << colour;
    // A set drops duplicates, so 256 members mean that no two colours share a new index.
    std::set<int> taken(new_index_of.begin(), new_index_of.end());
    EXPECT_EQ(taken.size(), 256u) << "a permutation";
    // The others keep their order.
    int previous = -1;
    // With the multiples of 16 gone, the remaining colours must climb through the indices between
    // them: colours 0 to 14 take 1 to 15, and colour 15 skips 16 and takes 17. Starting from -1
    // lets the first comparison pass for any index.
    for (int colour = 0; colour < 256; ++colour) {
        if (colour >= 100 && colour < 116) continue;
        EXPECT_NE(new_index_of[colour] % 16, 0) << "colour " << colour;
        EXPECT_GT(new_index_of[colour], previous) << "colour " << colour;
        previous = new_index_of[colour];
    }
}

// While at most 240 colours are in use, at least 16 entries are free to fill the multiples of 16,
// so no used colour may land there. The last case sits exactly on that limit, with colours 240 to
// 255 unused. Even colour 0, whose own index is a multiple of 16, has to move.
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
        // The cast to int makes the message show a number; a uint8_t would print as a character.
        for (uint8_t used : c.pixels) EXPECT_NE(new_index_of[used] % 16, 0) << c.name << ", colour " << int(used);
    }
}

TEST(PcxHeader, HasTheFieldsOfAVersionFivePictureOf320By200In256Colours) {
    const std::string header = pcx_header();
    // Stops the test on a wrong size, because the reads below go by fixed offsets.
    ASSERT_EQ(header.size(), 128u);
    // The cast keeps bytes of 80h and more from turning negative where char is signed.
    auto byte = [&](size_t k) { return static_cast<uint8_t>(header[k]); };
    // Words are stored low byte first: 320 is 40h at offset 66 and 01h at offset 67.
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

// The DAC has 64 levels, so the low two bits of a component are lost. Snapping fills them with the
// top two bits instead: 200 has level 50, and (50 << 2) | (200 >> 6) = 200 | 3 = 203, which still
// gives level 50. This way level 0 becomes 0 and level 63 becomes 252 | 3 = 255, the full range.
TEST(DacLevels, EachSnappedComponentShowsItsLevelExactly) {
    for (int component = 0; component < 256; ++component) {
        const uint8_t snapped = snap_to_dac(static_cast<uint8_t>(component));
        EXPECT_EQ(dac_level_from_8bit(snapped), component >> 2) << component;
        EXPECT_EQ(snapped, ((component >> 2) << 2) | (component >> 6)) << component;
    }
    EXPECT_EQ(dac_level_to_8bit(0), 0);
    EXPECT_EQ(dac_level_to_8bit(63), 255);
}

// The table gives what the formula gives: at every 1024th float from 0 to 1,
// at each side of every change of byte, and beyond the range.
TEST(SrgbBytes, TheTableGivesWhatTheFormulaGives) {
    const float one = 1.0f;
    uint32_t bits_of_one;
    std::memcpy(&bits_of_one, &one, sizeof bits_of_one);
    // For floats from 0 up, a larger bit pattern is a larger value, so counting through the
    // patterns walks from 0 to 1 in rising order, with many steps among the small values. The
    // std::min holds the counter at 1.0, which is why the loop has to leave by the break once 1.0
    // itself is tested.
    for (uint32_t bits = 0;; bits = std::min(bits + 1024, bits_of_one)) {
        float linear;
        std::memcpy(&linear, &bits, sizeof linear);
        ASSERT_EQ(srgb_byte_of_linear(linear), srgb_byte_of_linear_by_formula(linear)) << linear;
        if (bits == bits_of_one) break;
    }
    for (int byte = 1; byte < 256; ++byte) {
        // The change lies where the formula first gives this byte.
        float low = 0.0f, high = 1.0f;
        // Bisection: low keeps giving less than this byte, high at least this byte. Forty halvings
        // are more than the precision of a float needs, so the two end as neighbours around the
        // change.
        for (int k = 0; k < 40; ++k) {
            const float middle = (low + high) / 2;
            (srgb_byte_of_linear_by_formula(middle) < byte ? low : high) = middle;
        }
        // Starts one float below low and ends one above high, so both sides of the change are
        // compared.
        for (float linear = std::nextafter(low, -1.0f), end = std::nextafter(high, 2.0f); linear <= end;
             linear = std::nextafter(linear, 2.0f))
            ASSERT_EQ(srgb_byte_of_linear(linear), srgb_byte_of_linear_by_formula(linear)) << byte << " at " << linear;
    }
    for (float odd : {-1.0f, -0.0f, 1.5f, INFINITY, -INFINITY, NAN})
        EXPECT_EQ(srgb_byte_of_linear(odd), srgb_byte_of_linear_by_formula(odd)) << odd;
    // Two pixels of three values become two of four, with an alpha of 255 added to each. NaN gives
    // 0, and 2.0 is clipped to 255.
    EXPECT_EQ(srgb_rgba_of_linear_rgb({0.0f, 0.5f, 1.0f, 0.2f, NAN, 2.0f}),
              (std::vector<uint8_t>{0, 188, 255, 255, 124, 0, 255, 255}));
}

// The title picture prints codewords; they must be the program's own.
TEST(TitleCodewords, AreThoseTheProgramEncodes) {
    // codeword_of takes its pattern from the search, run once on first use, while the right side
    // names E8h outright. The two agree over all 256 bytes only if the search settles on a pattern
    // that encodes as E8h does.
    for (int data = 0; data < 256; ++data)
        EXPECT_EQ(ecc16pictures::codeword_of(static_cast<uint8_t>(data)), ENCODEBYTE(0xE8, static_cast<uint8_t>(data)))
            << data;
}

// Every depth and header form of binary pgm and ppm, and every way one can
// be broken. Samples come back scaled to 16 bits, grey spread to three.
TEST(PnmReader, EveryDepthAndEveryBrokenHeader) {
    const struct {
        const char* name;
        std::string file;
        std::string problem;          // empty when it reads
        int width, height;
        // Samples are scaled by 65535 / maximum and rounded to nearest: 512 of 1023 is 32799.53
        // and becomes 32800. With a maximum of 255 the factor is exactly 257, so 10 becomes 2570.
        // Broken files leave the size and the samples out, as they are never compared.
        std::vector<uint16_t> rgb;    // red, green, blue a pixel
    } cases[] = {
        {"pgm of 8 bits", std::string("P5 2 1 255\n") + bytes({0, 255}), "", 2, 1, {0, 0, 0, 65535, 65535, 65535}},
        {"pgm of 16 bits, most significant byte first", std::string("P5\n1 1\n65535\n") + bytes({0x12, 0x34}), "",
         1, 1, {0x1234, 0x1234, 0x1234}},
        {"ppm of 8 bits", std::string("P6 1 1 255 ") + bytes({1, 128, 254}), "", 1, 1, {257, 128 * 257, 254 * 257}},
        {"ppm of 16 bits", std::string("P6 1 1 65535\n") + bytes({0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00}), "", 1, 1,
         {65535, 1, 0x8000}},
        {"maximum 1", std::string("P5 2 1 1\n") + bytes({0, 1}), "", 2, 1, {0, 0, 0, 65535, 65535, 65535}},
        {"maximum 1023 takes two bytes and is scaled", std::string("P5 2 1 1023\n") + bytes({0x03, 0xFF, 0x02, 0x00}),
         "", 2, 1, {65535, 65535, 65535, 32800, 32800, 32800}},
        {"a sample above the maximum is the maximum", std::string("P5 1 1 100\n") + bytes({200}), "", 1, 1,
         {65535, 65535, 65535}},
        {"comments and every kind of space", std::string("P5#c\n\t2 # width\r1\f\v255\n") + bytes({10, 20}), "", 2,
         1, {2570, 2570, 2570, 5140, 5140, 5140}},
        {"bytes after the raster are left", std::string("P5 1 1 255\n") + bytes({7}) + "P5 1 1 255\n", "", 1, 1,
         {1799, 1799, 1799}},
        {"raster cut short", std::string("P6 2 1 255\n") + bytes({1, 2, 3, 4, 5}), "pgm or ppm cut short"},
        {"16-bit raster cut short", std::string("P5 2 1 65535\n") + bytes({1, 2, 3}), "pgm or ppm cut short"},
        {"no raster", "P5 1 1 255", "pgm or ppm header not readable"},
        {"no height", "P5 1 ", "pgm or ppm header not readable"},
        {"a letter for the width", "P5 x 1 255\n", "pgm or ppm header not readable"},
        {"width of 0", "P5 0 1 255\n", "pgm or ppm of no pixels"},
        {"maximum 0", "P5 1 1 0\n", "pgm or ppm maximum value not from 1 to 65535"},
        {"maximum 65536", "P5 1 1 65536\n", "pgm or ppm maximum value not from 1 to 65535"},
        {"a width beyond any picture", "P5 99999999999999999999 1 255\n", "pgm or ppm header not readable"},
        {"a comment to the end", "P5 1 1 #", "pgm or ppm header not readable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The broken files must pass this check too, so that their fault is reported by the
        // reading and not by the signature.
        ASSERT_TRUE(looks_like_pnm(c.file));
        PnmHeader header;
        std::string problem = read_pnm_header(c.file, header);
        pcx_test::RecordedPixels pixels(header.width, header.height);
        // The raster is read only after a good header, and either step may supply the problem that
        // is compared next.
        if (problem.empty()) problem = decode_pnm(c.file, header, pixels);
        EXPECT_EQ(problem, c.problem);
        if (!c.problem.empty()) continue;
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(pixels.missing() + pixels.repeated + pixels.outside, 0);
        const std::vector<uint16_t>& rgba = pixels.rgba;
        // Three expected samples stand against four stored ones, so the two pixels of the first
        // case need 6 / 3 * 4 = 8. A wrong size stops here, before the loop indexes by it.
        ASSERT_EQ(rgba.size(), c.rgb.size() / 3 * 4);
        for (size_t k = 0; k < c.rgb.size() / 3; ++k) {
            EXPECT_EQ(std::vector<uint16_t>(&rgba[4 * k], &rgba[4 * k + 3]),
                      std::vector<uint16_t>(&c.rgb[3 * k], &c.rgb[3 * k + 3])) << "pixel " << k;
            EXPECT_EQ(rgba[4 * k + 3], 65535) << "opaque";
        }
    }
    // The plain-text and bitmap forms are refused, and so is the right signature with nothing or a
    // letter after it. A comment sign straight after it is accepted, as the "P5#c" case above
    // shows.
    for (const char* other : {"P3 1 1 255\n1 2 3\n", "P4 1 1\n", "P7\n", "P5", "P5x", "\x89PNG"})
        EXPECT_FALSE(looks_like_pnm(other)) << other;
}

}  // namespace
