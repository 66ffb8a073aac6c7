// What the WebAssembly program asks of the JavaScript that runs it: the
// page (platform/web/page.js) or the test runner under node. Both hand the
// module an object `ecc16Host` with the functions named beside each call.
// Byte runs are passed as a place and a length in the module's memory.
//
// Keys reach the program as a Unicode code point for a key that types a
// character, or one of the values below.
#pragma once
#include <stdint.h>

namespace web {

enum : uint32_t {
    KEY_NONE = 0xFFFFFFFFu,   // no key is waiting
    KEY_ENTER = 0x0D,
    KEY_BACKSPACE = 0x08,
    KEY_ESCAPE = 0x1B,
    KEY_NO_CHARACTER = 0x110000,  // a key that types nothing (F1, a cursor key)
    KEY_REPEATED = 0x80000000u,   // added: a repeat of a key held down
};

// pipedInput(): the input is a byte stream (the runner's standard input),
// read as a pipe is read, rather than keys pressed on the page.
bool browser_input_is_piped();
// takeInput(): the next input byte or key, KEY_NONE when none is waiting,
// or INPUT_ENDED when piped input has ended.
enum : uint32_t { INPUT_ENDED = 0xFFFFFFFEu };
uint32_t browser_take_input();
// waitForInput(ms): sleeps until input arrives or ms pass (ms < 0: without
// limit); the browser goes on meanwhile. In a run that the page has given
// up it never ends.
void browser_wait_for_input(int timeout_ms);

// writeConsole(bytes), writeError(bytes): what DOS writes to handles 1 and 2.
void browser_write_console(const uint8_t* bytes, uint32_t count);
void browser_write_error(const uint8_t* bytes, uint32_t count);
// clearText(): setting a text mode clears the text screen.
void browser_clear_text_screen();

// hasDisplay(): whether there is a screen to show mode 13h on.
bool browser_has_display();
// showGraphics(on): the page shows mode 13h (on) or the text screen.
void browser_show_graphics(bool on);
// showFrame(rgba, modelMs, firstRow, rows): a frame of the virtual clock's
// moment modelMs; of its 320x200 pixels, 4 bytes each (red, green, blue,
// 255), only the `rows` rows from firstRow have changed since the last
// frame, and only those are given (rgba holds them; none when rows is 0).
void browser_show_frame(const uint8_t* rgba, double model_ms, unsigned first_row, unsigned rows);

// fileSize(name): the size of the named picture, or -1 when there is none;
// readFile(name, offset, place, count): copies bytes of it.
int32_t browser_file_size(const char* name);
void browser_read_file(const char* name, uint32_t offset, uint8_t* place, uint32_t count);

// nextStep(step, title, english): what the visitor is to do next, as
// NextStep's value (platform/pc/next_step.h: 0 the program runs, 1 a line
// to type, 2 and more a key), its title and the same in English.
void browser_show_next_step(int step, const char* title, const char* english);

// ended(status): the program has ended.
void browser_program_ended(int status);

// Milliseconds since an arbitrary start, to a fraction of one.
double browser_now_ms();
// Sleeps, giving the browser the time. abandoned(): the page has given up
// the run for a new one, and its sleep never ends.
void browser_sleep_ms(uint32_t ms);

}  // namespace web
