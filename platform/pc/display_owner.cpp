// The display's owner, and BIOS function 00h of interrupt 10h: mode 13h
// sets up the VGA (vga_model.h) and opens the platform's display, paced by
// the machine clock; any other mode closes it, and on a terminal clears
// the screen (the text written before the picture is gone, as on a PC).
#include "platform/pc/display_owner.h"

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/display.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/process.h"
#include "platform/pc/vga_model.h"

static Display* display;
static Display* display_for_tests;
static DisplayOpener display_opener;

void display_owner_open_with(DisplayOpener open) { display_opener = open; }

Display* shown_display() { return display; }
void display_owner_use_for_tests(Display* test_display) { display_for_tests = test_display; }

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
        process_end(0);
    }
}

static void frame_finished() {
    present_frame_now();
    handle_display_events(0);
}

static Display* open_display() {
    if (display_for_tests != nullptr) return display_for_tests;
    return display_opener != nullptr ? display_opener() : nullptr;
}

void bios_set_video_mode(uint8_t mode) {
    vga_model_set_mode(mode);
    if (mode == VIDEO_MODE_GRAPHICS_13H) {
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
