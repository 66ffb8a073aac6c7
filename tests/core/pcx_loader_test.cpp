// LOADPCX on small PCX files made here: the decoder's edge cases, what it
// reads and what it never reads, and each way a file can fail, with its
// message and the zeros it leaves.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "VGA/vga.h"
#include "main/main.h"
#include "platform/machine.h"
#include "support/files.h"
#include "support/pcx_fixture.h"

namespace {

using pcx_fixture::PIXELS;
// Below C0h, so the byte reads as one pixel alone and as the colour of a run. It also differs from
// the EEh that SetUp fills in and from the zeros of a failed load, so those cannot pass for it.
constexpr uint8_t FILL = 0x11;

// Runs of FFh of colour FILL that make up `count` pixels.
std::string fill_runs(unsigned count) {
    std::string data;
    for (unsigned left = count; left > 0;) {
        unsigned run = left < 63 ? left : 63;
        data += static_cast<char>(0xC0 + run);
        data += static_cast<char>(FILL);
        left -= run;
    }
    return data;
}

// `already` must not exceed PIXELS, or the unsigned difference wraps round to a huge count.
std::string fill_to_end(unsigned already) { return fill_runs(PIXELS - already); }

// One byte gives one pixel only for colours up to C0h; a higher byte would be read as the count of
// a run.
std::string literals(unsigned count, uint8_t colour) { return std::string(count, static_cast<char>(colour)); }

// Worked out from CONVMEM at each call, so it holds only once SetUp has set the address.
uint8_t* picture() { return linear_memory(CONVMEM + PICTURE_BUFFER_OFFSET); }

class PcxLoader : public ::testing::Test {
protected:
    void SetUp() override {
        // START does not run in these tests, so the work area is placed here. The address is a
        // multiple of 16, as the layout asks.
        CONVMEM = 0x18000;
        // Each failed load appends its message, so a length left by an earlier test would show up
        // in this one.
        picture_load_messages_length = 0;
        // With a null buffer getcwd allocates the string, so it is freed once copied.
        char* previous = getcwd(nullptr, 0);
        previous_folder_ = previous;
        free(previous);
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
        // EEh marks what the loader has not touched. The same value goes into the first byte of
        // code block A, just past the 64,000 pixels, where a write beyond the picture would land.
        for (unsigned k = 0; k < PIXELS; ++k) picture()[k] = 0xEE;
        for (unsigned k = 0; k < PALETTE_BYTES; ++k) PALPCX[k] = 0xEE;
        *linear_memory(CONVMEM + CODE_BLOCK_A_OFFSET) = 0xEE;
    }
    // The working folder is restored while folder_ still exists, since the members are destroyed
    // only after TearDown.
    void TearDown() override {
        ASSERT_EQ(chdir(previous_folder_.c_str()), 0);
    }

    // The length alone bounds the text; no terminating zero is relied on.
    std::string messages() const {
        return std::string(reinterpret_cast<const char*>(picture_load_messages), picture_load_messages_length);
    }

