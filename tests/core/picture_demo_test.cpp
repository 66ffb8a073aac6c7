// The picture demonstration in process, with a display that records the
// frame shown at each key wait, and the two flow transitions on their own.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CODE/code.h"
#include "VGA/vga.h"
#include "main/main.h"
#include "platform/machine.h"
#include "platform/pc/display.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/vga_model.h"
#include "platform/vga_ports.h"
#include "support/files.h"
#include "support/pcx_fixture.h"

namespace {

using pcx_fixture::PIXELS;
using Bytes = std::vector<uint8_t>;

// Holds copies, so a frame recorded at one key wait stays as it was while the program draws the
// next.
struct Frame {
    Bytes pixels;
    Bytes dac;
};

// Keeps the frame last presented; a wait for the user (a timeout) takes
// that frame as the one shown at the key wait and presses a key.
class RecordingDisplay : public Display {
public:
    void present(const uint8_t* pixels, const uint8_t* dac_rgb) override {
        last.pixels.assign(pixels, pixels + PIXELS);
        // 256 colours of three components each make the 768 bytes.
        last.dac.assign(dac_rgb, dac_rgb + 768);
        ++presents;
    }
    // A timeout of 0 is only a poll between frames and must give no key, or a wait would seem to
    // have been answered early. Any other timeout, a negative one included, is a real wait: the
    // key added here is what lets the demonstration go on without a user.
    void handle_events(int timeout_ms, DisplayEvents& happened) override {
        if (timeout_ms == 0) return;
        key_wait_frames.push_back(last);
        key_wait_times.push_back(machine_time());
        happened.add_key(' ');
    }
    Frame last;
    std::vector<Frame> key_wait_frames;
    std::vector<ModelTime> key_wait_times;
    unsigned presents = 0;
};

// A picture's palette has 8-bit components while the display receives DAC levels, so an expected
// palette goes through this before it is compared.
Bytes dac_levels(const Bytes& palette) {
    Bytes levels(palette.size());
    for (size_t k = 0; k < palette.size(); ++k) levels[k] = dac_level_from_8bit(palette[k]);
    return levels;
}

// A copy of the work area's picture, which a later load overwrites.
Bytes picture_buffer() {
    const uint8_t* start = linear_memory(CONVMEM + PICTURE_BUFFER_OFFSET);
    return Bytes(start, start + PIXELS);
}

// Reads video memory itself, so it also shows what was drawn after the last recorded frame.
Bytes screen() {
    const uint8_t* start = linear_memory(VIDEO_MEMORY_LINEAR);
    return Bytes(start, start + PIXELS);
}

unsigned blanking_rises;
int last_status_bit = -1;
// Counts the changes from 0 to 1 of the blanking bit as the program polls the status port. Reads
// of 1, 0, 0, 1, 1, 0, 1 give two rises: the first 1 follows no 0, and the repeated 1 is no new
// rise. The observer is a plain function, so its state lives in the two variables above.
void count_rises(bool is_write, uint16_t port, uint8_t value) {
    if (is_write || port != VGA_PORT_INPUT_STATUS_1) return;
    // The mask is bit 0 of the status, so the result is 0 or 1 and can be compared with 1 below.
    int bit = value & VGA_STATUS_DISPLAY_BLANKED;
    if (last_status_bit == 0 && bit == 1) ++blanking_rises;
    last_status_bit = bit;
}

class FlowTransition : public ::testing::Test {
protected:
    // The screen starts with a pattern unrelated to the picture, so it can match only if the
    // transition draws it.
    void SetUp() override {
        CONVMEM = 0x18000;
        picture_ = pcx_fixture::test_pixels(9);
        for (unsigned k = 0; k < PIXELS; ++k) {
            *linear_memory(CONVMEM + k) = picture_[k];
            *linear_memory(VIDEO_MEMORY_LINEAR + k) = static_cast<uint8_t>(k * 31 + 7);
        }
        blanking_rises = 0;
        // -1 stands for no read yet, so a first read of 1 is not taken for a rise.
        last_status_bit = -1;
        vga_model_observe_ports(count_rises);
    }
    // The observer is shared by the whole process; left in place, it would go on counting in later
    // tests.
    void TearDown() override { vga_model_observe_ports(nullptr); }

