// The page's display of mode 13h: each frame through the DAC as 320x200
// RGBA pixels, handed to the page, which draws them on its canvas (sharp,
// at the 4:3 shape, between black bars). Keys pressed on the page go to the
// keyboard buffer at every frame. The runner under node has no display.
#include "platform/host/display.h"
#include "platform/host/window_picture.h"
#include "platform/web/browser.h"
#include "platform/web/web.h"

namespace {

class CanvasDisplay : public Display {
public:
    CanvasDisplay() { web::browser_show_graphics(true); }
    ~CanvasDisplay() override { web::browser_show_graphics(false); }

    void present(const uint8_t* pixels, const uint8_t* dac_rgb) override {
        uint8_t colours[DAC_ENTRIES][4];
        for (unsigned entry = 0; entry < DAC_ENTRIES; ++entry) {
            for (unsigned component = 0; component < 3; ++component)
                colours[entry][component] = dac_level_to_8bit(dac_rgb[entry * 3 + component]);
            colours[entry][3] = 0xFF;
        }
        for (unsigned k = 0; k < SCREEN_WIDTH * SCREEN_HEIGHT; ++k)
            for (unsigned byte = 0; byte < 4; ++byte) rgba_[k * 4 + byte] = colours[pixels[k]][byte];
        web::browser_show_frame(rgba_);
    }

    void handle_events(int) override { web::keyboard_collect_keys(); }

private:
    uint8_t rgba_[SCREEN_WIDTH * SCREEN_HEIGHT * 4];
};

}  // namespace

Display* open_window_display() {
    return web::browser_has_display() ? new CanvasDisplay : nullptr;
}

Display* open_terminal_display() { return nullptr; }
