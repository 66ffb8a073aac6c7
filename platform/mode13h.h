// The screen of VGA mode 13h as pure rules, for the core, the modelled PC,
// the displays and the tools alike: 320x200 colour indexes through the
// DAC's 256 entries of red, green and blue, 6 bits each; the 8-bit sRGB
// value the DAC shows for a level, and the level it takes of an 8-bit
// palette component. Freestanding, as the core is. The monitor that shows
// the screen (its 4:3 shape, sRGB and linear light) is hosted code's alone:
// platform/pc/monitor.h.
#pragma once
#include <stdint.h>

// Plain int constants, which mix with signed and unsigned counts alike.
enum : int {
    SCREEN_WIDTH = 320,
    SCREEN_HEIGHT = 200,
    SCREEN_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT,
    DAC_ENTRIES = 256,
    DAC_LEVELS = 64,
};

// The DAC's output for a 6-bit level as an 8-bit sRGB value: 0 gives 0, 63
// gives 255, and the levels between are spread evenly, as the top bits
// repeated below. The DAC keeps only the low 6 bits.
constexpr uint8_t dac_level_to_8bit(uint8_t level) {
    return static_cast<uint8_t>(((level & 0x3F) << 2) | ((level & 0x3F) >> 4));
}

// The 6-bit level that the DAC takes of an 8-bit palette component: its
// top 6 bits, so that dac_level_from_8bit(dac_level_to_8bit(level)) is the
// level again.
constexpr uint8_t dac_level_from_8bit(uint8_t component) { return static_cast<uint8_t>(component >> 2); }
