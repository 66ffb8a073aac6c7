// Every form of every format the converter reads, written by our own code
// (picture_files.h): each whole file is one that ImageMagick reads, and the
// converter's decoders give exactly ImageMagick's pixels; each file cut
// short, or whose pixel data ends early, is refused, whatever the format,
// before anything of the size its header declares is allocated.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "convert.h"
#include "pcx_test_support.h"
#include "picture_files.h"
#include "recorded_pixels.h"

namespace {

using namespace picture_files;
using pcx_test::CommandResult;

// Small enough that all 91 pixels of a form are compared. Rows of 24 bits take 39 bytes and are
// padded to 40 in a bmp.
constexpr int W = 13, H = 7;  // an odd width, so that bmp rows are padded

// A colour for each pixel: red across, green down, blue by parity.
uint8_t red_at(int x, int) { return static_cast<uint8_t>(x * 255 / (W - 1)); }
uint8_t green_at(int, int y) { return static_cast<uint8_t>(y * 255 / (H - 1)); }
uint8_t blue_at(int x, int y) { return static_cast<uint8_t>((x + y) % 2 ? 200 : 30); }
// Stays within 0 to colours - 1 and starts at the top: pixel (0, 0) has index colours - 1, so the
// last palette entry is used by every form. With 4 colours the first row begins 3, 2, 1.
int index_at(int x, int y, int colours) { return (x * 3 + y * 5 + colours - 1) % colours; }

// Rows of bytes, in the order of y given (bottom first for bmp and tga).
std::vector<std::string> rows_of(bool bottom_first, const std::function<std::string(int x, int y)>& pixel) {
    std::vector<std::string> rows;
    for (int k = 0; k < H; ++k) {
        // k counts rows in the order they are stored and y is the row of the picture, so bottom
        // first gives y = 6 for k = 0.
        const int y = bottom_first ? H - 1 - k : k;
        std::string row;
        for (int x = 0; x < W; ++x) row += pixel(x, y);
        rows.push_back(row);
    }
    return rows;
}

// For tga, whose rows follow each other without padding. The bmp forms pass their rows separately,
// since theirs are padded.
std::string joined(const std::vector<std::string>& rows) {
    std::string all;
    for (const std::string& row : rows) all += row;
    return all;
}

// Rows of indices of bits each, packed most significant first.
std::vector<std::string> packed_rows(int bits, int colours, bool bottom_first) {
    std::vector<std::string> rows;
    for (int k = 0; k < H; ++k) {
        const int y = bottom_first ? H - 1 - k : k;
        // Rounded up to whole bytes and zeroed, because the loop below ors the indices in: 13
        // pixels of 4 bits take (52 + 7) / 8 = 7 bytes, the last one half used.
        std::string row((W * bits + 7) / 8, '\0');
        // Bits must be 1, 4 or 8, so that no index straddles two bytes. With 4 bits, pixel 2 goes
        // to byte 1 shifted by 4 and pixel 3 to the same byte shifted by 0.
        for (int x = 0; x < W; ++x)
            row[x * bits / 8] = static_cast<char>(row[x * bits / 8] | index_at(x, y, colours) << (8 - bits - x * bits % 8));
        rows.push_back(row);
    }
    return rows;
}

// A palette of n colours: blue, green, red (and a fourth byte) an entry,
// or red, green, blue for gif.
std::string palette(int colours, int bytes_per_entry, bool rgb_order = false) {
    std::string entries;
    for (int k = 0; k < colours; ++k) {
        // The casts wrap modulo 256. As the factors are odd, no two of up to 256 entries share
        // even one sample, so a wrong index always shows as a wrong colour.
        const uint8_t r = static_cast<uint8_t>(k * 37), g = static_cast<uint8_t>(255 - k * 11),
                      b = static_cast<uint8_t>(k * 101);
        entries += rgb_order ? bytes_of({r, g, b}) : bytes_of({b, g, r});
        if (bytes_per_entry == 4) entries += '\0';
    }
    return entries;
}

std::string bgr(int x, int y) { return bytes_of({blue_at(x, y), green_at(x, y), red_at(x, y)}); }

// Red is in bits 10 to 14, green in 5 to 9, blue in 0 to 4, and the top bit stays 0. The low three
// bits of each sample are lost, which is why the forms made from this have a tolerance.
std::string rgb555(int x, int y) {
    const uint16_t value = static_cast<uint16_t>((red_at(x, y) >> 3) << 10 | (green_at(x, y) >> 3) << 5 | blue_at(x, y) >> 3);
    return little_endian(value, 2);
}

// One byte an index, top row first, as the gif forms take them, the interlaced one included.
std::vector<uint8_t> indices(int colours) {
    std::vector<uint8_t> all;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) all.push_back(static_cast<uint8_t>(index_at(x, y, colours)));
    return all;
}

