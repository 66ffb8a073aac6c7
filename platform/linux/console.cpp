// The DOS console on Linux: function 02h and 09h output.
//
// Output to a pipe or file is the program's bytes, unchanged. Output to a
// terminal shows what a DOS screen shows: BEL, BS, TAB, LF and CR act as on
// DOS (LF moves down without returning to column 0) and every other byte is
// drawn as its code page 437 glyph in UTF-8, so no byte can act as a
// terminal control sequence.

#include <unistd.h>

#include "platform/dos.h"
#include "platform/linux/standard_streams.h"
#include "platform/linux/terminal.h"
#include "platform/pc/console.h"
#include "platform/pc/console_line.h"
#include "platform/pc/cp437.h"

static uint8_t output_buffer[4096];
static unsigned output_length;
static unsigned cursor_column;
static ConsoleLineSoFar line_so_far;
bool console_is_terminal() { return stream_is_terminal(STDOUT_FILENO); }

// A write that fails ends the run (standard_streams.h).
void console_flush() {
    const unsigned length = output_length;
    output_length = 0;
    standard_output_write(output_buffer, length);
}

static void append_raw(uint8_t byte) {
    if (output_length == sizeof output_buffer) console_flush();
    output_buffer[output_length++] = byte;
}

static void append_glyph(uint8_t byte) {
    uint8_t utf8[CP437_UTF8_MOST_BYTES];
    const unsigned count = cp437_to_utf8(byte, utf8);
    for (unsigned k = 0; k < count; ++k) append_raw(utf8[k]);
}

unsigned console_column() { return cursor_column; }

unsigned console_line_so_far(uint8_t* bytes, unsigned capacity) { return line_so_far.copy(bytes, capacity); }

void console_clear_screen() {
    cursor_column = 0;
    line_so_far.clear();
    if (!console_is_terminal()) return;
    for (const char* sequence = "\x1b[H\x1b[2J"; *sequence != '\0'; ++sequence)
        append_raw(static_cast<uint8_t>(*sequence));
    console_flush();
}

void console_put_byte(uint8_t byte) {
    switch (byte) {
        case 0x07: break;
        case 0x08: if (cursor_column > 0) --cursor_column; break;
        case 0x09: cursor_column = (cursor_column / 8 + 1) * 8; break;
        case 0x0A: break;
        case 0x0D: cursor_column = 0; break;
        default: ++cursor_column; break;
    }
    line_so_far.put(byte);
    if (!console_is_terminal()) {
        append_raw(byte);
        return;
    }
    switch (byte) {
        case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0D:
            append_raw(byte);
            break;
        default:
            append_glyph(byte);
            break;
    }
}

void dos_write_char(uint8_t character) { console_put_byte(character); }

void dos_write_string(const uint8_t* dollar_string) {
    for (; *dollar_string != '$'; ++dollar_string) console_put_byte(*dollar_string);
}
