// How near the terminal's 256 colours come to its 24-bit picture: reads two
// captures of a tmux pane (`capture-pane -e -p -N`) at the same moment of
// the picture demonstration, one drawn in 24-bit colour and one in the 256
// colours, averages blocks of pixels in linear light (the eye blends the
// dithered pixels of a block) and prints, for blocks of 1x1, 2x2, 2x4 and
// 4x4 pixels (2x4: two columns of two cells), the mean OKLab difference
// and the chroma the 256 colours keep of the 24-bit picture's (the sum of
// the blocks' chromas). Run by terminal_colours.sh.
//
//     terminal_colour_error TRUE_COLOUR_CAPTURE PALETTE_CAPTURE COLUMNS ROWS
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/oklab.h"
#include "platform/linux/terminal_picture.h"
#include "platform/pc/monitor.h"
#include "support/pane_capture.h"

namespace {

using terminal_display::PictureFit;
using terminal_display::Rgb;

struct LinearPicture {
    unsigned width = 0, height = 0;
    std::vector<float> light;  // red, green, blue of each pixel
};

std::string read_file(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

float linear_of(uint8_t value) { return srgb_to_linear(value / 255.0f); }

// The picture's pixels as the pane's cells show them: U+2580 in the upper
// pixel's colour on the lower's, or a space in the background colour.
bool picture_of(const char* capture_file, const PictureFit& fit, LinearPicture* picture) {
    const auto lines = pane_capture::parse_capture(read_file(capture_file));
    picture->width = fit.columns;
    picture->height = 2 * fit.rows;
    picture->light.assign(picture->width * picture->height * 3, 0);
    for (unsigned row = 0; row < fit.rows; ++row)
        for (unsigned column = 0; column < fit.columns; ++column) {
            const unsigned line = fit.top_row + row, place = fit.left_column + column;
            if (line >= lines.size() || place >= lines[line].size()) return false;
            const pane_capture::PaneCell& cell = lines[line][place];
            const Rgb upper = cell.character == 0x2580 ? cell.foreground : cell.background;
            const Rgb* pixels[2] = {&upper, &cell.background};
            for (unsigned half = 0; half < 2; ++half) {
                float* light = &picture->light[((2 * row + half) * fit.columns + column) * 3];
                light[0] = linear_of(pixels[half]->red);
                light[1] = linear_of(pixels[half]->green);
                light[2] = linear_of(pixels[half]->blue);
            }
        }
    return true;
}

colour_space::Oklab block_mean(const LinearPicture& picture, unsigned left, unsigned top, unsigned width,
                               unsigned height) {
    float sum[3] = {0, 0, 0};
    for (unsigned y = top; y < top + height; ++y)
        for (unsigned x = left; x < left + width; ++x)
            for (unsigned c = 0; c < 3; ++c) sum[c] += picture.light[(y * picture.width + x) * 3 + c];
    const float count = static_cast<float>(width * height);
    return colour_space::oklab_of_linear_srgb(sum[0] / count, sum[1] / count, sum[2] / count);
}

}  // namespace

int main(int argument_count, char** arguments) {
    if (argument_count != 5) {
        fprintf(stderr, "usage: terminal_colour_error TRUE_COLOUR_CAPTURE PALETTE_CAPTURE COLUMNS ROWS\n");
        return 2;
    }
    const PictureFit fit = terminal_display::fit_picture_to_terminal(
        static_cast<unsigned>(atoi(arguments[3])), static_cast<unsigned>(atoi(arguments[4])));
    LinearPicture true_colour, palette;
    if (!picture_of(arguments[1], fit, &true_colour) || !picture_of(arguments[2], fit, &palette)) {
        fprintf(stderr, "terminal_colour_error: a capture holds no picture of %ux%u cells\n", fit.columns, fit.rows);
        return 1;
    }
    printf("picture %ux%u pixels\nblock  mean OKLab difference  chroma kept\n", true_colour.width, true_colour.height);
    const unsigned blocks[][2] = {{1, 1}, {2, 2}, {2, 4}, {4, 4}};
    for (const auto& block : blocks) {
        double difference = 0, chroma_true = 0, chroma_palette = 0;
        unsigned count = 0;
        for (unsigned top = 0; top + block[1] <= true_colour.height; top += block[1])
            for (unsigned left = 0; left + block[0] <= true_colour.width; left += block[0]) {
                const colour_space::Oklab wanted = block_mean(true_colour, left, top, block[0], block[1]);
                const colour_space::Oklab shown = block_mean(palette, left, top, block[0], block[1]);
                difference += sqrt(colour_space::oklab_distance_squared(wanted, shown));
                chroma_true += colour_space::oklab_chroma(wanted);
                chroma_palette += colour_space::oklab_chroma(shown);
                ++count;
            }
        printf("%ux%u    %.4f                     %.1f %%\n", block[0], block[1], difference / count,
               100 * chroma_palette / chroma_true);
    }
    return 0;
}
