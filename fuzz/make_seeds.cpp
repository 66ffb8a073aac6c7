// Writes the seed corpora of the fuzz targets: for LOADPCX small pictures
// that load and files cut at the interesting places, for READ typed lines
// from a pipe and from a terminal, for ecc16-pcx's read path a small file
// of each form of each format it takes (written by the converter tests'
// own writers, picture_files.h, where they have one). Takes the three
// folders to fill.
#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

#include "picture_files.h"

namespace {

using namespace picture_files;

// Opening with "wb" replaces an earlier seed of the same name but makes no folder, so the folder
// must already exist. An empty string passes the length check as 0 == 0 and leaves an empty file.
// A failed open or short write ends the program with status 1, keeping the seeds written before
// it.
void write_seed(const std::string& folder, const char* name, const std::string& bytes) {
    std::string path = folder + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        perror(path.c_str());
        exit(1);
    }
    fclose(file);
}

std::string repeated(const std::string& piece, size_t times) {
    std::string bytes;
    for (size_t k = 0; k < times; ++k) bytes += piece;
    return bytes;
}

// 64,000 pixels in runs of 63 (the last one cut) of changing colours,
// C0h among them as a run colour.
std::string pixel_runs() {
    std::string bytes;
    for (unsigned run = 0; run * 63 < 64000; ++run) {
        bytes += '\xFF';
        bytes += static_cast<char>(run * 37 % 256);
    }
    return bytes;
}

std::string palette() {
    std::string bytes;
    for (unsigned k = 0; k < 768; ++k) bytes += static_cast<char>(k * 7 % 256);
    return bytes;
}

void write_picture_seeds(const std::string& folder) {
    std::string header(128, '\0');
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    std::string runs = pixel_runs();
    // The pixel data ends at byte 2,160 and the last 768 bytes start at 2,161, after the single
    // 0Ch, so the palette lies wholly after the pixels.
    write_seed(folder, "runs", header + runs + '\x0C' + palette());
    // Literals, C0h as a literal, a run of one, a run whose colour is C0h.
    std::string mixed = "\x01\x02\xC0\xC1\x33\xC5\xC0";
    // Each repetition decodes to 9 + 100 * 63 = 6,309 pixels, so the 64,000th falls in the
    // eleventh. What follows, up to the last 768 bytes, is neither pixel nor palette, and the load
    // must still succeed.
    write_seed(folder, "mixed", header + repeated(mixed + runs.substr(0, 200), 20) + runs + palette());
    // An odd length: 250 whole pairs, then a count byte whose colour is missing.
    write_seed(folder, "pixels-cut-inside-a-run", header + runs.substr(0, 501));
    // The last 768 bytes would begin at 1,492, inside the pixel data that ends at 2,160, so the
    // outcome is a missing palette.
    write_seed(folder, "palette-overlapping", header + runs + palette().substr(0, 100));
    write_seed(folder, "header-only", header);
    write_seed(folder, "empty", "");
    // Long enough for a palette, but the 641 bytes after the header give only 320 runs of three
    // and a lone count byte, so the pixels run out first.
    write_seed(folder, "769-bytes", std::string(769, '\xC3'));
}

void write_line_seeds(const std::string& folder) {
    // Byte 0: bit 0 set for a terminal; byte 1: the buffer size less 3.
    const std::string pipe_200 = std::string("\x00", 1) + static_cast<char>(197);
    const std::string terminal_200 = std::string("\x01", 1) + static_cast<char>(197);
    write_seed(folder, "pipe-ab", pipe_200 + "Ab\nwxyz");
    write_seed(folder, "pipe-crlf", pipe_200 + "a$b\r\nk");
    write_seed(folder, "pipe-long", pipe_200 + std::string(300, 'x') + "\n1234");
    // Without LF and CR these 254 bytes hold no line end, and they are more than the 200-byte
    // buffer.
    write_seed(folder, "pipe-every-byte", [&] {
        std::string bytes = pipe_200;
        for (int k = 0; k < 256; ++k)
            if (k != 0x0A && k != 0x0D) bytes += static_cast<char>(k);
        return bytes;
    }());
    write_seed(folder, "pipe-size-3", std::string("\x00\x00", 2) + "abc\n");
    // DEL, characters of two and three UTF-8 bytes, and two escape sequences (cursor left and F1)
    // between typed letters.
    write_seed(folder, "terminal-editing", terminal_200 + "Xq\x7F\xC3\xA9\xE2\x82\xAC\x1B[D\x1BOPz\r");
    // Escape sequences of differing shapes: one with parameters, one with a doubled bracket, a
    // paste start with no paste end, a title ended by BEL, and a lone ESC just before the CR.
    write_seed(folder, "terminal-escapes", terminal_200 + "\x1B[1;5A\x1B[[A\x1B[200~ab\x1B]0;t\x07\x1Bx\x1B\r");
    write_seed(folder, "terminal-long", terminal_200 + std::string(250, 'y') + "\x08\x08\r\x1B[Aq");
}

