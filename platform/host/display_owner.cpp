// The display's owner, and BIOS function 00h of interrupt 10h: mode 13h
// sets up the VGA (vga_model.h) and opens a display, paced by the machine
// clock; any other mode closes it, and on a terminal clears the screen
// (the text written before the picture is gone, as on a PC).
#include "platform/host/display_owner.h"

#include <stdlib.h>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/host/console.h"
#include "platform/host/display.h"
#include "platform/host/keyboard_buffer.h"
#include "platform/host/machine_clock.h"
#include "platform/host/process.h"
#include "platform/host/vga_model.h"

static Display* display;
static Display* display_for_tests;
static DisplayChoice display_choice = DisplayChoice::AUTOMATIC;
static bool window_full_screen;

void display_owner_choose(DisplayChoice choice, bool full_screen) {
    display_choice = choice;
    window_full_screen = full_screen;
}

Display* shown_display() { return display; }
void host_use_display_for_tests(Display* test_display) { display_for_tests = test_display; }

void present_frame_now() {
    if (display != nullptr) display->present(vga_model_video_memory(), vga_model_dac_rgb());
}

void close_shown_display() {
    machine_clock_watch_frames(nullptr, false);
    if (display != display_for_tests) delete display;
    display = nullptr;
}

void handle_display_events(int timeout_ms) {
    if (display == nullptr) return;
    DisplayEvents happened;
    display->handle_events(timeout_ms, happened);
    for (unsigned k = 0; k < happened.key_count; ++k) keyboard_queue_key(happened.keys[k]);
    if (happened.closed) {
        close_shown_display();
        host_end_program(0);
    }
}

static void frame_finished() {
    present_frame_now();
    handle_display_events(0);
}

// NO_COLOR (no-color.org), set and not empty, asks for text without
// colour codes: the picture is then not drawn in the terminal unless
// --terminal asks for it.
static bool colour_refused() {
    const char* no_color = getenv("NO_COLOR");
    return no_color != nullptr && no_color[0] != '\0';
}

// The displays to try, in order; the owner deletes the one it opens. A
// display that the command line insists on was found able to show before
// the run; should it fail now, the run ends, as the user asked for it.
static Display* open_display() {
    if (display_for_tests != nullptr) return display_for_tests;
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
        host_end_program(1);
    }
    return opened;
}

void bios_set_video_mode(uint8_t mode) {
    vga_model_set_mode(mode);
    if (mode == VGA_MODE_GRAPHICS_13H) {
        if (display == nullptr) {
            display = open_display();
            if (display != nullptr) machine_clock_watch_frames(frame_finished, display != display_for_tests);
        }
        machine_clock_restart_pacing();
        return;
    }
    close_shown_display();
    console_clear_screen();
}
