// The DOS console in the browser: functions 02h, 09h and 40h write to the
// page's text screen (or the runner's standard output), 0Ah edits a line.
//
// Bytes go out unchanged; the text screen draws each as its code page 437
// glyph. Line input from keys pressed on the page is edited as DOS does it:
// echo, Backspace, Enter echoes CR, characters past the capacity and
// characters outside code page 437 are refused with a bell. Piped input (the
// runner's standard input) is read as the Linux program reads a pipe: the
// characters and the CR are echoed, a line ends at CR, LF or CR LF, what
// does not fit is dropped, and the end of input ends the line.
#include "platform/dos.h"
#include "platform/host/console.h"
#include "platform/host/cp437.h"
#include "platform/web/browser.h"
#include "platform/web/web.h"

static uint8_t output_buffer[4096];
static uint32_t output_length;
static unsigned cursor_column;
static bool line_feed_to_skip;

void web::console_flush() {
    if (output_length > 0) web::browser_write_console(output_buffer, output_length);
    output_length = 0;
}

// The column of the text screen's cursor, as DOS moves it on one line.
static void move_cursor_past(uint8_t byte) {
    switch (byte) {
        case 0x07: case 0x0A: break;
        case 0x08: if (cursor_column > 0) --cursor_column; break;
        case 0x09: cursor_column = (cursor_column / 8 + 1) * 8; break;
        case 0x0D: cursor_column = 0; break;
        default: ++cursor_column; break;
    }
}

static void put_byte(uint8_t byte) {
    if (output_length == sizeof output_buffer) web::console_flush();
    output_buffer[output_length++] = byte;
    move_cursor_past(byte);
}

void console_clear_screen() {
    web::console_flush();
    cursor_column = 0;
    web::browser_clear_text_screen();
}

// The page's text screen draws each byte as this glyph.
extern "C" uint32_t ecc16_cp437_glyph(uint8_t byte) { return cp437_to_unicode(byte); }

void dos_write_char(uint8_t character) { put_byte(character); }

void dos_write_string(const uint8_t* dollar_string) {
    for (; *dollar_string != '$'; ++dollar_string) put_byte(*dollar_string);
}

void dos_write_handle(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    if (handle != DOS_HANDLE_STDERR) {
        for (uint16_t k = 0; k < count; ++k) put_byte(bytes[k]);
        return;
    }
    web::console_flush();  // what the console holds comes first
    web::browser_write_error(bytes, count);
}

static void read_line_from_keys(uint8_t* line_buffer, unsigned most_characters) {
    uint8_t echo_widths[256];
    unsigned typed = 0;
    for (;;) {
        uint16_t key = web::keyboard_wait_for_key(true);
        if (key == web::BIOS_KEY_ENTER) break;
        if (key == web::BIOS_KEY_BACKSPACE) {
            if (typed > 0) {
                --typed;
                for (unsigned k = 0; k < echo_widths[typed]; ++k) {
                    put_byte(0x08);
                    put_byte(' ');
                    put_byte(0x08);
                }
            }
            continue;
        }
        uint8_t character = static_cast<uint8_t>(key);
        if (key != web::BIOS_KEY_REFUSED && character == 0) continue;  // types nothing
        if (key == web::BIOS_KEY_REFUSED || typed >= most_characters) {
            put_byte(0x07);
            continue;
        }
        line_buffer[2 + typed] = character;
        unsigned column_before = cursor_column;
        put_byte(character);
        echo_widths[typed] = static_cast<uint8_t>(cursor_column > column_before ? cursor_column - column_before : 0);
        ++typed;
    }
    put_byte(0x0D);
    line_buffer[1] = static_cast<uint8_t>(typed);
    line_buffer[2 + typed] = 0x0D;
}

int web::read_piped_byte() {
    for (;;) {
        uint32_t input = web::browser_take_input();
        if (input == web::INPUT_ENDED) return -1;
        if (input == web::KEY_NONE) {
            web::console_flush();
            web::browser_wait_for_input(-1);
            continue;
        }
        if (line_feed_to_skip) {
            line_feed_to_skip = false;
            if (input == 0x0A) continue;
        }
        return static_cast<int>(input & 0xFF);
    }
}

static void read_line_from_pipe(uint8_t* line_buffer, unsigned most_characters) {
    unsigned typed = 0;
    for (;;) {
        int byte = web::read_piped_byte();
        if (byte < 0 || byte == 0x0A) break;
        if (byte == 0x0D) {
            line_feed_to_skip = true;
            break;
        }
        if (typed < most_characters) {
            line_buffer[2 + typed++] = static_cast<uint8_t>(byte);
            put_byte(static_cast<uint8_t>(byte));
        }
    }
    put_byte(0x0D);
    line_buffer[1] = static_cast<uint8_t>(typed);
    line_buffer[2 + typed] = 0x0D;
}

void dos_read_line(uint8_t* line_buffer) {
    uint8_t capacity = line_buffer[0];
    unsigned most_characters = capacity > 0 ? capacity - 1u : 0u;
    if (web::browser_input_is_piped()) read_line_from_pipe(line_buffer, most_characters);
    else read_line_from_keys(line_buffer, most_characters);
    web::console_flush();
}
