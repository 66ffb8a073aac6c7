// ecc16-pcx run as a user runs it, on pictures the tests make: each result
// read three ways (the program's own LOADPCX, ImageMagick, and a strict
// reader of the format) to the same pixels and palette; the expected
// pixels for plain cases; the options; the input formats; every bad input
// ending with status 1, one message and no file left behind; and the two
// pictures that the build ships.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "pcx_test_support.h"
#include "picture_files.h"

namespace {

using namespace pcx_test;

// The VGA DAC keeps six bits of a component, and a level is widened to eight bits by repeating its
// top two bits at the bottom. A component passes only if that round trip returns it: A2h gives A0h
// | 2 = A2h and passes, while 200 (C8h) gives C8h | 3 = CBh and fails.
bool shows_its_dac_level_exactly(uint8_t component) {
    return component == (((component >> 2) << 2) | (component >> 6));
}

// Reads the file all three ways, checks that they agree and that the
// palette is in DAC levels, and returns the picture.
Indexed read_three_ways(const std::string& path, const TemporaryFolder& scratch) {
    // The checks here are EXPECTs because an ASSERT cannot be used in a function that returns a
    // value; the caller gets the picture even after a mismatch.
    const Indexed strict = decode_strictly(read_file(path));
    const Indexed loaded = load_with_loadpcx(path);
    EXPECT_EQ(loaded.messages, "");
    EXPECT_EQ(loaded.pixels, strict.pixels) << "LOADPCX and the strict reader differ";
    EXPECT_EQ(loaded.palette, strict.palette);
    // ImageMagick's result is compared as colours, so a difference in index numbers alone would
    // not show here; the comparison of pixels above covers the indexes.
    EXPECT_EQ(decode_with_imagemagick(path, scratch), loaded.rgb()) << "ImageMagick and LOADPCX differ";
    EXPECT_TRUE(std::all_of(loaded.palette.begin(), loaded.palette.end(), shows_its_dac_level_exactly));
    return loaded;
}

// Points at the three bytes of pixel (x, y) in rows of WIDTH pixels: with 320 to a row, (5, 2)
// starts at (2 * 320 + 5) * 3 = 1935. The pointer is good only while the vector lives, so callers
// hold the result of rgb() in a local variable first.
const uint8_t* rgb_at(const std::vector<uint8_t>& rgb, int x, int y) { return &rgb[(y * WIDTH + x) * 3]; }

// The greatest distance over red, green and blue, so 0 means the same colour and a limit applies
// to every component. The bytes are promoted to int before the subtraction, which lets the
// difference go negative without wrapping.
int largest_difference(const uint8_t* a, const uint8_t* b) {
    int largest = 0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a[c] - b[c]));
    return largest;
}

// Colours whose 8-bit components the DAC shows exactly.
constexpr uint8_t TEAL[] = {0x04, 0xA2, 0x92}, AMBER[] = {0xFF, 0xB6, 0x10};

// One conversion and what its result must look like. The options are put before the file names on
// the command line, and check runs on the picture only after the three readers have been compared.
struct PictureCase {
    const char* name;
    Rgba picture;
    std::string options;
    std::function<void(const Indexed&)> check;
};

