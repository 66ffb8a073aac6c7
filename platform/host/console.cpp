// The DOS console on Linux: function 02h and 09h output and function 0Ah
// line input.
//
// Output to a pipe or file is the program's bytes, unchanged. Output to a
// terminal shows what a DOS screen shows: BEL, BS, TAB, LF and CR act as on
// DOS (LF moves down without returning to column 0) and every other byte is
// drawn as its code page 437 glyph in UTF-8, so no byte can act as a
// terminal control sequence.
//
// Line input from a terminal is edited as DOS does it: echo, Backspace,
// Enter echoes CR, characters past the capacity are refused with a bell.
// From a pipe, the characters and the CR are echoed, a line ends at CR, LF
// or CR LF, the part of a long line that does not fit is dropped, and end
// of input ends the line.
#include <errno.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/host.h"

static uint8_t output_buffer[4096];
static unsigned output_length;
static unsigned cursor_column;
static int terminal_state = -1;

bool console_is_terminal() {
    if (terminal_state < 0) terminal_state = isatty(STDOUT_FILENO) ? 1 : 0;
    return terminal_state == 1;
}

void console_flush() {
    unsigned written = 0;
    while (written < output_length) {
        ssize_t done = write(STDOUT_FILENO, output_buffer + written, output_length - written);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;  // a closed pipe: the bytes have nowhere to go
        written += static_cast<unsigned>(done);
    }
    output_length = 0;
}

static void append_raw(uint8_t byte) {
    if (output_length == sizeof output_buffer) console_flush();
    output_buffer[output_length++] = byte;
}

static void append_utf8(uint32_t code_point) {
    if (code_point < 0x80) {
        append_raw(static_cast<uint8_t>(code_point));
    } else if (code_point < 0x800) {
        append_raw(static_cast<uint8_t>(0xC0 | (code_point >> 6)));
        append_raw(static_cast<uint8_t>(0x80 | (code_point & 0x3F)));
    } else {
        append_raw(static_cast<uint8_t>(0xE0 | (code_point >> 12)));
        append_raw(static_cast<uint8_t>(0x80 | ((code_point >> 6) & 0x3F)));
        append_raw(static_cast<uint8_t>(0x80 | (code_point & 0x3F)));
    }
}

unsigned console_column() { return cursor_column; }

void console_clear_screen() {
    cursor_column = 0;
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
    if (!console_is_terminal()) {
        append_raw(byte);
        return;
    }
    switch (byte) {
        case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0D:
            append_raw(byte);
            break;
        default:
            append_utf8(cp437_to_unicode(byte));
            break;
    }
}

void dos_write_char(uint8_t character) { console_put_byte(character); }

void dos_write_string(const uint8_t* dollar_string) {
    for (; *dollar_string != '$'; ++dollar_string) console_put_byte(*dollar_string);
}

static void bell() { console_put_byte(0x07); }

// Decodes the UTF-8 character that starts with lead_byte into its code
// point; returns -1 when the bytes are not a well-formed character (an
// overlong form, a surrogate, beyond U+10FFFF, or cut short). A byte that
// cannot continue the character is left for the next read.
static long read_utf8_character(uint8_t lead_byte) {
    int continuation_bytes;
    long code_point;
    long smallest;
    if (lead_byte >= 0xC2 && lead_byte < 0xE0) { continuation_bytes = 1; code_point = lead_byte & 0x1F; smallest = 0x80; }
    else if (lead_byte >= 0xE0 && lead_byte < 0xF0) { continuation_bytes = 2; code_point = lead_byte & 0x0F; smallest = 0x800; }
    else if (lead_byte >= 0xF0 && lead_byte < 0xF5) { continuation_bytes = 3; code_point = lead_byte & 0x07; smallest = 0x10000; }
    else return -1;
    for (int k = 0; k < continuation_bytes; ++k) {
        int byte = input_peek_byte(INPUT_SAME_KEY_WITHIN_MS);
        if (byte < 0 || (byte & 0xC0) != 0x80) return -1;
        input_read_byte(0);
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    if (code_point < smallest || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF))
        return -1;
    return code_point;
}

// The byte a typed character stands for, or -1 when it has none that the
// line can hold: the glyphs of BS, LF and CR would move the cursor when
// echoed, and DOS takes those bytes as editing keys, never as characters.
static int typed_character(int first_byte) {
    if (first_byte < 0x80) return first_byte;
    long code_point = read_utf8_character(static_cast<uint8_t>(first_byte));
    if (code_point < 0) return -1;
    int character = unicode_to_cp437(static_cast<uint32_t>(code_point));
    if (character == 0x08 || character == 0x0A || character == 0x0D) return -1;
    return character;
}

static void read_line_from_terminal(uint8_t* line_buffer, unsigned most_characters) {
    uint8_t echo_widths[256];
    unsigned typed = 0;
    for (;;) {
        // The echo so far shows before the wait for the next key.
        if (input_peek_byte(0) == INPUT_TIMEOUT) console_flush();
        int byte = input_read_byte(-1);
        if (byte == INPUT_END || byte == 0x0D || byte == 0x0A) break;
        if (byte == 0x08 || byte == 0x7F) {
            if (typed > 0) {
                --typed;
                for (unsigned k = 0; k < echo_widths[typed]; ++k) {
                    console_put_byte(0x08);
                    console_put_byte(' ');
                    console_put_byte(0x08);
                }
            }
            continue;
        }
        if (byte == 0x1B) {
            input_skip_escape_sequence();
            continue;
        }
        int character = typed_character(byte);
        if (character < 0 || typed >= most_characters) {
            bell();
            continue;
        }
        line_buffer[2 + typed] = static_cast<uint8_t>(character);
        unsigned column_before = console_column();
        console_put_byte(static_cast<uint8_t>(character));
        unsigned column_after = console_column();
        echo_widths[typed] = static_cast<uint8_t>(column_after > column_before ? column_after - column_before : 0);
        ++typed;
    }
    console_put_byte(0x0D);
    line_buffer[1] = static_cast<uint8_t>(typed);
    line_buffer[2 + typed] = 0x0D;
}

static void read_line_from_pipe(uint8_t* line_buffer, unsigned most_characters) {
    unsigned typed = 0;
    for (;;) {
        int byte = input_read_byte(-1);
        if (byte == INPUT_END || byte == 0x0A) break;
        if (byte == 0x0D) {
            input_skip_one_line_feed();
            break;
        }
        if (typed < most_characters) {
            line_buffer[2 + typed++] = static_cast<uint8_t>(byte);
            console_put_byte(static_cast<uint8_t>(byte));
        }
    }
    console_put_byte(0x0D);
    line_buffer[1] = static_cast<uint8_t>(typed);
    line_buffer[2 + typed] = 0x0D;
}

void dos_read_line(uint8_t* line_buffer) {
    uint8_t capacity = line_buffer[0];
    unsigned most_characters = capacity > 0 ? capacity - 1u : 0u;
    if (input_is_terminal()) read_line_from_terminal(line_buffer, most_characters);
    else read_line_from_pipe(line_buffer, most_characters);
    console_flush();
}
