// The process in the browser: the program segment prefix of the modelled
// PC and DOS function 4Ch, which tells the page or the runner the status.
#include <emscripten.h>

#include "platform/dos.h"
#include "platform/web/browser.h"
#include "platform/web/web.h"

// Where DOS would load the program in the modelled PC.
static const uint16_t MODELLED_PSP_SEGMENT = 0x0800;

uint16_t dos_psp_segment() { return MODELLED_PSP_SEGMENT; }

void dos_terminate(uint8_t return_code) {
    web::console_flush();
    web::browser_program_ended(return_code);
    emscripten_force_exit(return_code);
    __builtin_unreachable();
}
