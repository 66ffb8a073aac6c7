// Checks the work area that ECC16.COM left in DOS memory at the end of its
// run (dumped by DUMPWORK.COM into a file): the picture buffer holds the
// pixels of the last picture loaded, and both code blocks hold the
// codewords of the first picture as encoded, which is what the decoder
// must have restored after the noise. The pixels are decoded here from the
// PCX files, independently of the program's loader.
//
//   dos_work_area_check WORK.BIN FIRST.PCX|- SECOND.PCX
// "-" stands for a first picture that was missing: all pixels 0.
#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "CODE/code.h"

enum : size_t { PIXELS = 64000, WORK_AREA_BYTES = 3 * PIXELS, PCX_HEADER_BYTES = 128 };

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
static bool decode_pixels(const char* path, std::vector<uint8_t>* pixels) {
    pixels->assign(PIXELS, 0);
    if (path[0] == '-' && path[1] == '\0') return true;
    std::vector<uint8_t> file;
    if (!read_file(path, &file)) return false;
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
    for (size_t k = 0; k < PIXELS; ++k)
        if (work[start + k] != expected[k] && wrong++ == 0) first = k;
    if (wrong)
        printf("%s: %zu of %zu bytes differ, the first at byte %zu (%02X, expected %02X)\n", name,
               wrong, static_cast<size_t>(PIXELS), first, work[start + first], expected[first]);
    return wrong;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s WORK.BIN FIRST.PCX|- SECOND.PCX\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> work, first, second;
    if (!read_file(argv[1], &work) || work.size() != WORK_AREA_BYTES) {
        printf("%s: not a dump of %zu bytes\n", argv[1], static_cast<size_t>(WORK_AREA_BYTES));
        return 1;
    }
    if (!decode_pixels(argv[2], &first) || !decode_pixels(argv[3], &second)) {
        printf("a picture file cannot be decoded\n");
        return 1;
    }
    std::vector<uint8_t> code_a(PIXELS), code_b(PIXELS);
    for (size_t k = 0; k < PIXELS / 2; ++k) {
        Codeword a = ENCODEBYTE(0xE8, first[k]);
        Codeword b = ENCODEBYTE(0xE8, first[PIXELS / 2 + k]);
        code_a[2 * k] = static_cast<uint8_t>(a);
        code_a[2 * k + 1] = static_cast<uint8_t>(a >> 8);
        code_b[2 * k] = static_cast<uint8_t>(b);
        code_b[2 * k + 1] = static_cast<uint8_t>(b >> 8);
    }
    size_t wrong = report_region("picture buffer (second picture)", work, 0, second) +
                   report_region("code block A (first picture, rows 0-99)", work, PIXELS, code_a) +
                   report_region("code block B (first picture, rows 100-199)", work, 2 * PIXELS, code_b);
    return wrong ? 1 : 0;
}
