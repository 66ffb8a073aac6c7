// A display presents what the modelled VGA shows in mode 13h: 320x200
// colour indexes (video memory at A0000h) through the DAC's 256 entries of
// red, green and blue, 6 bits each. One display at most is open, from
// SETMODE 13h to SETMODE 03h. The model hands it each finished frame (the
// beam passing line 400) and paces real time itself; a display only shows
// frames and collects the user's keys and requests.
#pragma once
#include <stdint.h>

enum : unsigned { SCREEN_WIDTH = 320, SCREEN_HEIGHT = 200, DAC_ENTRIES = 256 };

class Display {
public:
    virtual ~Display() = default;
    // Shows a frame: SCREEN_WIDTH * SCREEN_HEIGHT colour indexes, top row
    // first, and DAC_ENTRIES * 3 components 0-63.
    virtual void present(const uint8_t* pixels, const uint8_t* dac_rgb) = 0;
    // Handles what the user did meanwhile, waiting up to timeout_ms (0: not
    // at all) for it: keys go to the keyboard queue (keyboard_queue_key);
    // closing the window ends the program (host_end_program).
    virtual void handle_events(int timeout_ms) = 0;
};

// Each opener returns nullptr where it cannot show anything here.
Display* open_window_display();
// Draws in the terminal that standard output is, when it is one.
Display* open_terminal_display();

// Keys that a display collects, queued like the BIOS type-ahead buffer.
void keyboard_queue_key(uint16_t key);

// Ends the process at once and cleanly: terminal restored, status given.
[[noreturn]] void host_end_program(int status);