// The checks compare exactly where the source uses TEAL, AMBER or black, since those survive the
// reduction to DAC levels unchanged; other colours need a tolerance. An ASSERT inside a check
// leaves only that lambda, so the remaining cases still run.
std::vector<PictureCase> picture_cases() {
    std::vector<PictureCase> cases;
    cases.push_back({"checkerboard made for the screen",
                     make_picture(320, 200, [](Rgba& p, int x, int y) {
                         // Squares of 8 pixels: (0, 0) has the sum 0 and is amber, (8, 0) has the
                         // sum 1 and is teal. The picture already has the size of the screen, so
                         // no scaling may blend the edges and the check can demand every pixel
                         // exactly.
                         const uint8_t* c = ((x / 8 + y / 8) % 2) ? TEAL : AMBER;
                         p.set(x, y, c[0], c[1], c[2]);
                     }),
                     "", [](const Indexed& result) {
                         const std::vector<uint8_t> rgb = result.rgb();
                         for (int y = 0; y < HEIGHT; ++y)
                             for (int x = 0; x < WIDTH; ++x) {
                                 const uint8_t* expected = ((x / 8 + y / 8) % 2) ? TEAL : AMBER;
                                 ASSERT_EQ(largest_difference(rgb_at(rgb, x, y), expected), 0) << x << "," << y;
                             }
                         const std::set<uint8_t> used(result.pixels.begin(), result.pixels.end());
                         // Two source colours must take two palette entries: a third index would
                         // mean that dithering or rounding had added a colour.
                         EXPECT_EQ(used.size(), 2u);
                         // Multiples of 16 are the indexes that the damage does not show on, so a
                         // picture with so few colours must stay clear of them. The cast to int
                         // prints the index as a number instead of a character.
                         for (uint8_t index : used) EXPECT_NE(index % 16, 0) << int(index);
                     }});
    cases.push_back({"one colour", make_picture(640, 480, [](Rgba& p, int x, int y) { p.set(x, y, 200, 100, 50); }),
                     "", [](const Indexed& result) {
                         const std::set<uint8_t> used(result.pixels.begin(), result.pixels.end());
                         // A flat picture must stay flat: dithering between two neighbouring
                         // colours to imitate the exact one would give two indexes. The ASSERT
                         // also guards the dereference of begin() below.
                         ASSERT_EQ(used.size(), 1u);
                         const uint8_t index = *used.begin();
                         EXPECT_NE(index % 16, 0);
                         const uint8_t source[] = {200, 100, 50};
                         // This colour is not a DAC level, so it cannot come back exactly. Keeping
                         // the top six bits of 200, 100 and 50 gives 203, 101 and 48, which are 3,
                         // 1 and 2 away; hence the limit of 3.
                         EXPECT_LE(largest_difference(&result.palette[3 * index], source), 3);
                     }});
    // Red across, green down: 800 x 600 colours, far more than 256.
    cases.push_back({"a gradient of many colours",
                     make_picture(800, 600, [](Rgba& p, int x, int y) {
                         // Dividing by 799 and 599, the last column and row, makes both ramps run
                         // from 0 to exactly 255.
                         p.set(x, y, static_cast<uint8_t>(x * 255 / 799), static_cast<uint8_t>(y * 255 / 599), 96);
                     }),
                     "", [](const Indexed& result) {
                         // Dithered, so compare 8x8 blocks with the gradient there. The
                         // palette cannot reach the gradient's far corners exactly.
                         const std::vector<uint8_t> rgb = result.rgb();
                         // Two measures with separate limits: the mean catches a shift of the
                         // whole picture, the largest catches one bad block that the mean would
                         // hide.
                         double total_error = 0, largest_error = 0;
                         int measures = 0;
                         for (int block_y = 0; block_y < HEIGHT; block_y += 8)
                             for (int block_x = 0; block_x < WIDTH; block_x += 8) {
                                 double sum[3] = {0, 0, 0};
                                 for (int y = block_y; y < block_y + 8; ++y)
                                     for (int x = block_x; x < block_x + 8; ++x)
                                         for (int c = 0; c < 3; ++c) sum[c] += rgb_at(rgb, x, y)[c];
                                 // The gradient at the middle of the block, hence the 4 added to
                                 // each corner: the first block expects red 4 * 255 / 320 = 3.19
                                 // and the last, at 312, expects 251.8. Blue is 96 throughout.
                                 const double expected[3] = {(block_x + 4) * 255.0 / 320, (block_y + 4) * 255.0 / 200, 96};
                                 for (int c = 0; c < 3; ++c) {
                                     // A block has 8 * 8 = 64 pixels, so this compares its average
                                     // colour, in which the dither pattern evens out.
                                     const double error = std::fabs(sum[c] / 64 - expected[c]);
                                     total_error += error;
                                     largest_error = std::max(largest_error, error);
                                     ++measures;
                                 }
                             }
                         // The divisor is 40 * 25 blocks times 3 components, 3000 measures in all.
                         EXPECT_LT(total_error / measures, 2.0);
                         EXPECT_LT(largest_error, 12.0);
                     }});
    // One colour throughout, so scaling cannot change it and any other colour in a result comes
    // from the bars or from a wrong crop. Both the fit and the crop case use this picture.
    const auto solid_16_by_9 = make_picture(1280, 720, [](Rgba& p, int x, int y) { p.set(x, y, TEAL[0], TEAL[1], TEAL[2]); });
    cases.push_back({"16:9 between black bars", solid_16_by_9, "--fit", [](const Indexed& result) {
                         const std::vector<uint8_t> rgb = result.rgb();
                         const uint8_t black[] = {0, 0, 0};
                         for (int y = 0; y < HEIGHT; ++y) {
                             const bool bar = y < 25 || y >= 175;
                             for (int x = 0; x < WIDTH; ++x)
                                 ASSERT_EQ(largest_difference(rgb_at(rgb, x, y), bar ? black : TEAL), 0) << x << "," << y;
                         }
                     }});
    // The same source as above with the other option: no pixel may be black now, the edges
    // included.
    cases.push_back({"16:9 cropped to fill the screen", solid_16_by_9, "--crop", [](const Indexed& result) {
                         const std::vector<uint8_t> rgb = result.rgb();
                         for (int k = 0; k < PIXELS; ++k)
                             ASSERT_EQ(largest_difference(&rgb[3 * k], TEAL), 0) << k;
                     }});
    // The middle of a wide picture is kept whole, its sides are cut (the
    // filter reaches a pixel's width beyond the edges).
    cases.push_back({"crop keeps the middle", make_picture(1600, 600, [](Rgba& p, int x, int y) {
                         // At a height of 600 a 4:3 cut is 800 wide, so columns 400 to 1199 of the
                         // 1600 stay. Exactly those are teal and the rest is red, so a cut that is
                         // off centre or too wide brings red into the result.
                         const bool side = x < 400 || x >= 1200;
                         p.set(x, y, side ? 255 : TEAL[0], side ? 0 : TEAL[1], side ? 0 : TEAL[2]);
                     }), "--crop", [](const Indexed& result) {
                         const std::vector<uint8_t> rgb = result.rgb();
                         for (int y = 0; y < HEIGHT; ++y)
                             for (int x = 2; x < WIDTH - 2; ++x)
                                 ASSERT_EQ(largest_difference(rgb_at(rgb, x, y), TEAL), 0) << x << "," << y;
                     }});
    cases.push_back({"transparent parts are black", make_picture(640, 480, [](Rgba& p, int x, int y) {
                         // The right half keeps amber under an alpha of 0, so a converter that
                         // ignored the alpha would show amber there instead of black.
                         p.set(x, y, AMBER[0], AMBER[1], AMBER[2], x < 320 ? 255 : 0);
                     }), "", [](const Indexed& result) {
                         const std::vector<uint8_t> rgb = result.rgb();
                         const uint8_t black[] = {0, 0, 0};
                         for (int y = 0; y < HEIGHT; ++y)
                             for (int x = 0; x < WIDTH; ++x) {
                                 // The edge at column 320 of 640 falls on column 160 of the
                                 // screen. Columns 155 to 164 are left unchecked because the
                                 // scaling filter mixes amber and black there.
                                 if (x < 155) ASSERT_EQ(largest_difference(rgb_at(rgb, x, y), AMBER), 0) << x << "," << y;
                                 if (x >= 165) ASSERT_EQ(largest_difference(rgb_at(rgb, x, y), black), 0) << x << "," << y;
                             }
                     }});
    return cases;
}

// Each case goes through the same two file names. The status is therefore asserted before the
// result is read: after a failed run, out.pcx could still be the picture of the case before.
TEST(Converter, PicturesLoadThroughLoadpcxAsExpectedAndImageMagickReadsThemAlike) {
    TemporaryFolder folder;
    for (const PictureCase& c : picture_cases()) {
        SCOPED_TRACE(c.name);
        write_png(folder / "in.png", c.picture);
        // The paths are quoted for the shell, but the options are not, so that they split into
        // words and an empty string adds no argument.
        const CommandResult result = run_converter(c.options + " '" + (folder / "in.png") + "' '" + (folder / "out.pcx") + "'", folder);
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        c.check(read_three_ways(folder / "out.pcx", folder));
    }
}

