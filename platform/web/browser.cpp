// The calls of browser.h, each one line of JavaScript on Module.ecc16Host.
// Only the waits suspend the program (ASYNCIFY): the browser runs while
// they last, and the program goes on where it stopped.
#include "platform/web/browser.h"

#include <emscripten.h>

EM_JS(int, ecc16_js_input_is_piped, (), { return Module.ecc16Host.pipedInput() ? 1 : 0; });
EM_JS(uint32_t, ecc16_js_take_input, (), { return Module.ecc16Host.takeInput() >>> 0; });
EM_ASYNC_JS(void, ecc16_js_wait_for_input, (int timeout_ms), {
    await Module.ecc16Host.waitForInput(timeout_ms);
});
EM_JS(int, ecc16_js_run_abandoned, (), { return Module.ecc16Host.abandoned() ? 1 : 0; });
EM_JS(void, ecc16_js_write_console, (const uint8_t* bytes, uint32_t count), {
    Module.ecc16Host.writeConsole(HEAPU8.slice(bytes, bytes + count));
});
EM_JS(void, ecc16_js_write_error, (const uint8_t* bytes, uint32_t count), {
    Module.ecc16Host.writeError(HEAPU8.slice(bytes, bytes + count));
});
EM_JS(void, ecc16_js_clear_text_screen, (), { Module.ecc16Host.clearText(); });
EM_JS(int, ecc16_js_has_display, (), { return Module.ecc16Host.hasDisplay() ? 1 : 0; });
EM_JS(void, ecc16_js_show_graphics, (int on), { Module.ecc16Host.showGraphics(on !== 0); });
EM_JS(void, ecc16_js_show_frame, (const uint8_t* rgba, double model_ms, unsigned first_row, unsigned rows), {
    Module.ecc16Host.showFrame(HEAPU8.subarray(rgba, rgba + rows * 320 * 4), model_ms, first_row, rows);
});
EM_JS(int32_t, ecc16_js_file_size, (const char* name), {
    return Module.ecc16Host.fileSize(UTF8ToString(name));
});
EM_JS(void, ecc16_js_read_file, (const char* name, uint32_t offset, uint8_t* place, uint32_t count), {
    Module.ecc16Host.readFile(UTF8ToString(name), offset, HEAPU8.subarray(place, place + count));
});
EM_JS(void, ecc16_js_show_next_step, (int step, const char* title, const char* english), {
    Module.ecc16Host.nextStep(step, UTF8ToString(title), UTF8ToString(english));
});
EM_JS(void, ecc16_js_program_ended, (int status), { Module.ecc16Host.ended(status); });

namespace web {

bool browser_input_is_piped() { return ecc16_js_input_is_piped() != 0; }
uint32_t browser_take_input() { return ecc16_js_take_input(); }
void browser_wait_for_input(int timeout_ms) { ecc16_js_wait_for_input(timeout_ms); }
void browser_write_console(const uint8_t* bytes, uint32_t count) { ecc16_js_write_console(bytes, count); }
void browser_write_error(const uint8_t* bytes, uint32_t count) { ecc16_js_write_error(bytes, count); }
void browser_clear_text_screen() { ecc16_js_clear_text_screen(); }
bool browser_has_display() { return ecc16_js_has_display() != 0; }
void browser_show_graphics(bool on) { ecc16_js_show_graphics(on ? 1 : 0); }
void browser_show_frame(const uint8_t* rgba, double model_ms, unsigned first_row, unsigned rows) {
    ecc16_js_show_frame(rgba, model_ms, first_row, rows);
}
int32_t browser_file_size(const char* name) { return ecc16_js_file_size(name); }
void browser_read_file(const char* name, uint32_t offset, uint8_t* place, uint32_t count) {
    ecc16_js_read_file(name, offset, place, count);
}
void browser_show_next_step(int step, const char* title, const char* english) {
    ecc16_js_show_next_step(step, title, english);
}
void browser_program_ended(int status) { ecc16_js_program_ended(status); }
double browser_now_ms() { return emscripten_get_now(); }
// A run that the page has given up for a new one waits for ever, its waits
// never ending; emscripten_sleep's timer ends the run's last sleep where
// the program's end is taken care of.
void browser_sleep_ms(uint32_t ms) {
    if (ecc16_js_run_abandoned()) ecc16_js_wait_for_input(-1);
    emscripten_sleep(ms);
}

}  // namespace web
