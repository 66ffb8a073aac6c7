// ecc16-states: runs the picture demonstration in process, headless, and
// writes the three frames it shows at its key waits (the picture, the
// picture damaged by the noise channel, the picture corrected) side by side
// into one PNG. Each 320x200 frame is drawn at the 4:3 shape of a VGA
// monitor, 640x480, nearest neighbour, in the 8-bit colours the DAC shows.
// It reads hubble.pcx and splash.pcx as the program does (the current
// folder, then the tool's own) and takes the keys itself.
//
//   ecc16-states [-h | -V] [--] OUTPUT.png
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "CODE/code.h"
#include "VGA/vga.h"
#include "main/main.h"
#include "platform/dos.h"
#include "platform/pc/display.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/monitor.h"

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

const char USAGE[] =
    "Usage: ecc16-states [--] OUTPUT.png\n"
    "Write the three states of hubble.pcx in the picture demonstration\n"
    "(original, damaged, corrected) side by side into OUTPUT.png. The\n"
    "pictures are read as ecc16 reads them: run it in the build folder.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "-- ends the options. Exit status: 0 if the picture was written, 1 if it\n"
    "could not be, 2 if the command line is wrong.\n";

constexpr int STATUS_FAILED = 1, STATUS_BAD_COMMAND_LINE = 2;

int bad_command_line(const char* format, const char* argument = "") {
    fputs("ecc16-states: ", stderr);
    fprintf(stderr, format, argument);
    fputs("\nTry 'ecc16-states --help' for more information.\n", stderr);
    return STATUS_BAD_COMMAND_LINE;
}

// The text is printed whole or the failure reported.
int print_and_exit(const char* text, const char* what) {
    if (fputs(text, stdout) < 0 || fflush(stdout) != 0) {
        fprintf(stderr, "ecc16-states: cannot write %s: %s\n", what, strerror(errno));
        return STATUS_FAILED;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* output = nullptr;
    bool options_ended = false;
    for (int k = 1; k < argc; ++k) {
        const char* argument = argv[k];
        const bool option = !options_ended && argument[0] == '-' && argument[1] != '\0';
        if (option && strcmp(argument, "--") == 0) {
            options_ended = true;
        } else if (option && (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0)) {
            return print_and_exit(USAGE, "the help");
        } else if (option && (strcmp(argument, "--version") == 0 || strcmp(argument, "-V") == 0)) {
            return print_and_exit("ecc16-states (ecc16) " ECC16_VERSION "\n", "the version");
        } else if (option) {
            return bad_command_line("unknown option '%s'", argument);
        } else if (output != nullptr) {
            return bad_command_line("only one output picture is taken, not '%s' as well", argument);
        } else {
            output = argument;
        }
    }
    if (output == nullptr) return bad_command_line("an output picture is needed");
    // Setting text mode at the end would clear a terminal; nothing else is
    // written to standard output.
    int null_output = open("/dev/null", O_WRONLY);
    if (null_output >= 0) dup2(null_output, STDOUT_FILENO);

    KeyWaitFrames display;
    display_owner_use_for_tests(&display);
    CONVMEM = (static_cast<uint32_t>(dos_psp_segment()) + WORK_AREA_PARAGRAPHS_ABOVE_PSP) * 16u;
    FINDBESTMATRIX();
    INITSYNDTABLE();
    DEMOGFX();
    display_owner_use_for_tests(nullptr);

    if (picture_load_messages_length > 0) {
        fwrite(picture_load_messages, 1, picture_load_messages_length, stderr);
        return STATUS_FAILED;
    }
    if (display.frames.size() != FRAMES) {
        fprintf(stderr, "ecc16-states: %zu key waits, not 3\n", display.frames.size());
        return STATUS_FAILED;
    }
    const int width = FRAMES * FRAME_WIDTH + (FRAMES - 1) * GAP;
    std::vector<uint8_t> image(static_cast<size_t>(width) * FRAME_HEIGHT * 3, 0);
    for (int k = 0; k < FRAMES; ++k) draw(display.frames[k], image, width, k * (FRAME_WIDTH + GAP));
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    FILE* file = nullptr;
    if (!stbi_write_png_to_func(append, &png, width, FRAME_HEIGHT, 3, image.data(), width * 3) ||
        (file = fopen(output, "wb")) == nullptr || fwrite(png.data(), 1, png.size(), file) != png.size() ||
        fclose(std::exchange(file, nullptr)) != 0) {
        fprintf(stderr, "ecc16-states: cannot write %s: %s\n", output, strerror(errno));
        if (file != nullptr) fclose(file);
        return STATUS_FAILED;
    }
    return 0;
}
