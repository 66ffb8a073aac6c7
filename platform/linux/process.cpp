// The process on Linux: DOS function 4Ch, and the way out when the user
// ends the run early (closing the window).
#include <stdlib.h>

#include "platform/dos.h"
#include "platform/linux/terminal.h"
#include "platform/pc/console.h"
#include "platform/pc/process.h"

static const uint8_t* early_end_report;
static const uint16_t* early_end_report_length;

void process_set_early_end_report(const uint8_t* bytes, const uint16_t* length) {
    early_end_report = bytes;
    early_end_report_length = length;
}

void process_end(int status) {
    // A run ended before the program could write its report (a picture
    // that did not load) writes it now, so that the failure does not pass
    // for success.
    if (status == 0 && early_end_report_length != nullptr && *early_end_report_length > 0) {
        dos_write_handle(DOS_HANDLE_STDERR, early_end_report, *early_end_report_length);
        status = 1;
    }
    console_flush();
    terminal_restore();
    exit(status);
}

void dos_terminate(uint8_t return_code) { process_end(return_code); }