// Changes of colour index along the rows: dithering scatters them.
size_t changes_along_rows(const Indexed& picture) {
    size_t changes = 0;
    // Starting at x = 1 compares each pixel with its left neighbour in the same row, so the end of
    // one row is never compared with the start of the next. Each comparison adds 0 or 1, at most
    // 319 for a row of 320.
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 1; x < WIDTH; ++x) changes += picture.pixels[y * WIDTH + x] != picture.pixels[y * WIDTH + x - 1];
    return changes;
}

// The same ramp is converted with and without dithering, and the numbers of index changes are
// compared. No exact pixels are expected, so the test does not depend on the details of the dither
// pattern.
TEST(Converter, DithersUnlessToldNot) {
    TemporaryFolder folder;
    // A slow grey ramp, finer than 256 steps in linear light can show.
    write_png(folder / "ramp.png", make_picture(640, 480, [](Rgba& p, int x, int y) {
                  // The values run from 40 to 40 + 39 + 7 = 86, and blue goes up to 2 higher, so
                  // nothing wraps.
                  const uint8_t v = static_cast<uint8_t>(40 + x / 16 + y / 60);
                  p.set(x, y, v, v, static_cast<uint8_t>(v + x % 3));
              }));
    ASSERT_EQ(run_converter("'" + (folder / "ramp.png") + "' '" + (folder / "dithered.pcx") + "'", folder).status, 0);
    ASSERT_EQ(run_converter("--no-dither '" + (folder / "ramp.png") + "' '" + (folder / "plain.pcx") + "'", folder).status, 0);
    const Indexed dithered = read_three_ways(folder / "dithered.pcx", folder);
    const Indexed plain = read_three_ways(folder / "plain.pcx", folder);
    // The added 1000 makes the test mean something when the plain picture has hardly any changes:
    // with none at all, a single changed pixel would otherwise pass as dithering.
    EXPECT_GT(changes_along_rows(dithered), 2 * changes_along_rows(plain) + 1000);
}

