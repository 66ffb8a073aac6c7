// ecc16-pcx: turns a picture (png, jpg, bmp, gif, tga, pgm, ppm) into the
// 320x200, 256-colour PCX file that the ecc16 demonstration shows in mode
// 13h. This file reads the command line and reports; the work is in
// read_picture.cpp and convert.cpp, the writing in tools/common/whole_output.h.
#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "convert.h"
#include "platform/linux/shown_text.h"
#include "whole_output.h"

namespace {

// Turns the arguments into two file names and a ConversionOptions, refuses combinations that
// cannot work, then runs read_input, convert_to_pcx and write_whole as one nested expression.
// Command-line problems end with status 2 before the input is read. Failures further on arrive as
// exceptions, which main turns into a message and status 1. Errors and warnings go to standard
// error because standard output may be carrying the PCX bytes, and text that comes from the user
// passes through shown_text first.
constexpr int STATUS_FAILED = 1, STATUS_BAD_COMMAND_LINE = 2;

// The limits are written out by hand: 256 MB and 100 megapixels repeat MAX_INPUT_BYTES and
// MAX_PICTURE_PIXELS in convert.h and must change with them. 262,144 is 64 * 64 * 64, the colours
// of three 6-bit channels.
const char USAGE[] =
    "Usage: ecc16-pcx [OPTION]... INPUT OUTPUT.pcx\n"
    "Turn a picture (png, jpg, bmp, gif, tga, pgm or ppm) into a 320x200 PCX\n"
    "file of 256 colours that the ecc16 demonstration shows in VGA mode 13h,\n"
    "such as hubble.pcx or splash.pcx.\n"
    "\n"
    "  --fit          show the whole picture, centred between black bars (default)\n"
    "  --crop         fill the screen, cutting what overflows evenly from both sides\n"
    "  --no-dither    map each pixel to its nearest colour, without dithering\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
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
    "INPUT or OUTPUT may be - for standard input or output; -- ends the options.\n"
    "Inputs of up to 256 MB and 100 megapixels are taken; a file cut short is\n"
    "refused. A file is written whole or not at all; a link's target is written,\n"
    "a device or a named pipe directly. Exit status: 0 if the picture was\n"
    "converted, 1 if it could not be, 2 if the command line is wrong.\n";

// Returns the status rather than exiting, so that main can report and leave in one return
// statement.
int bad_command_line(const std::string& problem) {
    std::fprintf(stderr, "ecc16-pcx: %s\nTry 'ecc16-pcx --help' for more information.\n", shown_text(problem).c_str());
    return STATUS_BAD_COMMAND_LINE;
}

// The text is printed whole or the failure reported.
int print_and_exit(const std::string& text, const char* what) {
    std::fputs(text.c_str(), stdout);
    // Standard output may be buffered, so a full disk can show up only at the flush; ferror also
    // catches a failure that fputs met earlier.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "ecc16-pcx: cannot write %s: %s\n", what, std::strerror(errno));
        return STATUS_FAILED;
    }
    return 0;
}

// The name's extension, in lower case, when it is another picture format's.
std::string other_picture_extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    // A slash after the last dot means that the dot belongs to a folder: "out.d/picture" has no
    // extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char above 127 can have; hence the
    // cast.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only listed extensions count, so "a.JPG" gives "jpg", while "a.pcx" and unknown endings give
    // an empty string and no warning.
    for (const char* other : {"png", "jpg", "jpeg", "bmp", "gif", "tga", "pgm", "ppm", "pnm", "tif", "tiff", "webp"})
        if (extension == other) return extension;
    return "";
}

