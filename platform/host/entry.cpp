// The Linux entry point, the one host file that knows the core: takes over
// the terminal, tells the process what START reports at its end, and runs
// the program.
#include "VGA/vga.h"
#include "main/main.h"
#include "platform/host/display_owner.h"
#include "platform/host/process.h"
#include "platform/host/standard_streams.h"
#include "platform/host/terminal.h"

int main() {
    standard_streams_hold_closed(close_shown_display);
    terminal_take_over();
    host_set_early_end_report(PICTURE_LOAD_MESSAGES, &PICTURE_LOAD_MESSAGES_LENGTH);
    START();
}