// The lossless formats are held to the strictest test, an output file equal byte for byte to the
// one made from the png. Only the jpeg is compared with a tolerance.
TEST(Converter, ReadsEveryInputFormatToTheSamePicture) {
    TemporaryFolder folder;
    // Two colours only, so the gif, which has at most 256, holds the picture without loss and can
    // be among the exact comparisons.
    const Rgba picture = make_picture(160, 120, [](Rgba& p, int x, int y) {
        const uint8_t* c = ((x / 10) % 2 == (y / 10) % 2) ? TEAL : AMBER;
        p.set(x, y, c[0], c[1], c[2]);
    });
    write_png(folder / "in.png", picture);
    ASSERT_TRUE(stbi_write_bmp((folder / "in.bmp").c_str(), picture.width, picture.height, 4, picture.bytes.data()));
    ASSERT_TRUE(stbi_write_tga((folder / "in.tga").c_str(), picture.width, picture.height, 4, picture.bytes.data()));
    ASSERT_TRUE(stbi_write_jpg((folder / "in.jpg").c_str(), picture.width, picture.height, 4, picture.bytes.data(), 100));
    ASSERT_EQ(run("convert '" + (folder / "in.png") + "' '" + (folder / "in.gif") + "'", folder).status, 0);
    // The PNG64: prefix makes ImageMagick write 16 bits a channel; without it, it may choose a
    // smaller depth that holds the same picture.
    ASSERT_EQ(run("convert '" + (folder / "in.png") + "' -depth 16 'PNG64:" + (folder / "in16.png") + "'", folder).status, 0);
    ASSERT_EQ(run("convert '" + (folder / "in.png") + "' -depth 8 '" + (folder / "in.ppm") + "'", folder).status, 0);
    ASSERT_EQ(run("convert '" + (folder / "in.png") + "' -depth 16 '" + (folder / "in16.ppm") + "'", folder).status, 0);
    // The header's greatest value proves that the file really has 16-bit samples; otherwise the
    // 16-bit case could pass while testing 8 bits again.
    ASSERT_NE(read_file(folder / "in16.ppm").find("\n65535\n"), std::string::npos) << "a ppm of 16 bits";

    // The umask is set in the same shell that starts the converter, so the expected mode does not
    // depend on the caller: 0666 without 022 is 0644. A file left with the 0600 that mkstemp gives
    // would fail the check below.
    ASSERT_EQ(run("umask 022; '" ECC16_PCX "' '" + (folder / "in.png") + "' '" + (folder / "png.pcx") + "'", folder).status, 0);
    struct stat status;
    ASSERT_EQ(stat((folder / "png.pcx").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "the permissions of any new file";
    const std::string from_png = read_file(folder / "png.pcx");
    // Each input gets an output name of its own, such as in.bmp.pcx, so no comparison can read the
    // result of another format.
    for (const char* input : {"in.bmp", "in.tga", "in.gif", "in16.png", "in.ppm", "in16.ppm"}) {
        SCOPED_TRACE(input);
        const std::string output = folder / (std::string(input) + ".pcx");
        const CommandResult result = run_converter("'" + (folder / input) + "' '" + output + "'", folder);
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(read_file(output), from_png);
    }
    // Grey pictures, in pgm of 8 and 16 bits as in png.
    write_png(folder / "grey.png", make_picture(160, 120, [](Rgba& p, int x, int y) {
                  // x + y reaches 159 + 119 = 278, which the cast wraps to 22. That does no harm,
                  // since the pgm files are made from this same png.
                  const uint8_t v = static_cast<uint8_t>(x + y);
                  p.set(x, y, v, v, v);
              }));
    ASSERT_EQ(run_converter("'" + (folder / "grey.png") + "' '" + (folder / "grey.pcx") + "'", folder).status, 0);
    for (const char* depth : {"8", "16"}) {
        SCOPED_TRACE(std::string("pgm of ") + depth + " bits");
        const std::string pgm = folder / (std::string("grey") + depth + ".pgm");
        ASSERT_EQ(run("convert '" + (folder / "grey.png") + "' -depth " + depth + " '" + pgm + "'", folder).status, 0);
        const CommandResult result = run_converter("'" + pgm + "' '" + pgm + ".pcx'", folder);
        ASSERT_EQ(result.status, 0) << result.errors;
        // Equal bytes for both depths mean that 16-bit samples were scaled to the same 8-bit greys
        // as those of the png.
        EXPECT_EQ(read_file(pgm + ".pcx"), read_file(folder / "grey.pcx"));
    }
    // A JPEG is lossy: near the same picture.
    ASSERT_EQ(run_converter("'" + (folder / "in.jpg") + "' '" + (folder / "jpg.pcx") + "'", folder).status, 0);
    // The lossy result still has to be a well-formed PCX file, so it passes the three readers
    // before its colours are compared.
    const std::vector<uint8_t> jpeg_rgb = read_three_ways(folder / "jpg.pcx", folder).rgb();
    const std::vector<uint8_t> png_rgb = read_three_ways(folder / "png.pcx", folder).rgb();
    double difference = 0;
    for (size_t k = 0; k < png_rgb.size(); ++k) difference += std::abs(jpeg_rgb[k] - png_rgb[k]);
    // The mean over all components, which allows larger errors at the edges of the squares, where
    // JPEG rings, as long as the areas between stay close.
    EXPECT_LT(difference / png_rgb.size(), 3.0);
}

// The names are sorted because readdir promises no order and the tests compare whole lists. A
// folder that cannot be opened gives an empty list, like an empty folder, and subfolders appear by
// name without their contents.
std::vector<std::string> folder_entries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str())) {
        while (dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// lstat looks at the link itself, where stat would follow it and describe the target. A path that
// does not exist is not a link.
bool is_link(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Only the type bits, for comparison with S_IFCHR or S_IFIFO; a link is not followed. A missing
// path gives 0, which equals neither, so a vanished file fails the comparison.
mode_t file_type(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

uint32_t big_endian_at(const std::string& bytes, size_t k) {
    uint32_t value = 0;
    // The cast to uint8_t matters where char is signed: a byte such as FFh would otherwise become
    // -1 and set all the higher bits. The bytes 00 00 01 2C give 300.
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[k + i]);
    return value;
}

// The inverse of big_endian_at, highest byte first: 12000 becomes 00 00 2E E0.
std::string big_endian(uint32_t value) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
    return bytes;
}

// The png with other dimensions in its header (refused by their size
// before any decoder reads the chunk's CRC).
std::string png_declaring(const std::string& png, uint32_t width, uint32_t height) {
    // Eight bytes of signature, four of chunk length and four of the name IHDR come first, so the
    // width is at 16 and the height at 20. Everything from 24 on stays as it was.
    return png.substr(0, 16) + big_endian(width) + big_endian(height) + png.substr(24);
}

// A jpeg whose frame header declares other dimensions.
std::string jpeg_declaring(const std::string& jpeg, uint16_t width, uint16_t height) {
    // Finds the baseline frame marker, which the jpeg must contain. Two bytes of marker, two of
    // length and one of precision put the dimensions at offset 5, height before width: 8000 x 6000
    // is written as 17 70 1F 40.
    const size_t frame = jpeg.find("\xFF\xC0");
    std::string patched = jpeg;
    patched.replace(frame + 5, 4, big_endian(static_cast<uint32_t>(height) << 16 | width));
    return patched;
}

// A bmp of 8 bits a pixel, of a grey palette, rows as given (bottom first).
std::string bmp_of_8_bits(int width, int height, const std::string& pixels) {
    picture_files::Bmp bmp{width, height, 8};
    // Four bytes for each entry, blue, green, red and a spare one, so that index k stands for the
    // grey k.
    for (int k = 0; k < 256; ++k) bmp.palette += picture_files::bytes_of({k, k, k, 0});
    // The string must hold width * height bytes, one for each pixel without padding between the
    // rows.
    for (int y = 0; y < height; ++y) bmp.rows.push_back(pixels.substr(static_cast<size_t>(y) * width, width));
    return picture_files::bmp_file(bmp);
}

// The png up to the end of its first IDAT chunk, then a second IDAT chunk
// that declares FFFFFFFFh bytes: 71 bytes for a small picture.
std::string png_with_endless_second_idat(const std::string& png) {
    // Starts after the 8-byte signature and steps from chunk to chunk: each takes 4 bytes of
    // length, 4 of name, its data and 4 of CRC, so 12 more than its length says. The png must
    // contain an IDAT chunk, or the search runs past the end.
    size_t position = 8;
    while (png.compare(position + 4, 4, "IDAT") != 0) position += 12 + big_endian_at(png, position);
    position += 12 + big_endian_at(png, position);
    return png.substr(0, position) + big_endian(0xFFFFFFFF) + "IDAT" + std::string(4, '\0');
}

// All the bad files are made first, then one table of cases runs against them. Every case gets the
// same checks, so a new one needs only its files and a row.
TEST(Converter, BadInputsEndWithStatusOneAMessageAndNoOutput) {
    TemporaryFolder folder;
    write_png(folder / "good.png", make_picture(64, 48, [](Rgba& p, int x, int y) { p.set(x, y, x * 4, y * 5, 7); }));
    const std::string good = read_file(folder / "good.png");
    write_png(folder / "tiny.png", make_picture(2, 2, [](Rgba& p, int x, int y) { p.set(x, y, x * 9, y * 9, 7); }));
    write_file(folder / "empty.png", "");
    // Half the file keeps the signature and header intact, so the failure has to be found in the
    // picture data.
    write_file(folder / "cut.png", good.substr(0, good.size() / 2));
    write_file(folder / "notes.png", "These are notes, not a picture.\nSecond line.\n");
    write_file(folder / "a-file", "x");
    write_file(folder / "endless-idat.png", png_with_endless_second_idat(read_file(folder / "tiny.png")));
    write_file(folder / "huge.png", png_declaring(good, 12000, 12000));
    // A bmp stored top row first declares its height negative.
    ASSERT_TRUE(stbi_write_bmp((folder / "top-down.bmp").c_str(), 6, 4, 3, std::string(72, '\x40').data()));
    const std::string bmp = read_file(folder / "top-down.bmp");
    // The height is the four bytes at offset 22, lowest first. 04 00 00 FF is FF000004h, or
    // -16777212 as a signed number, so the size check must take the absolute value to see the
    // 6x16777212 pixels. The length is passed to the string because the bytes contain zeros.
    write_file(folder / "huge-top-down.bmp", bmp.substr(0, 22) + std::string("\x04\x00\x00\xFF", 4) + bmp.substr(26));
    // The whole jpeg exists only while this lambda runs; it is deleted so that no good picture
    // without a purpose stays among the inputs. Three quarters of the file is returned.
    const std::string jpeg_cut = [&] {
        EXPECT_TRUE(stbi_write_jpg((folder / "whole.jpg").c_str(), 64, 48, 3, std::string(64 * 48 * 3, '\x70').data(), 90));
        const std::string jpeg = read_file(folder / "whole.jpg");
        unlink((folder / "whole.jpg").c_str());
        return jpeg.substr(0, jpeg.size() * 3 / 4);
    }();
    write_file(folder / "cut.jpg", jpeg_cut);
    // 64 * 48 pixels of two bytes need 6144 bytes and the file has 6143, so only a reader that
    // counts every byte will notice.
    write_file(folder / "cut16.pgm", "P5 64 48 65535\n" + std::string(64 * 48 * 2 - 1, '\x40'));
    // Well-formed pictures in formats that stb_image can decode, so refusing them must be the
    // converter's own decision and not a decoder's failure.
    for (const char* format : {"psd", "hdr"})
        ASSERT_EQ(run(std::string("convert '") + (folder / "good.png") + "' '" + (folder / "good.") + format + "'",
                      folder).status, 0);
    const std::string hdr = read_file(folder / "good.hdr");
    write_file(folder / "cut.hdr", hdr.substr(0, hdr.size() - 5));
    // Read and search permission without write: the folder can be listed, but nobody except root
    // can create a file in it.
    mkdir((folder / "locked").c_str(), 0555);
    mkdir((folder / "devices").c_str(), 0755);
    // A device node of the test's own with the numbers of Linux's /dev/full, where each write
    // fails for lack of space. A converter that replaced its output would destroy only this one.
    // An empty name means there is no such node, and its case is skipped.
    const std::string full = own_device(folder, "devices/full", 1, 7);

    // The message must contain both named_in_message and cause. An empty cause is found in any
    // text, so it leaves the wording open, for instance where it comes from the system.
    const struct {
        const char* name;
        std::string input, output, named_in_message, cause;
        bool only_without_root;
    } cases[] = {
        {"missing file", folder / "absent.png", folder / "out.pcx", folder / "absent.png", "", false},
        {"empty file", folder / "empty.png", folder / "out.pcx", folder / "empty.png", "", false},
        {"truncated png", folder / "cut.png", folder / "out.pcx", folder / "cut.png", "", false},
        {"text file", folder / "notes.png", folder / "out.pcx", folder / "notes.png", "", false},
        {"png whose second IDAT declares FFFFFFFFh bytes", folder / "endless-idat.png", folder / "out.pcx",
         folder / "endless-idat.png", "not a png, jpg, bmp, gif, tga, pgm or ppm picture", false},
        {"png declaring 12000x12000", folder / "huge.png", folder / "out.pcx", folder / "huge.png",
         "12000x12000 pixels, more than the 100 megapixels", false},
        {"bmp declaring 6x16777212 pixels, top row first", folder / "huge-top-down.bmp", folder / "out.pcx",
         folder / "huge-top-down.bmp", "6x16777212 pixels, more than the 100 megapixels", false},
        {"jpg cut short", folder / "cut.jpg", folder / "out.pcx", folder / "cut.jpg", "not a png, jpg", false},
        {"endless input", "/dev/zero", folder / "out.pcx", "/dev/zero", "more than 256 MB", false},
        {"16-bit pgm cut short", folder / "cut16.pgm", folder / "out.pcx", folder / "cut16.pgm", "cut short", false},
        {"psd, not a format taken", folder / "good.psd", folder / "out.pcx", folder / "good.psd", "not a png", false},
        {"hdr, not a format taken", folder / "good.hdr", folder / "out.pcx", folder / "good.hdr", "not a png", false},
        {"hdr cut short", folder / "cut.hdr", folder / "out.pcx", folder / "cut.hdr", "not a png", false},
        {"a folder as input", folder.path(), folder / "out.pcx", folder.path(), "", false},
        {"output folder missing", folder / "good.png", folder / "absent/out.pcx", folder / "absent/out.pcx", "", false},
        {"output under a file", folder / "good.png", folder / "a-file/out.pcx", folder / "a-file/out.pcx", "", false},
        {"output is a folder", folder / "good.png", folder / "locked", folder / "locked", "it is a folder", false},
        {"output is a full device", folder / "good.png", full, full, "No space left on device", false},
        // Root may write anywhere, so a folder without write permission stops only others.
        {"output folder not writable", folder / "good.png", folder / "locked/out.pcx", folder / "locked/out.pcx", "",
         true},
    };
    // Taken after every input exists, so any later difference is something that the converter left
    // or removed.
    const std::vector<std::string> before = folder_entries(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty output is the device that could not be made.
        if ((c.only_without_root && geteuid() == 0) || c.output.empty()) continue;
        const CommandResult result = run_converter("'" + c.input + "' '" + c.output + "'", folder);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "");
        // rfind with a start of 0 can match only at the beginning, so this asks whether the
        // message starts with the program's name.
        EXPECT_EQ(result.errors.rfind("ecc16-pcx: ", 0), 0u) << result.errors;
        EXPECT_NE(result.errors.find(c.named_in_message), std::string::npos) << result.errors;
        EXPECT_NE(result.errors.find(c.cause), std::string::npos) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        // The device and the locked folder are there before the run and must still be there after
        // it, so only the other outputs are expected to be absent.
        if (c.output != full && c.output != folder / "locked") EXPECT_FALSE(file_exists(c.output));
        EXPECT_EQ(folder_entries(folder.path()), before) << "something was left behind";
        // The listing of the outer folder does not look inside subfolders, so the locked one is
        // checked separately.
        EXPECT_EQ(folder_entries(folder / "locked"), std::vector<std::string>{});
        // Still a character device: the converter neither deleted it nor put a regular file in its
        // place.
        if (!full.empty()) EXPECT_EQ(file_type(full), S_IFCHR);
    }
    // A failed conversion leaves an earlier output as it was.
    write_file(folder / "kept.pcx", "earlier");
    EXPECT_EQ(run_converter("'" + (folder / "cut.png") + "' '" + (folder / "kept.pcx") + "'", folder).status, 1);
    EXPECT_EQ(read_file(folder / "kept.pcx"), "earlier");
    // Gives the owner write permission again, without which nothing inside could be deleted.
    chmod((folder / "locked").c_str(), 0755);
}

// With too little memory for the picture, the message says so, whether
// stb_image runs out (a bmp) or the converter does (a jpg, decoded whole).
// (The sanitizers reserve more address space than any such limit.)
TEST(Converter, NamesMemoryAsTheCauseWhenThereIsTooLittle) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#endif
    TemporaryFolder folder;
    // These hide the screen's WIDTH and HEIGHT within this test. 48 million pixels stay below the
    // limit of 100 megapixels, so the size check lets them through and memory is what runs out.
    constexpr int WIDTH = 8000, HEIGHT = 6000;
    // One byte for each pixel makes a file of 48 MB; decoded to three bytes a pixel it needs 144
    // MB more, which together exceed the limit set below.
    write_file(folder / "large.bmp", bmp_of_8_bits(WIDTH, HEIGHT, std::string(size_t{WIDTH} * HEIGHT, '\x40')));
    ASSERT_TRUE(stbi_write_jpg((folder / "small.jpg").c_str(), 64, 48, 3, std::string(64 * 48 * 3, '\x70').data(), 90));
    // The header alone is changed, so the file is tiny while its decoder must make room for 8000 x
    // 6000 pixels.
    write_file(folder / "large.jpg", jpeg_declaring(read_file(folder / "small.jpg"), WIDTH, HEIGHT));
    for (const char* input : {"large.bmp", "large.jpg"}) {
        SCOPED_TRACE(input);
        const CommandResult result =
            run("ulimit -v 150000; '" ECC16_PCX "' '" + (folder / input) + "' '" + (folder / "out.pcx") + "'", folder);
        EXPECT_EQ(result.status, 1);
        // The limit is set in the shell, in units of 1024 bytes, and the converter inherits it.
        // The text is matched up to the cause, so a general message about an unreadable picture
        // would fail.
        EXPECT_NE(result.errors.find(std::string("ecc16-pcx: ") + (folder / input) + ": not enough memory"),
                  std::string::npos) << result.errors;
        EXPECT_FALSE(file_exists(folder / "out.pcx"));
    }
}

