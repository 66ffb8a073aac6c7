// BIOS key wait (interrupt 16h, function 00h).
//
// Keys come from standard input and, while a display is open, from the
// display, through the type-ahead buffer (keyboard_buffer.h). From a
// terminal one key press is taken, a key that the terminal sends as several
// bytes (an escape sequence, a UTF-8 character) counting as one; from a
// pipe or file one byte; at the end of input the wait returns at once.
//
// Each wait tells the platform which of the demonstration's key waits it
// is, and that the program runs on once the key has come (next_step.h).
//
// With a display open, a wait first presents the current frame, then
// lets the display sleep until one of its events, something on standard
// input or its own next drawing (display.h), and looks for a key after
// each waking, until one comes; where the display's keys come through
// standard input (input_carries_display_keys), it sleeps on the input until
// a key is there and lets the display take it. Nothing wakes it while
// nothing happens. The modelled machine stands still meanwhile, so its
// pacing starts afresh after the key.
#include "platform/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/input.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/next_step.h"

static uint16_t wait_with_display() {
    present_frame_now();
    uint16_t key = 0;
    const bool keys_as_input = input_carries_display_keys();
    for (;;) {
        if (keyboard_take_queued_key(&key)) break;
        if (keys_as_input) {
            if (input_peek_byte(-1) == INPUT_END) break;
            handle_display_events(0);
            continue;
        }
        handle_display_events(-1);
        if (keyboard_take_queued_key(&key)) break;
        int byte = input_read_key(0).first_byte;
        if (byte >= 0) key = static_cast<uint16_t>(byte);
        if (byte != INPUT_TIMEOUT) break;
    }
    machine_clock_restart_pacing();
    return key;
}

static uint16_t wait_for_key() {
    if (shown_display() != nullptr) return wait_with_display();
    uint16_t key = 0;
    if (keyboard_take_queued_key(&key)) return key;
    int byte;
    do byte = input_read_key(-1).first_byte;
    while (byte == INPUT_TIMEOUT);  // resumed after a suspension
    return byte < 0 ? 0 : static_cast<uint16_t>(byte);
}

static unsigned key_waits;  // begun since the start

uint16_t bios_read_key() {
    console_flush();
    show_next_step(next_step_at_key_wait(++key_waits));
    const uint16_t key = wait_for_key();
    show_next_step(NextStep::PROGRAM_RUNS);
    return key;
}