// One whole file and what the tests expect of it: the pixel test compares it with ImageMagick's
// reading within the tolerance, the cut test shortens it to each of the cuts.
struct Fixture {
    std::string name, file;
    const char* imagemagick_format;  // the prefix that tells ImageMagick the format
    int tolerance;                   // in 8-bit steps: formats of 5-bit samples round differently
    std::vector<size_t> cuts;        // lengths to cut the file to; each is refused
    // Built from imagemagick_format, which must therefore be declared before it. A form that is
    // refused in other words, as jpg is, gives its own. The comparison ignores case.
    std::string cut_reason = std::string(imagemagick_format) + " cut short";
};

// Cuts inside the header, where the pixel data starts, inside it, and one
// byte before its end.
std::vector<size_t> cuts_of(size_t header_bytes, size_t pixel_data_end) {
    // For the plain 24-bit bmp, with 54 bytes before its pixels and data that ends at 333, this
    // gives 27, 54, 193 and 332. The cut test relies on the first being the one inside the header.
    return {header_bytes / 2, header_bytes, (header_bytes + pixel_data_end) / 2, pixel_data_end - 1};
}

std::vector<Fixture> fixtures() {
    std::vector<Fixture> all;
    auto bmp = [&](const std::string& name, const Bmp& form, int tolerance = 0) {
        const std::string file = bmp_file(form);
        // The stride is the row rounded up to a multiple of 4. The pixel data comes last in the
        // file, so the header and palette are whatever precedes stride * H bytes.
        const size_t row_bytes = form.rows.back().size(), stride = (row_bytes + 3) / 4 * 4;
        // Cutting only the padding loses no pixel and need not be refused, so the last cut has to
        // be counted from the last byte of the last row: 334 - 40 + 39 = 333 for 24 bits.
        const size_t end = file.size() - stride + row_bytes;  // the last row's padding may go
        all.push_back({name, file, "bmp", tolerance, cuts_of(file.size() - stride * H, end)});
    };
    // After width and height come the bits a pixel, the size of the header, whether the top row is
    // first, the palette, the bitfield masks and the rows. The flag and the order given to rows_of
    // or packed_rows must agree.
    bmp("bmp of 1 bit", {W, H, 1, 40, false, palette(2, 4), {}, packed_rows(1, 2, true)});
    bmp("bmp of 4 bits", {W, H, 4, 40, false, palette(16, 4), {}, packed_rows(4, 16, true)});
    // 200 entries, fewer than 8 bits allow, so the header size cannot be taken for that of a full
    // palette; index_at stays below 200.
    bmp("bmp of 8 bits", {W, H, 8, 40, false, palette(200, 4), {}, packed_rows(8, 200, true)});
    // A tolerance of one step, as a 5-bit sample can be widened in two ways: 3 becomes 24 by
    // repeating its bits but 25 by rounding 3 * 255 / 31.
    bmp("bmp of 16 bits, 5-5-5", {W, H, 16, 40, false, "", {}, rows_of(true, rgb555)}, 1);
    bmp("bmp of 16 bits, 5-6-5 bitfields",
        {W, H, 16, 40, false, "", {0xF800, 0x07E0, 0x001F}, rows_of(true, [](int x, int y) {
             return little_endian((red_at(x, y) >> 3) << 11 | (green_at(x, y) >> 2) << 5 | blue_at(x, y) >> 3, 2);
         })},
        1);
    bmp("bmp of 24 bits", {W, H, 24, 40, false, "", {}, rows_of(true, bgr)});
    bmp("bmp of 24 bits, top row first", {W, H, 24, 40, true, "", {}, rows_of(false, bgr)});
    // The masks are those of red, green, blue and alpha. Alpha runs from 0 to 240 across, so the
    // first column is fully transparent and only its alpha is compared.
    bmp("bmp of 32 bits, alpha in a version 5 header",
        {W, H, 32, 124, false, "", {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, rows_of(true, [](int x, int y) {
             return bgr(x, y) + static_cast<char>(x * 20);
         })});
    bmp("bmp of 24 bits, OS/2 header", {W, H, 24, 12, false, "", {}, rows_of(true, bgr)});
    // Its palette has as many entries as the bits allow.
    bmp("bmp of 8 bits, OS/2 header", {W, H, 8, 12, false, palette(256, 3), {}, packed_rows(8, 256, true)});

    auto tga = [&](const std::string& name, const Tga& form, int tolerance = 0) {
        const std::string file = tga_file(form);
        // The colour map counts as header: the mapped forms have 18 + 120 = 138 bytes before their
        // pixels, so their first cut, at 69, falls inside the map.
        const size_t header = 18 + form.map.size();
        all.push_back({name, file, "tga", tolerance, cuts_of(header, file.size())});
    };
    const std::string grey = joined(rows_of(true, [](int x, int y) { return bytes_of({red_at(x, y)}); }));
    const std::string bgr_bottom_first = joined(rows_of(true, bgr));
    const std::string bgra_top_first = joined(rows_of(false, [](int x, int y) { return bgr(x, y) + static_cast<char>(255 - x * 15); }));
    const std::string mapped = joined(rows_of(true, [](int x, int y) { return bytes_of({index_at(x, y, 40)}); }));
    // The first number is the image type: 1 is colour-mapped, 2 true colour, 3 grey, and 8 more
    // means run-length coded. The first flag is for the top row first and must match the order of
    // the pixels.
    tga("tga of 24 bits", {2, W, H, 24, false, false, 0, 0, "", bgr_bottom_first});
    tga("tga of 32 bits with alpha, top row first", {2, W, H, 32, true, false, 8, 0, "", bgra_top_first});
    tga("tga of 16 bits, 5-5-5", {2, W, H, 16, false, false, 0, 0, "", joined(rows_of(true, rgb555))}, 1);
    tga("tga of grey", {3, W, H, 8, false, false, 0, 0, "", grey});
    tga("tga colour-mapped", {1, W, H, 8, false, false, 0, 24, palette(40, 3), mapped});
    // Dividing x by 4 makes neighbours equal, so each row has runs of 4, 4, 4 and 1 pixels.
    tga("tga of 24 bits, run-length coded", {10, W, H, 24, false, false, 0, 0, "",
                                             joined(rows_of(true, [](int x, int y) { return bgr(x / 4, y); }))});
    tga("tga of 32 bits, run-length coded, runs across rows",
        {10, W, H, 32, true, true, 8, 0, "", joined(rows_of(false, [](int x, int y) { return bgr(x / 5, y / 3) + '\xFF'; }))});
    // No two neighbouring pixels are alike in this form or the next, so they hold no runs of equal
    // pixels, unlike the two above.
    tga("tga colour-mapped, run-length coded", {9, W, H, 8, false, false, 0, 24, palette(40, 3), mapped});
    tga("tga of grey, run-length coded", {11, W, H, 8, false, false, 0, 0, "", grey});

    auto gif = [&](const std::string& name, const Gif& form) {
        const std::string file = gif_file(form);
        const size_t tables = 13 + form.global_table.size();
        // There is no cut one byte before the end, because a gif's last bytes, the terminator of
        // its sub-blocks and the trailer, hold no pixels. The last cut is half way between the
        // tables and the end.
        all.push_back({name, file, "gif", 0, {tables / 2, tables, file.size() / 2 + tables / 2}});
    };
    // The braces set the canvas and the global table; width and height below are those of the
    // frame, which need not fill the canvas.
    Gif plain{W, H, palette(4, 3, true)};
    plain.width = W;
    plain.height = H;
    plain.indices = indices(4);
    plain.smallest_code_size = 2;
    plain.version = "GIF87a";
    gif("gif 87a of 4 colours", plain);
    Gif interlaced = plain;
    interlaced.global_table = "";
    interlaced.local_table = palette(256, 3, true);
    interlaced.indices = indices(256);
    interlaced.smallest_code_size = 8;
    interlaced.interlaced = true;
    interlaced.version = "GIF89a";
    gif("gif of 256 colours in a local table, interlaced", interlaced);
    Gif framed = plain;
    // The canvas is 18x9 and the frame covers columns 3 to 15 and rows 1 to 7, so there is a
    // border on every side that the frame never paints and that has to come out transparent.
    framed.canvas_width = W + 5;
    framed.canvas_height = H + 2;
    framed.left = 3;
    framed.top = 1;
    framed.transparent = 2;
    framed.second_image = true;
    framed.version = "GIF89a";
    gif("gif frame inside its canvas, a transparent colour, a second frame", framed);
    Gif full{200, 150, palette(256, 3, true)};
    full.width = 200;
    full.height = 150;
    // A gif's codes have at most 12 bits, so its table ends at 4096 entries. The 91 pixels of the
    // other forms could never fill it; these 30,000 varied ones are meant to.
    for (int k = 0; k < 200 * 150; ++k) full.indices.push_back(static_cast<uint8_t>((k * 7919) >> 5));
    gif("gif whose code table fills and is cleared", full);
    full.clear_when_full = false;
    gif("gif whose code table fills and stays", full);

    auto png = [&](const std::string& name, const std::string& file) {
        const size_t idat = file.find("IDAT");
        // Byte 20 lies inside the header chunk, between width and height. The cut at idat leaves
        // that chunk's length without its type. The last cut takes one byte of the closing chunk,
        // so a png is refused even when all its pixel data is there.
        all.push_back({name, file, "png", 0, {20, idat, (idat + file.size()) / 2, file.size() - 1}});
    };
    std::string rgba16, palette_raw, interlaced_raw;
    for (int y = 0; y < H; ++y) {
        // Each row of a png begins with a filter byte; 0 means the samples are stored as they are.
        rgba16 += '\0';
        palette_raw += '\0';
        for (int x = 0; x < W; ++x) {
            // Samples are of 16 bits, high byte first. The low bytes 7, 9 and 11 differ from what
            // widening 8 bits would give: a red of 255 is 0xFF07 and not 0xFFFF, so with no
            // tolerance a decoder that drops them fails.
            rgba16 += bytes_of({red_at(x, y), 7, green_at(x, y), 9, blue_at(x, y), 11, 255 - x * 10, 0});
            palette_raw += static_cast<char>(index_at(x, y, 3));
        }
    }
    // The seven passes of a 13x7 picture: 2x1, 2x1, 3x1, 3x2, 7x2, 6x3, 13x3 pixels.
    const int pass_start_x[] = {0, 4, 0, 2, 0, 1, 0}, pass_start_y[] = {0, 0, 4, 0, 2, 0, 1};
    const int pass_step_x[] = {8, 8, 4, 4, 2, 2, 1}, pass_step_y[] = {8, 8, 8, 4, 4, 2, 2};
    // Each pass is stored as a small picture of its own, top row first. The fifth, for example,
    // takes x = 0, 2, ... 12 and y = 2, 6. Together the passes hold 2 + 2 + 4 + 6 + 14 + 24 + 39 =
    // 91 pixels, each pixel once.
    for (int pass = 0; pass < 7; ++pass)
        for (int y = pass_start_y[pass]; y < H; y += pass_step_y[pass]) {
            // The filter byte again, once for each row of each pass and not for each row of the
            // picture.
            interlaced_raw += '\0';
            for (int x = pass_start_x[pass]; x < W; x += pass_step_x[pass])
                interlaced_raw += bytes_of({red_at(x, y), green_at(x, y), blue_at(x, y)});
        }
    png("png of 16-bit red, green, blue, alpha", stored_png(W, H, 16, 6, false, rgba16));
    // The transparency chunk has two entries for three colours: red is opaque, green has alpha
    // 128, and blue, which has no entry, counts as opaque.
    png("png of a palette with transparency",
        stored_png(W, H, 8, 3, false, palette_raw,
                   png_chunk("PLTE", bytes_of({255, 0, 0, 0, 255, 0, 0, 0, 255})) + png_chunk("tRNS", bytes_of({255, 128}))));
    png("png interlaced", stored_png(W, H, 8, 2, true, interlaced_raw));

    std::string rgb;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) rgb += bytes_of({red_at(x, y), green_at(x, y), blue_at(x, y)});
    std::string jpeg;
    // The writer hands over the file in pieces, so the callback has to append.
    stbi_write_jpg_to_func([](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<const char*>(data), size); },
                           &jpeg, W, H, 3, rgb.data(), 90);
    const size_t scan = jpeg.find("\xFF\xDA");
    // Both cuts come after the start of the scan: one half way to the end of the file, the other
    // dropping just the two bytes of the end marker.
    all.push_back({"jpg", jpeg, "jpg", 0, {(scan + jpeg.size()) / 2, jpeg.size() - 2}, "premature end of jpeg file"});
    return all;
}