// Runs the converter with the arguments, which may carry redirections of
// their own, in the folder.
CommandResult run_converter_in(const TemporaryFolder& folder, const std::string& arguments) {
    // The braces keep everything in the arguments behind the cd: without them an & would send the
    // cd to the background too, and the commands after it would run in another folder. The timeout
    // kills a converter that hangs, for instance on a pipe that nobody reads.
    return run("cd '" + folder.path() + "' && { timeout -s KILL 60 '" ECC16_PCX "' " + arguments + "; }", folder);
}

// Each way of writing must deliver exactly the bytes that a plain output file gets, and whatever
// stood at the output's name, be it link, pipe or device, must still be there afterwards.
TEST(Converter, WritesALinksTargetAndWritesDevicesPipesAndStandardOutputDirectly) {
    TemporaryFolder folder;
    write_png(folder / "in.png", make_picture(80, 60, [](Rgba& p, int x, int y) { p.set(x, y, x * 3, y * 4, 90); }));
    ASSERT_EQ(run_converter_in(folder, "in.png plain.pcx").status, 0);
    const std::string expected = read_file(folder / "plain.pcx");
    mkdir((folder / "sub").c_str(), 0755);
    write_file(folder / "target.pcx", "earlier");
    ASSERT_EQ(symlink("target.pcx", (folder / "link.pcx").c_str()), 0);
    // A link's text is relative to the folder that holds it, so this one means made.pcx in the
    // outer folder. Resolved from the working folder instead, it would point outside the test's
    // folder.
    ASSERT_EQ(symlink("../made.pcx", (folder / "sub/dangling.pcx").c_str()), 0);
    ASSERT_EQ(symlink("link.pcx", (folder / "chain.pcx").c_str()), 0);
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    // As /dev/stdout is, where a converter that replaced it would harm nothing.
    ASSERT_EQ(symlink("/proc/self/fd/1", (folder / "stdout").c_str()), 0);
    const struct {
        const char* name;
        std::string arguments;
        std::string written;  // where the picture must be: a file, or "" for standard output
    } cases[] = {
        {"a link to a file", "in.png link.pcx", "target.pcx"},
        {"a link to no file yet, from its own folder", "in.png sub/dangling.pcx", "made.pcx"},
        {"a link to a link", "in.png chain.pcx", "target.pcx"},
        {"a named pipe", "in.png fifo & timeout -s KILL 60 cat fifo > from-fifo; wait", "from-fifo"},
        {"standard output", "in.png -", ""},
        {"a link such as /dev/stdout, to a file", "in.png stdout", ""},
        {"a link such as /dev/stdout, to a pipe", "in.png stdout | cat > from-pipe", "from-pipe"},
        {"/dev/fd/1", "in.png /dev/fd/1", ""},
        {"standard input", "- from-stdin.pcx < in.png", "from-stdin.pcx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the cases write to target.pcx, so it is reset each time; otherwise the picture
        // from the first would let the second pass.
        write_file(folder / "target.pcx", "earlier");
        const CommandResult result = run_converter_in(folder, c.arguments);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        // Compared with == inside EXPECT_TRUE, so a failure does not print the binary contents.
        EXPECT_TRUE(c.written.empty() ? result.output == expected : read_file(folder / c.written) == expected);
    }
    // Replacing the output by a rename onto the link's own name would have left a regular file
    // here.
    EXPECT_TRUE(is_link(folder / "link.pcx") && is_link(folder / "chain.pcx") && is_link(folder / "sub/dangling.pcx") &&
                is_link(folder / "stdout"));
    EXPECT_EQ(file_type(folder / "fifo"), S_IFIFO);
    mkdir((folder / "devices").c_str(), 0755);
    // The numbers of Linux's /dev/null, again on a node of the test's own, so the machine's device
    // is never at risk.
    const std::string null = own_device(folder, "devices/null", 1, 3);
    if (!null.empty()) {
        const CommandResult to_null = run_converter_in(folder, "in.png '" + null + "'");
        EXPECT_EQ(to_null.status, 0) << to_null.errors;
        EXPECT_EQ(file_type(null), S_IFCHR);
    }
    // In the sorted order that folder_entries gives. The folder named devices is listed whether or
    // not a node could be made inside it.
    const std::vector<std::string> expected_entries = {"chain.pcx", "devices",  "fifo",   "from-fifo",  "from-pipe",
                                                       "from-stdin.pcx", "in.png", "link.pcx", "made.pcx", "plain.pcx",
                                                       "stdout", "sub", "target.pcx"};
    EXPECT_EQ(folder_entries(folder.path()), expected_entries) << "no temporary file left";
    // A terminal gets no picture's bytes.
    const CommandResult to_terminal =
        run("script -qec \"cd '" + folder.path() + "' && '" ECC16_PCX "' in.png -\" /dev/null", folder);
    // script runs the command on a terminal of its own and, with -e, returns its status. Standard
    // error goes to that terminal as well, so the message is looked for in the output and not in
    // errors.
    EXPECT_EQ(to_terminal.status, 2);
    EXPECT_NE(to_terminal.output.find("a PCX file is not written to a terminal"), std::string::npos)
        << to_terminal.output;
}

// The input is reached by the same name, another spelling, a symbolic link, a hard link and an
// open descriptor. Comparing the names as text would miss most of these; the files themselves have
// to be compared.
TEST(Converter, RefusesToWriteOverItsOwnInput) {
    TemporaryFolder folder;
    write_png(folder / "b.png", make_picture(80, 60, [](Rgba& p, int x, int y) { p.set(x, y, x * 3, y * 4, 90); }));
    const std::string picture = read_file(folder / "b.png");
    ASSERT_EQ(symlink("b.png", (folder / "link.png").c_str()), 0);
    ASSERT_EQ(link((folder / "b.png").c_str(), (folder / "hard.png").c_str()), 0);
    ASSERT_EQ(symlink("/proc/self/fd/1", (folder / "stdout").c_str()), 0);
    // The redirections append with >> because a plain > would make the shell empty b.png before
    // the converter starts.
    for (const char* arguments : {"b.png b.png", "b.png ./b.png", "b.png link.png", "link.png b.png", "b.png hard.png",
                                  "- b.png < b.png", "b.png - >> b.png", "b.png stdout >> b.png"}) {
        SCOPED_TRACE(arguments);
        const CommandResult result = run_converter_in(folder, arguments);
        // A mistake in the command line, so the status is 2 and not the 1 of a failed conversion.
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.errors.find("are the same file"), std::string::npos) << result.errors;
        // Refusing is not enough: the input must not have been opened for truncation first.
        EXPECT_EQ(read_file(folder / "b.png"), picture);
        EXPECT_TRUE(is_link(folder / "link.png"));
    }
    EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"b.png", "hard.png", "link.png", "stdout"}));
}