    // y must be below 200. Row 1, for example, is bytes 320 to 639.
    Bytes row(const Bytes& pixels, unsigned y) const {
        return Bytes(pixels.begin() + y * SCREEN_WIDTH, pixels.begin() + (y + 1) * SCREEN_WIDTH);
    }
    Bytes picture_;
};

TEST_F(FlowTransition, FlowInEndsWithTheScreenEqualToThePicture) {
    uint8_t line_buffer[320];
    ECOULEIN(line_buffer);
    EXPECT_EQ(screen(), picture_);
    EXPECT_EQ(picture_buffer(), picture_);
    // The buffer passed in is the transition's working row; at the end it holds the picture's top
    // row.
    EXPECT_EQ(Bytes(line_buffer, line_buffer + 320), row(picture_, 0));
    // The exact number of rises fixes how long the flow lasts on the modelled machine. A wait
    // dropped or doubled would leave the same picture but change this count; the flow out must
    // give the same one.
    EXPECT_EQ(blanking_rises, 60'900u);
}

TEST_F(FlowTransition, FlowOutEndsWithEveryRowShowingTheTopRow) {
    uint8_t line_buffer[320];
    ECOULEOUT(line_buffer);
    Bytes shown = screen();
    for (unsigned y = 0; y < 200; ++y) ASSERT_EQ(row(shown, y), row(picture_, 0)) << "row " << y;
    // The flow out works on the screen alone and leaves the picture buffer as it was.
    EXPECT_EQ(picture_buffer(), picture_);
    EXPECT_EQ(blanking_rises, 60'900u);
}

class PictureDemonstration : public ::testing::Test {
protected:
    void SetUp() override {
        FINDBESTMATRIX();
        INITSYNDTABLE();
        CONVMEM = 0x18000;
        picture_load_messages_length = 0;
        char* previous = getcwd(nullptr, 0);
        previous_folder_ = previous;
        free(previous);
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
        // The recording display takes the place of a real one, so the frames are kept and the key
        // waits answer themselves.
        display_owner_use_for_tests(&display_);
    }
    void TearDown() override {
        // display_ is destroyed after TearDown, so the owner has to let go of its address first.
        display_owner_use_for_tests(nullptr);
        ASSERT_EQ(chdir(previous_folder_.c_str()), 0);
    }

    RecordingDisplay display_;
    const TemporaryFolder folder_{"demo"};
    std::string previous_folder_;
};

TEST_F(PictureDemonstration, ShowsThePictureDamagedThenCorrected) {
    const Bytes first = pcx_fixture::test_pixels(0), first_palette = pcx_fixture::test_palette(0);
    const Bytes second = pcx_fixture::test_pixels(77), second_palette = pcx_fixture::test_palette(5);
    write_file("hubble.pcx", pcx_fixture::file(first, first_palette));
    write_file("splash.pcx", pcx_fixture::file(second, second_palette));

    DEMOGFX();

    // An assertion that stops the test, because the three frames are indexed just below.
    ASSERT_EQ(display_.key_wait_frames.size(), 3u);
    const Frame& shown = display_.key_wait_frames[0];
    const Frame& damaged = display_.key_wait_frames[1];
    const Frame& corrected = display_.key_wait_frames[2];
    EXPECT_EQ(shown.pixels, first);
    EXPECT_EQ(shown.dac, dac_levels(first_palette));

    // The damage of each pixel from its codeword and its place in its half.
    unsigned changed = 0;
    for (unsigned k = 0; k < PIXELS; ++k) {
        // The picture is coded in two halves of 32,000 pixels, and the place starts again at 0 in
        // the second. Pixel 32,000 is thus damaged like one of its colour at pixel 0.
        unsigned index = k % 32000;
        // Each codeword takes two bytes, so its place is twice its index. The largest, 2 * 31,999
        // = 63,998, fits 16 bits; without the halves it would not.
        Codeword word = ADDNOISEWRAF(ENCODEBYTE(MATCODE, first[k]), 0, PICTURE_NOISE_MIX_TERM,
                                     static_cast<uint16_t>(2 * index));
        // The damaged picture shows the low byte of each damaged codeword.
        ASSERT_EQ(damaged.pixels[k], static_cast<uint8_t>(word)) << "pixel " << k;
        if (first[k] % 16 == 0) ASSERT_EQ(damaged.pixels[k], first[k]) << "pixel " << k;
        changed += damaged.pixels[k] != first[k];
    }
    // Were the colours evenly spread, 15/16 of 3/4, about 70 %, would change, so half leaves a
    // wide margin.
    EXPECT_GT(changed, PIXELS / 2);  // three in four of the pixels not a multiple of 16
    EXPECT_EQ(damaged.dac, dac_levels(first_palette));

    EXPECT_EQ(corrected.pixels, first);
    EXPECT_EQ(corrected.dac, dac_levels(first_palette));

    EXPECT_EQ(vga_model_video_mode(), VIDEO_MODE_TEXT_03H);
    EXPECT_EQ(shown_display(), nullptr);
    // The second picture is loaded into the same buffer once the first is done with.
    EXPECT_EQ(picture_buffer(), second);
    EXPECT_EQ(Bytes(PALPCX, PALPCX + 768), second_palette);
    EXPECT_EQ(Bytes(PALDEST, PALDEST + 768), Bytes(768, 0));
    // The second picture appears after the last key wait, so no recorded frame holds it. Video
    // memory still has the end of its flow out: the top row in all 200 rows.
    Bytes last_screen = screen();
    for (unsigned y = 0; y < 200; ++y)
        ASSERT_TRUE(std::equal(last_screen.begin() + y * 320, last_screen.begin() + y * 320 + 320, second.begin()))
            << "row " << y;
    EXPECT_EQ(picture_load_messages_length, 0u);
}

// Between the key waits: the two fades around the coding work, which takes
// no modelled time; nothing before the corrected picture shows; the slow
// fade, one palette and the two flows.
TEST_F(PictureDemonstration, EffectsBetweenTheKeyWaitsTakeTheirModelledTime) {
    write_file("hubble.pcx", pcx_fixture::file(pcx_fixture::test_pixels(0), pcx_fixture::test_palette(0)));
    write_file("splash.pcx", pcx_fixture::file(pcx_fixture::test_pixels(1), pcx_fixture::test_palette(1)));
    DEMOGFX();
    // Read at once after the return, so it ends the last part, which no key wait closes.
    ModelTime end = machine_time();
    const std::vector<ModelTime>& waits = display_.key_wait_times;
    ASSERT_EQ(waits.size(), 3u);
    double fades = model_time_to_seconds(waits[1] - waits[0]);
    double last_part = model_time_to_seconds(end - waits[2]);
    printf("fade to white and back: %.4f s; correction: %.4f s; fade to black and flows: %.4f s\n", fades,
           model_time_to_seconds(waits[2] - waits[1]), last_part);
    // The tolerance is 2 % of the total, about 0.009 s here and 0.113 s for the last part.
    EXPECT_NEAR(fades, 0.243 + 0.197, 0.02 * 0.440);
    // Exact equality: the correction must not advance the modelled clock at all.
    EXPECT_EQ(waits[2], waits[1]);
    EXPECT_NEAR(last_part, 0.644 + 0.001 + 2 * 2.495, 0.02 * 5.635);
}

TEST_F(PictureDemonstration, DamageDependsOnColourAndColumnModuloEightInBothHalves) {
    Bytes pixels(PIXELS);
    // Each block of eight columns has one colour, so a colour meets the eight columns side by
    // side. Row 2, column 17 gives 2 * 5 + 2 * 3 = 16.
    for (unsigned k = 0; k < PIXELS; ++k) pixels[k] = static_cast<uint8_t>((k / 320 * 5 + k % 320 / 8 * 3) & 0xFF);
    write_file("hubble.pcx", pcx_fixture::file(pixels, pcx_fixture::test_palette(0)));
    write_file("splash.pcx", pcx_fixture::file(pixels, pcx_fixture::test_palette(0)));
    DEMOGFX();
    ASSERT_EQ(display_.key_wait_frames.size(), 3u);
    const Bytes& damaged = display_.key_wait_frames[1].pixels;
    int seen[256][8];
    // -1 means not seen yet, which no damaged pixel, 0 to 255, can be.
    for (auto& colour : seen)
        for (int& value : colour) value = -1;
    for (unsigned k = 0; k < PIXELS; ++k) {
        // A reference, so the first damage met is stored in the table and each later pixel of that
        // colour and column is held to it. The table serves both halves, which proves that they
        // are damaged alike.
        int& first_seen = seen[pixels[k]][k % 320 % 8];
        if (first_seen < 0) first_seen = damaged[k];
        ASSERT_EQ(damaged[k], first_seen) << "pixel " << k;
    }
}

TEST_F(PictureDemonstration, MissingPicturesLeaveBlackFramesAndTwoMessages) {
    DEMOGFX();
    ASSERT_EQ(display_.key_wait_frames.size(), 3u);
    for (const Frame& frame : display_.key_wait_frames) {
        // The damaged frame is black too: 0 is a multiple of 16, a colour that the noise leaves
        // unchanged.
        EXPECT_EQ(frame.pixels, Bytes(PIXELS, 0));
        EXPECT_EQ(frame.dac, Bytes(768, 0));
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture_load_messages), picture_load_messages_length),
              "Impossible de charger hubble.pcx: fichier introuvable\n\r"
              "Impossible de charger splash.pcx: fichier introuvable\n\r");
    // Failed loads do not cut the demonstration short: it passes its three key waits and still
    // returns to text mode.
    EXPECT_EQ(vga_model_video_mode(), VIDEO_MODE_TEXT_03H);
}

}  // namespace
