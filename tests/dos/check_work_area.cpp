// Checks what ECC16.COM left in DOS memory at the end of its run (dumped by
// DUMPWORK.COM into a file: 64,000 bytes of the program's segment, then the
// work area). The picture buffer holds the pixels of the last picture
// loaded; both code blocks hold the codewords of the first picture as
// encoded, which the decoder must have restored after the noise; PALPCX
// holds the last picture's palette, PALWORK the same palette under the
// flows' line buffer (picture row 0) and PALDEST the black of the last
// fade. Also checks the three screens KEYSHOT.COM took at the key waits of
// the picture demonstration (video memory, then the DAC read back): the
// first picture, the same damaged by the noise channel, and corrected,
// each in the first picture's palette at the DAC's 6 bits. Pixels and
// palettes are read here from the PCX files, independently of the
// program's loader.
//
//   dos_work_area_check WORK.BIN FIRST.PCX|- SECOND.PCX PALPCX PALWORK PALDEST
//                       SHOT1.BIN SHOT2.BIN SHOT3.BIN
// "-" stands for a first picture that was missing: all pixels 0. PALPCX,
// PALWORK and PALDEST are the palettes' offsets in the program's segment,
// in hexadecimal.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "CODE/code.h"
#include "main/main.h"

enum : size_t {
    PIXELS = 64000,
    SEGMENT_BYTES = 64000,
    WORK_AREA_BYTES = 3 * PIXELS,
    PCX_HEADER_BYTES = 128,
    PALETTE_BYTES = 768,
    ROW_BYTES = 320,
};

static bool read_file(const char* path, std::vector<uint8_t>* bytes) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    fclose(file);
    return true;
}

// Run-length decoding from byte 128: a byte above C0h repeats the next one
// (byte - C0h) times, any other byte is one pixel; a run is cut at the end.
// Also gives the palette, the file's last 768 bytes.
static bool decode_picture(const char* path, std::vector<uint8_t>* pixels,
                           std::vector<uint8_t>* palette) {
    pixels->assign(PIXELS, 0);
    palette->assign(PALETTE_BYTES, 0);
    if (path[0] == '-' && path[1] == '\0') return true;
    std::vector<uint8_t> file;
    if (!read_file(path, &file) || file.size() < PCX_HEADER_BYTES + PALETTE_BYTES) return false;
    palette->assign(file.end() - PALETTE_BYTES, file.end());
    size_t in = PCX_HEADER_BYTES, out = 0;
    while (out < PIXELS && in < file.size()) {
        uint8_t byte = file[in++];
        size_t run = 1;
        if (byte > 0xC0) {
            run = byte - 0xC0u;
            if (in == file.size()) break;
            byte = file[in++];
        }
        for (size_t k = 0; k < run && out < PIXELS; ++k) (*pixels)[out++] = byte;
    }
    return out == PIXELS;
}

static size_t report_region(const char* name, const std::vector<uint8_t>& work, size_t start,
                            const std::vector<uint8_t>& expected) {
    size_t wrong = 0, first = 0;
    if (start + expected.size() > work.size()) {
        printf("%s: lies outside the dump\n", name);
        return 1;
    }
    for (size_t k = 0; k < expected.size(); ++k)
        if (work[start + k] != expected[k] && wrong++ == 0) first = k;
    if (wrong)
        printf("%s: %zu of %zu bytes differ, the first at byte %zu (%02X, expected %02X)\n", name,
               wrong, expected.size(), first, work[start + first], expected[first]);
    return wrong;
}

