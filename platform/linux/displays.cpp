// Which display the Linux program opens for mode 13h, as its command line
// chose: the order of the automatic choice and NO_COLOR's part in it.
#include "platform/linux/displays.h"

#include <stdlib.h>

#include "platform/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/process.h"

static DisplayChoice display_choice = DisplayChoice::AUTOMATIC;
static bool window_full_screen;

// NO_COLOR (no-color.org), set and not empty, asks for text without
// colour codes: the picture is then not drawn in the terminal unless
// --terminal asks for it.
static bool colour_refused() {
    const char* no_color = getenv("NO_COLOR");
    return no_color != nullptr && no_color[0] != '\0';
}

static Display* open_chosen_display() {
    Display* opened = nullptr;
    switch (display_choice) {
    case DisplayChoice::NONE:
        return nullptr;
    case DisplayChoice::WINDOW:
        opened = open_window_display(window_full_screen);
        break;
    case DisplayChoice::TERMINAL:
        opened = open_terminal_display();
        break;
    case DisplayChoice::AUTOMATIC:
        if (Display* window = open_window_display(window_full_screen)) return window;
        if (colour_refused()) return nullptr;
        return open_terminal_display();
    }
    if (opened == nullptr) {
        static const char FAILED[] = "ecc16: the display asked for could not open for mode 13h\n";
        console_flush();
        dos_write_handle(DOS_HANDLE_STDERR, reinterpret_cast<const uint8_t*>(FAILED), sizeof FAILED - 1);
        process_end(1);
    }
    return opened;
}

void displays_choose(DisplayChoice choice, bool full_screen) {
    display_choice = choice;
    window_full_screen = full_screen;
    display_owner_open_with(open_chosen_display);
}