// A signal that ends the converter between the writing of its temporary
// file and the renaming leaves nothing behind; one ignored when it started
// stays ignored; the file size limit is a write error.
TEST(Converter, SignalsAndTheFileSizeLimitLeaveNoTemporaryFile) {
    TemporaryFolder folder;
    write_png(folder / "in.png", make_picture(80, 60, [](Rgba& p, int x, int y) { p.set(x, y, x * 3, y * 4, 90); }));
    ASSERT_EQ(run_converter("'" + (folder / "in.png") + "' '" + (folder / "plain.pcx") + "'", folder).status, 0);
    const std::string expected = read_file(folder / "plain.pcx");
    // Removed so that in.png is the only file in the folder before each case.
    unlink((folder / "plain.pcx").c_str());
    // Put before a command, this loads a library into the converter that raises the signal
    // numbered in ECC16_TEST_RAISE_BEFORE_RENAME. AddressSanitizer would refuse to start with
    // another library loaded ahead of it, so that check is turned off. The space at the end
    // separates it from the next assignment.
    const std::string raising = "LD_PRELOAD='" ECC16_RAISE_BEFORE_RENAME "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" ";
    // SIGINT, number 2, must give 130: the converter cleans up and still ends by the signal, as a
    // shell expects. Exceeding the file size limit raises SIGXFSZ, which ends a process by
    // default, so status 1 with a message requires that this signal does not kill the converter.
    const struct {
        const char* name;
        std::string command;
        int status;  // 128 + the signal for a signal's end
        const char* message;
    } cases[] = {
        {"SIGINT", raising + "ECC16_TEST_RAISE_BEFORE_RENAME=2 '" ECC16_PCX "' in.png out.pcx", 128 + SIGINT, ""},
        {"SIGTERM", raising + "ECC16_TEST_RAISE_BEFORE_RENAME=15 '" ECC16_PCX "' in.png out.pcx", 128 + SIGTERM, ""},
        {"SIGHUP", raising + "ECC16_TEST_RAISE_BEFORE_RENAME=1 '" ECC16_PCX "' in.png out.pcx", 128 + SIGHUP, ""},
        {"SIGUSR1", raising + "ECC16_TEST_RAISE_BEFORE_RENAME=10 '" ECC16_PCX "' in.png out.pcx", 128 + SIGUSR1, ""},
        {"SIGALRM", raising + "ECC16_TEST_RAISE_BEFORE_RENAME=14 '" ECC16_PCX "' in.png out.pcx", 128 + SIGALRM, ""},
        {"file size limit", "ulimit -f 1; '" ECC16_PCX "' in.png out.pcx", 1, "cannot write out.pcx: File too large"},
        {"file size limit, standard output", "ulimit -f 1; '" ECC16_PCX "' in.png - > partial.pcx", 1,
         "cannot write standard output: File too large"},
        {"SIGINT ignored from the start",
         "trap '' INT; " + raising + "ECC16_TEST_RAISE_BEFORE_RENAME=2 '" ECC16_PCX "' in.png out.pcx", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The command's status goes through a file, because the status of the whole line is that
        // of the echo. The file is deleted before the folder is listed.
        const CommandResult result = run("cd '" + folder.path() + "' && { " + c.command + "; echo $? > status; }", folder);
        EXPECT_EQ(std::stoi(read_file(folder / "status")), c.status) << result.errors;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        unlink((folder / "status").c_str());
        // out.pcx may exist only after success, here when SIGINT was ignored from the start; a
        // process inherits ignored signals from the shell's trap.
        EXPECT_EQ(file_exists(folder / "out.pcx"), c.status == 0);
        if (c.status == 0) EXPECT_EQ(read_file(folder / "out.pcx"), expected);
        unlink((folder / "out.pcx").c_str());
        unlink((folder / "partial.pcx").c_str());  // the shell's, for standard output
        EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"in.png"});
    }
}

