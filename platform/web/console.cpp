// The DOS console in the browser (platform/pc/console.h): functions 02h,
// 09h and 40h write to the page's text screen or the runner's standard
// output. The bytes go out unchanged, buffered until the program waits or
// ends; the text screen draws each as its code page 437 glyph. Standard
// error goes to the page's text screen too, as on DOS. The line editor is
// the modelled PC's (line_input.cpp), over the page's keys (input.cpp).
#include "platform/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/console_line.h"
#include "platform/pc/cp437.h"
#include "platform/web/browser.h"

static uint8_t output_buffer[4096];
static uint32_t output_length;
static unsigned cursor_column;
static ConsoleLineSoFar line_so_far;

// The page's screen edits and echoes as a terminal does; the runner's
// standard output is a pipe.
bool console_is_terminal() { return !web::browser_input_is_piped(); }

void console_flush() {
    if (output_length > 0) web::browser_write_console(output_buffer, output_length);
    output_length = 0;
}

unsigned console_column() { return cursor_column; }

unsigned console_line_so_far(uint8_t* bytes, unsigned capacity) { return line_so_far.copy(bytes, capacity); }

void console_put_byte(uint8_t byte) {
    switch (byte) {
        case 0x07: case 0x0A: break;
        case 0x08: if (cursor_column > 0) --cursor_column; break;
        case 0x09: cursor_column = (cursor_column / 8 + 1) * 8; break;
        case 0x0D: cursor_column = 0; break;
        default: ++cursor_column; break;
    }
    line_so_far.put(byte);
    if (output_length == sizeof output_buffer) console_flush();
    output_buffer[output_length++] = byte;
}

void console_clear_screen() {
    console_flush();
    cursor_column = 0;
    line_so_far.clear();
    web::browser_clear_text_screen();
}

// The page's text screen draws each byte as this glyph.
extern "C" uint32_t ecc16_cp437_glyph(uint8_t byte) { return cp437_to_unicode(byte); }

void dos_write_char(uint8_t character) { console_put_byte(character); }

void dos_write_string(const uint8_t* dollar_string) {
    for (; *dollar_string != '$'; ++dollar_string) console_put_byte(*dollar_string);
}

void dos_write_handle(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    if (handle != DOS_HANDLE_STDERR) {
        for (uint16_t k = 0; k < count; ++k) console_put_byte(bytes[k]);
        return;
    }
    console_flush();  // what the console holds comes first
    web::browser_write_error(bytes, count);
}
