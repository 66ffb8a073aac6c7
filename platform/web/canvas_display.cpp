// The page's display of mode 13h: each frame through the DAC as RGBA
// pixels, handed to the page, which draws them on its 320x200 canvas
// (sharp, at the 4:3 shape, between black bars, as large as
// ecc16_canvas_size says); only the band of rows that changed since the
// last frame is converted and handed over, so that the browser draws no
// more than that. The keys pressed on the page are reported at every
// frame. The runner under node has no display.
#include <string.h>

#include "platform/pc/display.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/monitor.h"
#include "platform/web/browser.h"
#include "platform/web/web.h"

namespace {

class CanvasDisplay : public Display {
public:
    CanvasDisplay() { web::browser_show_graphics(true); }
    ~CanvasDisplay() override { web::browser_show_graphics(false); }

    void present(const uint8_t* pixels, const uint8_t* dac_rgb) override {
        unsigned first = 0, end = SCREEN_HEIGHT;  // the rows to draw again
        if (has_frame_ && memcmp(dac_rgb, dac_rgb_, sizeof dac_rgb_) == 0) {
            while (first < end && same_row(pixels, first)) ++first;
            while (end > first && same_row(pixels, end - 1)) --end;
        } else {
            memcpy(dac_rgb_, dac_rgb, sizeof dac_rgb_);
            for (unsigned entry = 0; entry < DAC_ENTRIES; ++entry) {
                uint8_t* colour = colours_[entry];
                for (unsigned component = 0; component < 3; ++component)
                    colour[component] = dac_level_to_8bit(dac_rgb[entry * 3 + component]);
                colour[3] = 0xFF;
            }
        }
        has_frame_ = true;
        memcpy(pixels_ + first * SCREEN_WIDTH, pixels + first * SCREEN_WIDTH, (end - first) * SCREEN_WIDTH);
        for (unsigned k = first * SCREEN_WIDTH; k < end * SCREEN_WIDTH; ++k)
            memcpy(rgba_ + 4 * (k - first * SCREEN_WIDTH), colours_[pixels[k]], 4);
        web::browser_show_frame(rgba_, static_cast<double>(model_time_to_ns(machine_time())) / 1e6, first,
                                end - first);
    }

    void handle_events(int timeout_ms, DisplayEvents& happened) override {
        for (uint16_t key; happened.key_count < DisplayEvents::MOST_KEYS && web::take_page_key(&key);)
            happened.add_key(key);
        // A key wait sleeps until the page or the pipe has something.
        if (timeout_ms != 0 && happened.key_count == 0) web::browser_wait_for_input(timeout_ms);
    }

private:
    bool same_row(const uint8_t* pixels, unsigned row) const {
        return memcmp(pixels + row * SCREEN_WIDTH, pixels_ + row * SCREEN_WIDTH, SCREEN_WIDTH) == 0;
    }

    // The frame last handed over, and its DAC as RGBA colours.
    bool has_frame_ = false;
    uint8_t pixels_[SCREEN_WIDTH * SCREEN_HEIGHT];
    uint8_t dac_rgb_[DAC_ENTRIES * 3];
    uint8_t colours_[DAC_ENTRIES][4];
    uint8_t rgba_[SCREEN_WIDTH * SCREEN_HEIGHT * 4];
};

}  // namespace

Display* web::open_canvas_display() {
    return web::browser_has_display() ? new CanvasDisplay : nullptr;
}

// The canvas's size on the page in device pixels, for a room of that many:
// the largest whole step of the monitor's 4:3 picture at the screen's width
// (320x240) that fits, so that each pixel is drawn sharp; in a room smaller
// than one step, the largest 4:3 rectangle that fits. The width is in the
// high 16 bits, the height in the low ones.
extern "C" uint32_t ecc16_canvas_size(int room_width, int room_height) {
    enum : int { STEP_WIDTH = SCREEN_WIDTH, STEP_HEIGHT = SCREEN_WIDTH * MONITOR_ASPECT_HEIGHT / MONITOR_ASPECT_WIDTH };
    enum : int { LARGEST_ROOM = 0xFFFF };
    if (room_width > LARGEST_ROOM) room_width = LARGEST_ROOM;
    if (room_height > LARGEST_ROOM) room_height = LARGEST_ROOM;
    const int across = room_width / STEP_WIDTH, down = room_height / STEP_HEIGHT;
    const int steps = across < down ? across : down;
    const ShapeSize size =
        steps >= 1 ? ShapeSize{steps * STEP_WIDTH, steps * STEP_HEIGHT} : fit_screen_in(room_width, room_height);
    return static_cast<uint32_t>(size.width) << 16 | static_cast<uint32_t>(size.height);
}
