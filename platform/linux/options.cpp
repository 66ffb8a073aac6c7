// The command line of the Linux program. The DOS program takes none; these
// options only choose what the model of the PC shows and where it finds the
// pictures, never what the demonstration does.
#include "platform/linux/options.h"

#include <stdio.h>
#include <string.h>

#include "platform/linux/shown_text.h"

// Turns the argument list into one HostOptions value, which main acts on; nothing is printed or
// opened here. Arguments are taken left to right, and the first one that settles the outcome ends
// the reading: help, version or a mistake returns at once, so whatever follows it is not looked
// at. Mistakes leave through one helper that fills in the action and the message, to which main
// adds the program's name. Only the clash of full screen with a display other than the window
// waits until every argument has been read.
const char HOST_USAGE[] =
    "Usage: ecc16 [OPTION]...\n"
    "A self-running demonstration of an error-correcting code: each data byte\n"
    "gets one parity byte, a 16-bit codeword of minimum distance 5, so every\n"
    "error of one or two bits is corrected. A typed line, then a picture in VGA\n"
    "mode 13h, are encoded, damaged and corrected. After the line, four keys\n"
    "drive the picture demonstration: one starts it, one after each state.\n"
    "\n"
    "  --window        show mode 13h in a window; if none can open, say so and\n"
    "                  end with status 1 before the demonstration starts\n"
    "  --terminal      draw mode 13h in the terminal, even where a window could\n"
    "                  open; if standard output is no terminal that can draw it,\n"
    "                  say so and end with status 1\n"
    "  --no-display    run the picture demonstration unshown and unpaced\n"
    "  --fullscreen    open the window full screen (Alt+Enter or F11 switches)\n"
    "  --pictures DIR  take hubble.pcx and splash.pcx from DIR only\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n"
    "\n"
    "Without an option, mode 13h shows in a window, else in the terminal, else\n"
    "not at all (output to a pipe, TERM=dumb or NO_COLOR set). The terminal is\n"
    "drawn in 24-bit colour where COLORTERM is truecolor or 24bit or the terminal\n"
    "is known to take it, else in its 256 colours. Without --pictures, the\n"
    "pictures are looked for in the current folder, then in the folder that holds\n"
    "the program, then in ../share/ecc16 from that folder.\n"
    "\n"
    "Exit status: 0 at the end of the demonstration or when its window is closed,\n"
    "1 if a picture could not be loaded or the display asked for cannot show,\n"
    "2 if the command line is wrong.\n";

namespace {

// Whole-string match, so a shortened option or joined letters such as -hV end up as an unknown
// option.
bool is(const char* argument, const char* option) { return strcmp(argument, option) == 0; }

// The problem, format taking the two arguments named (as %s), shown with
// their control bytes written out.
HostOptions mistaken(HostOptions options, const char* format, const char* first = "", const char* second = "") {
    options.action = HostOptions::BAD_COMMAND_LINE;
    // A format with one %s leaves the second argument unused. A message too long for the field is
    // cut, still with its terminating zero.
    snprintf(options.problem, sizeof options.problem, format, shown_text(first).c_str(), shown_text(second).c_str());
    return options;
}

}  // namespace

HostOptions read_host_options(int argument_count, const char* const* arguments) {
    HostOptions options;
    const char* display_option = nullptr;  // the one that chose the display
    bool options_ended = false;
    for (int k = 1; k < argument_count; ++k) {
        const char* argument = arguments[k];
        DisplayChoice display = DisplayChoice::AUTOMATIC;
        // The order of the tests matters: an empty argument stops at argument[0], before
        // argument[1] would be read past its end. A lone "-" is refused here, and so is anything
        // after "--", even --help.
        if (options_ended || argument[0] != '-' || argument[1] == '\0') {
            return mistaken(options, "unexpected argument '%s'", argument);
        } else if (is(argument, "--")) {
            options_ended = true;
            continue;
        } else if (is(argument, "--help") || is(argument, "-h")) {
            options.action = HostOptions::SHOW_HELP;
            return options;
        } else if (is(argument, "--version") || is(argument, "-V")) {
            options.action = HostOptions::SHOW_VERSION;
            return options;
        } else if (is(argument, "--window")) {
            display = DisplayChoice::WINDOW;
        } else if (is(argument, "--terminal")) {
            display = DisplayChoice::TERMINAL;
        } else if (is(argument, "--no-display")) {
            display = DisplayChoice::NONE;
        } else if (is(argument, "--fullscreen")) {
            options.full_screen = true;
            continue;
        } else if (is(argument, "--pictures") || strncmp(argument, "--pictures=", 11) == 0) {
            // "--pictures" is 10 characters long, so argument[10] is '=' in the joined form, with
            // the folder from index 11, and the terminating zero in the separate form. There ++k
            // takes the next argument as the folder, even one that starts with a dash.
            const char* folder = argument[10] == '=' ? argument + 11 : k + 1 < argument_count ? arguments[++k] : nullptr;
            // Refuses both a missing last argument and an empty name, as in "--pictures=".
            if (folder == nullptr || folder[0] == '\0') return mistaken(options, "%s needs a folder", "--pictures");
            // Points into the argument list; when the option is repeated, the last folder holds.
            options.pictures_folder = folder;
            continue;
        } else {
            return mistaken(options, "unknown option '%s'", argument);
        }
        // Repeating one display option is accepted, but --window followed by --terminal is
        // refused, naming both in the order typed.
        if (display_option != nullptr && display != options.display)
            return mistaken(options, "%s and %s cannot be used together", display_option, argument);
        options.display = display;
        display_option = argument;
    }
    // Tested after the loop because --fullscreen may come before or after the display option.
    if (options.full_screen && (options.display == DisplayChoice::TERMINAL || options.display == DisplayChoice::NONE))
        return mistaken(options, "--fullscreen is for the window; it cannot be used with %s", display_option);
    return options;
}
