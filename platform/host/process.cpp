// The process on Linux: the program segment prefix of the modelled PC, DOS
// function 4Ch, and the way out when the user ends the run early (closing
// the window).
#include <stdlib.h>

#include "VGA/vga.h"
#include "platform/dos.h"
#include "platform/host/display.h"
#include "platform/host/host.h"

// Where DOS would load the program in the modelled PC.
static const uint16_t MODELLED_PSP_SEGMENT = 0x0800;

uint16_t dos_psp_segment() { return MODELLED_PSP_SEGMENT; }

void host_end_program(int status) {
    // A run ended before START could report a picture that did not load
    // reports it now, so that the failure does not pass for success.
    if (status == 0 && PICTURE_LOAD_MESSAGES_LENGTH > 0) {
        dos_write_handle(DOS_HANDLE_STDERR, PICTURE_LOAD_MESSAGES, PICTURE_LOAD_MESSAGES_LENGTH);
        status = 1;
    }
    console_flush();
    terminal_restore();
    exit(status);
}

void dos_terminate(uint8_t return_code) { host_end_program(return_code); }
