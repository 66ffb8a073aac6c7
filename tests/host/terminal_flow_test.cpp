// What the terminal's painter sends for the real frames of the flow onto
// the screen: each frame fewer bytes than drawing the whole picture again,
// and the terminal left showing the flowed picture exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VGA/vga.h"
#include "main/main.h"
#include "platform/linux/terminal_picture.h"
#include "platform/machine.h"
#include "platform/pc/display.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/vga_model.h"

namespace {

using namespace terminal_display;

// Takes each presented frame as the terminal display does, and keeps the
// bytes its painter sends beside those of a whole redraw.
class PaintingRecorder : public Display {
public:
    PaintingRecorder(unsigned columns, unsigned rows)
        : fit_(fit_picture_to_terminal(columns, rows)), columns_(columns),
          scaler_(fit_.columns, 2 * fit_.rows),
          target_(fit_.columns * 2 * fit_.rows), cells_(fit_.columns * fit_.rows) {
        painter_.reset(fit_, columns_);
    }
    void present(const uint8_t* pixels, const uint8_t* dac_rgb) override {
        scaler_.scale(pixels, dac_rgb, target_.data());
        pair_pixels_into_cells(target_.data(), fit_.columns, fit_.rows, cells_.data());
        std::string changed, whole;
        painter_.paint(cells_.data(), changed);
        CellPainter fresh;
        fresh.reset(fit_, columns_);
        fresh.paint(cells_.data(), whole);
        changed_bytes.push_back(changed.size());
        whole_bytes.push_back(whole.size());
        last_cells = cells_;
    }
    void handle_events(int, DisplayEvents&) override {}

    std::vector<size_t> changed_bytes, whole_bytes;
    std::vector<Cell> last_cells;
    const PictureFit& fit() const { return fit_; }

private:
    PictureFit fit_;
    unsigned columns_;
    TerminalPictureScaler scaler_;
    std::vector<Rgb> target_;
    std::vector<Cell> cells_;
    CellPainter painter_;
};

// A night-sky picture: a slow gradient, faint noise and bright stars, so
// that neighbouring rows differ as in a real picture.
void fill_picture(uint8_t* picture) {
    uint32_t seed = 12345;
    for (unsigned y = 0; y < SCREEN_HEIGHT; ++y) {
        for (unsigned x = 0; x < SCREEN_WIDTH; ++x) {
            seed = seed * 1103515245u + 12345u;
            unsigned noise = (seed >> 16) & 7;
            unsigned value = (x + 2 * y) / 8 + noise;
            if (((seed >> 8) & 255) == 0) value = 255;
            picture[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(value > 255 ? 255 : value);
        }
    }
}

TEST(TerminalFlow, EachFrameOfTheFlowInSendsLessThanAWholeRedraw) {
    const unsigned sizes[][2] = {{160, 50}, {80, 24}};
    for (const auto& size : sizes) {
        PaintingRecorder recorder(size[0], size[1]);
        display_owner_use_for_tests(&recorder);
        SETMODE(VIDEO_MODE_GRAPHICS_13H);
        uint8_t* picture = linear_memory(CONVMEM + PICTURE_BUFFER_OFFSET);
        fill_picture(picture);
        for (unsigned k = 0; k < PALETTE_BYTES; ++k)
            PALPCX[k] = static_cast<uint8_t>(k % 3 == 0 ? k / 3 : k % 3 == 1 ? k / 6 : 255 - k / 3);
        SETPAL(PALPCX);
        ECOULEIN(PALWORK);
        present_frame_now();  // the end of the flow, as the next key wait shows it
        const std::vector<uint8_t> screen(linear_memory(VIDEO_MEMORY_LINEAR),
                                          linear_memory(VIDEO_MEMORY_LINEAR) + PICTURE_BYTES);
        const std::vector<uint8_t> dac(vga_model_dac_rgb(), vga_model_dac_rgb() + DAC_ENTRIES * 3);
        SETMODE(VIDEO_MODE_TEXT_03H);
        display_owner_use_for_tests(nullptr);

        ASSERT_GT(recorder.changed_bytes.size(), 100u);  // about 2.5 s at 70 frames a second
        size_t changed_total = 0, whole_total = 0;
        // The first frame draws the whole screen; the last one repeats the end.
        for (size_t frame = 1; frame + 1 < recorder.changed_bytes.size(); ++frame) {
            EXPECT_LT(recorder.changed_bytes[frame], recorder.whole_bytes[frame]) << "frame " << frame;
            changed_total += recorder.changed_bytes[frame];
            whole_total += recorder.whole_bytes[frame];
        }
        // Over the whole flow, far less than redrawing every frame.
        EXPECT_LT(changed_total * 2, whole_total) << size[0] << "x" << size[1];

        // The last frame on the terminal is the picture, down-scaled.
        ASSERT_EQ(screen, std::vector<uint8_t>(picture, picture + PICTURE_BYTES));
        const PictureFit& fit = recorder.fit();
        TerminalPictureScaler scaler(fit.columns, 2 * fit.rows);
        std::vector<Rgb> target(fit.columns * 2 * fit.rows);
        scaler.scale(picture, dac.data(), target.data());
        std::vector<Cell> expected(fit.columns * fit.rows);
        pair_pixels_into_cells(target.data(), fit.columns, fit.rows, expected.data());
        EXPECT_TRUE(recorder.last_cells == expected);
    }
}

}  // namespace
