// Writes the seed corpora of the fuzz targets: for LOADPCX small pictures
// that load and files cut at the interesting places, for READ typed lines
// from a pipe and from a terminal. Takes the two folders to fill.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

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
    write_seed(folder, "runs", header + runs + '\x0C' + palette());
    // Literals, C0h as a literal, a run of one, a run whose colour is C0h.
    std::string mixed = "\x01\x02\xC0\xC1\x33\xC5\xC0";
    write_seed(folder, "mixed", header + repeated(mixed + runs.substr(0, 200), 20) + runs + palette());
    write_seed(folder, "pixels-cut-inside-a-run", header + runs.substr(0, 501));
    write_seed(folder, "palette-overlapping", header + runs + palette().substr(0, 100));
    write_seed(folder, "header-only", header);
    write_seed(folder, "empty", "");
    write_seed(folder, "769-bytes", std::string(769, '\xC3'));
}

void write_line_seeds(const std::string& folder) {
    // Byte 0: bit 0 set for a terminal; byte 1: the buffer size less 3.
    const std::string pipe_200 = std::string("\x00", 1) + static_cast<char>(197);
    const std::string terminal_200 = std::string("\x01", 1) + static_cast<char>(197);
    write_seed(folder, "pipe-ab", pipe_200 + "Ab\nwxyz");
    write_seed(folder, "pipe-crlf", pipe_200 + "a$b\r\nk");
    write_seed(folder, "pipe-long", pipe_200 + std::string(300, 'x') + "\n1234");
    write_seed(folder, "pipe-every-byte", [&] {
        std::string bytes = pipe_200;
        for (int k = 0; k < 256; ++k)
            if (k != 0x0A && k != 0x0D) bytes += static_cast<char>(k);
        return bytes;
    }());
    write_seed(folder, "pipe-size-3", std::string("\x00\x00", 2) + "abc\n");
    write_seed(folder, "terminal-editing", terminal_200 + "Xq\x7F\xC3\xA9\xE2\x82\xAC\x1B[D\x1BOPz\r");
    write_seed(folder, "terminal-escapes", terminal_200 + "\x1B[1;5A\x1B[[A\x1B[200~ab\x1B]0;t\x07\x1Bx\x1B\r");
    write_seed(folder, "terminal-long", terminal_200 + std::string(250, 'y') + "\x08\x08\r\x1B[Aq");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s PICTURE_SEED_FOLDER LINE_SEED_FOLDER\n", argv[0]);
        return 2;
    }
    write_picture_seeds(argv[1]);
    write_line_seeds(argv[2]);
    return 0;
}