// Statuses tell the kinds of ending apart: 0 for success, 1 for work that failed, 2 for a command
// line that makes no sense.
TEST(Converter, CommandLine) {
    TemporaryFolder folder;
    write_png(folder / "good.png", make_picture(80, 60, [](Rgba& p, int x, int y) { p.set(x, y, x * 3, y * 4, 90); }));
    // The arguments are shell text, so > /dev/full is a redirection, and a help text that cannot
    // be written counts as a failure. Each listed piece must occur somewhere in its stream.
    const struct {
        const char* arguments;
        int status;
        std::vector<const char*> output_has, errors_has;
    } cases[] = {
        {"--help", 0, {"Usage: ecc16-pcx", "--fit", "--crop", "--no-dither", "0, 16, 32, ..., 240", "least-used"}, {}},
        {"-h", 0, {"Usage: ecc16-pcx"}, {}},
        {"--version", 0, {"ecc16-pcx (ecc16) "}, {}},
        {"-V", 0, {"ecc16-pcx (ecc16) "}, {}},
        {"--help > /dev/full", 1, {}, {"ecc16-pcx: cannot write the help: No space left on device"}},
        {"--version > /dev/full", 1, {}, {"ecc16-pcx: cannot write the version: No space left on device"}},
        {"--dither a.png b.pcx", 2, {}, {"ecc16-pcx: unknown option '--dither'\nTry 'ecc16-pcx --help' for more information.\n"}},
        {"--fit --crop a.png b.pcx", 2, {}, {"--fit and --crop cannot be used together"}},
        {"--crop a.png --fit b.pcx", 2, {}, {"--fit and --crop cannot be used together"}},
        {"a.png", 2, {}, {"an input picture and an output file are needed"}},
        {"", 2, {}, {"an input picture and an output file are needed"}},
        {"a.png b.pcx c.pcx", 2, {}, {"only one input picture and one output file"}},
        {"-- --odd-name.png b.pcx", 1, {}, {"cannot read --odd-name.png"}},
        {"good.png out.PNG", 0, {}, {"ecc16-pcx: warning: out.PNG is written as a PCX file, not as png\n"}},
        {"good.png out.pcx", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = run_converter_in(folder, c.arguments);
        EXPECT_EQ(result.status, c.status);
        for (const char* text : c.output_has) EXPECT_NE(result.output.find(text), std::string::npos) << result.output;
        for (const char* text : c.errors_has) EXPECT_NE(result.errors.find(text), std::string::npos) << result.errors;
        if (c.status == 2) {  // one line naming the mistake, one pointing at the help
            EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 2) << result.errors;
            EXPECT_NE(result.errors.find("\nTry 'ecc16-pcx --help' for more information.\n"), std::string::npos);
            EXPECT_EQ(result.output, "");
        }
        // Success without an expected warning must be silent, so an unforeseen warning fails the
        // case.
        if (c.status == 0 && c.errors_has.empty()) EXPECT_EQ(result.errors, "");
    }
    // The first two bytes of a PCX file are its mark, 0Ah, and the version, 5; a png would begin
    // with 89h.
    EXPECT_EQ(read_file(folder / "out.PNG").substr(0, 2), "\x0A\x05") << "written as PCX all the same";
}

// The pictures that the build makes and the program shows.
TEST(ShippedPictures, AreWellFormedDetailedAndShowTheDamageNearlyEverywhere) {
    TemporaryFolder folder;
    for (const char* name : {"hubble.pcx", "splash.pcx"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(ECC16_BUILD_DIR) + "/" + name;
        ASSERT_TRUE(file_exists(path));
        const Indexed picture = read_three_ways(path, folder);
        // Counts the pixels whose index is not a multiple of 16, the ones on which the damage
        // shows.
        const size_t damaged = std::count_if(picture.pixels.begin(), picture.pixels.end(),
                                             [](uint8_t index) { return index % 16 != 0; });
        // At least 90 percent, kept in whole numbers by multiplying both sides: of 64000 pixels,
        // 57600 must qualify.
        EXPECT_GE(damaged * 100, 90u * PIXELS) << damaged << " of " << PIXELS;
        const std::set<uint8_t> used(picture.pixels.begin(), picture.pixels.end());
        // Only 240 of the 256 indexes are not multiples of 16, so 200 used colours means that the
        // picture draws on most of the palette.
        EXPECT_GE(used.size(), 200u) << "colours used";
    }
}

}  // namespace
