// The three palettes, SETPAL (the only writer of the DAC) and FADE. The
// palettes stay in 8-bit form; the DAC gets each component shifted right by
// 2. A fade works on the 8-bit values, so a DAC level changes each time its
// byte passes a multiple of 4.
#include "VGA/vga.h"
#include "platform/vga_ports.h"

uint8_t PALPCX[PALETTE_BYTES];
uint8_t PALWORK[PALETTE_BYTES];
uint8_t PALDEST[PALETTE_BYTES];

enum : uint16_t { FADE_STEPS = 256 };

uint8_t fade_step_toward(uint8_t value, uint8_t target) {
    if (value > target) return static_cast<uint8_t>(value - 1);
    if (value < target) return static_cast<uint8_t>(value + 1);
    return value;
}

// Every entry in order, its index written before its three components. The
// copy into PALWORK comes first, so SETPAL(PALWORK) only programs the DAC.
void SETPAL(const uint8_t* palette) {
    for (uint16_t entry = 0; entry < DAC_ENTRIES; ++entry) {
        port_write8(VGA_PORT_DAC_WRITE_INDEX, static_cast<uint8_t>(entry));
        for (uint16_t component = 0; component < 3; ++component) {
            uint16_t place = static_cast<uint16_t>(3 * entry + component);
            PALWORK[place] = palette[place];
            port_write8(VGA_PORT_DAC_DATA, dac_level_from_8bit(PALWORK[place]));
        }
    }
}

// All 256 steps always run, also once PALWORK has reached PALDEST.
void FADE(uint16_t wait_count) {
    for (uint16_t step = 0; step < FADE_STEPS; ++step) {
        for (uint16_t place = 0; place < PALETTE_BYTES; ++place)
            PALWORK[place] = fade_step_toward(PALWORK[place], PALDEST[place]);
        SETPAL(PALWORK);
        for (uint16_t wait = 0; wait < wait_count; ++wait) WAITCRT();
    }
}
