// BIOS key wait (interrupt 16h, function 00h) and the type-ahead buffer.
//
// Keys pressed on the page are moved into a buffer like the BIOS's: 15 keys,
// a key pressed when it is full is dropped. They are collected at every
// frame the display shows and while the program waits for a key; the page
// counts a held key once. Piped input gives one byte a key, and once it has
// ended the wait returns at once.
//
// With a display open, a wait first shows the frame of the moment. The
// modelled machine stands still meanwhile, so its pacing starts afresh
// after the key.
#include "platform/bios.h"
#include "platform/host/host.h"
#include "platform/host/vga_model.h"
#include "platform/web/browser.h"
#include "platform/web/web.h"

enum : unsigned { TYPE_AHEAD_KEYS = 15 };

static uint16_t type_ahead[TYPE_AHEAD_KEYS];
static unsigned type_ahead_first;
static unsigned type_ahead_count;

static void queue_key(uint16_t key) {
    if (type_ahead_count == TYPE_AHEAD_KEYS) return;
    type_ahead[(type_ahead_first + type_ahead_count) % TYPE_AHEAD_KEYS] = key;
    ++type_ahead_count;
}

static bool take_queued_key(uint16_t* key) {
    if (type_ahead_count == 0) return false;
    *key = type_ahead[type_ahead_first];
    type_ahead_first = (type_ahead_first + 1) % TYPE_AHEAD_KEYS;
    --type_ahead_count;
    return true;
}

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

void web::keyboard_collect_keys() {
    if (web::browser_input_is_piped()) return;
    for (uint32_t key; (key = web::browser_take_input()) != web::KEY_NONE;) queue_key(bios_key_of(key));
}

uint16_t web::keyboard_wait_for_key() {
    uint16_t key = 0;
    for (;;) {
        web::keyboard_collect_keys();
        if (take_queued_key(&key)) return key;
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
    vga_model_present_now();
    uint16_t key = web::keyboard_wait_for_key();
    vga_model_restart_pacing();
    return key;
}
