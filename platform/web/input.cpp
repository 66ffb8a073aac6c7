// Standard input in the browser (platform/pc/input.h), through which the
// modelled PC's line editor and key wait read: keys pressed on the page,
// taken whole (each is one key, never an escape sequence or UTF-8 to
// decode), or the runner's piped bytes, read as the Linux program reads a
// pipe.
//
// A page key comes as the first byte a terminal would send for it (CR for
// Enter, BS for Backspace, ESC for a key that types nothing) and its code
// point. While mode 13h shows, the repeats of a key held down are dropped,
// so that it counts once, as in the window; the line editor takes them.
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/input.h"
#include "platform/web/browser.h"
#include "platform/web/web.h"

static const InputKey NO_KEY = {INPUT_TIMEOUT, -1};
static InputKey peeked = NO_KEY;
static bool line_feed_to_skip;

bool input_is_terminal() { return !web::browser_input_is_piped(); }

bool input_carries_display_keys() { return !web::browser_input_is_piped(); }

void input_skip_one_line_feed() { line_feed_to_skip = true; }

bool input_skip_escape_sequence() { return false; }

static InputKey key_of(uint32_t pressed) {
    if (pressed == web::KEY_ENTER || pressed == web::KEY_BACKSPACE || pressed == web::KEY_ESCAPE)
        return {static_cast<int>(pressed), static_cast<long>(pressed)};
    if (pressed >= web::KEY_NO_CHARACTER) return {0x1B, -1};
    // A character beyond ASCII comes with a lead byte of UTF-8, as from a
    // terminal; only its code point is read.
    return {pressed < 0x80 ? static_cast<int>(pressed) : 0xC2, static_cast<long>(pressed)};
}

// What has come, without waiting: a key or byte, INPUT_END or INPUT_TIMEOUT.
static InputKey take_arrived() {
    for (;;) {
        uint32_t input = web::browser_take_input();
        if (input == web::INPUT_ENDED) return {INPUT_END, -1};
        if (input == web::KEY_NONE) return NO_KEY;
        if (web::browser_input_is_piped()) {
            if (line_feed_to_skip) {
                line_feed_to_skip = false;
                if (input == 0x0A) continue;
            }
            return {static_cast<int>(input), static_cast<long>(input)};
        }
        if ((input & web::KEY_REPEATED) != 0 && shown_display() != nullptr) continue;
        return key_of(input & ~web::KEY_REPEATED);
    }
}

int input_peek_byte(int timeout_ms) {
    if (peeked.first_byte == INPUT_TIMEOUT) {
        peeked = take_arrived();
        if (peeked.first_byte == INPUT_TIMEOUT && timeout_ms != 0) {
            console_flush();
            web::browser_wait_for_input(timeout_ms);
            peeked = take_arrived();
        }
    }
    return peeked.first_byte;
}

InputKey input_read_key(int timeout_ms) {
    for (;;) {
        input_peek_byte(timeout_ms);
        InputKey key = peeked;
        if (key.first_byte != INPUT_END) peeked = NO_KEY;
        // A wait without limit ends only with a key or the end of input.
        if (key.first_byte != INPUT_TIMEOUT || timeout_ms >= 0) return key;
    }
}

int input_read_byte(int timeout_ms) { return input_read_key(timeout_ms).first_byte; }

bool web::take_page_key(uint16_t* key) {
    if (web::browser_input_is_piped()) return false;
    InputKey pressed = input_read_key(0);
    if (pressed.first_byte < 0) return false;
    int character = pressed.code_point < 0 ? 0 : unicode_to_cp437(static_cast<uint32_t>(pressed.code_point));
    *key = static_cast<uint16_t>(character < 0 ? 0 : character);
    return true;
}
