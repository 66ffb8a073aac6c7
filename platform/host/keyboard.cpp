// BIOS key wait (interrupt 16h, function 00h) on standard input. From a
// terminal one key press is taken, a key that the terminal sends as several
// bytes (an escape sequence, a UTF-8 character) counting as one; from a pipe
// or file one byte; at the end of input the wait returns at once.
#include "platform/bios.h"
#include "platform/host/host.h"

static void take_rest_of_key(int first_byte) {
    if (first_byte == 0x1B) {
        input_skip_escape_sequence();
        return;
    }
    int continuation_bytes = first_byte >= 0xF0 ? 3 : first_byte >= 0xE0 ? 2 : first_byte >= 0xC0 ? 1 : 0;
    for (int k = 0; k < continuation_bytes; ++k)
        if (input_read_byte(INPUT_SAME_KEY_WITHIN_MS) < 0) return;
}

uint16_t bios_read_key() {
    console_flush();
    int byte = input_read_byte(-1);
    if (byte == INPUT_END) return 0;
    if (input_is_terminal()) take_rest_of_key(byte);
    return static_cast<uint16_t>(byte);
}
