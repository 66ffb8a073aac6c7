// ecc16-pcx: turns a picture (png, jpg, bmp, gif, tga) into the 320x200,
// 256-colour PCX file that the ecc16 demonstration shows in mode 13h. This
// file reads the command line and reports; the work is in convert.cpp.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "convert.h"

namespace {

constexpr int STATUS_FAILED = 1, STATUS_BAD_COMMAND_LINE = 2;

const char USAGE[] =
    "Usage: ecc16-pcx [OPTION]... INPUT OUTPUT.pcx\n"
    "Turn a picture (png, jpg, bmp, gif or tga) into a 320x200 PCX file of\n"
    "256 colours that the ecc16 demonstration shows in VGA mode 13h, such as\n"
    "hubble.pcx or splash.pcx.\n"
    "\n"
    "  --fit        show the whole picture, centred between black bars (default)\n"
    "  --crop       fill the screen, cutting what overflows evenly from both sides\n"
    "  --no-dither  map each pixel to its nearest colour, without dithering\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The picture keeps its shape on the 4:3 screen of mode 13h, where each pixel\n"
    "is 1.2 times taller than wide; a picture of exactly 320x200 is taken as made\n"
    "for that screen and used pixel for pixel. It is resized in linear light and\n"
    "reduced to 256 colours chosen among the 262,144 that the VGA's 6-bit DAC\n"
    "shows, so the colours in the file are the colours on the screen.\n"
    "\n"
    "The demonstration's noise damages a pixel only when the low four bits of its\n"
    "colour index are not all zero: indices 0, 16, 32, ..., 240 come through\n"
    "unchanged. The 16 least-used colours are therefore given those indices, so\n"
    "that nearly all of the picture shows the damage and its correction.\n"
    "\n"
    "The output is written whole or not at all. Exit status: 0 if the picture was\n"
    "converted, 1 if it could not be, 2 if the command line is wrong.\n";

int bad_command_line(const std::string& problem) {
    std::fprintf(stderr, "ecc16-pcx: %s\nTry 'ecc16-pcx --help' for more information.\n", problem.c_str());
    return STATUS_BAD_COMMAND_LINE;
}

}  // namespace

int main(int argc, char** argv) {
    ecc16pcx::ConversionOptions options;
    std::vector<std::string> files;
    bool options_ended = false;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (argument == "--version") {
            std::printf("ecc16-pcx (ecc16) %s\n", ECC16_VERSION);
            return 0;
        } else if (argument == "--fit") {
            options.placement = ecc16pcx::Placement::fit;
        } else if (argument == "--crop") {
            options.placement = ecc16pcx::Placement::crop;
        } else if (argument == "--no-dither") {
            options.dither = false;
        } else {
            return bad_command_line("unknown option '" + argument + "'");
        }
    }
    if (files.size() != 2)
        return bad_command_line(files.size() < 2 ? "an input picture and an output file are needed"
                                                 : "only one input picture and one output file are taken");
    try {
        ecc16pcx::write_file_whole(files[1], ecc16pcx::convert_to_pcx(files[0], options));
    } catch (const ecc16pcx::ConversionError& error) {
        std::fprintf(stderr, "ecc16-pcx: %s\n", error.what());
        return STATUS_FAILED;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ecc16-pcx: %s: not enough memory to convert this picture\n", files[0].c_str());
        return STATUS_FAILED;
    }
    return 0;
}
