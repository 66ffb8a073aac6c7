// The VGA of the modelled PC: its ports, its DAC, the video mode and the
// video memory of mode 13h.
//   3C8h  DAC write index (write): the next three writes to 3C9h set that
//         entry; writing it restarts at red
//   3C9h  DAC data (write): red, green, blue in turn, low 6 bits kept; after
//         blue the index moves to the next entry (255 wraps to 0)
//   3DAh  input status 1 (read): bit 0 is 1 while the display is blanked,
//         from the beam position at the virtual clock; other bits read 0
// Other ports are not modelled: writes are ignored, reads give FFh. The
// DAC's read index and the VGA's many other registers are left out. Each
// access costs modelled time (machine_clock.h).
//
// Setting mode 13h clears the 64 KB at A0000h and loads the VGA BIOS's
// default palette into the DAC (what the BIOS does, so colours before the
// first SETPAL are those of a real card).
#include "platform/pc/vga_model.h"

#include "platform/machine.h"
#include "platform/pc/machine_clock.h"
#include "platform/vga_ports.h"

enum : uint32_t { VIDEO_WINDOW_BYTES = 0x10000 };

static uint8_t video_mode = VIDEO_MODE_TEXT_03H;
static uint8_t dac_rgb[DAC_ENTRIES * 3];
static uint8_t dac_write_index;
static uint8_t dac_component;  // 0 red, 1 green, 2 blue
static PortObserver port_observer;

uint8_t vga_model_video_mode() { return video_mode; }
const uint8_t* vga_model_dac_rgb() { return dac_rgb; }
const uint8_t* vga_model_video_memory() { return linear_memory(VIDEO_MEMORY_LINEAR); }
void vga_model_observe_ports(PortObserver observer) { port_observer = observer; }

void port_write8(uint16_t port, uint8_t value) {
    if (port == VGA_PORT_DAC_WRITE_INDEX) {
        dac_write_index = value;
        dac_component = 0;
    } else if (port == VGA_PORT_DAC_DATA) {
        dac_rgb[dac_write_index * 3 + dac_component] = value & 0x3F;
        if (++dac_component == 3) {
            dac_component = 0;
            ++dac_write_index;
        }
    }
    if (port_observer != nullptr) port_observer(true, port, value);
    machine_clock_advance(PORT_WRITE_UNITS);
}

// The beam's blanking at the last read of input status 1 and the moment it
// next changes, so that the many reads of a wait for the beam are each a
// compare until then (the virtual clock never goes back).
static uint8_t input_status_1;
static ModelTime input_status_1_until;

// The rarer parts of a read, out of line, so that the common one (the beam
// as it was, no observer, no frame finished) makes no call at all.
[[gnu::noinline]] static uint8_t follow_beam(ModelTime time) {
    input_status_1 = beam_is_blanked_at(time) ? VGA_STATUS_DISPLAY_BLANKED : 0;
    input_status_1_until = beam_blanking_changes_after(time);
    return input_status_1;
}

[[gnu::noinline]] static uint8_t finish_read(uint16_t port, uint8_t value) {
    if (port_observer != nullptr) port_observer(false, port, value);
    machine_clock_advance(PORT_READ_UNITS);
    return value;
}

uint8_t port_read8(uint16_t port) {
    uint8_t value = 0xFF;
    if (port == VGA_PORT_INPUT_STATUS_1) {
        const ModelTime time = machine_time();
        value = time < input_status_1_until ? input_status_1 : follow_beam(time);
    }
    if (port_observer == nullptr && machine_clock_advance_within_frame(PORT_READ_UNITS)) return value;
    return finish_read(port, value);
}

// Levels, dimmest first, of the nine hue wheels: three intensities, each
// at high, medium and low saturation.
static const uint8_t HUE_WHEEL_LEVELS[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};
static const uint8_t TEXT_COLOURS[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
static const uint8_t GREY_LEVELS[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Position on a wheel of 24 hues (blue, magenta, red, yellow, green, cyan,
// four steps between each): the level index 0-4 of one component, which
// rises over 4 hues, stays high for 8, falls over 4 and stays low for 8.
static unsigned wheel_level_index(unsigned hue) {
    if (hue <= 4) return hue;
    if (hue <= 12) return 4;
    if (hue < 16) return 16 - hue;
    return 0;
}

void vga_default_dac_entry(uint8_t index, uint8_t rgb[3]) {
    if (index < 16) {
        for (int c = 0; c < 3; ++c) rgb[c] = TEXT_COLOURS[index][c];
    } else if (index < 32) {
        rgb[0] = rgb[1] = rgb[2] = GREY_LEVELS[index - 16];
    } else if (index < 248) {
        const uint8_t* levels = HUE_WHEEL_LEVELS[(index - 32) / 24];
        unsigned hue = (index - 32u) % 24;
        rgb[0] = levels[wheel_level_index(hue)];
        rgb[1] = levels[wheel_level_index((hue + 16) % 24)];
        rgb[2] = levels[wheel_level_index((hue + 8) % 24)];
    } else {
        rgb[0] = rgb[1] = rgb[2] = 0;
    }
}

void vga_model_set_mode(uint8_t mode) {
    video_mode = mode;
    if (mode != VIDEO_MODE_GRAPHICS_13H) return;
    uint8_t* video = linear_memory(VIDEO_MEMORY_LINEAR);
    for (uint32_t k = 0; k < VIDEO_WINDOW_BYTES; ++k) video[k] = 0;
    for (unsigned entry = 0; entry < DAC_ENTRIES; ++entry)
        vga_default_dac_entry(static_cast<uint8_t>(entry), dac_rgb + 3 * entry);
    dac_write_index = 0;
    dac_component = 0;
}
