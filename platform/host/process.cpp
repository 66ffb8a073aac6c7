// The process on Linux: the program segment prefix of the modelled PC, and
// DOS function 4Ch.
#include <stdlib.h>

#include "platform/dos.h"
#include "platform/host/display.h"
#include "platform/host/host.h"

// Where DOS would load the program in the modelled PC.
static const uint16_t MODELLED_PSP_SEGMENT = 0x0800;

uint16_t dos_psp_segment() { return MODELLED_PSP_SEGMENT; }

void host_end_program(int status) {
    console_flush();
    terminal_restore();
    exit(status);
}

void dos_terminate(uint8_t return_code) { host_end_program(return_code); }
