// A display presents what the modelled VGA shows in mode 13h: 320x200
// colour indexes (video memory at A0000h) through the DAC's 256 entries of
// red, green and blue, 6 bits each. One display at most is open, from
// SETMODE 13h to SETMODE 03h, owned by display_owner.cpp, which opens it
// through the opener its platform gives (display_owner.h). The owner hands
// it each finished frame (the beam passing line 400), real time paced by
// the machine clock; a display only shows frames and reports what the user
// did. The screen's sizes and the DAC's rule are platform/mode13h.h's.
#pragma once
#include <stdint.h>

#include "platform/mode13h.h"

// What the user did, as a display reports it to its owner.
struct DisplayEvents {
    // More keys than the BIOS type-ahead buffer holds.
    enum : unsigned { MOST_KEYS = 16 };
    uint16_t keys[MOST_KEYS];
    unsigned key_count = 0;
    bool closed = false;  // the user closed the window: the program ends
    void add_key(uint16_t key) {
        if (key_count < MOST_KEYS) keys[key_count++] = key;
    }
};

class Display {
public:
    virtual ~Display() = default;
    // Shows a frame: SCREEN_WIDTH * SCREEN_HEIGHT colour indexes, top row
    // first, and DAC_ENTRIES * 3 components 0-63.
    virtual void present(const uint8_t* pixels, const uint8_t* dac_rgb) = 0;
    // Handles what the user did meanwhile and adds to `happened` the keys
    // pressed (BIOS key values) and whether the window was closed (it is
    // then closed first). With timeout_ms 0 it does not wait; else (a key
    // wait) it sleeps until something happens, standard input has
    // something for its reader (a key typed in the terminal, its end), or
    // timeout_ms passes (-1: no limit), waking on its own only to draw.
    virtual void handle_events(int timeout_ms, DisplayEvents& happened) = 0;
    // Shows what the visitor is to do next (next_step.h) as the display's
    // title, where it has one.
    virtual void show_title(const char*) {}
};