    const TemporaryFolder folder_{"pcx"};
    std::string previous_folder_;
};

struct DecodeCase {
    const char* name;
    std::string pixel_data;               // after the header, up to the palette
    // Its size must be the number of pixels that pixel_data decodes to, because the filling is
    // reckoned from it. A wrong size would leave the picture short or make the last run too long.
    std::vector<uint8_t> expected_start;  // the first pixels; FILL follows
};

std::vector<uint8_t> repeated(unsigned count, uint8_t colour) { return std::vector<uint8_t>(count, colour); }
std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PcxDecoding : public PcxLoader, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(PcxDecoding, GivesThePixelsAndTheLastBytesAsPalette) {
    const DecodeCase& c = GetParam();
    std::string data = c.pixel_data + fill_to_end(static_cast<unsigned>(c.expected_start.size()));
    std::vector<uint8_t> palette = pcx_fixture::test_palette(3);
    write_file("case.pcx", pcx_fixture::header() + data + '\x0C' + pcx_fixture::palette_bytes(palette));
    LOADPCX("case.pcx");
    EXPECT_EQ(messages(), "");
    for (unsigned k = 0; k < PIXELS; ++k)
        ASSERT_EQ(picture()[k], k < c.expected_start.size() ? c.expected_start[k] : FILL) << "pixel " << k;
    for (unsigned k = 0; k < PALETTE_BYTES; ++k) ASSERT_EQ(PALPCX[k], palette[k]) << k;
    EXPECT_EQ(*linear_memory(CONVMEM + CODE_BLOCK_A_OFFSET), 0xEE);
}

// C5 C0 gives five pixels of C0h and C1 FF one of FFh, the way to write a colour that alone would
// be a count. In RunAcrossTheRowEnd 318 pixels and a run of 4 make 322, so two of them start the
// next row of 320. The last case gives its length, as its first byte, 00h, would otherwise end the
// string.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcxDecoding,
    ::testing::Values(
        DecodeCase{"C0IsALiteral", "\xC0", {0xC0}},
        DecodeCase{"C1IsOnePixel", "\xC1\x07", {0x07}},
        DecodeCase{"FFIsSixtyThreePixels", "\xFF\x09\x01", joined(repeated(63, 0x09), {0x01})},
        DecodeCase{"RunColourAboveC0", "\xC5\xC0\xC1\xFF", joined(repeated(5, 0xC0), {0xFF})},
        DecodeCase{"RunAcrossTheRowEnd", literals(318, 0x01) + "\xC4\x22\x02",
                   joined(joined(repeated(318, 0x01), repeated(4, 0x22)), {0x02})},
        DecodeCase{"LiteralsUpToC0", std::string("\x00\x7F\xBF\xC0", 4), {0x00, 0x7F, 0xBF, 0xC0}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST_F(PcxLoader, RunPastTheLastPixelIsCutAndWhatFollowsIsNeverRead) {
    std::vector<uint8_t> palette = pcx_fixture::test_palette(5);
    // 63,990 pixels, then a run of 63 of which 10 fit, then bytes that a
    // reader going on would take as pixels, and a wrong marker.
    std::string data = fill_runs(PIXELS - 10) + "\xFF\x33" + literals(500, 0x44) + "\x99";
    // No 0Ch is written before the palette, so the load succeeds only if the palette is taken from
    // the end of the file, whatever precedes it.
    write_file("cut.pcx", pcx_fixture::header() + data + pcx_fixture::palette_bytes(palette));
    LOADPCX("cut.pcx");
    EXPECT_EQ(messages(), "");
    for (unsigned k = 0; k < PIXELS; ++k) ASSERT_EQ(picture()[k], k < PIXELS - 10 ? FILL : 0x33) << k;
    // The run has 53 pixels too many; uncut, they would run into code block A from this byte on.
    EXPECT_EQ(*linear_memory(CONVMEM + CODE_BLOCK_A_OFFSET), 0xEE);
    for (unsigned k = 0; k < PALETTE_BYTES; ++k) ASSERT_EQ(PALPCX[k], palette[k]) << k;
}

TEST_F(PcxLoader, HeaderContentIsIgnored) {
    std::vector<uint8_t> pixels = pcx_fixture::test_pixels(1);
    std::vector<uint8_t> palette = pcx_fixture::test_palette(1);
    std::string body = pcx_fixture::encode_rows(pixels) + '\x0C' + pcx_fixture::palette_bytes(palette);
    // As long as a real header, 128 bytes, so that the pixels still begin at the same offset.
    std::string garbage(128, '\xA5');
    for (const std::string& header : {pcx_fixture::header(), pcx_fixture::header(false), garbage}) {
        write_file("header.pcx", header + body);
        LOADPCX("header.pcx");
        ASSERT_EQ(std::vector<uint8_t>(picture(), picture() + PIXELS), pixels);
        ASSERT_EQ(std::vector<uint8_t>(PALPCX, PALPCX + PALETTE_BYTES), palette);
    }
    // Messages add up, so one look after the loop covers the three loads.
    EXPECT_EQ(messages(), "");
}

TEST_F(PcxLoader, SecondLoadOverwritesPictureAndPalette) {
    write_file("a.pcx", pcx_fixture::file(pcx_fixture::test_pixels(0), pcx_fixture::test_palette(0)));
    // All zeros, so any pixel or palette byte kept from the first picture would stand out.
    std::vector<uint8_t> pixels(PIXELS, 0x00), palette(PALETTE_BYTES, 0x00);
    write_file("b.pcx", pcx_fixture::file(pixels, palette));
    LOADPCX("a.pcx");
    LOADPCX("b.pcx");
    EXPECT_EQ(std::vector<uint8_t>(picture(), picture() + PIXELS), pixels);
    EXPECT_EQ(std::vector<uint8_t>(PALPCX, PALPCX + PALETTE_BYTES), palette);
}

struct FailureCase {
    const char* name;
    const char* file_name;
    std::string (*make)();       // the file's bytes; nullptr: made by the test
    unsigned pixels_read;        // pixels that keep their colour (5); zero after
    bool palette_read;
    // The middle of the message only: the test adds the file name before it and the line end after
    // it.
    const char* cause;
};

std::string short_pixels() { return pcx_fixture::header() + literals(1000, 0x05); }
// The 50 bytes stop short of offset 128, where the pixels begin, so not one pixel can be read.
std::string header_only() { return pcx_fixture::header().substr(0, 50); }
// The pixels are complete, but 100 bytes are too few for a palette. The file as a whole is longer
// than a palette, so its last bytes would reach back into the pixel data; the loader has to notice
// that and still keep the pixels.
std::string no_room_for_palette() {
    return pcx_fixture::header() + pcx_fixture::encode_rows(std::vector<uint8_t>(PIXELS, 0x05)) +
           literals(100, 0x0C);
}
// C9h announces nine pixels, but the file ends before their colour. Only the seven before it
// count, and none of the nine is drawn.
std::string run_without_colour() { return pcx_fixture::header() + literals(7, 0x05) + "\xC9"; }

class PcxFailure : public PcxLoader, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PcxFailure, NamesFileAndCauseAndLeavesZerosWhereNothingWasRead) {
    const FailureCase& c = GetParam();
    // The cases without a maker need something other than a file with contents: nothing at all, a
    // folder under the picture's name, or a plain file used as a folder in the path.
    if (c.make != nullptr) write_file(c.file_name, c.make());
    if (std::string(c.name) == "Folder") ASSERT_EQ(mkdir(c.file_name, 0700), 0);
    if (std::string(c.name) == "PathThroughAFile") write_file("plain.pcx", "x");
    LOADPCX(c.file_name);
    EXPECT_EQ(messages(), std::string("Impossible de charger ") + c.file_name + ": " + c.cause + "\n\r");
    // The rest must be zero and not the EEh of SetUp: a failed load clears what it could not read,
    // so no old picture stays behind.
    for (unsigned k = 0; k < PIXELS; ++k) ASSERT_EQ(picture()[k], k < c.pixels_read ? 0x05 : 0x00) << k;
    // Holds even where all the pixels were read: a palette is taken whole or left black.
    for (unsigned k = 0; k < PALETTE_BYTES; ++k) ASSERT_EQ(PALPCX[k], 0x00) << k;
}

// The path of ReadError is absolute, so the temporary folder plays no part in it; the case needs
// Linux's /proc.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcxFailure,
    ::testing::Values(
        FailureCase{"Missing", "missing.pcx", nullptr, 0, false, "fichier introuvable"},
        FailureCase{"PathThroughAFile", "plain.pcx/inner.pcx", nullptr, 0, false, "chemin introuvable"},
        FailureCase{"Folder", "folder.pcx", nullptr, 0, false, "acces refuse"},
        FailureCase{"ShortPixels", "short.pcx", short_pixels, 1000, false, "fichier trop court pour ses pixels"},
        FailureCase{"ShorterThanItsHeader", "tiny.pcx", header_only, 0, false, "fichier trop court pour ses pixels"},
        FailureCase{"RunMarkerAtTheEnd", "marker.pcx", run_without_colour, 7, false, "fichier trop court pour ses pixels"},
        FailureCase{"NoRoomForThePalette", "nopal.pcx", no_room_for_palette, PIXELS, false, "fichier trop court pour sa palette"},
        // Reading the process's own memory at offset 128 fails with EIO.
        FailureCase{"ReadError", "/proc/self/mem", nullptr, 0, false, "erreur de lecture"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(PcxLoader, EachFailedLoadAddsItsLine) {
    LOADPCX("one.pcx");
    LOADPCX("two.pcx");
    // The messages stand in the order of the loads, the second after the first and not over it.
    EXPECT_EQ(messages(),
              "Impossible de charger one.pcx: fichier introuvable\n\r"
              "Impossible de charger two.pcx: fichier introuvable\n\r");
}

TEST_F(PcxLoader, ALongNameIsShortenedInItsMessage) {
    // Linux allows 255 bytes in a file name, so the open fails because of the name itself. That is
    // why the cause is the path and not a missing file.
    std::string name(300, 'n');
    LOADPCX(name.c_str());
    EXPECT_EQ(messages(), "Impossible de charger " + name.substr(0, PICTURE_NAME_SHOWN_BYTES) +
                              ": chemin introuvable\n\r");
}

TEST(PictureLoadOutcome, DosErrorCodesOfTheOpen) {
    struct Case {
        uint16_t dos_error;
        PictureLoadOutcome outcome;
    };
    // 0 means that the open succeeded. Codes without an outcome of their own, here 6 and 30, count
    // as read errors.
    const Case cases[] = {{0, PICTURE_LOADED},          {2, PICTURE_FILE_NOT_FOUND},
                          {3, PICTURE_PATH_NOT_FOUND},  {4, PICTURE_TOO_MANY_OPEN_FILES},
                          {5, PICTURE_ACCESS_DENIED},   {6, PICTURE_READ_ERROR},
                          {30, PICTURE_READ_ERROR}};
    for (const Case& c : cases) EXPECT_EQ(picture_open_outcome(c.dos_error), c.outcome) << c.dos_error;
    // The text ends in '$', the mark at which DOS function 09h stops; the mark is not part of the
    // messages checked above.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture_load_cause(PICTURE_TOO_MANY_OPEN_FILES))),
              "trop de fichiers ouverts$");
}

}  // namespace