// Red, green, blue, alpha of 16 bits.
std::vector<uint16_t> decoded_by_imagemagick(const Fixture& fixture, const TemporaryFolder& folder) {
    write_file(folder / "fixture", fixture.file);
    // The prefix names the format, as the file has no extension and a tga no signature. [0] takes
    // the first frame only, and -coalesce puts it on its full canvas, so that the size matches the
    // declared one.
    const CommandResult result = pcx_test::run(std::string("convert '") + fixture.imagemagick_format + ":" +
                                                   (folder / "fixture") + "[0]' -coalesce -auto-orient -depth 16 -endian MSB 'rgba:" +
                                                   (folder / "decoded") + "'",
                                               folder);
    // Only recorded, as an ASSERT cannot be used in a function that returns a value. The folder
    // serves all fixtures, so after a failure the file read next may be the previous fixture's.
    EXPECT_EQ(result.status, 0) << "ImageMagick does not read it: " << result.errors;
    const std::string bytes = read_file(folder / "decoded");
    std::vector<uint16_t> samples(bytes.size() / 2);
    // High byte first, as -endian MSB asked. The casts to uint8_t keep a byte of 0x80 or more from
    // being sign-extended over the other one.
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * k]) << 8 | static_cast<uint8_t>(bytes[2 * k + 1]));
    return samples;
}

