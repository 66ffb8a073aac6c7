// The process in the browser: DOS function 4Ch, which tells the page or the
// runner the status.
// A page cannot end the run early (closing it ends everything at once), so
// an end always comes from the program.
#include <emscripten.h>

#include "platform/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/process.h"
#include "platform/web/browser.h"

void process_end(int status) {
    console_flush();
    web::browser_program_ended(status);
    emscripten_force_exit(status);
    __builtin_unreachable();
}

void dos_terminate(uint8_t return_code) { process_end(return_code); }
