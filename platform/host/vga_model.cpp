// The VGA of the modelled PC and the virtual clock that paces it.
//   3C8h  DAC write index (write): the next three writes to 3C9h set that
//         entry; writing it restarts at red
//   3C9h  DAC data (write): red, green, blue in turn, low 6 bits kept; after
//         blue the index moves to the next entry (255 wraps to 0)
//   3DAh  input status 1 (read): bit 0 is 1 while the display is blanked,
//         from the beam position at the virtual clock; other bits read 0
// Other ports are not modelled: writes are ignored, reads give FFh. The
// DAC's read index and the VGA's many other registers are left out.
//
// The virtual clock advances only by the costs of machine_timing.h (port
// accesses and the busy pause). Each time the beam reaches line 400 a frame
// is finished: with a display open, real time is let catch up with the
// virtual clock (never more than once a frame; after a stall of over
// CATCH_UP_LIMIT_NS the two are paced afresh from there), then the display
// is given video memory through the DAC and handles the user's events.
// Headless, nothing is paced at all.
//
// BIOS function 00h of interrupt 10h: mode 13h clears the 64 KB at A0000h,
// loads the VGA BIOS's default palette into the DAC (what the BIOS does, so
// colours before the first SETPAL are those of a real card) and opens a
// display; any other mode closes it, and on a terminal clears the screen
// (the text written before the picture is gone, as on a PC).
#include <errno.h>
#include <time.h>

#include "platform/bios.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/vga_model.h"
#include "platform/machine.h"
#include "platform/vga_ports.h"

enum : uint8_t { GRAPHICS_MODE_13H = 0x13, TEXT_MODE_03H = 0x03 };
enum : uint32_t { VIDEO_WINDOW_BYTES = 0x10000 };
constexpr uint64_t CATCH_UP_LIMIT_NS = 100'000'000;

static ModelTime now;
static ModelTime next_frame_finished = FRAME_FINISHED_UNITS_INTO_FRAME;
static uint8_t video_mode = TEXT_MODE_03H;
static uint8_t dac_rgb[DAC_ENTRIES * 3];
static uint8_t dac_write_index;
static uint8_t dac_component;  // 0 red, 1 green, 2 blue
static Display* display;
static Display* display_for_tests;
static PortObserver port_observer;
static uint64_t pacing_start_wall_ns;
static ModelTime pacing_start_time;

ModelTime vga_model_time() { return now; }
uint8_t vga_model_video_mode() { return video_mode; }
const uint8_t* vga_model_dac_rgb() { return dac_rgb; }
Display* vga_model_display() { return display; }
void host_use_display_for_tests(Display* test_display) { display_for_tests = test_display; }
void vga_model_observe_ports(PortObserver observer) { port_observer = observer; }

static uint64_t wall_ns() {
    timespec moment;
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return static_cast<uint64_t>(moment.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(moment.tv_nsec);
}

static void sleep_until_wall_ns(uint64_t due_ns) {
    timespec due = {static_cast<time_t>(due_ns / 1'000'000'000u),
                    static_cast<long>(due_ns % 1'000'000'000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}

void vga_model_restart_pacing() {
    pacing_start_wall_ns = wall_ns();
    pacing_start_time = now;
}

static void let_real_time_catch_up() {
    uint64_t due_ns = pacing_start_wall_ns + model_time_to_ns(now - pacing_start_time);
    uint64_t wall = wall_ns();
    if (wall > due_ns + CATCH_UP_LIMIT_NS) vga_model_restart_pacing();
    else if (wall < due_ns) sleep_until_wall_ns(due_ns);
}

void vga_model_present_now() {
    if (display != nullptr) display->present(linear_memory(VIDEO_MEMORY_LINEAR), dac_rgb);
}

static void frame_finished() {
    if (display == nullptr) return;
    if (display != display_for_tests) let_real_time_catch_up();
    vga_model_present_now();
    display->handle_events(0);
}

static void advance(ModelTime units) {
    now += units;
    if (now < next_frame_finished) return;
    while (next_frame_finished <= now) next_frame_finished += UNITS_PER_FRAME;
    frame_finished();
}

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
    advance(PORT_WRITE_UNITS);
}

uint8_t port_read8(uint16_t port) {
    uint8_t value = 0xFF;
    if (port == VGA_PORT_INPUT_STATUS_1) value = beam_is_blanked_at(now) ? VGA_STATUS_DISPLAY_BLANKED : 0;
    if (port_observer != nullptr) port_observer(false, port, value);
    advance(PORT_READ_UNITS);
    return value;
}

void busy_pause(uint16_t loop_iterations) { advance(BUSY_PAUSE_COUNT_UNITS * loop_iterations); }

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

// The displays to try, in order; the model owns the one it opens.
static Display* open_display() {
    if (display_for_tests != nullptr) return display_for_tests;
    if (Display* window = open_window_display()) return window;
    if (Display* terminal = open_terminal_display()) return terminal;
    return nullptr;
}

static void close_display() {
    if (display != display_for_tests) delete display;
    display = nullptr;
}

void bios_set_video_mode(uint8_t mode) {
    video_mode = mode;
    if (mode == GRAPHICS_MODE_13H) {
        uint8_t* video = linear_memory(VIDEO_MEMORY_LINEAR);
        for (uint32_t k = 0; k < VIDEO_WINDOW_BYTES; ++k) video[k] = 0;
        for (unsigned entry = 0; entry < DAC_ENTRIES; ++entry)
            vga_default_dac_entry(static_cast<uint8_t>(entry), dac_rgb + 3 * entry);
        dac_write_index = 0;
        dac_component = 0;
        if (display == nullptr) display = open_display();
        vga_model_restart_pacing();
        return;
    }
    close_display();
    console_clear_screen();
}
