// The Linux entry point, the one host file that knows the core: reads the
// command line, takes over the terminal, tells the process what START
// reports at its end, and runs the program.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "VGA/vga.h"
#include "main/main.h"
#include "platform/linux/displays.h"
#include "platform/linux/files.h"
#include "platform/linux/options.h"
#include "platform/linux/shown_text.h"
#include "platform/linux/standard_streams.h"
#include "platform/linux/terminal.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/process.h"

enum : int { STATUS_FAILED = 1, STATUS_BAD_COMMAND_LINE = 2 };

// Text to a stream, or status 1 if it could not all be written (a full
// disk, a closed pipe).
static int report(FILE* stream, const char* text, int status) {
    if (fputs(text, stream) < 0 || fflush(stream) != 0) return STATUS_FAILED;
    return status;
}

// The display the user insists on must be able to show before the run
// starts, rather than after the line has been typed.
static const char* display_problem(DisplayChoice choice) {
    if (choice == DisplayChoice::WINDOW && !window_can_open())
        return "ecc16: --window: no window can open here (no X11 or Wayland display answers)\n";
    if (choice == DisplayChoice::TERMINAL && !terminal_can_draw())
        return "ecc16: --terminal: standard output is not a terminal that can draw the picture\n";
    return nullptr;
}

int main(int argument_count, char** arguments) {
    // First, so that no file opened here takes a closed stream's number.
    standard_streams_hold_closed(close_shown_display);
    const HostOptions options = read_host_options(argument_count, arguments);
    switch (options.action) {
    case HostOptions::SHOW_HELP:
        return report(stdout, HOST_USAGE, 0);
    case HostOptions::SHOW_VERSION:
        return report(stdout, "ecc16 " ECC16_VERSION "\n", 0);
    case HostOptions::BAD_COMMAND_LINE: {
        char lines[256];
        snprintf(lines, sizeof lines, "ecc16: %s\nTry 'ecc16 --help' for more information.\n", options.problem);
        return report(stderr, lines, STATUS_BAD_COMMAND_LINE);
    }
    case HostOptions::RUN:
        break;
    }
    if (options.pictures_folder != nullptr && !files_take_pictures_from(options.pictures_folder)) {
        fprintf(stderr, "ecc16: --pictures %s: %s\n", shown_text(options.pictures_folder).c_str(), strerror(errno));
        return STATUS_FAILED;
    }
    if (const char* problem = display_problem(options.display)) return report(stderr, problem, STATUS_FAILED);
    displays_choose(options.display, options.full_screen);
    terminal_take_over();
    process_set_early_end_report(picture_load_messages, &picture_load_messages_length);
    START();
}