// libimagequant's OpenMP threads cost more than they give: one thread
// converts in half the wall time of two on a 2-core machine, and of all 15
// of a larger one. OMP_NUM_THREADS, when set, still decides.
void quantise_on_one_thread() {
    const char* chosen = std::getenv("OMP_NUM_THREADS");
    // A variable set to an empty string counts as not set.
    if (chosen != nullptr && *chosen != '\0') return;
    using SetThreads = void (*)(int);
    // The function is looked up at run time, so the program needs no link to OpenMP; where no
    // loaded library has it, nothing is done.
    if (const auto set_threads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        set_threads(1);
}

// Whether the input ("-": standard input) and the output ("-": standard
// output) are one regular file, through links or not.
bool same_regular_file(const std::string& input, const std::string& output) {
    const auto in = input == "-" ? whole_output::identity_of_descriptor(STDIN_FILENO) : whole_output::identity_of_name(input);
    const auto out =
        output == "-" ? whole_output::identity_of_descriptor(STDOUT_FILENO) : whole_output::identity_of_name(output);
    // A side without an identity makes the answer false before either is dereferenced. Both must
    // be regular, so /dev/null as input and output is accepted.
    return in && out && in->regular && out->regular && *in == *out;
}

}  // namespace

int main(int argc, char** argv) {
    ecc16pcx::ConversionOptions options;
    std::vector<std::string> files;
    bool options_ended = false, fit = false, crop = false;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        // The size test lets a lone "-" through as a file name and keeps argument[0] from being
        // read in an empty argument. After "--", even "-x.png" is a file name.
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h") {
            // Help and version return at once, so later arguments are never checked, but an
            // unknown option before them is reported instead.
            return print_and_exit(USAGE, "the help");
        } else if (argument == "--version" || argument == "-V") {
            return print_and_exit(std::string("ecc16-pcx (ecc16) ") + ECC16_VERSION + "\n", "the version");
        } else if (argument == "--fit") {
            // placement keeps only the last choice; the two flags remember both, so the conflict
            // is found in either order while a repeated option is harmless.
            fit = true;
            options.placement = ecc16pcx::Placement::FIT;
        } else if (argument == "--crop") {
            crop = true;
            options.placement = ecc16pcx::Placement::CROP;
        } else if (argument == "--no-dither") {
            options.dither = false;
        } else {
            return bad_command_line("unknown option '" + argument + "'");
        }
    }
    if (fit && crop) return bad_command_line("--fit and --crop cannot be used together");
    // This must come before files[0] and files[1] are used below.
    if (files.size() != 2)
        return bad_command_line(files.size() < 2 ? "an input picture and an output file are needed"
                                                 : "only one input picture and one output file are taken");
    const std::string &input = files[0], &output = files[1];
    if (same_regular_file(input, output))
        return bad_command_line("'" + input + "' and '" + output + "' are the same file; the picture would be lost");
    if (output == "-" && isatty(STDOUT_FILENO)) return bad_command_line("a PCX file is not written to a terminal");
    const std::string extension = other_picture_extension(output);
    // Only a warning: the conversion goes on and the name is kept.
    if (!extension.empty())
        std::fprintf(stderr, "ecc16-pcx: warning: %s is written as a PCX file, not as %s\n",
                     shown_text(output).c_str(), shown_text(extension).c_str());
    // Must precede convert_to_pcx, since the setting affects only parallel regions started after
    // it.
    quantise_on_one_thread();
    // For messages only; read_input is given the argument itself and handles "-" on its own.
    const std::string name = input == "-" ? "standard input" : input;
    try {
        // The arguments are evaluated before write_whole is entered, so a failure to read or
        // convert leaves the output untouched.
        whole_output::write_whole(output, ecc16pcx::convert_to_pcx(ecc16pcx::read_input(input), name, options),
                                  whole_output::Terminal::REFUSED);
    } catch (const ecc16pcx::ConversionError& error) {
        std::fprintf(stderr, "ecc16-pcx: %s\n", shown_text(error.what()).c_str());
        return STATUS_FAILED;
    } catch (const whole_output::Error& error) {
        std::fprintf(stderr, "ecc16-pcx: %s\n", shown_text(error.what()).c_str());
        return STATUS_FAILED;
    } catch (const std::bad_alloc&) {
        // Unlike a ConversionError, bad_alloc carries no message for the user, so the picture's
        // name is added here.
        std::fprintf(stderr, "ecc16-pcx: %s: not enough memory to convert this picture\n", shown_text(name).c_str());
        return STATUS_FAILED;
    }
    return 0;
}