// Callback for the stb writers, which may hand over a file in several pieces; it must append, and
// context must point to a std::string.
void append_to_string(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// A small picture of changing colours, red, green, blue and alpha.
std::vector<uint8_t> small_rgba(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) rgba.push_back(static_cast<uint8_t>(c == 3 ? 255 - 40 * x : x * 50 + y * 30 + c * 70));
    return rgba;
}

// Each seed starts with the placement byte of the read path's fuzz target:
// 0 fit, 1 crop.
void write_converter_seeds(const std::string& folder) {
    auto seed = [&](const char* name, int placement, const std::string& file) {
        write_seed(folder, name, std::string(1, static_cast<char>(placement)) + file);
    };
    auto written = [](auto writer) {
        std::string bytes;
        writer(&bytes);
        return bytes;
    };
    const std::vector<uint8_t> rgba = small_rgba(6, 4);
    seed("png-rgba", 0, written([&](std::string* out) { stbi_write_png_to_func(append_to_string, out, 6, 4, 4, rgba.data(), 24); }));
    // The RGBA bytes are reread as three-byte pixels, hence a stride of 18; the colours shift from
    // pixel to pixel, which does no harm here.
    seed("png-rgb-crop", 1, written([&](std::string* out) { stbi_write_png_to_func(append_to_string, out, 6, 4, 3, rgba.data(), 18); }));
    // Made for the screen: used pixel for pixel.
    std::vector<uint8_t> screen(320 * 200, 0);
    for (size_t k = 0; k < screen.size(); ++k) screen[k] = static_cast<uint8_t>(k % 320 < 160 ? 40 : 200);
    seed("png-320x200", 0, written([&](std::string* out) { stbi_write_png_to_func(append_to_string, out, 320, 200, 1, screen.data(), 320); }));
    seed("png-grey-16", 0, stored_png(3, 2, 16, 0, false, bytes_of({0, 0x12, 0x34, 0xFF, 0xFF, 0, 1, 1, 0x80, 0, 0, 0, 0, 0x40})));
    seed("png-grey-alpha-16", 1, stored_png(1, 1, 16, 4, false, bytes_of({0, 0x80, 0, 0x80, 0})));
    // Five 2-bit pixels take two bytes a row: 1Bh, 40h are indices 0 1 2 3 1. The second row uses
    // the Sub filter, so E4h, 00h becomes E4h, E4h: 3 2 1 0 3. Only indices 0 and 1 have a tRNS
    // alpha.
    seed("png-palette-2-bits", 0,
         stored_png(5, 2, 2, 3, false, bytes_of({0, 0x1B, 0x40, 1, 0xE4, 0x00}),
                    png_chunk("PLTE", bytes_of({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255})) +
                        png_chunk("tRNS", bytes_of({255, 128}))));
    seed("png-grey-1-bit", 0, stored_png(9, 1, 1, 0, false, bytes_of({0, 0xA5, 0x80})));
    // In a 2x2 interlaced picture only passes 1, 6 and 7 hold pixels: 10, then 20, then the row 30
    // 40, each led by its own filter byte.
    seed("png-interlaced", 0, stored_png(2, 2, 8, 0, true, bytes_of({0, 10, 0, 20, 0, 30, 40})));
    // One row each for the Sub, Up and Paeth filters, with eight bytes to a pixel.
    seed("png-rgba-16-filters", 1,
         stored_png(1, 3, 16, 6, false, bytes_of({1, 1, 2, 3, 4, 5, 6, 7, 8, 2, 1, 1, 1, 1, 1, 1, 1, 1, 4, 9, 9, 9, 9, 9, 9, 9, 9})));
    seed("jpg", 0, written([&](std::string* out) { stbi_write_jpg_to_func(append_to_string, out, 6, 4, 4, rgba.data(), 90); }));
    seed("bmp-24", 0, written([&](std::string* out) { stbi_write_bmp_to_func(append_to_string, out, 6, 4, 3, rgba.data()); }));
    seed("bmp-32", 1, written([&](std::string* out) { stbi_write_bmp_to_func(append_to_string, out, 6, 4, 4, rgba.data()); }));
    // A global the TGA writer reads at each call, so it must be set before the seed it is meant
    // for.
    stbi_write_tga_with_rle = 1;
    seed("tga-rle", 0, written([&](std::string* out) { stbi_write_tga_to_func(append_to_string, out, 6, 4, 4, rgba.data()); }));
    stbi_write_tga_with_rle = 0;
    seed("tga", 1, written([&](std::string* out) { stbi_write_tga_to_func(append_to_string, out, 6, 4, 3, rgba.data()); }));
    // A canvas of 4x3 holding one frame of 1x1 at (1, 1), then a second frame.
    const std::string frame = bytes_of({0x2C, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00});
    // The graphic control block makes index 0 transparent for the first frame, whose only pixel is
    // index 0.
    seed("gif", 0, std::string("GIF89a") + bytes_of({4, 0, 3, 0, 0x80, 0, 0, 0xFF, 0x80, 0x00, 0x10, 0x20, 0x30}) +
                       bytes_of({0x21, 0xF9, 4, 1, 0, 0, 0, 0}) + frame + frame + ";");
    Gif interlaced{6, 5, "", 1, 1, 5, 4, true, std::string(12, '\x55'), 2, {}, 2};
    for (int k = 0; k < 20; ++k) interlaced.indices.push_back(static_cast<uint8_t>(k * 3 % 4));
    seed("gif-interlaced-local-table", 1, gif_file(interlaced));
    Gif filled{64, 64, std::string(768, '\x21')};
    filled.width = filled.height = 64;
    for (int k = 0; k < 64 * 64; ++k) filled.indices.push_back(static_cast<uint8_t>(k * 7919 >> 4));
    filled.clear_when_full = false;
    seed("gif-table-full", 0, gif_file(filled));
    // Indices stay below 3 because the colour map has three 3-byte entries; the grey seed uses the
    // same bytes as grey levels.
    const std::string mapped_pixels = bytes_of({0, 1, 1, 1, 2, 0, 0, 0});
    seed("tga-colour-mapped-rle", 0, tga_file({9, 4, 2, 8, false, false, 0, 24, std::string(9, '\x60'), mapped_pixels}));
    seed("tga-grey-top-first", 1, tga_file({3, 4, 2, 8, true, false, 0, 0, "", mapped_pixels}));
    seed("tga-16-bits", 0, tga_file({2, 2, 2, 16, false, false, 0, 0, "", bytes_of({0x1F, 0x7C, 0xE0, 0x03, 0, 0, 0xFF, 0x7F})}));
    seed("bmp-4-bits-os2", 0, bmp_file({3, 2, 4, 12, false, std::string(48, '\x40'), {}, {bytes_of({0x12, 0x30}), bytes_of({0xF0, 0x10})}}));
    // Little-endian pixels matching the masks: F800h, 07E0h, 001Fh and FFFFh are red, green, blue
    // and white.
    seed("bmp-16-bits-565", 1, bmp_file({2, 2, 16, 40, true, "", {0xF800, 0x07E0, 0x001F}, {bytes_of({0, 0xF8, 0xE0, 7}), bytes_of({0x1F, 0, 0xFF, 0xFF})}}));
    seed("bmp-1-bit", 0, bmp_file({9, 1, 1, 40, false, bytes_of({0, 0, 0, 0, 255, 255, 255, 0}), {}, {bytes_of({0xA5, 0x80})}}));
    seed("pgm", 0, "P5 3 2 255\n" + bytes_of({0, 128, 255, 10, 20, 30}));
    seed("pgm-16", 1, "P5\n# a comment\n2 2\n65535\n" + bytes_of({0xFF, 0xFF, 0x12, 0x34, 0, 1, 0x80, 0}));
    seed("ppm", 0, "P6 2 1 255\n" + bytes_of({255, 0, 0, 0, 255, 128}));
    // Samples are two bytes, high byte first. 03E8h is the maximum, 1000, and 03E9h is one above
    // it, to try a sample out of range.
    seed("ppm-16-maximum-1000", 0, "P6 1 2 1000\n" + bytes_of({0x03, 0xE8, 0, 0, 0x01, 0xF4, 0x03, 0xE9, 0, 1, 0, 2}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s PICTURE_SEED_FOLDER LINE_SEED_FOLDER CONVERTER_SEED_FOLDER\n", argv[0]);
        return 2;
    }
    write_picture_seeds(argv[1]);
    write_line_seeds(argv[2]);
    write_converter_seeds(argv[3]);
    return 0;
}