TEST(Decoders, EveryFormGivesImageMagicksPixels) {
    TemporaryFolder folder;
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        int width = 0, height = 0;
        ASSERT_TRUE(ecc16pcx::declared_size(fixture.file, width, height));
        const std::vector<uint16_t> expected = decoded_by_imagemagick(fixture, folder);
        // Four samples a pixel. This has to hold before the loop below indexes expected by the
        // pixels of the recording.
        ASSERT_EQ(expected.size(), static_cast<size_t>(width) * height * 4);
        pcx_test::RecordedPixels pixels(width, height);
        ASSERT_EQ(ecc16pcx::decode_pixels(fixture.file, width, height, pixels), "");
        EXPECT_EQ(pixels.repeated + pixels.outside, 0);
        // 255 * 257 = 65535, so one 8-bit step is 257 in samples of 16 bits.
        const int tolerance = fixture.tolerance * 257;
        int mismatches = 0;
        for (size_t k = 0; k < pixels.times.size() && mismatches < 5; ++k) {
            // A pixel never sent is transparent; where both are, the colour
            // does not count.
            const uint16_t* theirs = &expected[4 * k];
            const uint16_t none[4] = {0, 0, 0, 0};
            const uint16_t* ours = pixels.times[k] ? &pixels.rgba[4 * k] : none;
            bool alike = std::abs(ours[3] - theirs[3]) <= tolerance;
            // Where ImageMagick's pixel is transparent the loop does not run and the alpha
            // compared above decides alone.
            for (int c = 0; c < 3 && theirs[3] > 0; ++c) alike = alike && std::abs(ours[c] - theirs[c]) <= tolerance;
            if (!alike) {
                ++mismatches;
                ADD_FAILURE() << "pixel " << k % width << "," << k / width << ": ours " << ours[0] << " " << ours[1]
                              << " " << ours[2] << " " << ours[3] << ", ImageMagick's " << theirs[0] << " "
                              << theirs[1] << " " << theirs[2] << " " << theirs[3];
            }
        }
    }
}

