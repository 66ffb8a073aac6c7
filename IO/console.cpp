// PRINT, PRINTLN, ENDLINE, READ and WAITFORKEY: thin layers over DOS
// functions 09h, 02h and 0Ah and BIOS interrupt 16h. They keep no state.
#include "IO/io.h"
#include "platform/bios.h"
#include "platform/dos.h"

void PRINT(const uint8_t* dollar_string) { dos_write_string(dollar_string); }

void PRINTLN(const uint8_t* dollar_string) {
    PRINT(dollar_string);
    ENDLINE();
}

void ENDLINE() {
    dos_write_char(0x0A);
    dos_write_char(0x0D);
}

uint16_t READ(uint8_t* line_buffer, uint16_t size) {
    line_buffer[0] = static_cast<uint8_t>(size - 2);
    dos_read_line(line_buffer);
    uint16_t typed = line_buffer[1];
    line_buffer[typed + 2] = '$';
    return typed;
}

void WAITFORKEY() { bios_read_key(); }
