// BIOS key wait (interrupt 16h, function 00h) and the type-ahead buffer.
//
// Keys come from standard input and, while a display is open, from the
// display (keyboard_queue_key), which queues them like the BIOS's 15-key
// buffer: a key pressed when it is full is dropped. From a terminal one key
// press is taken, a key that the terminal sends as several bytes (an escape
// sequence, a UTF-8 character) counting as one; from a pipe or file one
// byte; at the end of input the wait returns at once.
//
// With a display open, a wait first presents the current frame, then
// sleeps on the display's events and on standard input in turn, a slice of
// KEY_WAIT_SLICE_MS each, until a key comes. The modelled machine stands
// still meanwhile, so its pacing starts afresh after the key.
#include "platform/bios.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/vga_model.h"

enum : unsigned { TYPE_AHEAD_KEYS = 15 };
enum : int { KEY_WAIT_SLICE_MS = 10 };

static uint16_t type_ahead[TYPE_AHEAD_KEYS];
static unsigned type_ahead_first;
static unsigned type_ahead_count;

void keyboard_queue_key(uint16_t key) {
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

static void take_rest_of_key(int first_byte) {
    if (first_byte == 0x1B) {
        input_skip_escape_sequence();
        return;
    }
    int continuation_bytes = first_byte >= 0xF0 ? 3 : first_byte >= 0xE0 ? 2 : first_byte >= 0xC0 ? 1 : 0;
    // Only bytes that continue the character belong to it; any other is
    // the next key.
    for (int k = 0; k < continuation_bytes; ++k) {
        int byte = input_peek_byte(INPUT_SAME_KEY_WITHIN_MS);
        if (byte < 0 || (byte & 0xC0) != 0x80) return;
        input_read_byte(0);
    }
}

// One key from standard input: its first byte, INPUT_END or INPUT_TIMEOUT.
static int read_input_key(int timeout_ms) {
    int byte = input_read_byte(timeout_ms);
    if (byte >= 0 && input_is_terminal()) take_rest_of_key(byte);
    return byte;
}

static uint16_t wait_with_display(Display* display) {
    vga_model_present_now();
    uint16_t key = 0;
    for (;;) {
        if (take_queued_key(&key)) break;
        display->handle_events(KEY_WAIT_SLICE_MS);
        if (take_queued_key(&key)) break;
        int byte = read_input_key(KEY_WAIT_SLICE_MS);
        if (byte >= 0) key = static_cast<uint16_t>(byte);
        if (byte != INPUT_TIMEOUT) break;
    }
    vga_model_restart_pacing();
    return key;
}

uint16_t bios_read_key() {
    console_flush();
    if (Display* display = vga_model_display()) return wait_with_display(display);
    uint16_t key = 0;
    if (take_queued_key(&key)) return key;
    int byte = read_input_key(-1);
    return byte < 0 ? 0 : static_cast<uint16_t>(byte);
}