int main(int argc, char** argv) {
    if (argc != 10) {
        fprintf(stderr, "usage: %s WORK.BIN FIRST.PCX|- SECOND.PCX PALPCX PALWORK PALDEST"
                        " SHOT1.BIN SHOT2.BIN SHOT3.BIN\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> dump, first, first_palette, second, second_palette;
    if (!read_file(argv[1], &dump) || dump.size() != SEGMENT_BYTES + WORK_AREA_BYTES) {
        printf("%s: not a dump of %zu bytes\n", argv[1], static_cast<size_t>(SEGMENT_BYTES + WORK_AREA_BYTES));
        return 1;
    }
    if (!decode_picture(argv[2], &first, &first_palette) ||
        !decode_picture(argv[3], &second, &second_palette)) {
        printf("a picture file cannot be decoded\n");
        return 1;
    }
    size_t palpcx = strtoul(argv[4], nullptr, 16);
    size_t palwork = strtoul(argv[5], nullptr, 16);
    size_t paldest = strtoul(argv[6], nullptr, 16);
    std::vector<uint8_t> segment(dump.begin(), dump.begin() + SEGMENT_BYTES);
    std::vector<uint8_t> work(dump.begin() + SEGMENT_BYTES, dump.end());
    std::vector<uint8_t> line_buffer_over_palette = second_palette;
    for (size_t k = 0; k < ROW_BYTES; ++k) line_buffer_over_palette[k] = second[k];
    std::vector<uint8_t> code_a(PIXELS), code_b(PIXELS);
    std::vector<Codeword> damaged_a(PIXELS / 2), damaged_b(PIXELS / 2);
    for (size_t k = 0; k < PIXELS / 2; ++k) {
        Codeword a = ENCODEBYTE(0xE8, first[k]);
        Codeword b = ENCODEBYTE(0xE8, first[PIXELS / 2 + k]);
        code_a[2 * k] = static_cast<uint8_t>(a);
        code_a[2 * k + 1] = static_cast<uint8_t>(a >> 8);
        code_b[2 * k] = static_cast<uint8_t>(b);
        code_b[2 * k + 1] = static_cast<uint8_t>(b >> 8);
        damaged_a[k] = a;
        damaged_b[k] = b;
    }
    ADDNOISERAF(damaged_a.data(), PIXELS / 2, 0, PICTURE_NOISE_MIX_TERM, 0);
    ADDNOISERAF(damaged_b.data(), PIXELS / 2, 0, PICTURE_NOISE_MIX_TERM, 0);

    // Screens: pixels, then the DAC entries.
    std::vector<uint8_t> shown_first = first, shown_damaged(PIXELS);
    for (size_t k = 0; k < PIXELS / 2; ++k) {
        shown_damaged[k] = static_cast<uint8_t>(damaged_a[k]);
        shown_damaged[PIXELS / 2 + k] = static_cast<uint8_t>(damaged_b[k]);
    }
    for (uint8_t component : first_palette) {
        shown_first.push_back(static_cast<uint8_t>(component >> 2));
        shown_damaged.push_back(static_cast<uint8_t>(component >> 2));
    }
    const char* screen_names[3] = {"screen at the first key (the first picture)",
                                   "screen at the second key (damaged)",
                                   "screen at the third key (corrected)"};
    const std::vector<uint8_t>* screens[3] = {&shown_first, &shown_damaged, &shown_first};
    size_t wrong_screens = 0;
    for (int k = 0; k < 3; ++k) {
        std::vector<uint8_t> shot;
        if (!read_file(argv[7 + k], &shot) || shot.size() != PIXELS + PALETTE_BYTES) {
            printf("%s: %s is not a picture of the screen\n", screen_names[k], argv[7 + k]);
            ++wrong_screens;
            continue;
        }
        wrong_screens += report_region(screen_names[k], shot, 0, *screens[k]);
    }
    size_t wrong = report_region("picture buffer (second picture)", work, 0, second) +
                   report_region("code block A (first picture, rows 0-99)", work, PIXELS, code_a) +
                   report_region("code block B (first picture, rows 100-199)", work, 2 * PIXELS, code_b) +
                   report_region("PALPCX (second picture's palette)", segment, palpcx, second_palette) +
                   report_region("PALWORK (row 0 over that palette)", segment, palwork, line_buffer_over_palette) +
                   report_region("PALDEST (black)", segment, paldest, std::vector<uint8_t>(PALETTE_BYTES, 0));
    return wrong + wrong_screens ? 1 : 0;
}
