// BIOS key wait (interrupt 16h, function 00h) and the type-ahead buffer.
//
// Keys pressed on the page go into the BIOS type-ahead buffer
// (keyboard_buffer.h, 15 keys): at every frame the display shows, and while
// the program waits for a key. A key held down counts once there; the line
// editor takes its repeats. Piped input gives one byte a key, and once it has
// ended the wait returns at once.
//
// With a display open, a wait first shows the frame of the moment. The
// modelled machine stands still meanwhile, so its pacing starts afresh
// after the key.
#include "platform/bios.h"
#include "platform/host/cp437.h"
#include "platform/host/display_owner.h"
#include "platform/host/keyboard_buffer.h"
#include "platform/host/machine_clock.h"
#include "platform/web/browser.h"
#include "platform/web/web.h"

// The BIOS value of a key pressed on the page.
static uint16_t bios_key_of(uint32_t browser_key) {
    if (browser_key == web::KEY_ENTER) return web::BIOS_KEY_ENTER;
    if (browser_key == web::KEY_BACKSPACE) return web::BIOS_KEY_BACKSPACE;
    if (browser_key >= web::KEY_NO_CHARACTER) return 0;
    int character = unicode_to_cp437(browser_key);
    // The glyphs of BS, LF and CR cannot be typed: those bytes are keys.
    if (character < 0 || character == 0x08 || character == 0x0A || character == 0x0D)
        return web::BIOS_KEY_REFUSED;
    return static_cast<uint16_t>(character);
}

bool web::take_page_key(uint16_t* key, bool with_repeats) {
    if (web::browser_input_is_piped()) return false;
    for (;;) {
        uint32_t pressed = web::browser_take_input();
        if (pressed == web::KEY_NONE) return false;
        if ((pressed & web::KEY_REPEATED) != 0 && !with_repeats) continue;
        *key = bios_key_of(pressed & ~web::KEY_REPEATED);
        return true;
    }
}

uint16_t web::keyboard_wait_for_key(bool with_repeats) {
    uint16_t key = 0;
    for (;;) {
        for (uint16_t pressed; web::take_page_key(&pressed, with_repeats);) keyboard_queue_key(pressed);
        if (keyboard_take_queued_key(&key)) return key;
        web::console_flush();
        web::browser_wait_for_input(-1);
    }
}

uint16_t bios_read_key() {
    web::console_flush();
    if (web::browser_input_is_piped()) {
        int byte = web::read_piped_byte();
        return byte < 0 ? 0 : static_cast<uint16_t>(byte);
    }
    present_frame_now();
    uint16_t key = web::keyboard_wait_for_key(false);
    machine_clock_restart_pacing();
    return key;
}
