// ecc16-states: runs the picture demonstration in process, headless, and
// writes the three frames it shows at its key waits (the picture, the
// picture damaged by the noise channel, the picture corrected) side by side
// into one PNG. Each 320x200 frame is drawn at the 4:3 shape of a VGA
// monitor, 640x480, nearest neighbour, in the 8-bit colours the DAC shows.
// It reads hubble.pcx and splash.pcx as the program does (the current
// folder, then the tool's own) and takes the keys itself.
//
//   ecc16-states OUTPUT.png     (an option gives the usage and status 2)
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "CODE/code.h"
#include "VGA/vga.h"
#include "main/main.h"
#include "platform/dos.h"
#include "platform/pc/display.h"
#include "platform/pc/display_owner.h"

namespace {

constexpr int FRAME_WIDTH = 2 * SCREEN_WIDTH, FRAME_HEIGHT = FRAME_WIDTH * MONITOR_ASPECT_HEIGHT / MONITOR_ASPECT_WIDTH;
constexpr int GAP = 8, FRAMES = 3;

struct Frame {
    std::vector<uint8_t> pixels, dac;
};

// Keeps the frame shown when the demonstration waits for a key, and
// presses the key.
class KeyWaitFrames : public Display {
public:
    void present(const uint8_t* pixels, const uint8_t* dac_rgb) override {
        last_.pixels.assign(pixels, pixels + SCREEN_WIDTH * SCREEN_HEIGHT);
        last_.dac.assign(dac_rgb, dac_rgb + DAC_ENTRIES * 3);
    }
    void handle_events(int timeout_ms, DisplayEvents& happened) override {
        if (timeout_ms == 0) return;
        frames.push_back(last_);
        happened.add_key(' ');
    }
    std::vector<Frame> frames;

private:
    Frame last_;
};

void draw(const Frame& frame, std::vector<uint8_t>& image, int image_width, int left) {
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            uint8_t index = frame.pixels[(y * SCREEN_HEIGHT / FRAME_HEIGHT) * SCREEN_WIDTH +
                                         x * SCREEN_WIDTH / FRAME_WIDTH];
            uint8_t* rgb = &image[(static_cast<size_t>(y) * image_width + left + x) * 3];
            for (int c = 0; c < 3; ++c) rgb[c] = dac_level_to_8bit(frame.dac[index * 3 + c]);
        }
}

}  // namespace

int main(int argc, char** argv) {
    // An option is refused rather than taken as the name of the picture.
    if (argc != 2 || argv[1][0] == '-') {
        fputs("Usage: ecc16-states OUTPUT.png\n"
              "Write the three states of hubble.pcx in the picture demonstration\n"
              "(original, damaged, corrected) side by side into OUTPUT.png. The\n"
              "pictures are read as ecc16 reads them: run it in the build folder.\n",
              stderr);
        return 2;
    }
    // Setting text mode at the end would clear a terminal; nothing else is
    // written to standard output.
    int null_output = open("/dev/null", O_WRONLY);
    if (null_output >= 0) dup2(null_output, STDOUT_FILENO);

    KeyWaitFrames display;
    host_use_display_for_tests(&display);
    CONVMEM = (static_cast<uint32_t>(dos_psp_segment()) + WORK_AREA_PARAGRAPHS_ABOVE_PSP) * 16u;
    FINDBESTMATRIX();
    INITSYNDTABLE();
    DEMOGFX();
    host_use_display_for_tests(nullptr);

    if (PICTURE_LOAD_MESSAGES_LENGTH > 0) {
        fwrite(PICTURE_LOAD_MESSAGES, 1, PICTURE_LOAD_MESSAGES_LENGTH, stderr);
        return 1;
    }
    if (display.frames.size() != FRAMES) {
        fprintf(stderr, "ecc16-states: %zu key waits, not 3\n", display.frames.size());
        return 1;
    }
    const int width = FRAMES * FRAME_WIDTH + (FRAMES - 1) * GAP;
    std::vector<uint8_t> image(static_cast<size_t>(width) * FRAME_HEIGHT * 3, 0);
    for (int k = 0; k < FRAMES; ++k) draw(display.frames[k], image, width, k * (FRAME_WIDTH + GAP));
    if (!stbi_write_png(argv[1], width, FRAME_HEIGHT, 3, image.data(), width * 3)) {
        fprintf(stderr, "ecc16-states: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
