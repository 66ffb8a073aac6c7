// Prints every byte value through the console primitives, the way the
// demonstrations print damaged text, for the terminal tests: one PRINT of
// all bytes 00h-FFh in order but the five that DOS acts on (BEL, BS, TAB,
// LF, CR) and '$', which ends a DollarString; then those five acting, and
// '$' through DOS function 02h.
#include "IO/io.h"
#include "platform/dos.h"
#include "platform/linux/terminal.h"
#include "platform/pc/console.h"

static uint8_t every_byte[256];

static void print_line(const char* text) {
    PRINT(reinterpret_cast<const uint8_t*>(text));
    ENDLINE();
}

int main() {
    terminal_take_over();
    unsigned length = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0A || byte == 0x0D || byte == '$')
            continue;
        every_byte[length++] = static_cast<uint8_t>(byte);
    }
    every_byte[length] = '$';
    PRINT(every_byte);
    print_line("|$");
    print_line("<\x07>ab\x08" "c|\x09|$");
    print_line("xy\x0Dz$");
    print_line("p\x0Aq$");
    dos_write_char('$');
    ENDLINE();
    console_flush();
    terminal_restore();
    return 0;
}