// The message for a file that is refused, one line.
std::string refusal_of(const std::string& file) {
    try {
        ecc16pcx::decode_picture(file, "cut", ecc16pcx::Placement::FIT);
    } catch (const ecc16pcx::ConversionError& error) {
        const std::string message = error.what();
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix; the reason follows in the brackets.
        EXPECT_EQ(message.rfind("cut: not a png, jpg, bmp, gif, tga, pgm or ppm picture that can be read (", 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        return message;
    }
    // Reached only when nothing was thrown. The empty message then fails the caller's search for a
    // reason as well.
    ADD_FAILURE() << "taken";
    return "";
}

// The reason a cut file is refused with names the format and that it is
// cut short.
TEST(Decoders, EveryFormCutShortIsRefused) {
    for (const Fixture& fixture : fixtures())
        for (size_t length : fixture.cuts) {
            SCOPED_TRACE(fixture.name + ", cut to " + std::to_string(length) + " of " + std::to_string(fixture.file.size()) + " bytes");
            // substr would quietly return the whole file for a longer length, and that file is a
            // good one. This also catches a length computed from a search that found nothing.
            ASSERT_LT(length, fixture.file.size());
            const std::string message = refusal_of(fixture.file.substr(0, length));
            // A tga cut in its header cannot be told from any other file.
            if (length != fixture.cuts.front() || fixture.imagemagick_format != std::string("tga"))
                EXPECT_NE(strcasestr(message.c_str(), fixture.cut_reason.c_str()), nullptr) << message;
        }
    // A jpg whose frame header declares a taller picture than its scan holds.
    for (const Fixture& fixture : fixtures()) {
        if (fixture.imagemagick_format != std::string("jpg")) continue;
        std::string taller = fixture.file;
        // After the two marker bytes come two of length, one of precision and two of height, high
        // byte first, so + 6 is the low byte of the height. 7 rows fit in one row of blocks; 21
        // need more than the scan has.
        taller[taller.find("\xFF\xC0") + 6] = static_cast<char>(H * 3);
        EXPECT_NE(refusal_of(taller).find("premature end of data segment"), std::string::npos);
    }
}

// What else can end a gif's pixel data early, and the other faults only
// a gif has.
TEST(Decoders, GifsWhosePixelDataEndsEarlyOrThatAreCorruptAreRefused) {
    Gif whole{W, H, palette(256, 3, true)};
    whole.width = W;
    whole.height = H;
    whole.indices = indices(256);
    const std::string file = gif_file(whole);
    // Header, table, the writer's comment, the image descriptor; then the
    // smallest code size and the sub-blocks.
    const size_t data = 13 + 768 + 9 + 10;
    ASSERT_EQ(file[data - 10], '\x2C');
    Gif short_of_one = whole;
    short_of_one.indices.pop_back();
    Gif beyond = whole;
    // Columns 1 to 13 on a canvas whose last column is 12.
    beyond.left = 1;
    Gif no_table = whole;
    no_table.global_table = "";
    // The sub-block of 0x10 bytes has room for at most 14 codes of 9 bits before its terminator.
    // In the bad first code, a smallest size of 2 gives codes of 3 bits, lowest bits first: 4
    // clears the table, 5 would end the data, and 6 has no entry yet.
    const struct {
        const char* name;
        std::string file, reason;
    } cases[] = {
        {"an end code before the last pixel", gif_file(whole).substr(0, data) + gif_lzw(short_of_one.indices, 8) + ";",
         "gif pixel data ends early"},
        {"the sub-blocks' terminator before the last pixel",
         file.substr(0, data + 1) + "\x10" + file.substr(data + 2, 16) + std::string(1, '\0') + ";", "gif pixel data ends early"},
        {"a frame beyond the canvas", gif_file(beyond), "gif frame beyond the canvas"},
        {"a first code that is no colour", file.substr(0, data) + bytes_of({2, 1, 4 | 6 << 3, 0}) + ";",
         "gif code out of order"},
        {"no colour table", gif_file(no_table), "gif without a colour table"},
        {"no image", file.substr(0, 13 + 768) + ";", "gif holds no picture"},
        {"a block of no known kind", file.substr(0, 13 + 768) + "\x99", "gif block of no known kind"},
        {"a smallest code size of 12", file.substr(0, data) + bytes_of({12, 1, 0, 0}) + ";", "gif code size out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pcx_test::RecordedPixels pixels(W, H);
        // Unlike decode_picture, decode_pixels returns its reason, empty on success, so the whole
        // text is compared here.
        EXPECT_EQ(ecc16pcx::decode_pixels(c.file, W, H, pixels), c.reason);
    }
}

// A file of a few bytes whose header declares 100 megapixels is refused as
// cut short at once, in a process that could not hold the picture.
TEST(Decoders, TinyFilesDeclaringHugePicturesAreRefusedWithoutTheMemoryTheyDeclare) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#endif
    TemporaryFolder folder;
    // A table of two colours and a frame as large as the canvas. Its two bytes of data, 0x4C and
    // 0x01, are three codes of 3 bits: 4 clears, 1 is a pixel, 5 ends. One pixel is there of the
    // 100 million declared.
    const std::string gif_canvas = "GIF89a" + little_endian(10000, 2) + little_endian(10000, 2) + bytes_of({0x80, 0, 0}) +
                                   bytes_of({0, 0, 0, 255, 255, 255}) + "\x2C" + little_endian(0, 4) +
                                   little_endian(10000, 2) + little_endian(10000, 2) + bytes_of({0, 2, 2, 0x4C, 0x01, 0}) + ";";
    Bmp bmp_header{10000, 10000, 24};
    const std::string bmp = bmp_file(bmp_header);
    Tga tga_header{2, 10000, 10000, 24};
    const std::string tga = tga_file(tga_header);
    const struct {
        const char* name;
        std::string file;
        size_t size;
        const char* reason;
    } cases[] = {
        {"gif", gif_canvas, 35, "gif pixel data ends early"},
        {"bmp", bmp, 54, "bmp cut short"},
        {"tga", tga, 18, "tga cut short"},
        {"png", stored_png(10000, 10000, 16, 6, false, std::string(100, '\0')), 0, "png"},
        {"pgm", "P5 10000 10000 65535\n", 0, "pgm or ppm cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 0 stands for a size that is not checked. The others make sure that the file holds no
        // more than its header or, for gif, a single pixel.
        if (c.size) EXPECT_EQ(c.file.size(), c.size);
        write_file(folder / "in", c.file);
        // The limit is in units of 1024 bytes, about 150 MB, while 100 million pixels of four
        // bytes need 400 MB. It is set in the shell that starts the converter, so the test process
        // keeps its own memory.
        const CommandResult result = pcx_test::run(
            "ulimit -v 150000; '" ECC16_PCX "' '" + (folder / "in") + "' '" + (folder / "out.pcx") + "'", folder);
        EXPECT_EQ(result.status, 1);
        // The whole output is compared, so nothing else may be printed. The png reason has a
        // further part, added here, that the other formats do not have.
        EXPECT_EQ(result.errors, "ecc16-pcx: " + (folder / "in") +
                                     ": not a png, jpg, bmp, gif, tga, pgm or ppm picture that can be read (" +
                                     c.reason + (c.reason == std::string("png") ? ": Not enough image data" : "") + ")\n");
        // The folder is shared by the cases, so an output file left by one would fail the later
        // ones too.
        EXPECT_FALSE(pcx_test::file_exists(folder / "out.pcx"));
    }
}

}  // namespace
