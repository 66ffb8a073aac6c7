// The dump converters. Each byte's piece is built in the scratch and
// printed at once, so no line is built up in memory.
#include "IO/io.h"

static uint8_t hex_digit(uint8_t value) {
    return static_cast<uint8_t>(value < 10 ? 0x30 + value : 0x37 + value);
}

void CONVERTHEX(const uint8_t* bytes, uint16_t count, uint8_t* scratch) {
    for (uint16_t k = 0; k < count; ++k) {
        scratch[0] = hex_digit(static_cast<uint8_t>(bytes[k] >> 4));
        scratch[1] = hex_digit(static_cast<uint8_t>(bytes[k] & 0x0F));
        scratch[2] = ' ';
        scratch[3] = '$';
        PRINT(scratch);
    }
}

void CONVERTBIN(const uint8_t* bytes, uint16_t count, uint8_t* scratch) {
    for (uint16_t k = 0; k < count; ++k) {
        for (int bit = 0; bit < 8; ++bit)
            scratch[bit] = ((bytes[k] >> (7 - bit)) & 1) ? '1' : '0';
        scratch[8] = ' ';
        scratch[9] = '$';
        PRINT(scratch);
    }
}
